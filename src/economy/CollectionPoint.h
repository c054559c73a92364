#pragma once
// The counter. A serviced car driving through adds one money item to a neat stack here and heads
// for the exit; the truck standing in the counter takes the stack item by item, one per frame.
// The counter also records when the game was last paused or closed, and on start credits the
// player's absence with stack items (one per whole interval, capped by the stack's size).
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

class CollectionPoint : public rs::Behaviour {
public:
    static constexpr int kMaxItems = 72;

    rs::Ref<rs::SceneObject> spawnPoint;  // origin and parent of the stack; its children are the items
    float yOffset = 1;        // height step within a pile
    float zOffset = -1;       // multiplier of the row index
    float xOffset = 0.5f;     // step between columns, towards −x
    float maxOffsetX = 3.5f;  // a new column beyond this restarts at 0
    int currentY = 0;         // pile level of the next item, 0..2
    int currentZ = 0;         // row of the next item: 0, −1 or −2
    float currentX = 0;       // column offset of the next item
    bool hasItemsSpawned = false;
    int spawnedItemCount = 0;             // 0..kMaxItems
    float timeIntervalForSpawn = 60;      // seconds of absence per credited item
    std::string lastPlayTimeKey = "LastPlayTime";
    std::string stackKey = "CounterStack";  // the bundles on the counter, kept across starts
    rs::Event<> OnCollected;              // once per item handed over

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    void Collect();
    // Items credited for the absence found at start (0 when none).
    int creditedOnStart() const { return creditedOnStart_; }

private:
    void GenerateCollectible(int repairValue = 0);
    bool AddStackItem(bool reportStep);
    void UpdateOffsets();
    void ResetOffsets();
    rs::Routine CollectItems();
    void SaveLastPlayTime();
    void LoadLastPlayTime();
    void StampPlayTime();  // "now" into the store (not to disk), once a second
    void RestoreStack();   // the saved stack back on the counter
    void KeepStack();      // the stack's size into the store

    rs::RoutineHandle collectMoney;
    std::vector<rs::Vec3> offsetStack;
    int creditedOnStart_ = 0;
    int64_t stampedAt_ = -1;  // unix seconds last put in the store
};
