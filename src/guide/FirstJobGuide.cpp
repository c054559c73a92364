#include "guide/FirstJobGuide.h"

#include <algorithm>
#include <cmath>

#include "economy/Collectible.h"
#include "economy/CollectionPoint.h"
#include "economy/SequenceManager.h"
#include "economy/Unlockable.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowHook.h"
#include "service/Vexa_TowableObject.h"
#include "shell/UIController.h"
#include "stations/Service_Wheel.h"

using namespace rs;

RS_REGISTER_TYPE(FirstJobGuide)
RS_REGISTER_METHOD(FirstJobGuide, Skip)

namespace {
constexpr float kReach = 3.0f;        // m: a leg of a route counts as driven within this
constexpr float kLaneOffset = 2.7f;   // m beside a waiting car, where the hook sweeps over it
constexpr float kDoneSeconds = 4.0f;  // the closing line
constexpr float kBayLane = 2.45f;     // m from a raised car's middle to the lane beside it
constexpr float kCashWait = 7.5f;     // m north of the cash mat: clear of the counter's volume
constexpr float kBayDepth = 5.5f;     // m from a raised car's middle to the bay's mouth

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }
float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Flat(a) - Flat(b)); }

SceneObject* TruckObject() {
    auto* c = Vexa_PlayerServiceController::Instance.Get();
    return c ? c->sceneObject() : nullptr;
}

std::string NoteKey(const SceneObject* g) { return "GuideNote" + std::to_string(g->id()); }
}  // namespace

void FirstJobGuide::Reflect(Fields& f) {
    f("card", card)("instructionText", instructionText)("skipButton", skipButton)("pointer", pointer)(
        "edgePointer", edgePointer)("hookMarker", hookMarker)("bay", bay)("tyreStation", tyreStation)(
        "cashMat", cashMat)("firstZone", firstZone)("notes", notes)("levelBarText", levelBarText)(
        "progressKey", progressKey)("edgeMargin", edgeMargin)("noteSeconds", noteSeconds)("step", step)(
        "shownText", shownText)("targetWorld", targetWorld)("hasTarget", hasTarget);
}

void FirstJobGuide::OnFirstFrame() { Restore(); }

// The saved step, moved on to what the saved garage shows has been done already.
void FirstJobGuide::Restore() {
    step = static_cast<Step>(std::clamp(Preferences::GetInt(progressKey, 0), 0, static_cast<int>(Step::Done)));
    const int seq = SequenceManager::Instance ? SequenceManager::Instance->currentStepIndex : 0;
    if (seq >= 2 && step < Step::Cash) step = Step::Cash;
    if (seq >= 3 && step < Step::Zone) step = Step::Zone;
    if ((seq >= 4 || (firstZone && firstZone->isUnlocked)) && step < Step::Done) step = Step::Done;
    // A job left half done in an earlier run starts again from the hook: the car it was about is gone.
    if (step > Step::Hook && step < Step::Tips) step = Step::Hook;
    if (step == Step::Done) doneFor_ = kDoneSeconds;
}

void FirstJobGuide::Save(Step s) {
    Preferences::SetInt(progressKey, static_cast<int>(s));
    Preferences::Save();
}

void FirstJobGuide::Advance(Step next) {
    step = next;
    waypoint_ = 0;
    // Milestones a later run keeps: the job's own steps are only worth redoing with its car.
    if (next >= Step::Tips) Save(next);
}

void FirstJobGuide::Skip() {
    Advance(Step::Done);
    doneFor_ = kDoneSeconds;
    // Skipping also means no lines later on for what is on show now.
    for (const Note& n : notes)
        if (n.object && n.object->activeInTree()) Preferences::SetInt(NoteKey(n.object.Get()), 1);
    Preferences::Save();
}

bool FirstJobGuide::Blocked() const {
    UIController* ui = UIController::Instance.Get();
    if (!ui) return false;
    auto up = [](const Ref<SceneObject>& g) { return g && g->activeInTree(); };
    return up(ui->startPanel) || up(ui->settingsPanel) || up(ui->welcomeBackPanel);
}

