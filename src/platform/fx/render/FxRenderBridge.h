#pragma once
// Hands the effects' shapes to the renderer: each particle effect as a batch of camera-facing
// billboards, each rope as a thin tube, each cloth as a two-sided mesh in its object's space. It
// joins the renderer through its world hook as soon as both exist; the effects themselves know
// nothing of it. Made by the FxSystem (through its creation hook) when the renderer is part of
// the build.
#include <memory>
#include <unordered_map>

#include "platform/core/Referable.h"
#include "platform/core/System.h"
#include "platform/render/RenderList.h"

namespace rs {

class Cloth;
class Material;
class Mesh;
class ParticleEffect;
class Rope;
class Texture;

class FxRenderBridge final : public EngineSystem {
public:
    explicit FxRenderBridge(Engine& engine);
    ~FxRenderBridge() override;

    // Before the renderer's own stage (100), so the hook is in place for the frame it draws.
    int order() const override { return 50; }
    void RenderStage() override;

    // Adds this frame's effect shapes to `list` (what the renderer's world hook calls).
    void Fill(RenderList& list);

private:
    struct Shape {
        std::unique_ptr<Mesh> mesh;
        std::unique_ptr<Material> material;
        Ref<Referable> owner;
        size_t topology = 0;  // what the triangles were built for
    };
    void Hook();
    void AddParticles(ParticleEffect& p, RenderList& list);
    void AddRope(Rope& r, RenderList& list);
    void AddCloth(Cloth& c, RenderList& list);
    Shape& ShapeFor(const Referable* owner, const Color& color);
    const Texture* SpriteTexture(int sprite);

    bool hooked_ = false;
    std::unordered_map<const Referable*, Shape> shapes_;
    std::unique_ptr<Texture> softDisc_, disc_;
};

}  // namespace rs
