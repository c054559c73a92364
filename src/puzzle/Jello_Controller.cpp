#include "puzzle/Jello_Controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "puzzle/Huvo_GameController.h"
#include "puzzle/Jello_Grid.h"
#include "puzzle/Jello_Sounds.h"

using namespace rs;

Event<> Jello_Controller::OnRotationComplete;
Jello_Controller::CubeMovedEvent Jello_Controller::OnCubeMoved;

int Jello_Controller::CubeMovedEvent::Subscribe(CubeMovedHandler handler) {
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
}

void Jello_Controller::CubeMovedEvent::Unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void Jello_Controller::CubeMovedEvent::Raise(Jello_Controller* cube, Vec3 position) const {
    const auto handlers = handlers_;  // a handler may unsubscribe while we call
    for (const auto& h : handlers) h.second(cube, position);
}

// Keeps the grid's and the cube's count of rolls under way whichever way a roll routine ends. A
// routine that ends without finishing (its cube was removed on the way) still owes the grid its
// end-of-movement report, which the grid then makes on its next frame.
struct RollGuard {
    RollGuard(Jello_Controller* c, Jello_Grid* g) : cube(c), grid(g) {
        if (g) g->RollStarted();
    }
    ~RollGuard() {
        ReleasePose();
        if (finished) return;
        if (Jello_Grid* g = grid.Get()) {
            g->RollEnded();
            g->RollAbandoned();
        }
    }
    RollGuard(const RollGuard&) = delete;
    RollGuard& operator=(const RollGuard&) = delete;
    // The roll will not move the cube any more.
    void ReleasePose() {
        if (poseReleased) return;
        poseReleased = true;
        if (Jello_Controller* c = cube.Get(); c && c->rollsPending_ > 0) --c->rollsPending_;
    }
    // Another roll routine takes over this one's pending pose and its end-of-movement report.
    void HandOver() {
        poseReleased = true;
        if (finished) return;
        finished = true;
        if (Jello_Grid* g = grid.Get()) g->RollEnded();
    }
    void Finish() {
        ReleasePose();
        if (finished) return;
        finished = true;
        if (Jello_Grid* g = grid.Get()) g->RollEnded();
    }
    Ref<Jello_Controller> cube;
    Ref<Jello_Grid> grid;
    bool poseReleased = false;
    bool finished = false;
};

void Jello_Controller::Reflect(Fields& f) {
    f("cubeColor", cubeColor)("swipeStart", swipeStart)("swipeEnd", swipeEnd)("isSwiping", isSwiping)(
        "rollDuration", rollDuration)("isRolling", isRolling)("currentRow", currentRow)("currentColumn", currentColumn);
}

std::string Jello_Controller::ValidateFields() const {
    if (rollDuration != kRollDuration) return "rollDuration: the roll time is a constant of the cube (0.3 s), not scene data";
    return {};
}

void Jello_Controller::OnFirstFrame() {
    SetColor(cubeColor);
    GetCurrentSlot();
}

void Jello_Controller::SetColor(JelloColor jelloColor) {
    MeshRenderer* renderer = GetBehaviour<MeshRenderer>();
    if (!renderer) return;
    if (Material* m = renderer->material()) m->SetColor("_BaseColor", GetColorFromEnum(jelloColor));
}

void Jello_Controller::GetCurrentSlot() {
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid || removed_) return;
    if (auto record = grid->FindCubeInGrid(sceneObject())) {
        currentRow = record->row;
        currentColumn = record->column;
    }
}

// ---- swipes ------------------------------------------------------------------------------------

void Jello_Controller::OnPress() {
    // A press meant for a button over the board is not a swipe.
    if (Ui::IsPointerOverUi()) return;
    const Vec3 p = Input::pointerPosition();
    swipeStart = Vec2(p.x, p.y);
    isSwiping = true;
    // One pointer, one swipe: a press that waited through a roll is dropped when the player
    // presses another cube, so one release can never move two cubes.
    for (Jello_Controller* other : Engine::Current().FindAll<Jello_Controller>())
        if (other != this) other->isSwiping = false;
}