void FirstJobGuide::OnFrame() {
    bob_ += Time::unscaledStep();
    shownText.clear();
    hasTarget = false;
    if (!Blocked()) {
        if (!WelcomeCash()) {
            if (step != Step::Done)
                Guide();
            else
                Later();
        }
    }
    // While the camera sweeps over something new the truck is out of view: no pointer then, or
    // it would lead away from where the truck really is.
    if (SequenceManager::Instance && SequenceManager::Instance->isRoutineRunning) hasTarget = false;
    if (card) card->SetActive(!shownText.empty());
    if (instructionText) instructionText->text = shownText;
    if (skipButton) skipButton->SetActive(!shownText.empty() && step != Step::Done);
    Place();
}

// Back after time away: the pointer leads to the cash the garage earned meanwhile, before
// anything else.
bool FirstJobGuide::WelcomeCash() {
    UIController* ui = UIController::Instance.Get();
    const auto* counter = FindFirst<CollectionPoint>();
    if (!ui || ui->welcomeBackAmount <= 0 || !counter || counter->spawnedItemCount <= 0 || !cashMat) return false;
    Show("Your cash waits at the counter", true, cashMat->transform()->position());
    return true;
}

void FirstJobGuide::Show(const std::string& text, bool withTarget, Vec3 target) {
    shownText = text;
    hasTarget = withTarget;
    targetWorld = target;
}

// The first car of kind Wheels that is waiting, hooked or being served in the bay; the same car
// from the moment it is found until it has been served.
Vexa_TowableObject* FirstJobGuide::JobCar() {
    // Once hooked it stays the job's car until the guide has seen it served.
    if (Vexa_TowableObject* c = car_.Get(); c && (!c->isStaffTaskCompleted || step > Step::Hook)) return c;
    car_ = nullptr;
    Vexa_TowableObject* best = nullptr;
    for (Vexa_TowableObject* c : FindAll<Vexa_TowableObject>()) {
        if (c->type != ServiceTypes::Wheels || c->isStaffTaskCompleted) continue;
        // A hooked or docked car beats one still on the road.
        if (!best || (c->isHooked && !best->isHooked) || (c->isDocked && !best->isDocked)) best = c;
    }
    car_ = best;
    return best;
}

SceneObject* FirstJobGuide::NearestTip(Vec3 from) const {
    SceneObject* best = nullptr;
    float bestD = 1e30f;
    const CollectionPoint* counter = FindFirst<CollectionPoint>();
    const SceneObject* stack = counter ? counter->spawnPoint.Get() : nullptr;
    for (Collectible* c : FindAll<Collectible>()) {
        SceneObject* g = c->sceneObject();
        if (!c->enabled() || (stack && g->transform()->parent() == stack->transform())) continue;
        const float d = FlatDistance(g->transform()->position(), from);
        if (d < bestD) bestD = d, best = g;
    }
    return best;
}

// The hook sits behind the truck, so the route first lines the truck up beside the car, then
// leads past it: the hook sweeps over the car's ring on the way.
bool FirstJobGuide::HookingWaypointReached(Vec3 truck, Vec3 carAt) {
    const Vec3 approach = carAt + Vec3(kLaneOffset, 0, -8);
    if (waypoint_ == 0 && (FlatDistance(truck, approach) < kReach ||
                           (std::abs(truck.x - approach.x) < 2.0f && truck.z > approach.z && truck.z < carAt.z)))
        waypoint_ = 1;
    // Past the car and still nothing on the hook: line up again.
    else if (waypoint_ == 1 && FlatDistance(truck, carAt + Vec3(kLaneOffset, 0, 10)) < kReach)
        waypoint_ = 0;
    return waypoint_ == 1;
}

