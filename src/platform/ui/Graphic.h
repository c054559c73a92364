#pragma once
// Base of everything a canvas draws and hit-tests: images, text, meters, the joystick. Drawn in
// hierarchy order (parents before children, behaviours in order), so later ones are on top, and
// the top-most raycast target under the pointer takes a press.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace rs {

class Batch2D;
class Canvas;
class UiSystem;

// What a graphic draws with: the batch, its rect on the screen, the pixels per canvas unit and the
// tint its button (if any) applies.
struct UiDrawContext {
    Batch2D& batch;
    UiSystem& ui;
    Rect rect;         // pixels
    Vec2 scale{1, 1};  // pixels per canvas unit, > 0
    Color tint = Color::White();
};

class Graphic : public Behaviour {
public:
    Color color = Color::White();  // multiplies the sprite or is the fill colour
    bool raycastTarget = true;     // takes presses within its rect

    void Reflect(Fields& f) override;

    virtual void Draw(UiDrawContext& ctx) = 0;
    // Whether a press this graphic takes is kept from the game world (Ui::IsPointerOverUi).
    virtual bool BlocksWorld() const { return true; }
    // Whether a point inside `rect` (pixels) hits this graphic.
    virtual bool Raycast(Vec2 screen, const Rect& rect) const { return rect.Contains(screen); }

    // From the last layout pass (UiSystem::Layout): the rect on the screen in pixels, the pixels
    // per canvas unit and whether it was laid out at all (under an active canvas, visible).
    const Rect& screenRect() const { return screenRect_; }
    Vec2 pixelScale() const { return pixelScale_; }
    bool laidOut() const;

    static Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

private:
    friend class UiSystem;
    Rect screenRect_;
    Vec2 pixelScale_{1, 1};
    uint64_t layoutPass_ = 0;
    const UiSystem* layoutBy_ = nullptr;
};

}  // namespace rs
