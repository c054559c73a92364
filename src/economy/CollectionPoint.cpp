#include "CollectionPoint.h"

#include <cmath>

#include "economy/SequenceManager.h"
#include "economy/Collectible.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/services/Clock.h"
#include "platform/services/PreferenceStore.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "shell/UIController.h"

using namespace rs;

RS_REGISTER_TYPE(CollectionPoint)
RS_REGISTER_METHOD(CollectionPoint, Collect)

void CollectionPoint::Reflect(Fields& f) {
    f("spawnPoint", spawnPoint)("yOffset", yOffset)("zOffset", zOffset)("xOffset", xOffset)("maxOffsetX", maxOffsetX)(
        "currentY", currentY)("currentZ", currentZ)("currentX", currentX)("hasItemsSpawned", hasItemsSpawned)(
        "spawnedItemCount", spawnedItemCount)("timeIntervalForSpawn", timeIntervalForSpawn)(
        "lastPlayTimeKey", lastPlayTimeKey)("OnCollected", OnCollected);
}

void CollectionPoint::OnFirstFrame() {
    RestoreStack();
    LoadLastPlayTime();
}

// The bundles waiting on the counter are the player's money: they are kept in the store as the
// stack changes (and reach the file with the next save) and come back on the next start.
void CollectionPoint::RestoreStack() {
    if (!Preferences::HasKey(stackKey)) return;
    const int saved = Preferences::GetInt(stackKey, 0);
    if (saved < 0 || saved > kMaxItems) {
        Log::Warning(Cat("CollectionPoint: the saved counter stack of ", saved, " bundles is not 0 to ", kMaxItems,
                         "; it is ignored"));
        Preferences::SetInt(stackKey, spawnedItemCount);
        return;
    }
    for (int i = 0; i < saved && AddStackItem(false); ++i) {
    }
}

void CollectionPoint::KeepStack() { Preferences::SetInt(stackKey, spawnedItemCount); }

void CollectionPoint::OnFrame() {
    if (Input::KeyHeld(Key::B)) GenerateCollectible();
    StampPlayTime();
}

// The stored time moves on with play (at most once a second), so whatever saves next — money, a
// step, a zone, a pause — writes it too: after a game that was killed rather than quit, only the
// time really away is credited, not the time spent playing.
void CollectionPoint::StampPlayTime() {
    const int64_t now = DateTime::UtcNow().ToUnixSeconds();
    if (now == stampedAt_) return;
    stampedAt_ = now;
    Preferences::SetString(lastPlayTimeKey, DateTime::FromUnixSeconds(now).ToString());
}

void CollectionPoint::OnTriggerEnter(Collider* other) {
    if (!other) return;
    SceneObject* g = other->sceneObject();
    if (Vexa_TowableObject* car = g->GetBehaviour<Vexa_TowableObject>(); car && car->isStaffTaskCompleted && !car->hasPaid) {
        GenerateCollectible();
        car->PayAtCounter();
    } else if (g->GetBehaviour<Vexa_PlayerServiceController>() && hasItemsSpawned) {
        collectMoney = StartRoutine(CollectItems());
    }
}

void CollectionPoint::OnTriggerLeave(Collider* other) {
    if (!other || !other->sceneObject()->GetBehaviour<Vexa_PlayerServiceController>()) return;
    if (hasItemsSpawned && collectMoney) collectMoney.Stop();
}

void CollectionPoint::OnPause(bool paused) {
    if (paused) SaveLastPlayTime();
}
void CollectionPoint::OnQuit() { SaveLastPlayTime(); }

void CollectionPoint::GenerateCollectible(int /*repairValue*/) { AddStackItem(true); }

