/*
 * Shows the player what was just gained, by polling rather than by events: each frame the income
 * and the carry count are compared with the values remembered from the frame before, and a rise
 * starts the matching animations. Each animation is a routine that creates its own object, drives
 * it by a share t of its lifetime from 0 to 1 and destroys it at the end. The routines share only
 * two pieces of state, the number of popups now rising and whether the counter is bouncing.
 */
#include "service/Vexa_ActionPopups.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/detail/ServicePeers.h"
#include "shell/UIController.h"

using namespace rs;

void Vexa_ActionPopups::Reflect(Fields& f) {
    f("hud", hud)("moneyPanel", moneyPanel)("moneyColor", moneyColor)("billColor", billColor);
    f("popupSeconds", popupSeconds).Above(0)("billSeconds", billSeconds).Above(0);
}

// Whatever is already carried at the start is taken as the baseline, so it does not pop up as a
// new tyre.
void Vexa_ActionPopups::OnFirstFrame() {
    if (const Vexa_PlayerServiceController* c = Vexa_PlayerServiceController::Instance.Get())
        carried_ = c->currentCarryCount;
}

void Vexa_ActionPopups::OnFrame() {
    const std::optional<peers::Stats> stats = peers::PlayerStats();
    if (!stats || !stats->loaded) return;
    // The first loaded value is where the save stood, not money earned.
    if (income_ >= 0 && stats->income > income_) {
        // Spending shows nothing but still moves the baseline below: income going 100, 60, 90
        // shows "+$30".
        const int earned = stats->income - income_;
        StartRoutine(_RiseOverTruck(earned));
        const SceneObject* truck = Engine::Current().FindFirstWithTag("Player");
        const Camera* cam = Camera::Main();
        if (truck && cam) {
            // The start is fixed in screen space at this moment, so the bill does not follow the
            // truck afterwards.
            const Vec3 s = cam->WorldToScreenPoint(truck->transform()->position() + Vec3(0, 2.5f, 0));
            StartRoutine(_FlyBill(Vec2(s.x, s.y)));
        }
    }
    income_ = stats->income;
    if (const Vexa_PlayerServiceController* c = Vexa_PlayerServiceController::Instance.Get()) {
        if (c->currentCarryCount > carried_) StartRoutine(_TyrePop());
        // Stored on a fall as well, so the next tyre picked up after a delivery counts as a rise
        // again.
        carried_ = c->currentCarryCount;
    }
}

// "+$N" over the truck, rising and fading, always facing the camera.
Routine Vexa_ActionPopups::_RiseOverTruck(int amount) {
    const SceneObject* truck = Engine::Current().FindFirstWithTag("Player");
    if (!truck) co_return;
    // Several at once stand one above the other rather than on top of each other.
    const Vec3 start = truck->transform()->position() + Vec3(0, 3.2f + 1.8f * static_cast<float>(rising_), 0);
    // Raised only after the start height is taken: the first popup starts 3.2 above the truck, a
    // second 5.0 and a third 6.8.
    ++rising_;
    Ref<SceneObject> pop = Engine::Current().CreateSceneObject("MoneyPopup");
    pop->transform()->SetPosition(start);
    auto* text = pop->AddBehaviour<WorldText>();
    text->text = "+$" + UIController::FormatAmount(amount);
    text->fontSize = 2.2f;
    text->color = moneyColor;
    text->billboard = BillboardMode::Upright;
    // The reference is tested each frame, since the popup can be destroyed from elsewhere while
    // the routine waits.
    for (float t = 0; t < 1 && pop; t += Time::step() / popupSeconds) {
        const float e = 1 - (1 - t) * (1 - t);  // quick out, slow at the top
        pop->transform()->SetPosition(start + Vec3(0, 1.6f * e, 0));
        Color c = moneyColor;
        // Opaque for the first 60% of the time, then a straight fade: at t = 0.8 the alpha is 0.5.
        c.a = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
        text->color = c;
        co_await WaitFrame();
    }
    // Reached even when the popup vanished early, because the loop ends instead of returning;
    // otherwise later popups would start too high.
    --rising_;
    if (pop) Destroy(pop.Get());
}

