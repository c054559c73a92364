#pragma once
// GPU copies of meshes and textures, keyed by their process-unique ids and refreshed when their
// version changes. Freed when the mesh or texture is destroyed (through the release queue) or
// with the cache. Needs the GL context current for every call, including destruction.
#include <cstdint>
#include <unordered_map>
#include <array>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GpuRelease.h"

namespace rs::detail {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    struct Range {
        uint32_t first = 0, count = 0;
        // A part that is one flat convex quadrilateral, two triangles on a diagonal (as planes and
        // quads are built): its corners in order round it, in local space, and the normal out of
        // its front side. The renderer uses it to see whether one draw hides the whole view.
        bool flatQuad = false;
        std::array<Vec3, 4> quad{};
        Vec3 quadFront{0};
    };
    std::vector<Range> subMeshes;
};

// Whether two triangles (three indices each into `positions`) make one flat convex
// quadrilateral; if so its corners go round it into `corners` and its front normal (the side the
// triangles wind clockwise seen from) into `front`.
bool FlatConvexQuad(const std::vector<Vec3>& positions, const uint32_t* indices, std::array<Vec3, 4>& corners,
                    Vec3& front);

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMesh& Get(const Mesh& mesh);
    // The texture's GL name; a white 1×1 texture for none.
    GLuint Get(const Texture* texture);
    GLuint White() const { return white_; }

    // Frees GPU copies of destroyed meshes and textures.
    void CollectReleased();

    size_t meshCount() const { return meshes_.size(); }
    size_t textureCount() const { return textures_.size(); }

private:
    struct GpuTexture {
        GLuint name = 0;
        uint64_t version = 0;
    };
    void Upload(const Mesh& mesh, GpuMesh& g);
    void Upload(const Texture& tex, GpuTexture& g);

    GpuReleaseQueue releases_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    GLuint white_ = 0;
};

}  // namespace rs::detail
