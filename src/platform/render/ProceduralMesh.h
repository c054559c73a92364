#pragma once
// The game's low-poly shapes, built in code. Every mesh is centred on its local origin (its
// bounds centre is (0,0,0)), has normals and uv, and front faces wound clockwise seen from
// outside. Sizes are in metres; segment counts are clamped to sensible minimums.
#include <memory>
#include <vector>

#include "platform/render/Mesh.h"

namespace rs {

struct ProceduralMesh {
    // Axis-aligned box; each face has its own vertices (flat shading) and uv 0..1.
    static std::unique_ptr<Mesh> Box(Vec3 size = Vec3(1));
    // Box with rounded edges and corners. `radius` is clamped to half the smallest side;
    // `segments` (>= 1) is the number of steps over each 45° of rounding.
    static std::unique_ptr<Mesh> RoundedBox(Vec3 size, float radius, int segments = 3);
    // Along +y; smooth sides, flat caps (omitted when `capped` is false). [segments >= 3]
    static std::unique_ptr<Mesh> Cylinder(float radius, float height, int segments = 24, bool capped = true);
    // Ring around the y axis: `majorRadius` to the tube's centre line, `minorRadius` of the tube.
    // Lay it on its side (rotate 90° about z) for a tyre. [ringSegments >= 3, tubeSegments >= 3]
    static std::unique_ptr<Mesh> Torus(float majorRadius, float minorRadius, int ringSegments = 24,
                                       int tubeSegments = 12);
    // Tip at +y, base disc at −y. [segments >= 3]
    static std::unique_ptr<Mesh> Cone(float radius, float height, int segments = 20);
    // UV sphere. [longitude >= 3, latitude >= 2]
    static std::unique_ptr<Mesh> Sphere(float radius, int longitude = 24, int latitude = 16);
    // In the xz plane facing +y; uv.x along +x, uv.y along +z. [subdivisions >= 1]
    static std::unique_ptr<Mesh> Plane(float width, float depth, int subdivisionsX = 1, int subdivisionsZ = 1);
    // In the xy plane facing −z (towards a camera looking along +z); uv 0..1. For sprites and labels.
    static std::unique_ptr<Mesh> Quad(float width, float height);
    // A flat outline (a simple polygon in the xy plane, either winding, at least 3 points) made
    // into a slab `thickness` deep along z: front face towards −z, back towards +z, flat sides.
    // Front uv maps the outline's bounding box to 0..1. Throws std::invalid_argument on a
    // degenerate outline.
    static std::unique_ptr<Mesh> Extrude(const std::vector<Vec2>& outline, float thickness);

    // Road-sign boards, facing −z, centred, as slabs of `thickness`.
    static std::unique_ptr<Mesh> SignCircle(float radius, float thickness, int segments = 32);
    static std::unique_ptr<Mesh> SignTriangle(float side, float thickness);  // point up
    static std::unique_ptr<Mesh> SignDiamond(float width, float thickness);
    static std::unique_ptr<Mesh> SignOctagon(float width, float thickness);
    // Arrow pointing +x, `length` overall, `width` at the head.
    static std::unique_ptr<Mesh> SignArrow(float length, float width, float thickness);
    static std::unique_ptr<Mesh> SignBoard(float width, float height, float thickness, float cornerRadius);
};

}  // namespace rs