// A bill from where the money was taken to the money counter.
Routine Vexa_ActionPopups::_FlyBill(Vec2 fromScreen) {
    SceneObject* parent = hud.Get();
    const SceneObject* target = moneyPanel.Get();
    if (!parent || !target || !parent->activeInTree()) co_return;
    const UiRect* targetRect = target->GetBehaviour<UiRect>();
    if (!targetRect) co_return;
    Ref<SceneObject> bill = Engine::Current().CreateSceneObject("Bill", parent->transform());
    auto* rect = bill->AddBehaviour<UiRect>();
    rect->sizeDelta = Vec2(64, 34);
    auto* image = bill->AddBehaviour<Image>();
    image->color = billColor;
    image->cornerRadius = 6;
    // The bill and its sign are decoration, so they must not catch presses meant for the controls
    // beneath.
    image->raycastTarget = false;
    SceneObject* mark = Engine::Current().CreateSceneObject("Sign", bill->transform());
    auto* sign = mark->AddBehaviour<Text>();
    sign->text = "$";
    sign->fontSize = 28;
    sign->bold = true;
    sign->raycastTarget = false;
    for (float t = 0; t < 1 && bill; t += Time::step() / billSeconds) {
        // Read again each frame, so the bill still lands on the counter if the layout moves during
        // the flight.
        const Vec2 to = targetRect->GetScreenRect().center();
        // An arc up and over, faster towards the end.
        const float e = t * t;
        // Halfway through the time the bill has covered only a quarter of the distance, while the
        // arc below adds its full 60 to the height.
        Vec2 p = fromScreen + (to - fromScreen) * e;
        p.y += std::sin(t * math::kPi) * 60;
        rect->SetScreenPosition(p);
        bill->transform()->SetLocalScale(Vec3(1.0f - 0.35f * e));
        co_await WaitFrame();
    }
    if (bill) Destroy(bill.Get());
    // Bills landing during a bounce start no second one, as two routines would write the same
    // scale in turn.
    if (!bouncing_) StartRoutine(_Bounce());
}

// The counter swells and settles as a bill lands.
Routine Vexa_ActionPopups::_Bounce() {
    Ref<SceneObject> panel = moneyPanel;
    if (!panel) co_return;
    bouncing_ = true;
    constexpr float kSeconds = 0.28f;
    for (float t = 0; t < 1 && panel; t += Time::step() / kSeconds) {
        // The damping factor pulls the peak forward: at t = 0.5 the scale is 1 + 0.22 * 0.8 =
        // 1.176.
        const float s = 1 + 0.22f * std::sin(t * math::kPi) * (1 - 0.4f * t);
        panel->transform()->SetLocalScale(Vec3(s, s, 1));
        co_await WaitFrame();
    }
    // The last step drawn falls short of t = 1, so the scale is set exactly; the counter's rest
    // scale is taken to be 1.
    if (panel) panel->transform()->SetLocalScale(Vec3(1));
    bouncing_ = false;
}

// "+1 TYRE" under the money counter, popping in and fading.
Routine Vexa_ActionPopups::_TyrePop() {
    SceneObject* parent = hud.Get();
    if (!parent || !parent->activeInTree()) co_return;
    Ref<SceneObject> pop = Engine::Current().CreateSceneObject("TyrePopup", parent->transform());
    auto* rect = pop->AddBehaviour<UiRect>();
    rect->anchorMin = rect->anchorMax = Vec2(0.5f, 1);
    rect->pivot = Vec2(0.5f, 1);
    rect->anchoredPosition = Vec2(0, -130);
    rect->sizeDelta = Vec2(260, 60);
    auto* text = pop->AddBehaviour<Text>();
    text->text = "+1 TYRE";
    text->fontSize = 44;
    text->bold = true;
    text->color = Color(1, 1, 1, 1);
    text->shadowColor = Color(0, 0, 0, 0.55f);
    text->raycastTarget = false;
    constexpr float kSeconds = 0.7f;
    for (float t = 0; t < 1 && pop; t += Time::step() / kSeconds) {
        // Grows from 0.6 to 1.1 in the first fifth of the time, then settles to 1.0; both parts
        // give 1.1 at t = 0.2, so there is no jump.
        const float s = t < 0.2f ? 0.6f + 2.5f * t : 1.1f - 0.1f * (t - 0.2f) / 0.8f;
        pop->transform()->SetLocalScale(Vec3(s, s, 1));
        text->color.a = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
        co_await WaitFrame();
    }
    if (pop) Destroy(pop.Get());
}

RS_REGISTER_TYPE(Vexa_ActionPopups)
