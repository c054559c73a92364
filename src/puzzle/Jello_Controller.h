#pragma once
// The behaviour on every jelly cube. A cube carries its colour and shows it, turns a swipe that
// starts on it into a roll into the free neighbouring cell (tipping over one bottom edge), falls by
// whole cells when the grid asks, and when a roll ends starts the grid's match check and reports
// the end of its movement.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "puzzle/JelloColor.h"

namespace rs {
class Fields;
}
class Jello_Grid;

class Jello_Controller : public rs::Behaviour {
public:
    using CubeMovedHandler = std::function<void(Jello_Controller* cubeController, rs::Vec3 newPosition)>;

    // A multicast event of CubeMovedHandler with subscribe and unsubscribe.
    class CubeMovedEvent {
    public:
        // Returns a token for Unsubscribe.
        int Subscribe(CubeMovedHandler handler);
        void Unsubscribe(int token);
        bool HasSubscribers() const { return !handlers_.empty(); }
        void Raise(Jello_Controller* cube, rs::Vec3 position) const;

    private:
        std::vector<std::pair<int, CubeMovedHandler>> handlers_;
        int next_ = 1;
    };

    static constexpr float kRollDuration = 0.3f;  // s of one roll at speed factor 1
    static constexpr float kFallSpeed = 1.5f;     // speed factor of a fall: 0.2 s per cell

    JelloColor cubeColor = JelloColor::None;  // written by the grid right after cloning
    rs::Vec2 swipeStart{0, 0};                // pixels, where the press on the cube was
    rs::Vec2 swipeEnd{0, 0};                  // pixels, where it was released
    bool isSwiping = false;                   // a press on this cube waits for its release
    float rollDuration = kRollDuration;       // constant of the cube, not scene data
    bool isRolling = false;                   // kept for scene data; the game never uses it
    static rs::Event<> OnRotationComplete;    // nothing raises it
    static CubeMovedEvent OnCubeMoved;        // raised only by NotifyCubeMoved
    int currentRow = 0;                       // the cell the grid's model places this cube in
    int currentColumn = 0;

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnPress() override;
    void OnFrame() override;

    void RollDownByOneRow(int length);
    void CheckForAboveSlot();

    // 4x³ below one half, then 1 − (2 − 2x)³ / 2.
    static float EaseInOutCubic(float x);
    // True while one of this cube's rolls will still move it.
    bool IsRollPending() const { return rollsPending_ > 0; }
    bool IsRefusing() const { return refusal_.IsRunning(); }  // wobbling after a refused swipe
    static constexpr float kRefusalSeconds = 0.4f;
    static constexpr float kRefusalBulge = 0.2f;  // the largest stretch, a share of the size
    // The grid took the cube off the board in a match; it is destroyed at the end of the frame.
    // Until then it must not write itself back into the model (a roll that ends in the same frame,
    // a floor tile that still sees it), or a cleared cell would look taken.
    void MarkRemoved() { removed_ = true; }
    bool IsRemoved() const { return removed_; }

private:
    friend struct RollGuard;
    void SetColor(JelloColor jelloColor);
    static rs::Color GetColorFromEnum(JelloColor jelloColor) { return JelloDisplayColor(jelloColor); }
    void ProcessSwipe();
    rs::Routine RollCube(rs::Vec3 swipeDirection, rs::Vec3 rotationAxis, int rounds, float speedMult, bool refill);
    rs::Routine DeferredFall(rs::RoutineHandle previous, int destinationRow);
    void NotifyRotationComplete(bool isFillup);
    void GetCurrentSlot();
    void NotifyCubeMoved();
    // After each cell of a roll: the cells this cube left and reached, as the model should show
    // them (the floor tiles only report on physics steps, which a long frame can skip).
    void SyncModel(const rs::Vec3& from, const rs::Vec3& to);
    int LowestRowHoldingMe(int column) const;

    rs::RoutineHandle lastRoll_;  // the newest roll or deferred fall
    int rollsPending_ = 0;        // this cube's rolls that will still move it
    bool removed_ = false;
    // A refused swipe's wobble (see Refuse).
    void Refuse(rs::Vec3 direction);
    void StopRefusal();
    rs::Routine RefusalWobble(rs::Vec3 direction);
    rs::RoutineHandle refusal_;
    rs::Vec3 refusalRest_{1};
};