void Jello_Controller::OnFrame() {
    const Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid || grid->cubesAreMoving || grid->IsBusy()) return;
    if (const Huvo_GameController* level = Huvo_GameController::Instance.Get(); level && !level->isGameplay) return;
    if (!isSwiping || !Input::PointerReleased()) return;
    const Vec3 p = Input::pointerPosition();
    swipeEnd = Vec2(p.x, p.y);
    ProcessSwipe();
    isSwiping = false;
}

void Jello_Controller::ProcessSwipe() {
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return;
    Vec2 d = swipeEnd - swipeStart;
    const float length = glm::length(d);
    d = length > 0.00001f ? d / length : Vec2(0, 0);
    int row = currentRow, column = currentColumn;
    Vec3 direction, axis;
    if (std::abs(d.x) > std::abs(d.y)) {
        if (d.x > 0) {
            column += 1;
            direction = {1, 0, 0};
            axis = {0, 0, -1};
        } else {
            column -= 1;
            direction = {-1, 0, 0};
            axis = {0, 0, 1};
        }
    } else if (d.y > 0) {
        row += 1;
        direction = {0, 0, 1};
        axis = {1, 0, 0};
    } else {
        // Equal magnitudes count as vertical; a tap (no movement) counts as down.
        row -= 1;
        direction = {0, 0, -1};
        axis = {-1, 0, 0};
    }
    if (grid->isSlotOccupied(row, column)) {
        Refuse(direction);
        return;
    }
    StopRefusal();
    if (Huvo_GameController* level = Huvo_GameController::Instance.Get()) level->CountMove();
    Jello_Sounds::PlayRoll();
    ++rollsPending_;
    lastRoll_ = StartRoutine(RollCube(direction, axis, 1, 1.0f, false));
}

// ---- a refused swipe ---------------------------------------------------------------------------

// The cube cannot go that way: it bulges toward it and springs back, with a soft bump, so the
// player sees the swipe was read and refused. Only the scale moves (a roll sets position and
// rotation), and it is back to rest before any roll starts.
void Jello_Controller::Refuse(Vec3 direction) {
    StopRefusal();
    Jello_Sounds::PlayRefuse();
    refusalRest_ = transform()->localScale();
    refusal_ = StartRoutine(RefusalWobble(direction));
}

void Jello_Controller::StopRefusal() {
    if (!refusal_.IsRunning()) return;
    refusal_.Stop();
    transform()->SetLocalScale(refusalRest_);
}

Routine Jello_Controller::RefusalWobble(Vec3 direction) {
    const Vec3 along{std::abs(direction.x), 0, std::abs(direction.z)};
    const Vec3 across = Vec3(1, 0, 1) - along;
    for (float t = 0; t < kRefusalSeconds; t += Time::step()) {
        // A damped swing: two bulges toward the refused side, fading out.
        const float k = t / kRefusalSeconds;
        const float s = kRefusalBulge * std::sin(k * 4 * 3.14159265f) * (1 - k);
        transform()->SetLocalScale(refusalRest_ * (Vec3(1) + along * s - across * (s * 0.5f) + Vec3(0, -s * 0.5f, 0)));
        co_await WaitFrame();
    }
    transform()->SetLocalScale(refusalRest_);
}

// ---- rolls -------------------------------------------------------------------------------------

void Jello_Controller::RollDownByOneRow(int length) {
    StopRefusal();
    const Vec3 down{0, 0, -1}, axis{-1, 0, 0};
    if (rollsPending_ > 0 && lastRoll_.IsRunning()) {
        // Still moving from an earlier roll: two rolls writing one pose would leave the cube
        // between cells. The new fall waits its turn and ends in the cell the grid meant.
        int row = currentRow, column = currentColumn;
        if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->CellAt(transform()->position(), row, column);
        const int from = LowestRowHoldingMe(column);
        ++rollsPending_;
        lastRoll_ = StartRoutine(DeferredFall(lastRoll_, (from >= 0 ? from : row) - length));
        return;
    }
    ++rollsPending_;
    lastRoll_ = StartRoutine(RollCube(down, axis, length, kFallSpeed, true));
}

int Jello_Controller::LowestRowHoldingMe(int column) const {
    const Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return -1;
    for (int r = 0; r < grid->rows; ++r)
        if (auto record = grid->FindCubeInGrid(r, column); record && record->cube.Get() == sceneObject()) return r;
    return -1;
}

