#pragma once
// A coloured or textured rectangle: panels, icons, bars. Without a sprite it is a plain shape of
// `color`, optionally with rounded corners or only an outline. As a Filled image it shows
// `fillAmount` of itself: a bar growing from one edge or a pie sweeping around the centre.
#include "platform/core/Reflect.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace rs {

enum class ImageType : uint8_t { Simple, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial };

class Image : public Graphic {
public:
    Ref<Texture> sprite;              // none: a plain shape of `color`
    Vec4 uvRect{0, 0, 1, 1};          // part of the sprite: x, y, width, height in uv (origin bottom-left)
    bool preserveAspect = false;      // fit the sprite's aspect inside the rect, centred
    float cornerRadius = 0;           // canvas units, plain shapes only, >= 0
    float border = 0;                 // canvas units; > 0 draws only an outline that wide (plain shapes)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;        // Radial sweep direction
    float fillAmount = 1;             // share shown, 0..1; values outside are clamped when drawn

    void Reflect(Fields& f) override;
    void Draw(UiDrawContext& ctx) override;

    // The amount actually drawn: fillAmount clamped to 0..1 (0 for NaN).
    float DrawnFillAmount() const;
    // The rect the sprite is drawn in, inside `rect` (pixels): `rect` itself unless the aspect is kept.
    Rect DrawnRect(const Rect& rect) const;
};

}  // namespace rs

RS_ENUM_NAMES(rs::ImageType, "Simple", "Filled")
RS_ENUM_NAMES(rs::FillMethod, "Horizontal", "Vertical", "Radial")
