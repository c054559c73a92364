#include "platform/render/detail/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/detail/Shaders.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rs::detail {

namespace {

// llvmpipe keeps a couple of small blocks for good when it first compiles its draw code (inside
// the driver, not ours); the leak checker is told to look away during a renderer's first frames.
struct DriverLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    // Disable and enable calls must balance, so on_ remembers whether this object made the first
    // one.
    explicit DriverLeaksIgnored(bool on) : on_(on) {
        if (on_) __lsan_disable();
    }
    ~DriverLeaksIgnored() {
        if (on_) __lsan_enable();
    }
    bool on_;
#else
    explicit DriverLeaksIgnored(bool) {}
#endif
};

// One corner of a world-space quad in the transparent pass. The attribute pointers set up in the
// constructor follow this layout.
struct QuadVertex {
    Vec3 p;
    Vec2 t;
    uint32_t c;
    float fog;
};
// 12 + 8 + 4 + 4 bytes, with no padding.
static_assert(sizeof(QuadVertex) == 28);

// Red lands in the lowest byte, so in little-endian memory the bytes read r, g, b, a, as the
// normalised byte attribute expects. Channels are clamped, then rounded: (1, 0.5, 0, 1) gives 255,
// 128, 0, 255, or 0xFF0080FF.
uint32_t Pack(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

using Planes = std::array<Vec4, 6>;

// Takes the planes straight from the matrix: a point is inside when -w <= x, y, z <= w in clip
// space, and each of those six tests is a sum or difference of two matrix rows. The normals point
// into the frustum.
Planes FrustumPlanes(const Mat4& m) {
    // glm indexes by column first, so a row is gathered across the four columns.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Planes p = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Dividing by the normal's length makes the plane value a distance in world units, which
    // SphereVisible compares with a radius.
    for (Vec4& q : p) q /= glm::length(Vec3(q));
    return p;
}

// False only when the sphere lies wholly behind one plane. The test errs towards drawing: a sphere
// outside near a frustum corner can still pass.
bool SphereVisible(const Planes& planes, Vec3 c, float r) {
    for (const Vec4& q : planes)
        if (glm::dot(Vec3(q), c) + q.w < -r) return false;
    return true;
}

// The longest transformed axis. A rotated scale of (1, 2, 3) gives 3, so a bounding radius
// multiplied by it still encloses the mesh.
float MaxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// A shader's source with `defines` after its #version line.
std::string WithDefines(const char* source, const std::string& defines) {
    std::string s = source;
    // GLSL wants #version before other code, hence the insertion after the first line break. The
    // source must have one: otherwise find returns npos, npos + 1 wraps to 0 and the defines land
    // in front.
    return s.insert(s.find('\n') + 1, defines);
}

// The view's four corner rays, from the near plane to the far.
struct ViewCorners {
    Vec3 nearPoint[4], farPoint[4];
};
ViewCorners CornersOf(const Mat4& viewProj) {
    const Mat4 inv = glm::inverse(viewProj);
    auto unproject = [&](float x, float y, float z) {
        const Vec4 p = inv * Vec4(x, y, z, 1);
        // The inverse of a perspective matrix gives homogeneous points; dividing by w brings them
        // back to world space.
        return Vec3(p) / p.w;
    };
    ViewCorners v;
    // The corners go round the view: bottom-left, bottom-right, top-right, top-left.
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        v.nearPoint[k] = unproject(xs[k], ys[k], -1);
        v.farPoint[k] = unproject(xs[k], ys[k], 1);
    }
    return v;
}

// Whether a flat convex quad drawn with `model` is in front of the far plane at every pixel, so
// that nothing behind it can show. The part of its plane the view sees is the quadrilateral
// where the four corner rays meet it (when they all do, between near and far), and it lies in
// the convex quad when those four points do.
bool QuadCoversView(const GpuMesh::Range& r, const Mat4& model, bool cullBack, const ViewCorners& view) {
    Vec3 q[4];
    for (int k = 0; k < 4; ++k) q[k] = Vec3(model * Vec4(r.quad[k], 1));
    // Its front in the world, through the inverse transpose (a mirroring transform turns the
    // winding over but not the side its faces are drawn from).
    const Vec3 front = glm::transpose(glm::inverse(Mat3(model))) * r.quadFront;
    const Vec3 around = glm::cross(q[1] - q[0], q[2] - q[1]);  // the way the world corners go round
    // A model matrix that flattens the quad has no usable inverse or a zero cross product. The
    // negated comparison turns NaN away as well, and the answer falls back to "not covered", which
    // merely costs a sky pass.
    if (!std::isfinite(glm::dot(front, front)) || !(glm::dot(around, around) > 0)) return false;
    for (int i = 0; i < 4; ++i) {
        const Vec3 o = view.nearPoint[i], dir = view.farPoint[i] - o;
        const float along = glm::dot(dir, front);
        // A positive value means the ray travels the same way as the front normal, so it meets the
        // quad from behind.
        if (along == 0 || (cullBack && along > 0)) return false;  // runs along it, or sees its culled back
        // The place along the ray, 0 at the near point and 1 at the far one. With the plane at y =
        // 0, a ray from y = 10 to y = -90 and front (0, 1, 0), this is -10 / -100 = 0.1.
        const float t = glm::dot(q[0] - o, front) / along;
        if (!(t > 0 && t < 1)) return false;
        const Vec3 hit = o + dir * t;
        // The hit must be on the inner side of all four edges. Measuring against `around` rather
        // than `front` keeps this right for mirrored quads, and a hit exactly on an edge counts as
        // outside.
        for (int k = 0; k < 4; ++k)
            if (!(glm::dot(glm::cross(q[(k + 1) % 4] - q[k], hit - q[k]), around) > 0)) return false;
    }
    return true;
}

}  // namespace

struct SceneRenderer::Prepared {
    enum class Kind : uint8_t { Mesh, Quads } kind = Kind::Mesh;
    const MeshDraw* draw = nullptr;
    const GpuMesh* gpu = nullptr;
    Vec3 center{0};
    float radius = 0;
    bool visible = true;
    bool transparent = false;
    float depth = 0;  // along the camera's forward
    int sortOffset = 0;
    // Quads: a range of the frame's quad buffer.
    const Texture* texture = nullptr;
    Texture* atlas = nullptr;
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstVertex = 0, vertexCount = 0;
    size_t single = 0;  // transparent meshes: their group in singleGroups_
    enum class Caster : uint8_t { None, Moving, Still } caster = Caster::None;
    uint32_t submitted = 0;  // transparents: place in the frame's order before sorting
};