Routine Jello_Controller::DeferredFall(RoutineHandle previous, int destinationRow) {
    RollGuard guard(this, Jello_Grid::Instance.Get());
    co_await previous;
    int row = currentRow, column = currentColumn;
    if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->CellAt(transform()->position(), row, column);
    lastRoll_ = StartRoutine(RollCube({0, 0, -1}, {-1, 0, 0}, std::max(row - destinationRow, 0), kFallSpeed, true));
    guard.HandOver();  // the fall's own routine now owes the pose and the report
}

float Jello_Controller::EaseInOutCubic(float x) {
    if (x < 0.5f) return 4 * x * x * x;
    const float f = 2 - 2 * x;
    return 1 - f * f * f / 2;
}

Routine Jello_Controller::RollCube(Vec3 swipeDirection, Vec3 rotationAxis, int rounds, float speedMult, bool refill) {
    RollGuard guard(this, Jello_Grid::Instance.Get());
    for (int i = 0; i < rounds; ++i) {
        Transform* t = transform();
        const Quat startRotation = t->rotation();
        // About the world axis, after the current rotation: the cube tips over its leading edge.
        const Quat targetRotation = math::AngleAxis(90, rotationAxis) * startRotation;
        const Vec3 startPosition = t->position();
        const Vec3 targetPosition = startPosition + Jello_Grid::kCellSize * swipeDirection;
        const float duration = rollDuration / speedMult;
        float elapsed = 0;
        while (elapsed < duration) {
            const float e = std::clamp(EaseInOutCubic(elapsed / duration), 0.0f, 1.0f);
            t->SetRotation(math::Lerp(startRotation, targetRotation, e));
            t->SetPosition(startPosition + (targetPosition - startPosition) * e);
            if (Jello_Grid* grid = Jello_Grid::Instance.Get(); grid && !grid->cubesAreMoving) grid->cubesAreMoving = true;
            elapsed += Time::step();
            co_await WaitFrame();
        }
        t->SetRotation(targetRotation);
        t->SetPosition(targetPosition);
        if (i == rounds - 1) guard.ReleasePose();
        SyncModel(startPosition, targetPosition);
        NotifyRotationComplete(refill);
    }
    guard.Finish();
    if (Jello_Grid* grid = Jello_Grid::Instance.Get()) {
        grid->NotifyCubeMovementComplete();
        if (grid->cubesAreMoving) grid->cubesAreMoving = false;
    }
}

void Jello_Controller::SyncModel(const Vec3& from, const Vec3& to) {
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid || removed_) return;
    SceneObject* self = sceneObject();
    int r = 0, c = 0;
    if (grid->CellAt(from, r, c)) {
        auto record = grid->FindCubeInGrid(r, c);
        if (record && record->cube.Get() == self) grid->UpdateSlot(r, c, nullptr);
    }
    if (grid->CellAt(to, r, c)) {
        auto record = grid->FindCubeInGrid(r, c);
        if (record && record->cube.Get() != self) grid->UpdateSlot(r, c, self);
    }
}

void Jello_Controller::NotifyRotationComplete(bool isFillup) {
    if (!isFillup)
        if (Jello_Grid* grid = Jello_Grid::Instance.Get()) grid->CheckAndDestroyMatchingCubes();
    GetCurrentSlot();
}

// ---- the cell above, and the static events ------------------------------------------------------

void Jello_Controller::CheckForAboveSlot() {
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return;
    const int row = currentRow + 1, column = currentColumn;
    if (row >= grid->rows) return;
    if (row == grid->emptySlotRow && column == grid->emptySlotColumn) return;
    auto record = grid->FindCubeInGrid(row, column);
    if (!record || record->HasCube()) return;
    Log::Info(Cat("Row: ", record->row, ", Column: ", record->column, " is empty"));
    grid->GenerateCube(record->row, record->column);
}

void Jello_Controller::NotifyCubeMoved() {
    if (OnCubeMoved.HasSubscribers()) OnCubeMoved.Raise(this, transform()->position());
}

RS_REGISTER_TYPE(Jello_Controller)
RS_REGISTER_METHOD(Jello_Controller, CheckForAboveSlot)
