#pragma once
// Screen-space 2D drawing: coloured and textured quads, rounded rectangles and circles, filled
// (horizontal, vertical, radial) images and text. Coordinates are screen pixels with the origin
// at the bottom-left and +y up, the same space as the pointer. Calls only record geometry; the
// renderer draws the whole batch over the 3D scene in call order (later calls on top), which
// is what the UI canvas builds on. A frame's batch is cleared by Begin().
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace rs {

class Batch2D {
public:
    // Starts a new frame's batch for a screen of `screenSize` pixels.
    void Begin(Vec2 screenSize);
    Vec2 screenSize() const { return screenSize_; }

    // A quad with a texture (none: plain colour) tinted by `color`; `uv` selects the part of
    // the texture (0..1, origin bottom-left).
    void DrawRect(const Rect& r, Color color, const Texture* texture = nullptr, const Rect& uv = {0, 0, 1, 1});
    // Any four corners (clockwise or not), e.g. a rotated image.
    void DrawQuad(const Vec2 corners[4], const Vec2 uvs[4], Color color, const Texture* texture = nullptr);
    // Rotated about the rect's centre by `degrees` (positive turns anticlockwise on screen).
    void DrawRectRotated(const Rect& r, float degrees, Color color, const Texture* texture = nullptr,
                         const Rect& uv = {0, 0, 1, 1});
    // Anti-aliased rounded rectangle; `radius` is clamped to half the shorter side. With
    // `border` > 0 only an outline that many pixels wide is drawn.
    void DrawRoundedRect(const Rect& r, Color color, float radius, float border = 0);
    void DrawCircle(Vec2 center, float radius, Color color, float border = 0);

    // Part of an image, as a fill bar: `amount` 0..1 of the rect, growing from the left (or
    // right) edge; the texture is cut, not squeezed.
    void DrawFillHorizontal(const Rect& r, float amount, Color color, const Texture* texture = nullptr,
                            bool fromLeft = true, const Rect& uv = {0, 0, 1, 1});
    void DrawFillVertical(const Rect& r, float amount, Color color, const Texture* texture = nullptr,
                          bool fromBottom = true, const Rect& uv = {0, 0, 1, 1});
    // A pie of the image: `amount` 0..1 of a full turn around the rect's centre, starting at
    // `startDegrees` measured clockwise from straight up (0 top, 90 right), sweeping clockwise
    // or anticlockwise.
    void DrawFillRadial(const Rect& r, float amount, Color color, const Texture* texture = nullptr,
                        float startDegrees = 0, bool clockwise = true, const Rect& uv = {0, 0, 1, 1});

    // Text at `position` (the anchor point; the origin is rounded to whole pixels so small text
    // stays sharp). `size` is the font size in pixels. Font: the default when none.
    void DrawText(std::string_view utf8, Vec2 position, float size, Color color, TextAlign align = TextAlign::Left,
                  TextAnchor anchor = TextAnchor::Baseline, Font* font = nullptr);
    // Width of the widest line and height of all lines, in pixels.
    static Vec2 MeasureText(std::string_view utf8, float size, const Font* font = nullptr);

    // Everything drawn until the matching PopClip is cut to `r` (intersected with the clip
    // already in force).
    void PushClip(const Rect& r);
    void PopClip();

    // --- Renderer side ---
    enum class Kind : uint8_t { Textured = 0, Text = 1, Shape = 2, Solid = 3 };
    struct Vertex {
        Vec2 position;   // pixels
        Vec2 uv;         // texture uv; for shapes: pixels from the shape's centre
        uint32_t color;  // RGBA8, red in the low byte
        float kind;      // a Kind
        Vec4 shape;      // shapes: half width, half height, corner radius, border (0: filled)
    };
    struct Command {
        const Texture* texture = nullptr;  // unit 0; none = white
        Texture* atlas = nullptr;          // unit 1: a font atlas for text
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        bool clipped = false;
        Rect clip;
    };
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }
    bool empty() const { return indices_.empty(); }

private:
    // Returns the first vertex index of the new geometry after choosing the command for it.
    uint32_t Reserve(const Texture* texture, Texture* atlas);
    void PushVertex(Vec2 p, Vec2 uv, uint32_t color, Kind kind, Vec4 shape = Vec4(0));
    void PushIndices(uint32_t base, std::initializer_list<uint32_t> rel);
    static uint32_t Pack(Color c);

    Vec2 screenSize_{0};
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    std::vector<Rect> clips_;
    std::vector<Font::Quad> glyphScratch_;
};

}  // namespace rs