namespace {
// Per-instance data of a mesh draw (see the lit vertex shader).
struct Instance {
    Mat4 model;
    Vec4 color;
    Vec4 st;        // xy scale, zw offset
    Vec4 emission;  // rgb, w = receives shadows
};
// Seven Vec4s of 16 bytes each. DrawGroup binds seven attributes at that spacing, so a new field
// needs a change there and in the lit vertex shader.
static_assert(sizeof(Instance) == 112);

// Draws without a material share one default, which spares callers a null test.
const Material& MaterialOf(const MeshDraw& d) {
    static const Material kDefault;
    return d.material ? *d.material : kDefault;
}

Instance MakeInstance(const MeshDraw& d, bool transparent) {
    const Material& m = MaterialOf(d);
    const Color c = m.color(), e = m.GetColor("_EmissionColor");
    // Opaque draws get alpha 1 whatever their material's colour says.
    return {d.localToWorld, Vec4(c.r, c.g, c.b, transparent ? c.a : 1.0f),
            Vec4(m.mainTextureScale(), m.mainTextureOffset()), Vec4(e.r, e.g, e.b, d.receiveShadows ? 1.0f : 0.0f)};
}
}  // namespace

struct SceneRenderer::Scratch {
    std::vector<Prepared> items, quadItems;
    std::vector<Instance> instances;
    std::vector<QuadVertex> verts;
    std::vector<Prepared*> order;
    std::vector<Font::Quad> glyphs;
    // Draws to group, by their state and then their place in `items` (shadow casters) or their
    // depth (opaque draws, nearest first within a group).
    struct Entry {
        Group group;  // its state; the rest is filled in when the group is made
        float depth;
        uint32_t index;
        // The state that must match for draws to share one instanced call. group.fogged is left
        // out on purpose of grouping: it is worked out over the members afterwards.
        auto Key() const {
            return std::tie(group.gpu, group.subMesh, group.texture, group.lit, group.cullBack, group.mirrored);
        }
        bool operator<(const Entry& o) const {
            if (Key() != o.Key()) return Key() < o.Key();
            if (depth != o.depth) return depth < o.depth;
            // The index settles equal depths, so the order does not depend on the sort's
            // internals.
            return index < o.index;
        }
    };
    std::vector<Entry> entries;
    std::vector<std::pair<uint64_t, uint32_t>> casters;  // this frame's: key, index in `items`
    std::vector<CasterAge> ages;
};

SceneRenderer::SceneRenderer() : scratch_(std::make_unique<Scratch>()) {
    if (!gl::Loaded()) throw std::runtime_error("SceneRenderer: no OpenGL functions loaded (create a context first)");
    shadow_ = std::make_unique<GlProgram>("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    sky_ = std::make_unique<GlProgram>("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    for (const int distanceField : {0, 1}) {
        const std::string fragment =
            WithDefines(shaders::kWorldQuadFragment, "#define DISTANCE_FIELD " + std::to_string(distanceField) + "\n");
        auto& program = quads_[static_cast<size_t>(distanceField)];
        program = std::make_unique<GlProgram>(distanceField ? "world text" : "world quads", shaders::kWorldQuadVertex,
                                              fragment.c_str());
        program->Use();
        program->Set("uTexture", 0);
    }
    batch_ = std::make_unique<GlProgram>("batch2d", shaders::kBatch2DVertex, shaders::kBatch2DFragment);

    batch_->Use();
    batch_->Set("uTexture", 0);
    batch_->Set("uAtlas", 1);

    gl::GenVertexArrays(1, &emptyVao_);
    gl::GenBuffers(1, &instanceVbo_);

    gl::GenVertexArrays(1, &quadVao_);
    gl::GenBuffers(1, &quadVbo_);
    gl::BindVertexArray(quadVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const GLsizei qs = sizeof(QuadVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(QuadVertex, p)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(QuadVertex, t)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, qs, reinterpret_cast<void*>(offsetof(QuadVertex, c)));
    gl::EnableVertexAttribArray(4);
    gl::VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(QuadVertex, fog)));

    gl::GenVertexArrays(1, &batchVao_);
    gl::GenBuffers(1, &batchVbo_);
    gl::GenBuffers(1, &batchIbo_);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIbo_);
    using V = Batch2D::Vertex;
    const GLsizei bs = sizeof(V);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(V, position)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(V, uv)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, bs, reinterpret_cast<void*>(offsetof(V, color)));
    gl::EnableVertexAttribArray(4);
    gl::VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(V, kind)));
    gl::EnableVertexAttribArray(5);
    gl::VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(V, shape)));
    gl::BindVertexArray(0);

    PrepareShadowMap(256);  // something to bind before the first frame with shadows sizes it
    gl::CheckError("SceneRenderer setup");
}

