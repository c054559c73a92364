// Procedural meshes, mesh vertex access and material properties: the CPU side of rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Reflect.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ProceduralMesh.h"

namespace rs {
namespace {

// Runs generated meshes through one parameterised geometry check, then exercises hand-built
// meshes, materials and assets loaded from JSON. A ShapeCase pairs a factory with the result
// expected of it; the factory is called inside the test body, so registering the cases builds no
// mesh. One winding rule links the mesh tests: the cross product of a triangle's first two edges
// must point the way its normals do, whether the mesh comes from a generator, RecalculateNormals
// or Append. Asset loading goes through LoadFields, which fills reflected fields from JSON and
// then calls OnLoaded, while TestContext resolves references by id. A referenced asset must
// therefore be registered before the asset that names it is loaded.
struct ShapeCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and made only of
    // letters, digits and underscores.
    const char* name;
    std::function<std::unique_ptr<Mesh>()> make;
    bool convex;    // every face looks away from the centre
    Vec3 size;      // expected bounds size
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class ProceduralShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ProceduralShapes, AreCentredOutwardFacingAndConsistent) {
    const ShapeCase& c = GetParam();
    auto m = c.make();
    const auto& p = m->vertices();
    const auto& n = m->normals();
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(n.size(), p.size());
    ASSERT_EQ(m->uv().size(), p.size());
    // The convex check below relies on this: with the shape centred on the origin, a triangle's
    // centroid doubles as its outward direction.
    EXPECT_NEAR(glm::length(m->bounds().center), 0.0f, 1e-4f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds().size()[k], c.size[k], 1e-3f) << "axis " << k;
    for (const Vec3& v : n) EXPECT_NEAR(glm::length(v), 1.0f, 1e-3f);

    const auto tris = m->triangles();
    ASSERT_EQ(tris.size() % 3, 0u);
    int faces = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vec3 a = p[tris[i]], b = p[tris[i + 1]], d = p[tris[i + 2]];
        const Vec3 face = glm::cross(b - a, d - a);  // clockwise front faces
        // The length is twice the triangle's area. A collapsed triangle has no direction, so the
        // strict comparison with zero below would fail on it.
        if (glm::length(face) < 1e-9f) continue;       // slivers at poles
        ++faces;
        // The sum is left unnormalised because only the sign of the dot product matters.
        const Vec3 avgN = n[tris[i]] + n[tris[i + 1]] + n[tris[i + 2]];
        ASSERT_GT(glm::dot(face, avgN), 0.0f) << c.name << " triangle " << i / 3 << " winds against its normals";
        if (c.convex) {
            const Vec3 centroid = (a + b + d) / 3.0f;
            ASSERT_GT(glm::dot(glm::normalize(face), centroid), -1e-4f) << c.name << " triangle " << i / 3;
        }
    }
    // Without this, a mesh with no triangles, or only slivers, would pass with nothing checked.
    EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, ProceduralShapes,
    ::testing::Values(
        ShapeCase{"Box", [] { return ProceduralMesh::Box({2, 1, 3}); }, true, {2, 1, 3}},
        ShapeCase{"RoundedBox", [] { return ProceduralMesh::RoundedBox({2, 1, 3}, 0.25f, 3); }, true, {2, 1, 3}},
        ShapeCase{"RoundedBoxFullRadius", [] { return ProceduralMesh::RoundedBox({1, 1, 1}, 5.0f, 2); }, true,
                  {1, 1, 1}},
        ShapeCase{"Cylinder", [] { return ProceduralMesh::Cylinder(0.5f, 2, 16); }, true, {1, 2, 1}},
        ShapeCase{"Torus", [] { return ProceduralMesh::Torus(1, 0.25f, 16, 8); }, false, {2.5f, 0.5f, 2.5f}},
        ShapeCase{"Cone", [] { return ProceduralMesh::Cone(0.5f, 1, 12); }, true, {1, 1, 1}},
        ShapeCase{"Sphere", [] { return ProceduralMesh::Sphere(1, 12, 8); }, true, {2, 2, 2}},
        ShapeCase{"Plane", [] { return ProceduralMesh::Plane(4, 2, 3, 2); }, false, {4, 0, 2}},
        ShapeCase{"Quad", [] { return ProceduralMesh::Quad(2, 1); }, false, {2, 1, 0}},
        ShapeCase{"SignCircle", [] { return ProceduralMesh::SignCircle(0.5f, 0.1f); }, true, {1, 1, 0.1f}},
        ShapeCase{"SignTriangle", [] { return ProceduralMesh::SignTriangle(1, 0.1f); }, true,
                  {1, std::sqrt(3.0f) / 2, 0.1f}},
        ShapeCase{"SignOctagon", [] { return ProceduralMesh::SignOctagon(1, 0.1f); }, true, {1, 1, 0.1f}},
        ShapeCase{"SignArrow", [] { return ProceduralMesh::SignArrow(2, 1, 0.1f); }, false, {2, 1, 0.1f}},
        ShapeCase{"SignBoard", [] { return ProceduralMesh::SignBoard(2, 1, 0.1f, 0.2f); }, true, {2, 1, 0.1f}}),
    [](const ::testing::TestParamInfo<ShapeCase>& shape) { return std::string(shape.param.name); });