void FirstJobGuide::Guide() {
    SceneObject* truckObj = TruckObject();
    auto* carrier = Vexa_PlayerServiceController::Instance.Get();
    if (!truckObj || !carrier) return;
    const Vec3 truck = truckObj->transform()->position();
    const int seq = SequenceManager::Instance ? SequenceManager::Instance->currentStepIndex : 0;
    Vexa_TowableObject* car = step <= Step::Wheels ? JobCar() : nullptr;

    // A car lost mid-job (it cannot be, short of a reload) sends the guide back to the hook.
    if (step > Step::Hook && step <= Step::Wheels && (!car || !car->isHooked)) Advance(Step::Hook);

    switch (step) {
        case Step::Hook: {
            if (car && car->isHooked) return Advance(Step::Tow);
            if (!car) {
                Show("A customer is on the way", false, Vec3(0));
                return;
            }
            // Still driving in: wait for it beside the lay-by it is heading for.
            const Vec3 at = car->canBreakdown ? car->destination : car->transform()->position();
            if (car->canBreakdown) waypoint_ = 0;
            const bool past = !car->canBreakdown && HookingWaypointReached(truck, at);
            Show(past ? "Drive on past it: the hook at your back grabs it"
                      : car->canBreakdown ? "A customer is coming: pull up beside the lay-by"
                                          : "Pull up beside the broken-down car",
                 true, at + Vec3(kLaneOffset, 0, past ? 10.0f : -8.0f));
            return;
        }
        case Step::Tow: {
            if (car->isDocked) return Advance(Step::Tyres);
            const Vec3 b = bay ? bay->transform()->position() : truck;
            const Vec3 mouth = b + Vec3(0, 0, -10);
            if (waypoint_ == 0 && (FlatDistance(truck, mouth) < kReach ||
                                   (std::abs(truck.x - b.x) < 2.5f && truck.z > mouth.z && truck.z < b.z + 4)))
                waypoint_ = 1;
            // It docks as the hook leaves the bay at the far end: the pointer waits beyond it.
            Show("Tow it into the bay", true, waypoint_ == 0 ? mouth : b + Vec3(0, 0, 13));
            return;
        }
        case Step::Tyres: {
            const int left = 4 - car->wheelsReplacedCount;
            const int wanted = std::min(Vexa_PlayerServiceController::maxCarryCapacity, std::max(left, 1));
            if (carrier->currentCarryCount >= wanted || !carrier->CanCarryItem()) return Advance(Step::Wheels);
            const Vec3 at = tyreStation ? tyreStation->transform()->position() : truck;
            Show("Pick up tyres at the stack", true, at + Vec3(0, 0, -1));
            return;
        }
        case Step::Wheels: {
            if (car->isStaffTaskCompleted) return Advance(Step::Tips);
            const int left = (car->wheelsToReplaceCount > 0 ? car->wheelsToReplaceCount : 4) - car->wheelsReplacedCount;
            if (left > 0 && carrier->currentCarryCount == 0) {
                const Vec3 at = tyreStation ? tyreStation->transform()->position() : truck;
                Show("Get more tyres", true, at + Vec3(0, 0, -1));
                return;
            }
            // The nearest empty slot, aimed at beside the car where the truck has to pass.
            const Vec3 c = car->transform()->position();
            SceneObject* slot = nullptr;
            float bestD = 1e30f;
            // Slots on the truck's own side of the car first: the car and the lift stand between.
            const float truckSide = truck.x < c.x ? -1.0f : 1.0f;
            for (const Ref<SceneObject>& w : car->wheels) {
                const Service_Wheel* sw = w ? w->GetBehaviour<Service_Wheel>() : nullptr;
                if (!sw || !sw->IsArmed()) continue;
                const Vec3 wp = w->transform()->position();
                const float d = FlatDistance(wp, truck) + ((wp.x < c.x ? -1.0f : 1.0f) != truckSide ? 100.0f : 0.0f);
                if (d < bestD) bestD = d, slot = w.Get();
            }
            if (!slot) {
                Show("The lift raises the car: get ready to fit the wheels", true, c);
                return;
            }
            // The lift's posts close the bay's sides: into its lane beside the car from the mouth,
            // then along the car to the slot.
            const Vec3 s = slot->transform()->position();
            const float side = s.x < c.x ? -1.0f : 1.0f;
            const Vec3 lane(c.x + side * kBayLane, 0, s.z);
            // In the slot's lane (or at its mouth): along it. Elsewhere in the bay: out of the
            // mouth of the lane the truck is in. Outside: to the mouth of the slot's lane.
            const bool inLane = std::abs(truck.x - lane.x) < 1.6f && truck.z > c.z - kBayDepth - 4.0f;
            const bool inBay = std::abs(truck.x - c.x) < 4.2f && truck.z > c.z - kBayDepth;
            Vec3 target = lane;
            if (!inLane)
                target = inBay ? Vec3(c.x + truckSide * kBayLane, 0, c.z - kBayDepth - 3.5f)
                               : Vec3(lane.x, 0, c.z - kBayDepth - 2.5f);
            Show(left == 1 ? "Fit the last missing wheel" : "Fit the missing wheel (" + std::to_string(left) + " left)",
                 true, target);
            return;
        }
        case Step::Tips: {
            if (SceneObject* tip = NearestTip(truck)) {
                tipsSeen_ = true;
                Show("Pick up the tips", true, tip->transform()->position());
                return;
            }
            if (tipsSeen_ || seq >= 2) return Advance(Step::Cash);
            // The car is still coming down from the lift: its tips drop where it stands.
            const Vec3 at = bay ? bay->transform()->position() : truck;
            Show("Pick up the tips", true, at + Vec3(0, 0, -6));
            return;
        }
        case Step::Cash: {
            if (seq >= 3) return Advance(Step::Zone);
            // The counter hands its stack over as the truck rolls onto the mat, so the truck
            // waits off the mat until there is cash, and rolls off and on again if it stood there.
            const Vec3 at = cashMat ? cashMat->transform()->position() : truck;
            const Vec3 wait = at + Vec3(0, 0, kCashWait);
            const auto* counter = FindFirst<CollectionPoint>();
            const bool cash = counter && counter->spawnedItemCount > 0;
            standingOnMat_ = cash && FlatDistance(truck, at) < 4.5f ? standingOnMat_ + Time::step() : 0;
            if (standingOnMat_ > 1.5f) waypoint_ = 1;
            if (waypoint_ == 1 && FlatDistance(truck, wait) < kReach) waypoint_ = 0;
            if (!cash)
                Show("Wait here: your customer pays at the counter", true, wait);
            else
                Show(waypoint_ == 1 ? "Roll off the mat and back on" : "Collect your cash at the counter", true,
                     waypoint_ == 1 ? wait : at);
            return;
        }
        case Step::Zone: {
            if (!firstZone || firstZone->isUnlocked || seq >= 4) {
                Advance(Step::Done);
                doneFor_ = 0;
                return;
            }
            Show("Stand still on WHEELS to buy a second bay", true, firstZone->transform()->position());
            return;
        }
        case Step::Done: return;
    }
}

