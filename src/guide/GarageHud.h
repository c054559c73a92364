#pragma once
// The garage's own HUD lines: how many tyres the truck carries, and — while the truck pays into a
// zone, whose price it then covers on the ground — what is still to pay there. It also keeps the
// on-screen stick from hiding the truck: drawn over it, the stick fades to a faint ring.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

#include <vector>

class Unlockable;
class UnlockableUpgrades;

namespace rs {
class Joystick;
class Text;
}  // namespace rs

class GarageHud : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> tyrePanel;  // shown while tyres are carried
    rs::Ref<rs::Text> tyreText;         // "TYRES 2/4"
    rs::Ref<rs::SceneObject> payPanel;   // shown while a zone takes payment
    rs::Ref<rs::Text> payText;          // "WHEELS  $120 to go"
    rs::Ref<rs::Joystick> joystick;     // faded while drawn over the truck
    float truckRadius = 80;             // canvas units around the truck's centre the stick keeps clear of
    float fadedAlpha = 0.12f;           // 0..1, the stick's opacity over the truck

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void UpdateJoystick();

    // The scene's zones and lift upgrades (shown or hidden), found once rather than every frame.
    std::vector<rs::Ref<Unlockable>> zones_;
    std::vector<rs::Ref<UnlockableUpgrades>> upgrades_;
    rs::Color baseColor_, knobColor_;
    bool faded_ = false;
};