TEST(ProceduralMesh, FacesPointTheDocumentedWay) {
    // A plane faces up, a quad faces a camera looking along +z.
    auto plane = ProceduralMesh::Plane(1, 1);
    auto quad = ProceduralMesh::Quad(1, 1);
    for (auto* m : {plane.get(), quad.get()}) {
        const auto t = m->triangles();
        const auto& p = m->vertices();
        // Only the first triangle is examined; the pointer comparison picks which direction is
        // expected.
        Vec3 f = glm::normalize(glm::cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]));
        EXPECT_NEAR(glm::dot(f, m == plane.get() ? Vec3(0, 1, 0) : Vec3(0, 0, -1)), 1.0f, 1e-5f);
    }
}

TEST(ProceduralMesh, ExtrudeRejectsDegenerateOutlines) {
    EXPECT_THROW(ProceduralMesh::Extrude({{0, 0}, {1, 0}}, 1), std::invalid_argument);
    // Three points pass a simple count check, but these lie on one line and enclose no area.
    EXPECT_THROW(ProceduralMesh::Extrude({{0, 0}, {1, 0}, {2, 0}}, 1), std::invalid_argument);
}

TEST(Mesh, VertexAccessRoundTripsAndValidatesIndices) {
    Mesh m;
    m.name = "cloth";
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    const uint64_t v0 = m.version();
    m.SetTriangles({0, 1, 2});
    EXPECT_GT(m.version(), v0);
    m.RecalculateNormals();
    // Clockwise seen from −z: the normal faces −z.
    EXPECT_NEAR(m.normals()[0].z, -1.0f, 1e-6f);

    // This is a copy, so the edit reaches the mesh only through SetVertices, which must also
    // refresh the bounds: y now runs from 0 to 2.
    auto moved = m.vertices();
    moved[1].y = 2;
    m.SetVertices(moved);
    EXPECT_FLOAT_EQ(m.vertices()[1].y, 2.0f);
    EXPECT_FLOAT_EQ(m.bounds().size().y, 2.0f);

    try {
        m.SetTriangles({0, 1, 7});
        FAIL() << "an index past the vertices was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("cloth"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("7"), std::string::npos) << e.what();
    }
    EXPECT_THROW(m.SetTriangles({0, 1}), std::invalid_argument);
    // The indices are valid here, so the failure can only come from submesh 3, and it has its own
    // exception type.
    EXPECT_THROW(m.SetTriangles({0, 1, 2}, 3), std::out_of_range);
}

TEST(Mesh, AppendKeepsSubmeshesAndFlipsMirroredWinding) {
    auto box = ProceduralMesh::Box();
    Mesh combined;
    combined.Append(*box, glm::translate(Mat4(1), Vec3(2, 0, 0)), 0);
    // Scaling x by -1 reverses winding. A triangle (0,0,0), (0,1,0), (1,0,0) has its cross product
    // along -z; mirrored, it points along +z while a -z normal stays put. Append has to reverse
    // the index order for the check below to hold.
    combined.Append(*box, glm::scale(Mat4(1), Vec3(-1, 1, 1)), 1);
    ASSERT_EQ(combined.subMeshCount(), 2);
    EXPECT_EQ(combined.GetTriangles(1).size(), box->triangles().size());
    const auto& p = combined.vertices();
    const auto& n = combined.normals();
    for (int s = 0; s < 2; ++s) {
        // Both submeshes index the one combined vertex list, so the second box's indices must be
        // shifted past the first box's vertices.
        const auto& t = combined.GetTriangles(s);
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 f = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
            ASSERT_GT(glm::dot(f, n[t[i]]), 0.0f) << "submesh " << s << " triangle " << i / 3;
        }
    }
}