bool CollectionPoint::AddStackItem(bool reportStep) {
    if (spawnedItemCount > kMaxItems - 1) return false;
    Vexa_GameController* dispatcher = Vexa_GameController::Instance.Get();
    SceneObject* point = spawnPoint.Get();
    if (!dispatcher || !point || !dispatcher->collectibleMoneyTemplate) return false;
    Vec3 offset(currentX, yOffset * static_cast<float>(currentY), zOffset * static_cast<float>(currentZ));
    offsetStack.push_back(offset);
    SceneObject* item = Clone(dispatcher->collectibleMoneyTemplate.Get(), point->transform()->position() + offset,
                                   math::Identity(), point->transform());
    if (auto* c = item->GetBehaviour<Collider>()) c->SetEnabled(false);
    if (auto* c = item->GetBehaviour<Collectible>()) c->SetEnabled(false);
    item->transform()->SetLocalScale(Vec3(1.25f));
    UpdateOffsets();
    hasItemsSpawned = true;
    ++spawnedItemCount;
    KeepStack();
    if (reportStep)
        if (SequenceManager* seq = SequenceManager::Instance.Get()) seq->CompleteSequenceStep(1);
    return true;
}

// Advances the cursor pile by pile: three levels, then the next of three rows, then the next
// column. With the default steps, items 1 to 9 fill x = 0, the tenth starts at x = −0.5, and the
// 72nd lies in the eighth column at x = −3.5.
void CollectionPoint::UpdateOffsets() {
    if (++currentY < 3) return;
    currentY = 0;
    if (--currentZ > -3) return;
    currentZ = 0;
    float x = currentX - xOffset;
    currentX = x > maxOffsetX ? 0 : x;
}

void CollectionPoint::ResetOffsets() {
    currentY = currentZ = 0;
    currentX = 0;
    offsetStack.clear();
}

void CollectionPoint::Collect() {
    if (spawnedItemCount > 0) {
        if (SceneObject* point = spawnPoint.Get(); point && point->transform()->childCount() > 0) {
            // Off the stack at once: destruction waits for the frame's end, and the next item
            // may be collected before then (at the end of this same frame).
            SceneObject* top = point->transform()->GetChild(point->transform()->childCount() - 1)->sceneObject();
            top->transform()->SetParent(nullptr, true);
            Destroy(top);
        }
        --spawnedItemCount;
        KeepStack();  // before the collection's own save
        OnCollected.Invoke();
        if (spawnedItemCount == 0) {
            hasItemsSpawned = false;
            ResetOffsets();
        }
        if (!offsetStack.empty()) {
            Vec3 o = offsetStack.back();
            offsetStack.pop_back();
            currentX = o.x;
            currentY = static_cast<int>(std::trunc(o.y / yOffset));
            currentZ = static_cast<int>(std::trunc(o.z / zOffset));
        }
    }
    if (SequenceManager* seq = SequenceManager::Instance.Get()) seq->CompleteSequenceStep(2);
}

Routine CollectionPoint::CollectItems() {
    for (;;) {
        if (spawnedItemCount <= 0) co_return;
        Collect();
        co_await WaitEndOfFrame{};
    }
}

void CollectionPoint::SaveLastPlayTime() {
    stampedAt_ = -1;
    StampPlayTime();
    Preferences::Save();
}

void CollectionPoint::LoadLastPlayTime() {
    creditedOnStart_ = 0;
    auto last = DateTime::Parse(Preferences::GetString(lastPlayTimeKey, ""));
    if (last && timeIntervalForSpawn > 0) {
        const int64_t away = DateTime::UtcNow().ToUnixSeconds() - last->ToUnixSeconds();
        // A stored time in the future (a clock set back) credits nothing.
        const int64_t items = away > 0 ? static_cast<int64_t>(static_cast<double>(away) / timeIntervalForSpawn) : 0;
        const int64_t room = kMaxItems - spawnedItemCount;
        // Credited items are no sale at the counter: they do not count as a paying car.
        for (int64_t i = 0; i < std::min(items, room) && AddStackItem(false); ++i) ++creditedOnStart_;
    }
    SaveLastPlayTime();
    if (creditedOnStart_ > 0)
        if (UIController* ui = UIController::Instance.Get())
            ui->ShowWelcomeBack(creditedOnStart_ * Vexa_PlayerServiceController::incomeRate);
}
