#pragma once
// The garage's answers on screen: "+$N" rises over the truck wherever money is earned, a bill
// flies from there to the HUD's money counter, which bounces as it lands, and "+1 TYRE" pops on
// the HUD for every tyre the truck picks up. Like the sound watcher, it reads the state the game
// keeps (the income, the tyres carried), so no game class calls it; a restored save is no event.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace rs {
class SceneObject;
}

class Vexa_ActionPopups : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> hud;         // the HUD panel the bills and the tyre pop fly over
    rs::Ref<rs::SceneObject> moneyPanel;  // the money counter the bills fly to; it bounces
    rs::Color moneyColor{1, 0.88f, 0.3f, 1};  // the "+$N" text over the truck
    rs::Color billColor{0.25f, 0.71f, 0.29f, 1};
    float popupSeconds = 0.9f;  // s a "+$N" rises and fades
    float billSeconds = 0.55f;  // s a bill takes to the counter

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    rs::Routine _RiseOverTruck(int amount);
    rs::Routine _FlyBill(rs::Vec2 fromScreen);
    rs::Routine _Bounce();
    rs::Routine _TyrePop();

    int income_ = -1;
    int carried_ = 0;
    bool bouncing_ = false;
    int rising_ = 0;  // "+$N" pop-ups on their way up
};