TEST(Material, PropertiesByNameAndInstances) {
    Material shared(MaterialShader::Lit, Color(1, 0, 0, 1));
    EXPECT_EQ(shared.GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(shared.GetColor("_EmissionColor"), Color::Black());
    EXPECT_FALSE(shared.IsTransparent());

    auto tex = Texture::Solid(Color(0, 1, 0, 1));
    shared.SetTexture("_BaseMap", tex.get());
    EXPECT_EQ(shared.mainTexture(), tex.get());
    shared.SetMainTextureOffset({0.25f, 0.5f});
    EXPECT_EQ(shared.GetTextureOffset("_BaseMap"), Vec2(0.25f, 0.5f));

    Material instance(shared);
    instance.SetColor("_BaseColor", Color(0, 0, 1, 0.5f));
    EXPECT_EQ(shared.color(), Color(1, 0, 0, 1)) << "an instance must not write through to the shared material";
    // Alpha 0.5 alone makes the material transparent here; the explicit Opaque surface below
    // overrides it although the colour keeps its alpha.
    EXPECT_TRUE(instance.IsTransparent());
    instance.surface = SurfaceType::Opaque;
    EXPECT_FALSE(instance.IsTransparent());
    EXPECT_EQ(instance.mainTexture(), tex.get());

    // Materials were given only a raw pointer, so this destroys the texture while both still refer
    // to it.
    tex.reset();
    EXPECT_EQ(shared.mainTexture(), nullptr) << "a destroyed texture reads as none";
}

// Assets as scene files describe them: fields by name, then OnLoaded builds the content.
class TestContext : public LoadContext {
public:
    std::map<std::string, Asset*> assets;
    SceneObject* ResolveObject(int64_t) override { return nullptr; }
    // The count check keeps an unknown id from inserting a null entry through operator[].
    Asset* ResolveAsset(const std::string& id) override { return assets.count(id) ? assets[id] : nullptr; }
};

// Reflect hands out pointers into the asset, so loading a field writes straight to its member. An
// unknown key makes the ASSERT return from this helper only: OnLoaded is skipped and the calling
// test carries on.
void LoadFields(Asset& a, const Json& fields, LoadContext& ctx) {
    Fields f;
    a.Reflect(f);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldEntry* e = f.Find(it.key());
        ASSERT_NE(e, nullptr) << "no field " << it.key();
        e->ops->load(e->ptr, it.value(), ctx);
    }
    a.OnLoaded();
}

TEST(RenderAssets, BuildFromTheirSceneFileFields) {
    TestContext ctx;
    Texture palette;
    palette.SetAssetId("palette");
    // The two colours use both accepted notations, hex and array; neither gives alpha, and the red
    // one must read back with alpha 1. Two colours make a palette two pixels wide.
    LoadFields(palette, Json::parse(R"({"kind": "Palette", "colors": ["#ff0000", [0, 1, 0]]})"), ctx);
    ASSERT_EQ(palette.width(), 2);
    EXPECT_EQ(palette.GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(palette.filterMode, FilterMode::Point);
    ctx.assets["palette"] = &palette;

    Mesh tyre;
    tyre.SetAssetId("tyre");
    LoadFields(tyre, Json::parse(R"({"shape": "Torus", "radius": 0.3, "tubeRadius": 0.12, "segments": 12})"), ctx);
    // Outer diameter: 2 * (0.3 + 0.12) = 0.84.
    EXPECT_NEAR(tyre.bounds().size().x, 0.84f, 1e-4f);
    EXPECT_FALSE(tyre.triangles().empty());

    Material paint;
    LoadFields(paint,
               Json::parse(R"({"shader": "Unlit", "surface": "Transparent", "color": [1, 1, 1, 0.5],
                              "mainTexture": "palette", "mainTextureOffset": [0.5, 0]})"),
               ctx);
    EXPECT_EQ(paint.shader, MaterialShader::Unlit);
    EXPECT_TRUE(paint.IsTransparent());
    EXPECT_EQ(paint.mainTexture(), &palette);
    EXPECT_EQ(paint.mainTextureOffset(), Vec2(0.5f, 0));

    // Bad descriptions say which asset and what is wrong.
    Texture bad;
    // The id is set before loading so that the error can name the asset.
    bad.SetAssetId("stripes");
    try {
        LoadFields(bad, Json::parse(R"({"kind": "Stripes", "colors": ["#ffffff"]})"), ctx);
        FAIL() << "a stripe texture with one colour was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("stripes"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("2 colour"), std::string::npos) << e.what();
    }
    Mesh unknown;
    Fields f;
    unknown.Reflect(f);
    // An unknown shape name must be rejected while the field loads, without waiting for OnLoaded.
    EXPECT_THROW(f.Find("shape")->ops->load(f.Find("shape")->ptr, Json("Teapot"), ctx), FieldError);
}

}  // namespace
}  // namespace rs