SceneRenderer::~SceneRenderer() {
    gl::DeleteFramebuffers(1, &shadowFbo_);
    gl::DeleteTextures(1, &shadowTex_);
    gl::DeleteFramebuffers(1, &staticFbo_);
    gl::DeleteTextures(1, &staticTex_);
    gl::DeleteVertexArrays(1, &emptyVao_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteVertexArrays(1, &quadVao_);
    gl::DeleteBuffers(1, &quadVbo_);
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    gl::DeleteBuffers(1, &batchIbo_);
}

GlProgram& SceneRenderer::UseLit(bool textured, bool fogged) {
    const int taps = std::clamp(shadowTaps_, 0, 2);
    const size_t slot = static_cast<size_t>((taps * 2 + (textured ? 1 : 0)) * 2 + (fogged ? 1 : 0));
    LitVariant& v = litVariants_[slot];
    if (!v.program) {
        const std::string defines = "#define SHADOW_TAPS " + std::to_string(taps) + "\n#define TEXTURED " +
                                    (textured ? "1" : "0") + "\n#define FOGGED " + (fogged ? "1" : "0") + "\n";
        v.program = std::make_unique<GlProgram>("lit", WithDefines(shaders::kLitVertex, defines).c_str(),
                                                WithDefines(shaders::kLitFragment, defines).c_str());
        v.program->Use();
        v.program->Set("uBaseMap", 0);
        v.program->Set("uShadowMap", 1);
    }
    GlProgram& lit = *v.program;
    lit.Use();  // the driver skips this when it is the program in use
    if (v.framePrepared != framesDrawn_) {
        v.framePrepared = framesDrawn_;
        const LitFrameUniforms& u = litFrame_;
        lit.Set("uViewProj", viewProj_);
        lit.Set("uLightViewProj", u.lightViewProj);
        lit.Set("uNormalOffset", u.normalOffset);
        lit.Set("uLightDir", u.lightDir);
        lit.Set("uLightColor", u.lightColor);
        lit.Set("uAmbientSky", u.ambientSky);
        lit.Set("uAmbientGround", u.ambientGround);
        lit.Set("uShadowStrength", u.shadowStrength);
        lit.Set("uShadowTexel", u.shadowTexel);
        lit.Set("uCameraPos", cameraPos_);
        lit.Set("uCameraForward", cameraForward_);
        lit.Set("uFogColor", u.fogColor);
        lit.Set("uFog", u.fog);
    }
    return lit;
}

void SceneRenderer::PrepareShadowMap(int size) {
    size = std::clamp(size, 256, 8192);
    if (size == shadowSize_) return;
    auto make = [size](GLuint& tex, GLuint& fbo, bool sampled) {
        if (!tex) gl::GenTextures(1, &tex);
        gl::BindTexture(GL_TEXTURE_2D, tex);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                       nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampled ? GL_LINEAR : GL_NEAREST);
        if (sampled) {
            // Lookups off the map compare against the far plane: lit, with no test in the shader.
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
            const float farDepth[4] = {1, 1, 1, 1};
            gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        if (!fbo) gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        gl::DrawBuffer(GL_NONE);
        gl::ReadBuffer(GL_NONE);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("SceneRenderer: the shadow-map framebuffer is incomplete");
    };
    make(shadowTex_, shadowFbo_, true);
    make(staticTex_, staticFbo_, false);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
    staticValid_ = false;
}

// What the stages of a frame share.
struct SceneRenderer::Frame {
    Frame(const RenderList& l, const RenderTarget& t) : list(l), target(t) {}
    const RenderList& list;
    const RenderTarget& target;
    Planes planes{};  // the view's, for culling
    bool skyHidden = false;
    bool shadowsOn = false;
    bool redrawStatic = false;  // the static shadow map is drawn afresh this frame

    // Draws that lie wholly nearer than the fog's start (most of them) skip its per-pixel work.
    bool FogReaches(const Prepared& p) const {
        return list.environment.fog && p.depth + p.radius > list.environment.fogStart;
    }
};

namespace {
bool Mirrored(const MeshDraw& d) { return glm::determinant(Mat3(d.localToWorld)) < 0; }

// Sorts `entries` and calls `group(first, last)` for each run of them that share a state, in
// state order.
template <class Entries, class Fn>
void ForEachGroup(Entries& entries, Fn&& group) {
    std::sort(entries.begin(), entries.end());
    for (size_t first = 0; first < entries.size();) {
        size_t last = first + 1;
        while (last < entries.size() && entries[last].Key() == entries[first].Key()) ++last;
        group(first, last);
        first = last;
    }
}
}  // namespace

void SceneRenderer::Render(const RenderList& list, const RenderTarget& target) {
    if (target.width <= 0 || target.height <= 0)
        throw std::invalid_argument("SceneRenderer::Render: target size " + std::to_string(target.width) + "x" +
                                    std::to_string(target.height));
    stats_ = {};
    [[maybe_unused]] const DriverLeaksIgnored quiet(framesDrawn_++ < 2);
    cache_.CollectReleased();

    Frame f(list, target);
    PlaceCamera(f);
    PrepareDraws(f);
    f.skyHidden = SkyHidden(f);
    f.shadowsOn = list.hasLight && list.light.shadows && list.light.shadowStrength > 0;
    lightViewProj_ = Mat4(1);
    if (f.shadowsOn) f.redrawStatic = PlaceShadowCasters(f);
    // Every instance of the frame goes into one buffer, uploaded once.
    scratch_->instances.clear();
    GroupShadowCasters(f);
    GroupOpaqueDraws(f);
    GroupTransparentMeshes(f);
    UploadInstances();
    if (f.shadowsOn) ShadowPass(f.redrawStatic);
    ClearTarget(f);
    DrawScene(f);

    gl::BindVertexArray(0);
    gl::CheckError("SceneRenderer::Render");
}

void SceneRenderer::PlaceCamera(Frame& f) {
    const RenderCamera& cam = f.list.camera;
    const Mat4 view = cam.ViewMatrix();
    const Mat4 proj = cam.ProjectionMatrix();
    viewProj_ = proj * view;
    cameraPos_ = cam.position;
    cameraForward_ = cam.rotation * Vec3(0, 0, 1);
    f.planes = FrustumPlanes(viewProj_);
}

// One item per mesh draw that has triangles: its bounds, whether the view sees it, its depth.
void SceneRenderer::PrepareDraws(Frame& f) {
    std::vector<Prepared>& items = scratch_->items;
    items.clear();
    for (const MeshDraw& d : f.list.meshes) {
        if (!d.mesh || d.subMesh < 0 || d.subMesh >= d.mesh->subMeshCount()) continue;
        if (d.mesh->GetTriangles(d.subMesh).empty()) continue;
        Prepared p;
        p.draw = &d;
        const Bounds& b = d.mesh->bounds();
        p.center = Vec3(d.localToWorld * Vec4(b.center, 1));
        p.radius = glm::length(b.extents) * MaxScale(d.localToWorld);
        p.visible = SphereVisible(f.planes, p.center, p.radius);
        p.transparent = d.material && d.material->IsTransparent();
        p.depth = glm::dot(p.center - cameraPos_, cameraForward_);
        p.sortOffset = d.material ? d.material->renderQueueOffset : 0;
        stats_.culled += !p.visible;
        if (p.visible || d.castShadows) p.gpu = &cache_.Get(*d.mesh);
        items.push_back(p);
    }
}

// The sky fills what the opaque draws leave uncovered; when one flat draw (a ground plane under a
// camera looking down) covers it all, the sky would cost a pass over the whole screen for no pixel.
bool SceneRenderer::SkyHidden(const Frame& f) const {
    if (!f.list.environment.sky) return false;
    const ViewCorners corners = CornersOf(viewProj_);
    for (const Prepared& p : scratch_->items) {
        if (!p.visible || p.transparent) continue;
        const GpuMesh::Range& r = p.gpu->subMeshes[static_cast<size_t>(p.draw->subMesh)];
        const bool cullBack = MaterialOf(*p.draw).cull == CullMode::Back;
        if (r.flatQuad && QuadCoversView(r, p.draw->localToWorld, cullBack, corners)) return true;
    }
    return false;
}

// Fits the shadow map over the receivers in view and marks the casters it sees; true when the
// static map must be drawn afresh.
bool SceneRenderer::PlaceShadowCasters(Frame& f) {
    std::vector<Prepared>& items = scratch_->items;
    // The world box of what receives shadows in view: the map need cover no more.
    ShadowBox receivers{Vec3(INFINITY), Vec3(-INFINITY)};
    for (const Prepared& p : items) {
        if (!p.visible || !p.draw->receiveShadows) continue;
        const Bounds& b = p.draw->mesh->bounds();
        const Mat3 m(p.draw->localToWorld);
        const Vec3 c = Vec3(p.draw->localToWorld * Vec4(b.center, 1));
        const Vec3 e = glm::abs(m[0]) * b.extents.x + glm::abs(m[1]) * b.extents.y + glm::abs(m[2]) * b.extents.z;
        receivers.lo = glm::min(receivers.lo, c - e);
        receivers.hi = glm::max(receivers.hi, c + e);
    }
    const bool moved = FitShadow(f.list, f.target, receivers.lo.x <= receivers.hi.x ? &receivers : nullptr);
    const Planes lightPlanes = FrustumPlanes(lightViewProj_);
    std::vector<std::pair<uint64_t, uint32_t>>& casters = scratch_->casters;
    casters.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        Prepared& p = items[i];
        if (!p.draw->castShadows || p.transparent || !p.gpu || !SphereVisible(lightPlanes, p.center, p.radius))
            continue;
        // What it draws and where: the same key in a later frame is the same shadow.
        const MeshDraw& d = *p.draw;
        uint64_t h = 0x9e3779b97f4a7c15ull;
        auto mix = [&h](uint64_t v) {
            h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdull;
        };
        mix(reinterpret_cast<uintptr_t>(d.mesh));
        mix(d.mesh->version());
        mix(static_cast<uint64_t>(d.subMesh) * 2 + (MaterialOf(d).cull == CullMode::Back ? 1 : 0));
        const float* m = &d.localToWorld[0][0];
        for (int k = 0; k < 16; k += 2) {
            uint32_t lo, hi;
            std::memcpy(&lo, m + k, 4);
            std::memcpy(&hi, m + k + 1, 4);
            mix(static_cast<uint64_t>(hi) << 32 | lo);
        }
        casters.emplace_back(h, i);
        p.caster = Prepared::Caster::Moving;
    }
    return SortCasters(moved);
}

