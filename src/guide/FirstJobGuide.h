#pragma once
// Walks a newcomer through the first job, one instruction at a time: hook the broken-down car
// (a marker shows the hook behind the truck), tow it into the bay, fetch tyres, fit each missing
// wheel, pick up the tips, collect at the cash mat and buy the first zone. A bouncing pointer sits
// on the current target, or on the screen's edge towards it when the target is out of view.
//
// It reads the garage's state and never acts on it: each step ends when the game says it is done,
// so a player who is quicker than the text is never held back. The step reached is saved after each
// milestone (and the whole guide once finished or skipped), so it shows once per save. Afterwards
// it gives one line, once, for each later unlock the first time it appears, and for the level bar
// the first time it fills.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

namespace rs {
class Image;
class Text;
}  // namespace rs
class CollectionPoint;
class Unlockable;
class Vexa_TowableObject;

class FirstJobGuide : public rs::Behaviour {
public:
    enum class Step { Hook = 0, Tow, Tyres, Wheels, Tips, Cash, Zone, Done };

    // A later unlock: its line shows once, the first time `object` is on show after the guide.
    struct Note {
        rs::Ref<rs::SceneObject> object;
        std::string text;
        void Reflect(rs::Fields& f) { f("object", object)("text", text); }
    };

    // Scene data.
    rs::Ref<rs::SceneObject> card;          // the instruction panel
    rs::Ref<rs::Text> instructionText;     // its one line
    rs::Ref<rs::SceneObject> skipButton;    // shown while the first job is guided
    rs::Ref<rs::Text> pointer;             // the bouncing arrow on the target (tip at its bottom)
    rs::Ref<rs::Text> edgePointer;         // the arrow on the screen's edge towards a target out of view
    rs::Ref<rs::SceneObject> hookMarker;    // world marker kept on the truck's hook while hooking
    rs::Ref<rs::SceneObject> bay;           // where the first car is towed
    rs::Ref<rs::SceneObject> tyreStation;   // the tyre stack beside it
    rs::Ref<rs::SceneObject> cashMat;       // the counter's mat
    rs::Ref<Unlockable> firstZone;         // the first zone to buy
    std::vector<Note> notes;               // later unlocks
    std::string levelBarText = "Buy zones to fill your level bar: new levels open new zones";
    std::string progressKey = "GuideStep";  // preference key of the step reached
    float edgeMargin = 46;                  // canvas units kept between the edge pointer and the screen's edge
    float noteSeconds = 6;                  // how long a later line stays

    // Run-time state.
    Step step = Step::Hook;
    std::string shownText;   // the line on show ("" when the card is hidden)
    rs::Vec3 targetWorld{0};  // where the pointer points, when `hasTarget`
    bool hasTarget = false;

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Ends the guide for good (the SKIP button).
    void Skip();

private:
    void Restore();
    void Advance(Step next);
    void Save(Step s);
    bool Blocked() const;   // a panel covers the game (title, settings, welcome back)
    void Guide();           // works out this frame's line and target for the first job
    void Later();           // one-off lines after the first job
    bool WelcomeCash();     // after time away: to the counter's stack
    void Show(const std::string& text, bool withTarget, rs::Vec3 target);
    void Place();           // pointer or edge pointer, and the hook marker
    Vexa_TowableObject* JobCar();
    rs::SceneObject* NearestTip(rs::Vec3 from) const;
    bool HookingWaypointReached(rs::Vec3 truck, rs::Vec3 car);

    rs::Ref<Vexa_TowableObject> car_;  // the car of the first job
    int waypoint_ = 0;                 // leg of a two-leg route (hook: approach then past the car)
    bool tipsSeen_ = false;
    float standingOnMat_ = 0;          // s the truck has stood on the mat with cash waiting
    float doneFor_ = 0;                // s the closing line has been up
    float noteFor_ = 0;                // s the current later line has been up
    std::string noteText_;
    rs::Ref<rs::SceneObject> noteTarget_;
    bool noteOnUi_ = false;            // the level bar: a point on the screen, not in the world
    float bob_ = 0;
};

RS_ENUM_NAMES(FirstJobGuide::Step, "Hook", "Tow", "Tyres", "Wheels", "Tips", "Cash", "Zone", "Done")
