// The UI's keyboard and pad focus: which button Enter or the pad's A button presses.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/detail/EngineAccess.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

namespace rs {

namespace {
// The button a click on `g` would press: the nearest one on it or above it.
const Button* ButtonOver(const SceneObject* g) {
    // A disabled button is passed over and the climb goes on to its ancestors.
    for (const SceneObject* p = g; p; p = p->parentObject())
        if (const Button* b = p->GetBehaviour<Button>(); b && b->enabledInTree()) return b;
    return nullptr;
}

Rect FocusRect(const Button& b) {
    if (const Graphic* g = b.TintedGraphic()) return g->screenRect();
    return {};
}

// A step of the arrows or the D-pad this frame, as a screen direction; zero for none.
Vec2 NavigationStep(const InputState& in, bool arrowsToo) {
    // Opposite directions cancel to zero, which the caller reads as no step; up and right together
    // give (1, 1).
    Vec2 d(0);
    const auto pressed = [&](PadButton pad, Key arrow, Key letter) {
        return in.PadPressed(pad) || (arrowsToo && (in.KeyPressed(arrow) || in.KeyPressed(letter)));
    };
    if (pressed(PadButton::DPadUp, Key::UpArrow, Key::W)) d.y += 1;
    if (pressed(PadButton::DPadDown, Key::DownArrow, Key::S)) d.y -= 1;
    if (pressed(PadButton::DPadLeft, Key::LeftArrow, Key::A)) d.x -= 1;
    if (pressed(PadButton::DPadRight, Key::RightArrow, Key::D)) d.x += 1;
    return d;
}
}  // namespace

Button* UiSystem::focused() const {
    // focus_ may still refer to a button that has been disabled or made non-interactable; callers
    // see that as no focus.
    Button* b = focus_.Get();
    return b && b->enabledInTree() && b->interactable ? b : nullptr;
}

bool UiSystem::panelCovers() const {
    const Vec2 middle(static_cast<float>(engine().screenWidth()) * 0.5f, static_cast<float>(engine().screenHeight()) * 0.5f);
    // RaycastAt skips world canvases, so a label over a car in mid-screen does not count as a
    // panel.
    return IsOverUi(middle);
}

std::vector<Button*> UiSystem::FocusableButtons() const {
    std::vector<Button*> out;
    for (const auto& ref : buttons_) {
        Button* b = ref.Get();
        if (!b || !b->enabledInTree() || !b->interactable) continue;
        // Uses the rects and nodes of the last layout. A button whose centre lies under another
        // panel is left out, because the ray hits that panel first; a hit on the button's own
        // label still leads back to it.
        const Graphic* hit = RaycastAt(FocusRect(*b).center());
        if (hit && ButtonOver(hit->sceneObject()) == b) out.push_back(b);
    }
    return out;
}

void UiSystem::Navigate() {
    const InputState& in = engine().input();
    if (in.pointerDown()) focusShown_ = false;
    const bool tab = in.KeyPressed(Key::Tab);
    const bool submit = in.KeyPressed(Key::Return) || in.PadPressed(PadButton::South);
    const bool covered = panelCovers();
    const Vec2 step = NavigationStep(in, covered);
    // Most frames end here, which spares them a raycast for each button.
    if (!tab && !submit && step == Vec2(0)) {
        // The focus leaves a button that went out of reach (its panel closed).
        if (focus_ && !focused()) focus_.Reset();
        return;
    }
    const std::vector<Button*> buttons = FocusableButtons();
    Button* current = focused();
    // A button can be enabled yet covered by a panel opened since; the focus then starts afresh
    // among the reachable ones.
    if (current && std::find(buttons.begin(), buttons.end(), current) == buttons.end()) current = nullptr;
    if (tab || step != Vec2(0)) {
        focusShown_ = true;
        if (buttons.empty()) {
            current = nullptr;
        } else if (!current) {
            const bool back = tab && (in.KeyHeld(Key::LeftShift) || in.KeyHeld(Key::RightShift));
            current = back ? buttons.back() : buttons.front();
        } else if (tab) {
            const auto at = static_cast<long>(std::find(buttons.begin(), buttons.end(), current) - buttons.begin());
            const long n = static_cast<long>(buttons.size());
            const long next = in.KeyHeld(Key::LeftShift) || in.KeyHeld(Key::RightShift) ? at - 1 : at + 1;
            // Wraps at both ends; n is added because % keeps the sign. With 4 buttons, stepping
            // back from 0 gives -1, then 3, and forward from 3 gives 4, then 0.
            current = buttons[static_cast<size_t>((next % n + n) % n)];
        } else {
            // The nearest button that way, a sideways offset counting double; none: stay.
            const Vec2 from = FocusRect(*current).center();
            // The step cannot be zero in this branch, so normalizing it is well defined.
            const Vec2 dir = glm::normalize(step);
            float best = std::numeric_limits<float>::infinity();
            Button* found = nullptr;
            for (Button* b : buttons) {
                const Vec2 offset = FocusRect(*b).center() - from;
                const float along = glm::dot(offset, dir);
                // Leaves out buttons behind, level with, or less than about half a pixel ahead of
                // the current one.
                if (b == current || along <= 0.5f) continue;
                const float sideways = std::abs(offset.x * dir.y - offset.y * dir.x);
                // A button 100 ahead and in line scores 100; one 60 ahead but 30 to the side
                // scores 120 and loses. On equal scores the earlier button stays.
                const float score = along + 2 * sideways;
                if (score < best) best = score, found = b;
            }
            if (found) current = found;
        }
    }
    // Without a covering panel, Enter with no focus presses nothing, so a key used in play does
    // not set off a button on screen.
    if (submit && !current && covered && !buttons.empty()) current = buttons.front();
    // Stored before the click, so whatever the click handler does to the UI meets the focus
    // already settled.
    focus_ = current;
    if (submit && current) detail::EngineAccess::SafeCall({}, engine(), *current, "Click", [&] { current->Click(); });
}

void UiSystem::DrawFocus(Batch2D& batch) const {
    // focusShown() also requires a focused button, so `b` below is not null.
    if (!focusShown()) return;
    const Button* b = focused();
    const Rect r = FocusRect(*b);
    const Graphic* g = b->TintedGraphic();
    const Vec2 s = g ? g->pixelScale() : Vec2(1);
    // The smaller axis scale sets the padding, so it is the same on all sides under uneven
    // scaling.
    const float unit = std::min(s.x, s.y), pad = 7 * unit;
    const auto* image = dynamic_cast<const Image*>(g);
    // The corner radius grows by the padding, so the ring runs parallel to the button's rounded
    // corner: at scale 1 a radius of 10 becomes 17.
    const float radius = (image ? std::max(image->cornerRadius, 0.0f) : 0.0f) * unit + pad;
    // Grows the rect by the padding on each side: 100 by 40 at scale 1 becomes 114 by 54.
    const Rect ring(r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad);
    batch.DrawRoundedRect(ring, Color(1.0f, 0.82f, 0.25f, 1.0f), radius, 5 * unit);
}

}  // namespace rs
