#pragma once
// A text label: placed in its rect by `alignment`, drawn with the TrueType distance-field atlas
// so "$" and digits stay crisp at every size. `fontSize` is in canvas units, from the font's
// ascent to its descent; '\n' breaks lines. With bestFit the size shrinks (never grows) until the
// text fits the rect, down to minFontSize. Labels are no raycast target by default, so they never
// block a press meant for the button or the world behind them.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/render/Font.h"
#include "platform/ui/Graphic.h"

namespace rs {

enum class TextAlignment : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 32;              // canvas units, > 0
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;                // DejaVu Sans Bold instead of the regular face
    bool bestFit = false;             // shrink to fit the rect
    float minFontSize = 8;            // canvas units, the floor of bestFit
    Color shadowColor{0, 0, 0, 0};    // a drop shadow when its alpha is above 0
    Vec2 shadowOffset{2, -2};         // canvas units
    Font* font = nullptr;             // code only; none: the default (or bold) face

    Text() { raycastTarget = false; }
    void Reflect(Fields& f) override;
    void Draw(UiDrawContext& ctx) override;

    // The font size used for a rect of `rectSize` canvas units (fontSize, or less with bestFit).
    float FittedFontSize(Vec2 rectSize) const;
    // The size at the last layout pass, in canvas units.
    float ResolvedFontSize() const;
    // The face drawn with.
    Font& ResolvedFont() const;
    // Width and height of the text at fontSize, in canvas units.
    Vec2 PreferredSize() const;
};

}  // namespace rs

RS_ENUM_NAMES(rs::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