// The casters drawn this frame into instanced groups by their state: the moving ones every frame,
// the still ones when the static map is drawn afresh.
void SceneRenderer::GroupShadowCasters(const Frame& f) {
    shadowGroups_.clear();
    staticGroups_.clear();
    if (!f.shadowsOn) return;
    Scratch& scratch = *scratch_;
    std::vector<Prepared>& items = scratch.items;
    std::vector<Scratch::Entry>& entries = scratch.entries;
    auto casterGroups = [&](Prepared::Caster kind, std::vector<Group>& out) {
        entries.clear();
        for (uint32_t i = 0; i < items.size(); ++i) {
            const Prepared& p = items[i];
            if (p.caster != kind) continue;
            Scratch::Entry e{Group{}, 0.0f, i};
            e.group.gpu = p.gpu;
            e.group.subMesh = p.draw->subMesh;
            e.group.cullBack = MaterialOf(*p.draw).cull == CullMode::Back;
            e.group.mirrored = Mirrored(*p.draw);
            entries.push_back(e);
        }
        ForEachGroup(entries, [&](size_t first, size_t last) {
            Group g = entries[first].group;
            g.first = static_cast<uint32_t>(scratch.instances.size());
            for (size_t k = first; k < last; ++k)
                scratch.instances.push_back(MakeInstance(*items[entries[k].index].draw, false));
            g.count = static_cast<uint32_t>(last - first);
            out.push_back(g);
            stats_.shadowCastersDrawn += static_cast<int>(g.count);
        });
    };
    casterGroups(Prepared::Caster::Moving, shadowGroups_);
    if (f.redrawStatic) casterGroups(Prepared::Caster::Still, staticGroups_);
    stats_.shadowCasters = static_cast<int>(scratch.casters.size());
}

// The opaque draws in view into instanced groups, nearest first inside a group and groups by
// their nearest member, so the depth test rejects hidden pixels before they are shaded.
void SceneRenderer::GroupOpaqueDraws(const Frame& f) {
    opaqueGroups_.clear();
    Scratch& scratch = *scratch_;
    std::vector<Prepared>& items = scratch.items;
    std::vector<Scratch::Entry>& entries = scratch.entries;
    entries.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Prepared& p = items[i];
        if (!p.visible || p.transparent) continue;
        const Material& m = MaterialOf(*p.draw);
        Scratch::Entry e{Group{}, p.depth, i};
        e.group.gpu = p.gpu;
        e.group.subMesh = p.draw->subMesh;
        e.group.texture = cache_.Get(m.mainTexture());
        e.group.lit = m.shader == MaterialShader::Lit;
        e.group.cullBack = m.cull == CullMode::Back;
        e.group.mirrored = Mirrored(*p.draw);
        entries.push_back(e);
    }
    ForEachGroup(entries, [&](size_t first, size_t last) {
        Group g = entries[first].group;
        g.first = static_cast<uint32_t>(scratch.instances.size());
        for (size_t k = first; k < last; ++k) {
            const Prepared& p = items[entries[k].index];
            scratch.instances.push_back(MakeInstance(*p.draw, false));
            g.fogged |= f.FogReaches(p);
        }
        g.count = static_cast<uint32_t>(last - first);
        // Groups go by the far side of their nearest member's bounds: the ground, roads and
        // slabs are large and centred near the view, but everything stands on them, so they
        // come after it and the depth test rejects what it hides (overdraw 1.7× → 1.03× in
        // the garage).
        const Prepared& nearest = items[entries[first].index];
        g.depth = nearest.depth + nearest.radius;
        opaqueGroups_.push_back(g);
        stats_.opaqueDrawn += static_cast<int>(g.count);
    });
    std::sort(opaqueGroups_.begin(), opaqueGroups_.end(),
              [](const Group& x, const Group& y) { return x.depth < y.depth; });
}

// A group of one for each transparent mesh in view: they draw one by one, sorted with the quads.
void SceneRenderer::GroupTransparentMeshes(const Frame& f) {
    singleGroups_.clear();
    std::vector<Instance>& instances = scratch_->instances;
    for (Prepared& p : scratch_->items) {
        if (!p.visible || !p.transparent) continue;
        const Material& m = MaterialOf(*p.draw);
        Group g;
        g.gpu = p.gpu;
        g.subMesh = p.draw->subMesh;
        g.texture = cache_.Get(m.mainTexture());
        g.lit = m.shader == MaterialShader::Lit;
        g.cullBack = m.cull == CullMode::Back;
        g.mirrored = Mirrored(*p.draw);
        g.fogged = f.FogReaches(p);
        g.first = static_cast<uint32_t>(instances.size());
        g.count = 1;
        instances.push_back(MakeInstance(*p.draw, true));
        p.single = singleGroups_.size();
        singleGroups_.push_back(g);
    }
}

