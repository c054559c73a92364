/*
 * Turns live particle effects, ropes and cloths into entries on the renderer's list. Creating an
 * FxSystem creates the bridge, which registers a single world hook; the renderer then calls Fill
 * through it. Particle batches are built anew on every call. Ropes and cloths keep a mesh and a
 * material in a map keyed by the effect's address: vertices and normals are refreshed on every
 * call, triangles only when the point count changes.
 */
#include "FxRenderBridge.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Rope.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace rs {

namespace {
// Vertices in the ring around each rope point: 10 points give 60 vertices and 9 * 6 * 2 = 108
// triangles.
constexpr int kRopeSides = 6;

// Made with every FxSystem, so a build with the renderer draws effects without anyone asking.
struct Registrar {
    Registrar() {
        FxSystem::AddCreatedHook([](Engine& engine, FxSystem&) { engine.GetSystem<FxRenderBridge>(); });
    }
};
const Registrar registrar;
}  // namespace

// Hooks up at once if the renderer already exists; otherwise RenderStage tries again.
FxRenderBridge::FxRenderBridge(Engine& engine) : EngineSystem(engine) { Hook(); }

FxRenderBridge::~FxRenderBridge() = default;  // the renderer (a later stage) is gone by now

void FxRenderBridge::Hook() {
    // A second registration would add every effect to the list twice.
    if (hooked_) return;
    RenderSystem* render = engine().FindSystem<RenderSystem>();
    if (!render) return;
    render->AddWorldHook([this](RenderList& list) { Fill(list); }, 10);
    hooked_ = true;
}

void FxRenderBridge::RenderStage() { Hook(); }

// Each disc texture is built on first use and kept for later batches; Square has none, so its
// batch carries a null texture.
const Texture* FxRenderBridge::SpriteTexture(int sprite) {
    switch (static_cast<ParticleSprite>(sprite)) {
        case ParticleSprite::SoftDisc:
            if (!softDisc_) softDisc_ = Texture::Disc(64, 0.9f);
            return softDisc_.get();
        case ParticleSprite::Disc:
            if (!disc_) disc_ = Texture::Disc(64, 0.1f);
            return disc_.get();
        case ParticleSprite::Square: return nullptr;
    }
    return nullptr;
}

void FxRenderBridge::Fill(RenderList& list) {
    FxSystem* fx = engine().FindSystem<FxSystem>();
    if (!fx) return;
    for (ParticleEffect* p : fx->particleSystems())
        if (p && p->particleCount() > 0 && p->enabledInTree()) AddParticles(*p, list);
    // One point has no segment to build a tube from, so a rope needs at least two.
    for (Rope* r : fx->ropes())
        if (r && r->enabledInTree() && r->positions().size() >= 2) AddRope(*r, list);
    for (Cloth* c : fx->cloths())
        if (c && c->enabledInTree() && c->vertexCount() > 0) AddCloth(*c, list);
    // Shapes of effects that are gone.
    for (auto it = shapes_.begin(); it != shapes_.end();)
        it = it->second.owner ? std::next(it) : shapes_.erase(it);
}

void FxRenderBridge::AddParticles(ParticleEffect& p, RenderList& list) {
    std::vector<ParticleDrawItem> items;
    p.DrawParticles(items);
    BillboardBatch batch;
    batch.texture = SpriteTexture(static_cast<int>(p.sprite));
    batch.blend = p.additive ? BlendMode::Additive : BlendMode::Alpha;
    batch.mode = BillboardMode::Spherical;
    batch.hasSortCenter = true;
    // The batch is sorted by the effect's own position, not by its single particles.
    batch.sortCenter = p.transform()->position();
    batch.items.reserve(items.size());
    for (const ParticleDrawItem& d : items) {
        Billboard b;
        b.position = d.position;
        b.size = Vec2(d.size);
        b.rotation = d.rotation;
        b.color = d.color;
        batch.items.push_back(b);
    }
    list.billboards.push_back(std::move(batch));
}

