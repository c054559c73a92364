#pragma once
// A ring of `segments` equal arcs with gaps between them, drawn in the circle that fits its rect.
// `removedSegments` (0..1) is the share of the ring taken away: 0 shows the whole ring, 1 none
// of it, 0.75 the first quarter (counted from `startDegrees` in the sweep direction). The cut moves
// smoothly through a segment, so a value swept over time reads as a filling meter. Removed arcs
// are drawn in `removedColor` (a faint track) unless that is fully transparent.
//
// Over a car it sits on a WorldSpace canvas object:
//   {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "worldSize": [120, 120]}},
//   {"type": "RadialSegmentedMeter", "fields": {"segments": 8}}
#include "platform/ui/Graphic.h"

namespace rs {

class RadialSegmentedMeter : public Graphic {
public:
    int segments = 8;
    float gapDegrees = 6;                 // between neighbouring segments, >= 0 (at most 90 % of a segment)
    float thickness = 0.28f;              // ring width as a share of the radius, 0..1
    float removedSegments = 0;            // 0..1, clamped when drawn
    float startDegrees = 0;               // where the ring starts, clockwise from straight up
    bool clockwise = true;                // direction in which the shown part runs from the start
    Color removedColor{0, 0, 0, 0.3f};

    RadialSegmentedMeter() {
        raycastTarget = false;
        color = Color(0.35f, 0.85f, 0.35f, 1);
    }
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void Draw(UiDrawContext& ctx) override;

    // The share of the ring shown, 1 − removedSegments clamped to 0..1.
    float ShownFraction() const;
    // How many segments are at least partly shown.
    int VisibleSegmentCount() const;
};

}  // namespace rs
