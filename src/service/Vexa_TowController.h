#pragma once
// Keeps the tow rope as long as the straight distance between its two attachment points plus the
// slack it had at the start (its initial rest length), through the rope's length cursor.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/fx/Rope.h"
#include "platform/fx/RopeCursor.h"

class Vexa_TowController : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> startPoint;  // scene data: the rope's attachment on the truck
    rs::Ref<rs::SceneObject> endPoint;    // scene data: the rope's attachment on the hook

    // Run-time state.
    rs::Ref<rs::RopeCursor> cursor;  // among the controller's children, found on the first frame
    rs::Ref<rs::Rope> rope;          // on the cursor's object
    float distance = 0;              // m, last measured between the two points
    float initLength = 0;            // m, the rope's rest length on the first frame

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
};