void SceneRenderer::UploadInstances() {
    const std::vector<Instance>& instances = scratch_->instances;
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                   instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

void SceneRenderer::ClearTarget(const Frame& f) {
    const RenderCamera& cam = f.list.camera;
    gl::BindFramebuffer(GL_FRAMEBUFFER, f.target.framebuffer);
    gl::Viewport(0, 0, f.target.width, f.target.height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
    gl::ClearDepth(1.0);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Disable(GL_BLEND);
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);
}

// The opaque groups, the sky behind them, then the transparent draws over both.
void SceneRenderer::DrawScene(const Frame& f) {
    // Two filtered taps make the soft edge: each reads a 2×2 block, and a software renderer pays
    // for every tap at every pixel (four took a third of the frame).
    shadowTaps_ = f.shadowsOn ? (f.list.environment.shadowSoftness > 0 ? 2 : 1) : 0;
    SetFrameUniforms(f.list, f.shadowsOn);
    for (const Group& g : opaqueGroups_) DrawGroup(g, true);

    if (f.list.environment.sky && !f.skyHidden) DrawSky(f.list);
    TransparentPass(f.list);
}

bool SceneRenderer::FitShadow(const RenderList& list, const RenderTarget& target, const ShadowBox* receivers) {
    const RenderEnvironment& env = list.environment;
    const RenderCamera& cam = list.camera;
    // About a texel per pixel of the longer side: more costs a software renderer time in the
    // shadow pass for detail the screen cannot show.
    int size = 256;
    while (size < std::max(target.width, target.height) && size < env.shadowMapSize) size *= 2;
    PrepareShadowMap(std::min(size, std::clamp(env.shadowMapSize, 256, 8192)));

    // The part of the view that receives shadows.
    const float dist = std::min(cam.farClip, std::max(env.shadowDistance, cam.nearClip + 0.01f));
    const float ty = std::tan(glm::radians(cam.fieldOfView) * 0.5f), tx = ty * cam.aspect;
    Vec3 corners[8];
    int k = 0;
    for (float z : {cam.nearClip, dist})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const Vec2 half = cam.orthographic ? Vec2(cam.orthographicSize * cam.aspect, cam.orthographicSize)
                                                   : Vec2(tx * z, ty * z);
                corners[k++] = cam.position + cam.rotation * Vec3(sx * half.x, sy * half.y, z);
            }
    const Vec3 dir = glm::normalize(list.light.direction);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 orient = glm::lookAtLH(Vec3(0), dir, up);
    ShadowBox need;
    if (!receivers || !ViewSliceInBox(corners, receivers->lo, receivers->hi, orient, need)) {
        // Nothing in view receives: any small map will do.
        need.lo = need.hi = Vec3(orient * Vec4(cam.position, 1));
    }
    const bool keep = dir == placementLight_ && PlacementServes(placement_, need, shadowSize_);
    if (!keep) {
        placement_ = PlaceShadowMap(need, shadowSize_);
        placementLight_ = dir;
    }
    lightViewProj_ = ShadowViewProjection(placement_, orient);
    shadowTexelWorld_ = std::max(placement_.texel.x, placement_.texel.y);
    return !keep;
}

bool SceneRenderer::SortCasters(bool placementMoved) {
    // A caster that has drawn the same mesh at the same place for this many frames goes into
    // the static map when it is next drawn; it is redrawn at most this often for newcomers, and
    // whenever one of its casters moves or goes.
    constexpr uint32_t kStillFrames = 30;
    constexpr int kRedrawEvery = 60;
    Scratch& scratch = *scratch_;
    auto& casters = scratch.casters;
    std::sort(casters.begin(), casters.end());
    // Ages: one more than last frame for a key seen then (keys repeat for draws that coincide).
    auto& ages = scratch.ages;
    ages.clear();
    size_t j = 0;
    for (const auto& [key, index] : casters) {
        while (j < casterAges_.size() && casterAges_[j].key < key) ++j;
        uint32_t age = 1;
        if (j < casterAges_.size() && casterAges_[j].key == key) age = casterAges_[j++].age + 1;
        ages.push_back({key, std::min(age, 1u << 30)});
    }
    // Every key of the static map still drawn, one for one?
    bool staticHolds = staticValid_ && !placementMoved;
    size_t promotable = 0;
    {
        size_t s = 0;
        for (const CasterAge& a : ages) {
            while (s < staticKeys_.size() && staticKeys_[s] < a.key) {
                staticHolds = false;  // gone or moved
                ++s;
            }
            if (s < staticKeys_.size() && staticKeys_[s] == a.key) ++s;
            else if (a.age >= kStillFrames) ++promotable;
        }
        if (s < staticKeys_.size()) staticHolds = false;
    }
    const bool redraw = !staticHolds || (promotable > 0 && framesDrawn_ - staticDrawnFrame_ >= kRedrawEvery);
    if (redraw) {
        staticKeys_.clear();
        for (const CasterAge& a : ages)
            if (a.age >= kStillFrames) staticKeys_.push_back(a.key);
        staticValid_ = true;
        staticDrawnFrame_ = framesDrawn_;
    }
    // Which of this frame's casters the static map holds.
    size_t s = 0;
    for (const auto& [key, index] : casters) {
        while (s < staticKeys_.size() && staticKeys_[s] < key) ++s;
        const bool held = s < staticKeys_.size() && staticKeys_[s] == key;
        if (held) ++s;
        scratch.items[index].caster = held ? Prepared::Caster::Still : Prepared::Caster::Moving;
    }
    casterAges_.swap(ages);
    stats_.shadowStaticRedrawn = redraw;
    return redraw;
}