void FirstJobGuide::Later() {
    const float dt = Time::unscaledStep();
    if (doneFor_ < kDoneSeconds) {
        doneFor_ += dt;
        Show("Well done! Serve more cars to grow your garage", false, Vec3(0));
        return;
    }
    if (!noteText_.empty()) {
        noteFor_ += dt;
        if (noteFor_ < noteSeconds) {
            SceneObject* t = noteTarget_.Get();
            Show(noteText_, t != nullptr && !noteOnUi_, t ? t->transform()->position() : Vec3(0));
            if (noteOnUi_) hasTarget = true;
            return;
        }
        noteText_.clear();
        noteTarget_ = nullptr;
        noteOnUi_ = false;
    }
    for (const Note& n : notes) {
        if (!n.object || !n.object->activeInTree() || Preferences::GetInt(NoteKey(n.object.Get()), 0)) continue;
        Preferences::SetInt(NoteKey(n.object.Get()), 1);
        Preferences::Save();
        noteText_ = n.text;
        noteTarget_ = n.object;
        noteFor_ = 0;
        return;
    }
    UIController* ui = UIController::Instance.Get();
    if (ui && ui->progressBarFill && ui->progressBarFill->fillAmount > 0 && !Preferences::GetInt("GuideLevelBar", 0)) {
        Preferences::SetInt("GuideLevelBar", 1);
        Preferences::Save();
        noteText_ = levelBarText;
        noteTarget_ = ui->progressBarFill->sceneObject();
        noteOnUi_ = true;
        noteFor_ = 0;
    }
}

