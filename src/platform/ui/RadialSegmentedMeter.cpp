/*
 * Draws a ring split into equal segments, of which a leading share is shown in color and the rest
 * in removedColor. Angles are counted in degrees from the start along the sweep, and turned into a
 * screen direction only when an arc is drawn. VisibleSegmentCount and Draw compute segment and gap
 * sizes alike and must stay in step.
 */
#include "platform/ui/RadialSegmentedMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Batch2D.h"
#include "platform/ui/UiSystem.h"

namespace rs {

RS_REGISTER_TYPE(RadialSegmentedMeter)

void RadialSegmentedMeter::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("segments", segments).AtLeast(1)("gapDegrees", gapDegrees)("thickness", thickness);
    f("removedSegments", removedSegments)("startDegrees", startDegrees)("clockwise", clockwise)("removedColor", removedColor);
}

// Made by code, a meter may hold values a scene file could not.
void RadialSegmentedMeter::OnCreate() { KeepFieldsWithinLimits(*this); }

float RadialSegmentedMeter::ShownFraction() const {
    if (std::isnan(removedSegments)) return 1;
    // Despite its name, removedSegments is a share of the whole ring from 0 to 1, not a count.
    return 1.0f - std::clamp(removedSegments, 0.0f, 1.0f);
}

int RadialSegmentedMeter::VisibleSegmentCount() const {
    const int n = std::max(segments, 1);
    const float seg = 360.0f / static_cast<float>(n);
    // The cap leaves each segment at least a tenth of its span, however large the gap.
    const float gap = std::clamp(gapDegrees, 0.0f, seg * 0.9f);
    const float shown = ShownFraction() * 360.0f;
    int count = 0;
    // A partly shown segment counts. With 4 segments, a gap of 10 and half removed, shown is 180
    // and the starts are 5, 95, 185 and 275, so the count is 2.
    for (int i = 0; i < n; ++i)
        if (shown > static_cast<float>(i) * seg + gap * 0.5f) ++count;
    return count;
}

void RadialSegmentedMeter::Draw(UiDrawContext& ctx) {
    const int n = std::max(segments, 1);
    const float side = std::min(ctx.rect.width, ctx.rect.height);
    if (side <= 0) return;
    const Rect square = Rect::FromCenter(ctx.rect.center(), Vec2(side));
    const Texture& ring = ctx.ui.RingTexture(thickness);
    const Color on = Multiply(color, ctx.tint), off = Multiply(removedColor, ctx.tint);
    const float seg = 360.0f / static_cast<float>(n);
    const float gap = std::clamp(gapDegrees, 0.0f, seg * 0.9f);
    const float shown = ShownFraction() * 360.0f;
    const float dir = clockwise ? 1.0f : -1.0f;
    // One arc [a, b] (degrees from the start along the sweep) as a pie of the ring texture.
    auto arc = [&](float a, float b, Color c) {
        if (b - a <= 1e-3f || c.a <= 0) return;
        ctx.batch.DrawFillRadial(square, (b - a) / 360.0f, c, &ring, startDegrees + dir * a, clockwise);
    };
    for (int i = 0; i < n; ++i) {
        const float a0 = static_cast<float>(i) * seg + gap * 0.5f, a1 = static_cast<float>(i + 1) * seg - gap * 0.5f;
        // Clamping leaves one of the two arcs empty unless the boundary falls inside this segment.
        // With shown = 135, the segment from 95 to 175 is split at 135.
        const float cut = std::clamp(shown, a0, a1);
        arc(a0, cut, on);
        arc(cut, a1, off);
    }
}

}  // namespace rs