// The map keeps references to its entries valid when it grows, so the result can be used while
// other shapes are added. A new entry has topology 0, which makes the caller build its triangles
// the first time.
FxRenderBridge::Shape& FxRenderBridge::ShapeFor(const Referable* owner, const Color& color) {
    Shape& s = shapes_[owner];
    if (!s.mesh) {
        s.mesh = std::make_unique<Mesh>();
        s.material = std::make_unique<Material>(MaterialShader::Lit, color);
        s.material->cull = CullMode::Off;  // seen from both sides
        s.owner = owner;
    }
    if (s.material->color() != color) s.material->SetColor(color);
    return s;
}

void FxRenderBridge::AddRope(Rope& r, RenderList& list) {
    const std::vector<Vec3>& pts = r.positions();
    Shape& s = ShapeFor(&r, r.color);
    const size_t n = pts.size();
    std::vector<Vec3> verts, normals;
    verts.reserve(n * kRopeSides);
    normals.reserve(n * kRopeSides);
    const float radius = std::max(0.001f, r.thickness * 0.5f);
    // A frame carried along the rope so the tube does not twist.
    Vec3 side(0);
    for (size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next, clamped at the ends: with 5
        // points, point 0 uses 0 and 1, point 2 uses 1 and 3, point 4 uses 3 and 4.
        const Vec3 a = pts[i > 0 ? i - 1 : 0], b = pts[i + 1 < n ? i + 1 : n - 1];
        Vec3 t = math::Normalized(b - a);
        if (t == Vec3(0)) t = math::kUp;
        // A fresh side is needed at the first point and where the carried one runs almost along
        // the rope, as its projection would vanish. The 0.9 test avoids crossing the direction
        // with a nearly parallel axis.
        if (i == 0 || glm::length(math::ProjectOnPlane(side, t)) < 1e-3f) {
            side = glm::cross(t, std::abs(t.y) < 0.9f ? math::kUp : math::kRight);
        }
        side = math::Normalized(math::ProjectOnPlane(side, t));
        const Vec3 up = glm::cross(t, side);
        for (int k = 0; k < kRopeSides; ++k) {
            const float ang = 2.0f * math::kPi * static_cast<float>(k) / kRopeSides;
            const Vec3 nrm = side * std::cos(ang) + up * std::sin(ang);
            verts.push_back(pts[i] + nrm * radius);
            normals.push_back(nrm);
        }
    }
    s.mesh->SetVertices(std::move(verts));
    s.mesh->SetNormals(std::move(normals));
    // The indices depend only on the number of points, so a moving rope keeps its triangles.
    if (s.topology != n) {
        std::vector<uint32_t> tris;
        for (size_t i = 0; i + 1 < n; ++i)
            for (int k = 0; k < kRopeSides; ++k) {
                // The modulo closes the ring. For i = 1, k = 5: a = 11, b = 6, c = 17, d = 12,
                // giving triangles 11-17-12 and 11-12-6.
                const uint32_t a = static_cast<uint32_t>(i * kRopeSides + k);
                const uint32_t b = static_cast<uint32_t>(i * kRopeSides + (k + 1) % kRopeSides);
                const uint32_t c = a + kRopeSides, d = b + kRopeSides;
                tris.insert(tris.end(), {a, c, d, a, d, b});
            }
        s.mesh->SetTriangles(std::move(tris), 0);
        s.topology = n;
    }
    s.mesh->RecalculateBounds();
    MeshDraw draw;
    draw.mesh = s.mesh.get();
    draw.material = s.material.get();
    // Rope points are already in world space, unlike cloth vertices, which need their object's
    // matrix.
    draw.localToWorld = Mat4(1);
    list.meshes.push_back(draw);
}

void FxRenderBridge::AddCloth(Cloth& c, RenderList& list) {
    Shape& s = ShapeFor(&c, c.color);
    std::vector<Vec3> normals;
    c.ComputeNormals(normals);
    s.mesh->SetVertices(c.vertices());
    s.mesh->SetNormals(std::move(normals));
    // The vertex count alone decides whether triangles are sent again, so a cloth's indices are
    // taken as fixed for a given count.
    if (s.topology != c.vertexCount()) {
        s.mesh->SetTriangles(c.triangles(), 0);
        s.topology = c.vertexCount();
    }
    s.mesh->RecalculateBounds();
    MeshDraw draw;
    draw.mesh = s.mesh.get();
    draw.material = s.material.get();
    draw.localToWorld = c.transform()->localToWorldMatrix();
    list.meshes.push_back(draw);
}

}  // namespace rs