void SceneRenderer::ShadowPass(bool redrawStatic) {
    const Scratch& scratch = *scratch_;
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ClearDepth(1.0);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Disable(GL_BLEND);
    gl::Viewport(0, 0, shadowSize_, shadowSize_);
    // Faces towards the light cast, as the camera sees them: half the triangles never reach the
    // rasteriser, and an open plane facing the sun still casts. Double-sided materials cast
    // from both sides.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 2.0f);
    shadow_->Use();
    shadow_->Set("uLightViewProj", lightViewProj_);

    // The cells where this frame's moving casters draw (their bounding spheres, seen from the light).
    std::array<uint16_t, kShadowCells> moved{};
    const float cells = static_cast<float>(kShadowCells);
    for (const Prepared& p : scratch.items) {
        if (p.caster != Prepared::Caster::Moving) continue;
        const Vec4 c = lightViewProj_ * Vec4(p.center, 1);
        // Two texels more each way for the slope of the depth offset and rounding.
        const float rx = (p.radius / placement_.texel.x + 2) / static_cast<float>(shadowSize_) * 2;
        const float ry = (p.radius / placement_.texel.y + 2) / static_cast<float>(shadowSize_) * 2;
        auto cell = [&](float ndc) {
            return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * cells)), 0, kShadowCells - 1);
        };
        if (c.x + rx < -1 || c.x - rx > 1 || c.y + ry < -1 || c.y - ry > 1) continue;
        const int x0 = cell(c.x - rx), x1 = cell(c.x + rx), y0 = cell(c.y - ry), y1 = cell(c.y + ry);
        const auto bits = static_cast<uint16_t>(((1u << (x1 + 1)) - 1) & ~((1u << x0) - 1));
        for (int y = y0; y <= y1; ++y) moved[static_cast<size_t>(y)] |= bits;
    }

    std::array<uint16_t, kShadowCells> restore{};
    if (redrawStatic) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        for (const Group& g : staticGroups_) DrawGroup(g, false);
        restore.fill(static_cast<uint16_t>((1u << kShadowCells) - 1));
    } else {
        for (size_t y = 0; y < restore.size(); ++y) restore[y] = moved[y] | movedLastFrame_[y];
    }
    // The map starts as the static one wherever moving casters drew last frame or draw now: a
    // copy for each run of such cells along a row.
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    const int cell = shadowSize_ / kShadowCells;
    for (int y = 0; y < kShadowCells; ++y) {
        const uint32_t row = restore[static_cast<size_t>(y)];
        for (int x = 0; x < kShadowCells;) {
            if (!(row >> x & 1u)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < kShadowCells && (row >> end & 1u)) ++end;
            // Runs that continue on the rows below with the same span go in one copy.
            int yEnd = y + 1;
            const uint32_t span = ((1u << end) - 1) & ~((1u << x) - 1);
            auto spanOf = [&](uint32_t r) {
                return (r & span) == span && !(x > 0 && (r >> (x - 1) & 1u)) && !(end < kShadowCells && (r >> end & 1u));
            };
            while (yEnd < kShadowCells && spanOf(restore[static_cast<size_t>(yEnd)])) {
                restore[static_cast<size_t>(yEnd)] &= static_cast<uint16_t>(~span);
                ++yEnd;
            }
            gl::BlitFramebuffer(x * cell, y * cell, end * cell, yEnd * cell, x * cell, y * cell, end * cell, yEnd * cell,
                                GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            x = end;
        }
    }
    movedLastFrame_ = moved;
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    for (const Group& g : shadowGroups_) DrawGroup(g, false);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::Enable(GL_CULL_FACE);
}

void SceneRenderer::SetFrameUniforms(const RenderList& list, bool shadowsOn) {
    const RenderEnvironment& env = list.environment;
    // Fog start, the reciprocal of its length, and an on/off factor. Fog from 50 to 150 gives
    // 0.01; the lower limit avoids dividing by zero when the end is not past the start.
    const Vec3 fog(env.fogStart, 1.0f / std::max(env.fogEnd - env.fogStart, 1e-3f), env.fog ? 1.0f : 0.0f);
    // Given to each lit variant when it is first used in the frame.
    LitFrameUniforms& u = litFrame_;
    u.lightViewProj = lightViewProj_;
    // One and a half texels in world units, so it follows the map's resolution: a texel of 0.03125
    // gives about 0.047.
    u.normalOffset = shadowsOn ? shadowTexelWorld_ * 1.5f : 0.0f;
    u.lightDir = glm::normalize(list.light.direction);
    // Without a light the colour is black, which leaves no direct lighting to add.
    u.lightColor = list.hasLight ? Rgb(list.light.color) * list.light.intensity : Vec3(0);
    u.ambientSky = Rgb(env.ambientSky);
    u.ambientGround = Rgb(env.ambientGround);
    u.shadowStrength = std::clamp(list.light.shadowStrength, 0.0f, 1.0f);
    // In texture coordinates: a softness of 2 on a 2048 map gives 1/2048, one texel.
    u.shadowTexel = Vec2(0.5f * std::max(env.shadowSoftness, 0.0f) / static_cast<float>(std::max(shadowSize_, 1)));
    u.fogColor = Rgb(env.fogColor);
    u.fog = fog;
    // The shadow map goes on unit 1 for the lit programs. Unit 0 is made active again because the
    // later passes bind their textures without choosing a unit.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::ActiveTexture(GL_TEXTURE0);

    for (auto& quads : quads_) {
        quads->Use();
        quads->Set("uViewProj", viewProj_);
        quads->Set("uCameraPos", cameraPos_);
        quads->Set("uCameraForward", cameraForward_);
        quads->Set("uFogColor", Rgb(env.fogColor));
        quads->Set("uFog", fog);
    }
}

// Draws one group with a single instanced call. With withMaterial false the caller's program stays
// bound; otherwise the lit variant is chosen here.
void SceneRenderer::DrawGroup(const Group& g, bool withMaterial) {
    gl::BindVertexArray(g.gpu->vao);
    // The instance attributes live in the VAO too; point them at this group's range.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    // A byte offset into the instance buffer: a group starting at instance 5 reads from 560. The
    // plain instanced call takes no first instance, so the offset goes into the attribute
    // pointers.
    const uintptr_t base = static_cast<uintptr_t>(g.first) * sizeof(Instance);
    // Locations 6 to 9 take the matrix columns, 10 the colour, 11 the texture scale and offset,
    // and 12 the emission.
    for (GLuint k = 0; k < 7; ++k) {
        const GLuint loc = 6 + k;
        gl::EnableVertexAttribArray(loc);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        gl::VertexAttribDivisor(loc, 1);
        gl::VertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + k * sizeof(Vec4)));
    }
    if (withMaterial) {
        GlProgram& lit = UseLit(g.texture != cache_.White(), g.fogged);
        lit.Set("uLit", g.lit ? 1.0f : 0.0f);
        lit.Set("uTwoSided", g.cullBack ? 0.0f : 1.0f);
        gl::BindTexture(GL_TEXTURE_2D, g.texture);
    }
    if (!g.cullBack) gl::Disable(GL_CULL_FACE);
    else {
        gl::Enable(GL_CULL_FACE);
        // A mirroring transform turns the winding over.
        gl::FrontFace(g.mirrored ? GL_CCW : GL_CW);
    }
    const auto& r = g.gpu->subMeshes[static_cast<size_t>(g.subMesh)];
    gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)),
                              static_cast<GLsizei>(g.count));
    ++stats_.drawCalls;
    // Later draws count on clockwise being the front.
    if (g.mirrored) gl::FrontFace(GL_CW);
}

