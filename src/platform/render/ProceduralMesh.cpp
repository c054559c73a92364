/*
 * Builds the basic shapes and the road-sign slabs as indexed triangle meshes. Each shape fills a
 * local Builder with positions, normals and uvs, mostly by handing Grid a function that computes
 * one vertex from its column and row, then turns it into a Mesh with Finish. Builder::Tri settles
 * the winding from the normals, so correct normals matter more than index order. Flat shapes go
 * through Extrude instead: it checks and orients an outline, has Triangulate cut it into
 * triangles, and adds a front, a back and side walls. The Sign functions only compute an outline,
 * call Extrude and rename the result.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rs {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Collects vertices and triangles. Every triangle is turned to face the way its vertex normals
// point, so a builder below cannot leave a face inside out by getting an index order wrong.
struct Builder {
    // Parallel arrays: entry k of each describes vertex k. Append through Vertex, which keeps them
    // the same length; idx holds three entries per triangle.
    std::vector<Vec3> p, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t Vertex(Vec3 pos, Vec3 normal, Vec2 t) {
        p.push_back(pos);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<uint32_t>(p.size() - 1);
    }
    // The cross product points to the side from which a, b, c run clockwise in left-handed space.
    // If that is against the summed normals, swapping b and c reverses the triangle. A zero-area
    // triangle gives a dot product of 0 and is stored as it came.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        Vec3 want = n[a] + n[b] + n[c];
        if (glm::dot(face, want) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // a, b, c, d around the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Grid of (cols+1) × (rows+1) vertices from f(i, j) → (position, normal, uv).
    template <class F>
    void Grid(int cols, int rows, F f) {
        // Indices start after the vertices already collected, so several grids, such as the six
        // faces of a box, can share one Builder.
        const uint32_t base = static_cast<uint32_t>(p.size());
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                auto [pos, nrm, t] = f(i, j);
                Vertex(pos, nrm, t);
            }
        // Vertices lie row by row, cols + 1 to a row: with cols = 2, at(1, 1) is base + 1 * 3 + 1
        // = base + 4.
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (cols + 1) + i); };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
    // The arrays are moved into the mesh, so a Builder yields one mesh and must not be used after
    // this call.
    std::unique_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_unique<Mesh>();
        m->name = name;
        m->SetVertices(std::move(p));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(idx), 0);
        return m;
    }
};

// What the Grid callbacks return. Grid unpacks it by position, so the field order matters:
// swapping pos and normal would still compile.
struct GridVertex {
    Vec3 pos, normal;
    Vec2 uv;
};

// The six faces of an axis-aligned box as (normal, up) pairs.
const Vec3 kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Each up is perpendicular to the normal at the same index. The callers take cross(normal, up) as
// the face's u axis, which runs to the right seen from outside: for the −z face with up +y it is
// +x, so textures are not mirrored.
const Vec3 kFaceUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}};

// Shoelace sum: twice the signed area, positive for a counter-clockwise outline. The
// counter-clockwise unit square gives 2, the same points reversed give −2.
float Area2(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& u = poly[i];
        const Vec2& v = poly[(i + 1) % poly.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}

// Twice the signed area of triangle abc: positive when c lies to the left of the line from a to b,
// 0 when the three are in line.
float Cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Needs a, b, c counter-clockwise. A point on an edge or corner counts as inside, so Triangulate
// does not clip an ear that another vertex touches.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly) {
    std::vector<uint32_t> remaining(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) remaining[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> out;
    size_t guard = 0;
    // Each pass removes one corner or throws, so n points take n − 3 passes and give n − 2
    // triangles: a pentagon clips two ears and its last three points form the third. The guard is
    // only an upper limit on the passes.
    while (remaining.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        // Looks for a corner b whose triangle with its two neighbours lies inside the polygon,
        // meaning it is convex and no other remaining vertex is in it. The modulo wraps the
        // neighbours around the ends of the list.
        for (size_t i = 0; i < remaining.size(); ++i) {
            uint32_t ia = remaining[(i + remaining.size() - 1) % remaining.size()];
            uint32_t ib = remaining[i];
            uint32_t ic = remaining[(i + 1) % remaining.size()];
            Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (Cross2(a, b, c) <= 1e-9f) continue;  // reflex or flat corner
            bool empty = true;
            for (uint32_t k : remaining) {
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(poly[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            remaining.erase(remaining.begin() + static_cast<long>(i));
            clipped = true;
            // The erase shifted the positions after i, so the search starts over on the shortened
            // list.
            break;
        }
        if (!clipped) throw std::invalid_argument("ProceduralMesh::Extrude: the outline is not a simple polygon");
    }
    if (remaining.size() == 3) out.insert(out.end(), {remaining[0], remaining[1], remaining[2]});
    return out;
}

// Corners run counter-clockwise from startDegrees (0 is +x, 90 is +y). `radius` reaches to the
// corners, not to the middle of the sides, and the first point is not repeated at the end.
std::vector<Vec2> RegularPolygon(int sides, float radius, float startDegrees) {
    std::vector<Vec2> pts;
    for (int i = 0; i < sides; ++i) {
        float a = (startDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kPi / 180.0f;
        pts.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return pts;
}

}  // namespace

std::unique_ptr<Mesh> ProceduralMesh::Box(Vec3 size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = kFaceNormals[f], v = kFaceUps[f], u = glm::cross(n, v);
        b.Grid(1, 1, [&](int i, int j) {
            // n, u and v lie along different axes, so their sum has ±1 in every component and
            // scaling by h gives a corner. For size (2, 4, 6), the +x face at i = j = 0 has (1,
            // −1, −1) * (1, 2, 3) = (1, −2, −3).
            Vec3 pos = (n + u * (i ? 1.0f : -1.0f) + v * (j ? 1.0f : -1.0f)) * h;
            return GridVertex{pos, n, Vec2(static_cast<float>(i), static_cast<float>(j))};
        });
    }
    return b.Finish("Box");
}

std::unique_ptr<Mesh> ProceduralMesh::RoundedBox(Vec3 size, float radius, int segments) {
    segments = std::max(segments, 1);
    const Vec3 h = size * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    // Without rounding the strips at the face edges would have no width, so this returns a plain
    // box, which also carries the name "Box".
    if (r <= 0) return Box(size);
    const Vec3 inner = h - Vec3(r);
    // Coordinates across one face: `segments` steps through the rounding at each end, one flat
    // span between. A face point d past the flat part lands at angle atan(d / r) on the rounding,
    // so spacing d by tan keeps the steps even in angle (up to 45° at the face's edge).
    auto coords = [&](float half, float in) {
        // Gives 2 * (segments + 1) ascending values from -half to half. With half = 1, in = 0.8
        // and segments = 1 they are −1, −0.8, 0.8, 1. When the radius takes up the whole half
        // side, `in` is 0 and the middle span has no width.
        std::vector<float> c;
        for (int k = 0; k <= segments; ++k) {
            float a = (1.0f - static_cast<float>(k) / static_cast<float>(segments)) * (kPi / 4.0f);
            c.push_back(-in - (half - in) * std::tan(a));
        }
        for (int k = segments; k >= 0; --k) {
            float a = (1.0f - static_cast<float>(k) / static_cast<float>(segments)) * (kPi / 4.0f);
            c.push_back(in + (half - in) * std::tan(a));
        }
        return c;
    };
    Builder b;
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = kFaceNormals[f], v = kFaceUps[f], u = glm::cross(n, v);
        const Vec3 au = glm::abs(u), av = glm::abs(v), an = glm::abs(n);
        // The axes are unit vectors along x, y or z, so a dot product with their absolute value
        // picks out the matching component of h or inner, whatever the axis's sign.
        const float hu = glm::dot(au, h), hv = glm::dot(av, h), hn = glm::dot(an, h);
        const float iu = glm::dot(au, inner), iv = glm::dot(av, inner);
        const std::vector<float> cu = coords(hu, iu), cv = coords(hv, iv);
        const int cols = static_cast<int>(cu.size()) - 1, rows = static_cast<int>(cv.size()) - 1;
        b.Grid(cols, rows, [&](int i, int j) {
            // Point on the box's flat face, pulled onto the rounded surface around the inner box.
            Vec3 onFace = n * hn + u * cu[static_cast<size_t>(i)] + v * cv[static_cast<size_t>(j)];
            // The nearest point of the inner box. The surface lies r away from it, and that
            // direction is also the normal. Two faces compute the same point and normal along a
            // shared edge, so no crease shows there.
            Vec3 core = glm::clamp(onFace, -inner, inner);
            Vec3 d = onFace - core;
            // If r is so small that h - r rounds back to h, d is zero and cannot be normalised;
            // the face normal stands in.
            Vec3 dir = glm::length(d) > 1e-9f ? glm::normalize(d) : n;
            Vec3 pos = core + dir * r;
            Vec2 t((cu[static_cast<size_t>(i)] + hu) / (2 * hu), (cv[static_cast<size_t>(j)] + hv) / (2 * hv));
            return GridVertex{pos, dir, t};
        });
    }
    return b.Finish("RoundedBox");
}

std::unique_ptr<Mesh> ProceduralMesh::Cylinder(float radius, float height, int segments, bool capped) {
    segments = std::max(segments, 3);
    const float hy = height * 0.5f;
    Builder b;
    // Column `segments` lies on column 0 but has u = 1 instead of 0. Sharing those vertices would
    // squeeze the whole texture backwards into the last segment.
    b.Grid(segments, 1, [&](int i, int j) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n(std::sin(a), 0, -std::cos(a));
        return GridVertex{n * radius + Vec3(0, j ? hy : -hy, 0), n,
                          Vec2(static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j))};
    });
    if (capped) {
        // The caps have their own rim vertices with vertical normals, which keeps the edge to the
        // side sharp. With 24 segments the side has 50 vertices and each cap 26: the centre and 25
        // on the rim.
        for (float side : {1.0f, -1.0f}) {
            Vec3 n(0, side, 0);
            uint32_t c = b.Vertex(Vec3(0, hy * side, 0), n, Vec2(0.5f));
            uint32_t prev = 0;
            for (int i = 0; i <= segments; ++i) {
                float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
                Vec2 q(std::sin(a), -std::cos(a));
                uint32_t v = b.Vertex(Vec3(q.x * radius, hy * side, q.y * radius), n, q * 0.5f + Vec2(0.5f));
                // The first pass only places a rim vertex; from the second on, each closes a
                // triangle of the fan with the one before it.
                if (i > 0) b.Tri(c, prev, v);
                prev = v;
            }
        }
    }
    return b.Finish("Cylinder");
}

std::unique_ptr<Mesh> ProceduralMesh::Torus(float majorRadius, float minorRadius, int ringSegments, int tubeSegments) {
    ringSegments = std::max(ringSegments, 3);
    tubeSegments = std::max(tubeSegments, 3);
    Builder b;
    // u goes round the ring and v round the tube, from the outer rim (v = 0) over the top (90°) to
    // the inner side (180°). The first row and column are repeated at the end so the uvs reach 1
    // in both directions: 25 × 13 vertices with the default counts.
    b.Grid(ringSegments, tubeSegments, [&](int i, int j) {
        float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(ringSegments);
        float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(tubeSegments);
        Vec3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
        Vec3 centre(majorRadius * std::cos(u), 0, majorRadius * std::sin(u));
        return GridVertex{centre + n * minorRadius, n,
                          Vec2(static_cast<float>(i) / static_cast<float>(ringSegments),
                               static_cast<float>(j) / static_cast<float>(tubeSegments))};
    });
    return b.Finish("Torus");
}

std::unique_ptr<Mesh> ProceduralMesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float hy = height * 0.5f;
    const float slant = std::sqrt(radius * radius + height * height);
    Builder b;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        float am = (a0 + a1) * 0.5f;
        // Perpendicular to the sloping side: the slope runs (−radius, height) in outward and up
        // terms, the normal (height, radius) / slant. Radius 3 and height 4 give slant 5, so 0.8
        // outward and 0.6 up.
        auto normal = [&](float a) {
            return Vec3(std::sin(a) * height / slant, radius / slant, -std::cos(a) * height / slant);
        };
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        uint32_t p0 = b.Vertex(Vec3(std::sin(a0) * radius, -hy, -std::cos(a0) * radius), normal(a0), Vec2(u0, 0));
        uint32_t p1 = b.Vertex(Vec3(std::sin(a1) * radius, -hy, -std::cos(a1) * radius), normal(a1), Vec2(u1, 0));
        // The tip has no single normal, so each segment gets its own tip vertex, with the normal
        // and u of the segment's middle. Neighbouring segments still agree on the normals along
        // the base, so the side shades smoothly there.
        uint32_t tip = b.Vertex(Vec3(0, hy, 0), normal(am), Vec2((u0 + u1) * 0.5f, 1));
        b.Tri(p0, tip, p1);
    }
    // The base is a fan as in Cylinder, with its own vertices so that its downward normals do not
    // blend into the side.
    Vec3 down(0, -1, 0);
    uint32_t c = b.Vertex(Vec3(0, -hy, 0), down, Vec2(0.5f));
    uint32_t prev = 0;
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 q(std::sin(a), -std::cos(a));
        uint32_t v = b.Vertex(Vec3(q.x * radius, -hy, q.y * radius), down, q * 0.5f + Vec2(0.5f));
        if (i > 0) b.Tri(c, prev, v);
        prev = v;
    }
    return b.Finish("Cone");
}

std::unique_ptr<Mesh> ProceduralMesh::Sphere(float radius, int longitude, int latitude) {
    longitude = std::max(longitude, 3);
    latitude = std::max(latitude, 2);
    Builder b;
    // Rows run from the south pole (theta −90°) to the north pole (+90°), and phi = 0 faces −z. At
    // each pole a whole row falls together at one point with differing u, so one triangle of each
    // quad there has practically no area.
    b.Grid(longitude, latitude, [&](int i, int j) {
        float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(longitude);
        float theta = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(latitude);
        Vec3 n(std::cos(theta) * std::sin(phi), std::sin(theta), -std::cos(theta) * std::cos(phi));
        return GridVertex{n * radius, n,
                          Vec2(static_cast<float>(i) / static_cast<float>(longitude),
                               static_cast<float>(j) / static_cast<float>(latitude))};
    });
    return b.Finish("Sphere");
}

std::unique_ptr<Mesh> ProceduralMesh::Plane(float width, float depth, int subdivisionsX, int subdivisionsZ) {
    subdivisionsX = std::max(subdivisionsX, 1);
    subdivisionsZ = std::max(subdivisionsZ, 1);
    Builder b;
    // Subtracting 0.5 centres the grid: with width 10 and two subdivisions, x is −5, 0 and 5.
    b.Grid(subdivisionsX, subdivisionsZ, [&](int i, int j) {
        float u = static_cast<float>(i) / static_cast<float>(subdivisionsX);
        float v = static_cast<float>(j) / static_cast<float>(subdivisionsZ);
        return GridVertex{Vec3((u - 0.5f) * width, 0, (v - 0.5f) * depth), Vec3(0, 1, 0), Vec2(u, v)};
    });
    return b.Finish("Plane");
}

std::unique_ptr<Mesh> ProceduralMesh::Quad(float width, float height) {
    Builder b;
    b.Grid(1, 1, [&](int i, int j) {
        return GridVertex{Vec3((static_cast<float>(i) - 0.5f) * width, (static_cast<float>(j) - 0.5f) * height, 0),
                          Vec3(0, 0, -1), Vec2(static_cast<float>(i), static_cast<float>(j))};
    });
    return b.Finish("Quad");
}

std::unique_ptr<Mesh> ProceduralMesh::Extrude(const std::vector<Vec2>& outlineIn, float thickness) {
    if (outlineIn.size() < 3)
        throw std::invalid_argument("ProceduralMesh::Extrude: outline needs at least 3 points, got " +
                                    std::to_string(outlineIn.size()));
    std::vector<Vec2> outline = outlineIn;
    const float area = Area2(outline);
    if (std::abs(area) < 1e-10f) throw std::invalid_argument("ProceduralMesh::Extrude: outline has no area");
    // A negative area means clockwise. Triangulate's convexity test and the outward side normals
    // below both rely on counter-clockwise order.
    if (area < 0) std::reverse(outline.begin(), outline.end());
    // The result holds only indices, so moving the points afterwards to centre them does not
    // affect it.
    const std::vector<uint32_t> tris = Triangulate(outline);

    Vec2 mn = outline[0], mx = outline[0];
    for (const Vec2& q : outline) {
        mn = glm::min(mn, q);
        mx = glm::max(mx, q);
    }
    // Centre the bounds on the origin.
    const Vec2 mid = (mn + mx) * 0.5f;
    for (Vec2& q : outline) q -= mid;
    mn -= mid;
    mx -= mid;
    // Divisor for the uvs; the floor keeps it from reaching zero on an extremely thin outline.
    const Vec2 ext = glm::max(mx - mn, Vec2(1e-6f));
    const float hz = thickness * 0.5f;

    Builder b;
    // Both faces reuse the same triangles, offset by `base`; Tri flips them for the side whose
    // normal points the other way. Separate vertices are needed because the normals differ.
    for (float side : {-1.0f, 1.0f}) {
        Vec3 n(0, 0, side);
        uint32_t base = static_cast<uint32_t>(b.p.size());
        for (const Vec2& q : outline) {
            Vec2 t = (q - mn) / ext;
            // The back reads mirrored from behind; flip u so its texture is not.
            if (side > 0) t.x = 1 - t.x;
            b.Vertex(Vec3(q, hz * side), n, t);
        }
        for (size_t i = 0; i < tris.size(); i += 3) b.Tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
    }
    // The wall's u is the distance walked round the outline divided by its full length, so a
    // texture wraps once without stretching: on a square each side takes a quarter.
    float perimeter = 0;
    for (size_t i = 0; i < outline.size(); ++i) perimeter += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
    float run = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], c = outline[(i + 1) % outline.size()];
        Vec2 e = c - a;
        float len = glm::length(e);
        // A repeated point makes an edge with no length, which has no normal and would divide by
        // zero.
        if (len < 1e-9f) continue;
        // Counter-clockwise outline: the outward side of an edge is to its right.
        Vec3 n(e.y / len, -e.x / len, 0);
        float u0 = run / perimeter, u1 = (run + len) / perimeter;
        run += len;
        // Four new vertices per edge, since neighbouring walls have different normals at their
        // common corner; this keeps the sides flat shaded.
        uint32_t v0 = b.Vertex(Vec3(a, -hz), n, Vec2(u0, 0));
        uint32_t v1 = b.Vertex(Vec3(a, hz), n, Vec2(u0, 1));
        uint32_t v2 = b.Vertex(Vec3(c, hz), n, Vec2(u1, 1));
        uint32_t v3 = b.Vertex(Vec3(c, -hz), n, Vec2(u1, 0));
        b.Quad(v0, v1, v2, v3);
    }
    return b.Finish("Extrude");
}

std::unique_ptr<Mesh> ProceduralMesh::SignCircle(float radius, float thickness, int segments) {
    // Fewer than 8 segments are raised to 8. The name is set afterwards because Extrude has
    // already called the mesh "Extrude".
    auto m = Extrude(RegularPolygon(std::max(segments, 8), radius, 90.0f), thickness);
    m->name = "SignCircle";
    return m;
}

std::unique_ptr<Mesh> ProceduralMesh::SignTriangle(float side, float thickness) {
    // The distance from centre to corner of an equilateral triangle is side / √3: 0.52 for a side
    // of 0.9. Extrude then centres the bounds, which moves the shape down by a quarter of that
    // distance.
    auto m = Extrude(RegularPolygon(3, side / std::sqrt(3.0f), 90.0f), thickness);
    m->name = "SignTriangle";
    return m;
}

std::unique_ptr<Mesh> ProceduralMesh::SignDiamond(float width, float thickness) {
    // `width` runs from corner to opposite corner, so width 1 gives edges of about 0.71.
    auto m = Extrude(RegularPolygon(4, width * 0.5f, 0.0f), thickness);
    m->name = "SignDiamond";
    return m;
}

std::unique_ptr<Mesh> ProceduralMesh::SignOctagon(float width, float thickness) {
    // `width` is measured between opposite flat sides, so the corner distance is half of it
    // divided by cos 22.5°: 0.433 for width 0.8. Starting at 22.5° puts flat sides at the top,
    // bottom, left and right.
    auto m = Extrude(RegularPolygon(8, width * 0.5f / std::cos(kPi / 8), 22.5f), thickness);
    m->name = "SignOctagon";
    return m;
}

std::unique_ptr<Mesh> ProceduralMesh::SignArrow(float length, float width, float thickness) {
    // The width limit stops a long arrow from getting a stretched head. Length 1 and width 0.3
    // give head 0.3, so the head starts at x1 = 0.2. `shaft` is half the shaft's height, making
    // the full shaft 44% of `width`.
    const float head = std::min(length * 0.45f, width);
    const float shaft = width * 0.22f;
    const float x0 = -length * 0.5f, x1 = length * 0.5f - head, x2 = length * 0.5f;
    auto m = Extrude({{x0, -shaft}, {x1, -shaft}, {x1, -width * 0.5f}, {x2, 0}, {x1, width * 0.5f}, {x1, shaft},
                      {x0, shaft}},
                     thickness);
    m->name = "SignArrow";
    return m;
}

std::unique_ptr<Mesh> ProceduralMesh::SignBoard(float width, float height, float thickness, float cornerRadius) {
    const float r = std::clamp(cornerRadius, 0.0f, std::min(width, height) * 0.5f);
    std::vector<Vec2> pts;
    // Centres of the corner arcs, counter-clockwise from the top right. Arc k sweeps from k * 90°
    // to the next quarter turn, so the order of the centres must match the angles below.
    const Vec2 c[4] = {{width * 0.5f - r, height * 0.5f - r},
                       {-width * 0.5f + r, height * 0.5f - r},
                       {-width * 0.5f + r, -height * 0.5f + r},
                       {width * 0.5f - r, -height * 0.5f + r}};
    // A rounded corner takes 7 points, 15° apart. A square one takes a single point, the centre
    // itself, as r is 0.
    const int steps = r > 0 ? 6 : 0;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= steps; ++s) {
            float a = (static_cast<float>(k) * 90.0f + (steps ? 90.0f * static_cast<float>(s) / steps : 45.0f)) *
                      kPi / 180.0f;
            Vec2 q = c[k] + Vec2(std::cos(a), std::sin(a)) * r;
            if (r <= 0) q = c[k];
            if (pts.empty() || glm::length(pts.back() - q) > 1e-6f) pts.push_back(q);
        }
    }
    auto m = Extrude(pts, thickness);
    m->name = "SignBoard";
    return m;
}

}  // namespace rs
