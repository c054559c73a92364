#pragma once
// The root of a tree of UI objects. Everything below a canvas is laid out in canvas units, which
// the canvas maps to pixels:
//
//   ScreenSpaceOverlay — the canvas covers the screen and is drawn over the 3D scene. With
//     ScaleWithScreenSize, a canvas unit is a pixel of `referenceResolution` scaled to the real
//     screen: MatchWidthOrHeight blends the width and height ratios (0 = width, 1 = height, in
//     log space, so 0.5 is their geometric mean); Expand takes the smaller ratio, so the whole
//     reference rect always fits (our default: a portrait layout stays whole in landscape);
//     Shrink takes the larger one. ConstantPixelSize uses `scaleFactor` pixels per unit.
//   WorldSpace — a rect of `worldSize` units whose pivot follows the object's world position
//     (plus `worldOffset`) projected through the main camera, always facing the screen: zone
//     labels, prompt bubbles, meters above cars. A unit is `worldScale` metres at the object's
//     distance (times the object's scale), or, with `constantPixelSize`, one reference pixel of
//     the screen canvases whatever the distance. World canvases are drawn below the screen
//     canvases, far ones first; they never take the pointer, so presses go through to the world.
//
// A panel is any object under a canvas; its active flag shows or hides it with its subtree.
// Graphics on the canvas object itself cover its whole rect. A screen canvas ignores its own
// object's transform; a canvas below another canvas is laid out as a plain object of the outer one.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Rect.h"

namespace rs {

namespace detail {
struct UiFrame;
}

class Camera;

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Behaviour {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{540, 960};  // pixels the layout is designed at
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;     // 0 = match width .. 1 = match height (MatchWidthOrHeight)
    float scaleFactor = 1.0f;            // pixels per unit with ConstantPixelSize
    int sortingOrder = 0;                // screen canvases draw in ascending order, then scene order

    Vec2 worldSize{100, 100};            // canvas units (WorldSpace)
    Vec2 worldPivot{0.5f, 0.5f};         // 0..1 of worldSize placed at the projected point
    Vec3 worldOffset{0, 0, 0};           // metres, world axes, added to the object's position
    float worldScale = 0.01f;            // metres per canvas unit (WorldSpace)
    bool constantPixelSize = false;      // WorldSpace: ignore the distance, size like the screen UI

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    bool isWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }

    // Pixels per canvas unit of a screen canvas on a screen of `screen` pixels (also the size of
    // a constantPixelSize world canvas).
    float ScreenScaleFor(Vec2 screen) const;
    // The canvas' own frame on a screen of `screen` pixels; false when a world canvas cannot be
    // placed (no main camera, or the point is behind it). `depth` gets the distance in front of
    // the camera for world canvases (0 for screen ones).
    bool RootFrame(Vec2 screen, const Camera* camera, detail::UiFrame& out, float* depth = nullptr) const;

    // At the engine's current screen size:
    float CurrentScale() const;                   // pixels per canvas unit (world: at its distance)
    Vec2 ScreenToCanvasPoint(Vec2 screen) const;  // canvas units from the canvas' rect origin
    Vec2 CanvasToScreenPoint(Vec2 canvas) const;
    Rect CanvasRect() const;                      // canvas units
};

}  // namespace rs

RS_ENUM_NAMES(rs::CanvasRenderMode, "ScreenSpaceOverlay", "WorldSpace")
RS_ENUM_NAMES(rs::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")
RS_ENUM_NAMES(rs::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink")