void SceneRenderer::DrawSky(const RenderList& list) {
    const RenderEnvironment& env = list.environment;
    // A triangle lying on the far plane would fail GL_LESS against the cleared depth of 1;
    // less-or-equal lets it fill uncovered pixels.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    sky_->Use();
    sky_->Set("uInvViewProj", glm::inverse(viewProj_));
    sky_->Set("uCameraPos", cameraPos_);
    sky_->Set("uTop", Rgb(env.skyTop));
    sky_->Set("uHorizon", Rgb(env.skyHorizon));
    sky_->Set("uGround", Rgb(env.skyGround));
    gl::BindVertexArray(emptyVao_);
    // One triangle without vertex buffers, so the shader has to derive its positions from the
    // vertex number.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    stats_.skyDrawn = true;
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_CULL_FACE);
}

// Lays the frame's sprites, world text and billboards into the quad buffer, each draw one item to
// sort among the transparent meshes.
struct SceneRenderer::QuadBuilder {
    std::vector<QuadVertex>& verts;
    std::vector<Prepared>& items;
    Vec3 cameraPos, cameraForward;
    Vec3 camRight, camUp, flatRight;

    QuadBuilder(Scratch& scratch, const RenderCamera& cam, Vec3 pos, Vec3 forward)
        : verts(scratch.verts), items(scratch.quadItems), cameraPos(pos), cameraForward(forward) {
        camRight = cam.rotation * Vec3(1, 0, 0);
        camUp = cam.rotation * Vec3(0, 1, 0);
        flatRight = Vec3(camRight.x, 0, camRight.z);
        flatRight = glm::length(flatRight) > 1e-5f ? glm::normalize(flatRight) : Vec3(1, 0, 0);
        verts.clear();
        items.clear();
    }
    // Axes a quad of this mode spans in the world, with the object's scale.
    void Axes(BillboardMode mode, const Mat4& m, Vec3& ax, Vec3& ay) const {
        switch (mode) {
            case BillboardMode::None:
                ax = Vec3(m[0]);
                ay = Vec3(m[1]);
                break;
            case BillboardMode::Spherical:
                ax = camRight * glm::length(Vec3(m[0]));
                ay = camUp * glm::length(Vec3(m[1]));
                break;
            case BillboardMode::Upright:
                ax = flatRight * glm::length(Vec3(m[0]));
                ay = Vec3(0, 1, 0) * glm::length(Vec3(m[1]));
                break;
        }
    }
    void Push(Vec3 o, Vec3 ax, Vec3 ay, Vec2 mn, Vec2 mx, Vec2 uvMin, Vec2 uvMax, uint32_t col, float fog) {
        // Two triangles, corners bottom-left, top-left, top-right, bottom-right.
        const QuadVertex a{o + ax * mn.x + ay * mn.y, uvMin, col, fog};
        const QuadVertex b{o + ax * mn.x + ay * mx.y, {uvMin.x, uvMax.y}, col, fog};
        const QuadVertex c{o + ax * mx.x + ay * mx.y, uvMax, col, fog};
        const QuadVertex d{o + ax * mx.x + ay * mn.y, {uvMax.x, uvMin.y}, col, fog};
        verts.insert(verts.end(), {a, b, c, a, c, d});
    }
    Prepared Begin(const Texture* tex, Texture* atlas, BlendMode blend, Vec3 center, int offset) const {
        Prepared p;
        p.kind = Prepared::Kind::Quads;
        p.texture = tex;
        p.atlas = atlas;
        p.blend = blend;
        p.center = center;
        p.depth = glm::dot(center - cameraPos, cameraForward);
        p.sortOffset = offset;
        p.firstVertex = static_cast<uint32_t>(verts.size());
        return p;
    }
    void End(Prepared& p) {
        p.vertexCount = static_cast<uint32_t>(verts.size()) - p.firstVertex;
        if (p.vertexCount) items.push_back(p);
    }

    void AddSprites(const std::vector<SpriteDraw>& sprites) {
        for (const SpriteDraw& s : sprites) {
            const Vec3 o(s.localToWorld[3]);
            Vec3 ax, ay;
            Axes(s.mode, s.localToWorld, ax, ay);
            Prepared p = Begin(s.texture, nullptr, s.blend, o, s.sortOffset);
            const Vec2 mn = -s.pivot * s.size, mx = (Vec2(1) - s.pivot) * s.size;
            Push(o, ax, ay, mn, mx, s.uv.min(), s.uv.max(), Pack(s.color), s.fog ? 1.0f : 0.0f);
            End(p);
        }
    }
    void AddTexts(const std::vector<TextDraw>& texts, std::vector<Font::Quad>& glyphs) {
        for (const TextDraw& t : texts) {
            Font* font = t.font ? t.font : &Font::Default();
            glyphs.clear();
            font->Layout(t.text, Vec2(0), t.size, t.align, t.anchor, glyphs);
            const Vec3 o(t.localToWorld[3]);
            Vec3 ax, ay;
            Axes(t.mode, t.localToWorld, ax, ay);
            Prepared p = Begin(nullptr, &font->atlas(), BlendMode::Alpha, o, t.sortOffset);
            const uint32_t col = Pack(t.color);
            for (const Font::Quad& q : glyphs) Push(o, ax, ay, q.min, q.max, q.uvMin, q.uvMax, col, t.fog ? 1.0f : 0.0f);
            End(p);
        }
    }
    void AddBillboards(const std::vector<BillboardBatch>& billboards) {
        for (const BillboardBatch& bb : billboards) {
            if (bb.items.empty()) continue;
            const Vec3 c = bb.hasSortCenter ? bb.sortCenter : bb.items.front().position;
            Prepared p = Begin(bb.texture, nullptr, bb.blend, c, bb.sortOffset);
            const Mat4 unit(1);
            Vec3 ax, ay;
            Axes(bb.mode == BillboardMode::None ? BillboardMode::Spherical : bb.mode, unit, ax, ay);
            for (const Billboard& b : bb.items) {
                const float a = glm::radians(b.rotation), ca = std::cos(a), sa = std::sin(a);
                const Vec3 rx = ax * ca + ay * sa, ry = ay * ca - ax * sa;
                Push(b.position, rx, ry, -b.size * 0.5f, b.size * 0.5f, b.uv.min(), b.uv.max(), Pack(b.color), 1.0f);
            }
            End(p);
        }
    }
};

