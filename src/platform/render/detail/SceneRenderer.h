#pragma once
// Draws a RenderList into a framebuffer: shadow map, opaque pass (front to back), sky, then the
// sorted transparent pass (blended meshes, sprites, billboards, world text), and on request a
// Batch2D over the top. Needs a current OpenGL 3.3 core context with the functions loaded; every
// GL object it makes is freed with it (with the context still current).
#include <array>
#include <memory>
#include <vector>

#include "platform/render/Batch2D.h"
#include "platform/render/RenderList.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GlProgram.h"
#include "platform/render/detail/GpuCache.h"
#include "platform/render/detail/ShadowFit.h"

namespace rs::detail {

struct RenderTarget {
    GLuint framebuffer = 0;  // 0: the window's back buffer
    int width = 0;           // pixels
    int height = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int shadowCasters = 0;
    int opaqueDrawn = 0;
    int transparentDrawn = 0;
    int culled = 0;
    int shadowCastersDrawn = 0;     // of the casters, those drawn this frame (the rest are kept)
    bool shadowStaticRedrawn = false;  // the map of the casters that stood still was drawn afresh
    bool skyDrawn = false;  // false too when a flat draw covered the whole view
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the target and draws the 3D scene.
    void Render(const RenderList& list, const RenderTarget& target);
    // Draws the 2D batch over whatever the target holds (no clear).
    void RenderOverlay(const Batch2D& batch, const RenderTarget& target);

    const RenderStats& stats() const { return stats_; }
    GpuCache& cache() { return cache_; }
    // World → shadow-map clip space of the last frame (identity when no shadows were drawn).
    const Mat4& lightViewProjection() const { return lightViewProj_; }

private:
    struct Prepared;
    // The frame's working lists, kept from frame to frame so drawing allocates nothing once
    // they have grown.
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
    // Draws of one mesh part that share every GPU state, made in one instanced call.
    struct Group {
        const GpuMesh* gpu = nullptr;
        int subMesh = 0;
        GLuint texture = 0;
        bool lit = true;
        bool cullBack = true;
        bool mirrored = false;
        bool fogged = false;            // some member reaches past the fog's start
        uint32_t first = 0, count = 0;  // range of the frame's instance buffer
        float depth = 0;                // along the view: the far side of the nearest member
    };
    // The stages of a frame, in the order Render runs them, sharing what the frame works out.
    struct Frame;
    void PlaceCamera(Frame& f);
    void PrepareDraws(Frame& f);
    bool SkyHidden(const Frame& f) const;
    bool PlaceShadowCasters(Frame& f);
    void GroupShadowCasters(const Frame& f);
    void GroupOpaqueDraws(const Frame& f);
    void GroupTransparentMeshes(const Frame& f);
    void UploadInstances();
    void ClearTarget(const Frame& f);
    void DrawScene(const Frame& f);
    void PrepareShadowMap(int size);
    // Places the shadow map over what the view sees of the receivers; true when it moved.
    bool FitShadow(const RenderList& list, const RenderTarget& target, const ShadowBox* receivers);
    // Sorts this frame's casters into those kept in the static map and those drawn every frame;
    // true when the static map must be drawn afresh.
    bool SortCasters(bool placementMoved);
    void ShadowPass(bool redrawStatic);
    void DrawGroup(const Group& g, bool withMaterial);
    void SetFrameUniforms(const RenderList& list, bool shadowsOn);
    void DrawSky(const RenderList& list);
    // The stages of the transparent pass.
    void TransparentPass(const RenderList& list);
    struct QuadBuilder;
    bool SortTransparents();
    void DrawTransparents();
    size_t DrawQuadRun(size_t first, GlProgram*& quadProgram);

    GpuCache cache_;
    // The lit variant for this frame's shadow taps, in use, with the frame's uniforms set.
    GlProgram& UseLit(bool textured, bool fogged);

    // By shadow taps (none, one, two), whether the material has a main texture and whether fog
    // can reach the draw; each compiled when first needed (a software renderer takes a while
    // over each) and given the frame's uniforms when first used in a frame.
    struct LitVariant {
        std::unique_ptr<GlProgram> program;
        int framePrepared = -1;
    };
    std::array<LitVariant, 12> litVariants_;
    int shadowTaps_ = 0;        // this frame's
    // What every lit variant is given in a frame.
    struct LitFrameUniforms {
        Mat4 lightViewProj{1};
        float normalOffset = 0;
        Vec3 lightDir{0, -1, 0}, lightColor{0}, ambientSky{0}, ambientGround{0};
        float shadowStrength = 0;
        Vec2 shadowTexel{0};
        Vec3 fogColor{0}, fog{0};
    } litFrame_;
    std::unique_ptr<GlProgram> shadow_, sky_, batch_;
    // World quads: textured, and text from a font atlas (a software renderer runs both sides
    // of a branch, so each is its own program).
    std::array<std::unique_ptr<GlProgram>, 2> quads_;
    // The shadow map the frame samples, and beside it one of only the casters that stood still
    // (the ground, the buildings, parked cars): each frame the map starts as a copy of that one
    // where last frame's moving casters drew, and only the moving casters are drawn into it.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLuint staticFbo_ = 0, staticTex_ = 0;
    int shadowSize_ = 0;
    ShadowPlacement placement_;
    Vec3 placementLight_{0};
    std::vector<Group> staticGroups_;
    struct CasterAge {
        uint64_t key;  // what it draws and where
        uint32_t age;  // frames it has stood still
    };
    std::vector<CasterAge> casterAges_;  // last frame's casters, by key
    std::vector<uint64_t> staticKeys_;   // the casters in the static map, sorted
    bool staticValid_ = false;
    int staticDrawnFrame_ = -1000000;
    // Where moving casters drew, in cells of kShadowCells × kShadowCells over the map: last
    // frame's and this frame's are restored from the static map, the rest is left as it is.
    static constexpr int kShadowCells = 16;
    std::array<uint16_t, kShadowCells> movedLastFrame_{};  // a bit per cell, by row
    GLuint emptyVao_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;
    GLuint batchVao_ = 0, batchVbo_ = 0, batchIbo_ = 0;
    GLuint instanceVbo_ = 0;
    std::vector<Group> shadowGroups_, opaqueGroups_, singleGroups_;
    Mat4 lightViewProj_{1};
    float shadowTexelWorld_ = 0;
    Mat4 viewProj_{1};
    Vec3 cameraPos_{0}, cameraForward_{0, 0, 1};
    RenderStats stats_;
    int framesDrawn_ = 0;
};

}  // namespace rs::detail
