#pragma once
// A rectangle on the screen in pixels (origin bottom-left, +y up), or in any 2D space.
#include <algorithm>

#include "platform/core/Math.h"

namespace rs {

struct Rect {
    float x = 0, y = 0;           // bottom-left corner
    float width = 0, height = 0;  // >= 0 for a proper rectangle

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static Rect FromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    static Rect FromCenter(Vec2 c, Vec2 size) { return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y}; }

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // The overlap; zero-sized when they do not overlap.
    Rect Intersect(const Rect& o) const {
        Vec2 mn = glm::max(min(), o.min()), mx = glm::min(max(), o.max());
        mx = glm::max(mx, mn);
        return FromMinMax(mn, mx);
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace rs