void SceneRenderer::TransparentPass(const RenderList& list) {
    QuadBuilder quads(*scratch_, list.camera, cameraPos_, cameraForward_);
    quads.AddSprites(list.sprites);
    quads.AddTexts(list.texts, scratch_->glyphs);
    quads.AddBillboards(list.billboards);
    if (!SortTransparents()) return;
    DrawTransparents();
}

// The transparent meshes in view and the quad items, in the order they draw; false when there
// are none.
bool SceneRenderer::SortTransparents() {
    Scratch& scratch = *scratch_;
    std::vector<Prepared*>& order = scratch.order;
    order.clear();
    for (Prepared& p : scratch.items)
        if (p.visible && p.transparent) order.push_back(&p);
    for (Prepared& p : scratch.quadItems) order.push_back(&p);
    if (order.empty()) return false;
    // Queue first, then far to near; ties keep submission order (a plain sort on the place in
    // the list: a stable sort would allocate every frame).
    for (uint32_t k = 0; k < order.size(); ++k) order[k]->submitted = k;
    std::sort(order.begin(), order.end(), [](const Prepared* a, const Prepared* b) {
        if (a->sortOffset != b->sortOffset) return a->sortOffset < b->sortOffset;
        if (a->depth != b->depth) return a->depth > b->depth;
        return a->submitted < b->submitted;
    });
    return true;
}

// Blends the sorted transparent draws over the frame, without writing depth.
void SceneRenderer::DrawTransparents() {
    const std::vector<QuadVertex>& verts = scratch_->verts;
    const std::vector<Prepared*>& order = scratch_->order;
    if (!verts.empty()) {
        gl::BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(QuadVertex)), verts.data(),
                       GL_STREAM_DRAW);
    }
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    // The program bound for quads, none while meshes draw.
    GlProgram* quadProgram = nullptr;
    bool meshBlend = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const Prepared& p = *order[i];
        if (p.kind == Prepared::Kind::Mesh) {
            if (!meshBlend) {
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                meshBlend = true;
            }
            quadProgram = nullptr;
            DrawGroup(singleGroups_[p.single], true);
            ++stats_.transparentDrawn;
            continue;
        }
        meshBlend = false;  // quads set their own blend
        i = DrawQuadRun(i, quadProgram);
    }
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// Draws the quad item at `first` of the order together with the ones after it that share its
// texture and blend and follow it in the quad buffer, in one call; returns the last one drawn.
size_t SceneRenderer::DrawQuadRun(size_t first, GlProgram*& quadProgram) {
    const std::vector<Prepared*>& order = scratch_->order;
    const Prepared& p = *order[first];
    GlProgram& program = *quads_[p.atlas ? 1 : 0];
    if (quadProgram != &program) {
        if (!quadProgram) {
            gl::Disable(GL_CULL_FACE);
            gl::BindVertexArray(quadVao_);
        }
        program.Use();
        quadProgram = &program;
    }
    uint32_t count = p.vertexCount;
    size_t j = first + 1;
    while (j < order.size() && order[j]->kind == Prepared::Kind::Quads && order[j]->texture == p.texture &&
           order[j]->atlas == p.atlas && order[j]->blend == p.blend && order[j]->firstVertex == p.firstVertex + count) {
        count += order[j]->vertexCount;
        ++j;
    }
    stats_.transparentDrawn += static_cast<int>(j - first);
    if (p.blend == BlendMode::Additive) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program.Set("uAdditive", p.blend == BlendMode::Additive ? 1.0f : 0.0f);
    gl::BindTexture(GL_TEXTURE_2D, p.atlas ? cache_.Get(p.atlas) : cache_.Get(p.texture));
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(p.firstVertex), static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    return j - 1;
}

// Draws the 2D batch over whatever the target holds, without clearing it. Its draw calls add to
// the statistics that Render resets, so it belongs after Render in a frame.
void SceneRenderer::RenderOverlay(const Batch2D& batch, const RenderTarget& target) {
    if (batch.empty()) return;
    cache_.CollectReleased();
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl::Viewport(0, 0, target.width, target.height);
    gl::Disable(GL_DEPTH_TEST);
    // Quads laid out by hand may wind either way.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch_->Use();
    Vec2 screen = batch.screenSize();
    // A batch without a screen size is taken to be laid out in target pixels.
    if (screen.x <= 0 || screen.y <= 0) screen = Vec2(target.width, target.height);
    batch_->Set("uScreen", screen);
    const Vec2 toPixels = Vec2(target.width, target.height) / screen;
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices().size() * sizeof(Batch2D::Vertex)),
                   batch.vertices().data(), GL_STREAM_DRAW);
    // Goes into batchIbo_, which the vertex array bound above brings with it.
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices().size() * sizeof(uint32_t)),
                   batch.indices().data(), GL_STREAM_DRAW);
    for (const Batch2D::Command& c : batch.commands()) {
        if (!c.indexCount) continue;
        if (c.clipped) {
            gl::Enable(GL_SCISSOR_TEST);
            // Rounds outwards so that partly covered pixels stay in. At a scale of 0.5, a clip
            // from 21 to 41 becomes 10.5 to 20.5, then 10 to 21, a width of 11.
            const Vec2 mn = glm::floor(c.clip.min() * toPixels), mx = glm::ceil(c.clip.max() * toPixels);
            // glScissor rejects negative sizes, so an inverted clip is reduced to an empty one.
            gl::Scissor(static_cast<GLint>(mn.x), static_cast<GLint>(mn.y), static_cast<GLsizei>(std::max(mx.x - mn.x, 0.0f)),
                        static_cast<GLsizei>(std::max(mx.y - mn.y, 0.0f)));
        } else {
            gl::Disable(GL_SCISSOR_TEST);
        }
        gl::ActiveTexture(GL_TEXTURE1);
        // Commands without an atlas get the white texture, so no atlas from an earlier command
        // stays bound.
        gl::BindTexture(GL_TEXTURE_2D, c.atlas ? cache_.Get(c.atlas) : cache_.White());
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, cache_.Get(c.texture));
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    // Puts back the scissor, blend, depth and culling state the overlay changed.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_CULL_FACE);
    gl::BindVertexArray(0);
    gl::CheckError("SceneRenderer::RenderOverlay");
}

}  // namespace rs::detail