// Puts the arrow on the target when it is in view, or on the edge towards it; keeps the hook
// marker on the hook while a car is to be hooked.
void FirstJobGuide::Place() {
    Engine& e = Engine::Current();
    const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    const float scale = std::min(w / 540.0f, h / 960.0f);
    bool onScreen = false, offScreen = false;
    Vec2 at(0), edgeAt(0);
    const char* glyph = "▼";
    if (hasTarget) {
        Vec3 sp(0);
        bool known = false;
        if (noteOnUi_ && noteTarget_) {
            if (auto* rt = noteTarget_->GetBehaviour<UiRect>()) {
                const Rect r = rt->GetScreenRect();
                sp = Vec3(r.x + r.width * 0.5f, r.y, 1);
                known = true;
            }
        } else if (Camera* cam = Camera::Main()) {
            sp = cam->WorldToScreenPoint(targetWorld);
            known = true;
        }
        if (known) {
            // The top band holds the HUD and the card; the pointer keeps out of it.
            const float m = edgeMargin * scale, top = h - 200 * scale, bottom = 175 * scale;
            if (sp.z > 0 && sp.x >= m && sp.x <= w - m && sp.y >= bottom && sp.y <= top) {
                onScreen = true;
                at = Vec2(sp.x, sp.y);
            } else if (noteOnUi_) {
                onScreen = true;  // a HUD element: an upward arrow just below it
                at = Vec2(sp.x, sp.y - 84 * scale);
            } else {
                offScreen = true;
                Vec2 d(sp.x - w * 0.5f, sp.y - h * 0.5f);
                if (sp.z <= 0) d = -d;
                if (glm::length(d) < 1e-3f) d = Vec2(0, -1);
                const float hx = w * 0.5f - m, hy = (top - bottom) * 0.5f;
                const Vec2 centre(w * 0.5f, bottom + hy);
                const float k = std::min(hx / std::max(std::abs(d.x), 1e-3f), hy / std::max(std::abs(d.y), 1e-3f));
                edgeAt = centre + d * k;
                const float ang = std::atan2(d.y, d.x) * 57.29578f;  // degrees, 0 = right, 90 = up
                static const char* kGlyphs[8] = {"▶", "◥", "▲", "◤", "◀", "◣", "▼", "◢"};
                int sector = static_cast<int>(std::floor((ang + 22.5f + 360.0f) / 45.0f)) % 8;
                glyph = kGlyphs[sector];
            }
        }
    }
    if (pointer) {
        pointer->sceneObject()->SetActive(onScreen);
        pointer->text = noteOnUi_ ? "▲" : "▼";
        if (onScreen)
            if (auto* rt = pointer->GetBehaviour<UiRect>()) {
                // The arrow's tip (its bottom edge) bobs just above the target.
                const float lift = (6 + 10 * (0.5f + 0.5f * std::sin(bob_ * 7.0f))) * scale;
                rt->SetScreenPosition(at + Vec2(0, lift));
            }
    }
    if (edgePointer) {
        edgePointer->sceneObject()->SetActive(offScreen);
        if (offScreen) {
            edgePointer->text = glyph;
            if (auto* rt = edgePointer->GetBehaviour<UiRect>()) rt->SetScreenPosition(edgeAt);
        }
    }
    if (hookMarker) {
        const bool hooking = step == Step::Hook && !shownText.empty() && car_ && !car_->canBreakdown;
        hookMarker->SetActive(hooking);
        if (hooking)
            if (auto* hook = FindFirst<Vexa_TowHook>())
                if (SceneObject* body = hook->attachableHook.Get())
                    hookMarker->transform()->SetPosition(Flat(body->transform()->position()) + Vec3(0, 0.08f, 0));
    }
}
