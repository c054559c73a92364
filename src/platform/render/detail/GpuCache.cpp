/*
 * Mirrors CPU meshes and textures into GL objects, keyed by asset id and refreshed when the
 * asset's version differs from the uploaded one. Both Get overloads find or create the entry, call
 * Upload if it is stale and return what a draw needs. Mesh upload also tests two-triangle
 * submeshes with FlatConvexQuad and stores the outline with the range. Entries stay until
 * CollectReleased deletes those queued in releases_, or the destructor deletes the rest. The GL
 * calls need the context current, in the constructor and destructor too.
 */
#include "platform/render/detail/GpuCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rs::detail {

namespace {
// Interleaved vertex: position, normal, uv, RGBA8 colour.
struct PackedVertex {
    float p[3];
    float n[3];
    float t[2];
    uint8_t c[4];
};
// The attribute offsets and stride rely on this layout having no padding: 12 + 12 + 8 + 4 bytes.
static_assert(sizeof(PackedVertex) == 36);

// Clamps first, so an HDR or negative colour cannot wrap round; 0.5 gives 127.5 and rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

GpuCache::GpuCache() {
    gl::GenTextures(1, &white_);
    gl::BindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample as white.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [id, g] : meshes_) {
        gl::DeleteVertexArrays(1, &g.vao);
        gl::DeleteBuffers(1, &g.vbo);
        gl::DeleteBuffers(1, &g.ibo);
    }
    for (auto& [id, t] : textures_) gl::DeleteTextures(1, &t.name);
    gl::DeleteTextures(1, &white_);
}

const GpuMesh& GpuCache::Get(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.id()];
    if (g.version != mesh.version()) Upload(mesh, g);
    return g;
}

void GpuCache::Upload(const Mesh& mesh, GpuMesh& g) {
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The vertex array remembers the index buffer binding and, through the attribute pointers,
        // the vertex buffer. It does not remember the GL_ARRAY_BUFFER binding itself, which is why
        // a later upload binds only that one again.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = sizeof(PackedVertex);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, p)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, n)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, t)));
        gl::EnableVertexAttribArray(3);
        gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                reinterpret_cast<void*>(offsetof(PackedVertex, c)));
    } else {
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    const auto& pos = mesh.vertices();
    // Optional arrays of the wrong length are ignored rather than read past their end.
    std::vector<Vec3> computedNormals;
    const std::vector<Vec3>* normals = &mesh.normals();
    if (normals->size() != pos.size()) {
        // The mesh is const, so missing normals are computed on a copy.
        Mesh tmp(mesh);
        tmp.RecalculateNormals();
        computedNormals = tmp.normals();
        normals = &computedNormals;
    }
    const bool hasUV = mesh.uv().size() == pos.size();
    const bool hasColor = mesh.colors().size() == pos.size();
    std::vector<PackedVertex> packed(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        PackedVertex& v = packed[i];
        std::memcpy(v.p, &pos[i], sizeof v.p);
        std::memcpy(v.n, &(*normals)[i], sizeof v.n);
        Vec2 t = hasUV ? mesh.uv()[i] : Vec2(0);
        v.t[0] = t.x;
        v.t[1] = t.y;
        Color c = hasColor ? mesh.colors()[i] : Color::White();
        v.c[0] = Byte(c.r);
        v.c[1] = Byte(c.g);
        v.c[2] = Byte(c.b);
        v.c[3] = Byte(c.a);
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)), packed.data(),
                   GL_STATIC_DRAW);
    std::vector<uint32_t> indices;
    g.subMeshes.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tri = mesh.GetTriangles(s);
        GpuMesh::Range r;
        // Submeshes share one index buffer, and first counts indices, not bytes: submeshes of 6
        // and 12 indices get ranges (0, 6) and (6, 12).
        r.first = static_cast<uint32_t>(indices.size());
        r.count = static_cast<uint32_t>(tri.size());
        // The size test must come first, as FlatConvexQuad reads six indices. The quad fields mean
        // something only when flatQuad is true.
        r.flatQuad = tri.size() == 6 && FlatConvexQuad(pos, tri.data(), r.quad, r.quadFront);
        g.subMeshes.push_back(r);
        indices.insert(indices.end(), tri.begin(), tri.end());
    }
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding does not change this mesh's vertex array.
    gl::BindVertexArray(0);
    // Recorded last: if an allocation above throws, the entry still counts as stale and the next
    // Get uploads again.
    g.version = mesh.version();
}

// Tells whether six indices form two triangles of one flat convex quad, and gives its outline and
// unit normal. Both outputs may be partly written on failure, so use them only on true.
bool FlatConvexQuad(const std::vector<Vec3>& positions, const uint32_t* indices, std::array<Vec3, 4>& corners,
                    Vec3& front) {
    Vec3 t[2][3];
    for (int k = 0; k < 6; ++k) {
        if (indices[k] >= positions.size()) return false;
        t[k / 3][k % 3] = positions[indices[k]];
    }
    const Vec3 n0 = glm::cross(t[0][1] - t[0][0], t[0][2] - t[0][0]);
    const Vec3 n1 = glm::cross(t[1][1] - t[1][0], t[1][2] - t[1][0]);
    const float area0 = glm::length(n0), area1 = glm::length(n1);
    // Written as !(area > 0) so that NaN positions are rejected as well.
    if (!(area0 > 0) || !(area1 > 0) || glm::dot(n0, n1) <= 0) return false;  // degenerate, or facing apart
    front = n0 / area0;
    // The corner of the second triangle that the first lacks, and the first's corner that is
    // not shared; the two shared corners must be the diagonal between them.
    int lone1 = -1, shared = 0;
    for (int j = 0; j < 3; ++j) {
        bool inFirst = false;
        // Compares positions, not indices, so triangles with their own copies of the shared
        // corners still match.
        for (int i = 0; i < 3; ++i) inFirst |= t[1][j] == t[0][i];
        if (inFirst) ++shared;
        else lone1 = j;
    }
    if (shared != 2) return false;
    int lone0 = -1;
    for (int i = 0; i < 3; ++i) {
        bool inSecond = false;
        for (int j = 0; j < 3; ++j) inSecond |= t[0][i] == t[1][j];
        if (!inSecond) lone0 = i;
    }
    if (lone0 < 0) return false;
    // For a square 0, 1, 2, 3 cut into (0, 1, 2) and (0, 2, 3), the lone corners are 1 and 3, so
    // b, a, d, c is 1, 2, 3, 0.
    const Vec3 a = t[0][(lone0 + 1) % 3], b = t[0][lone0], c = t[0][(lone0 + 2) % 3], d = t[1][lone1];
    // Flat: the second triangle's own corner lies on the first's plane (to a part in 10^4 of
    // the quad's size).
    const float size = std::sqrt(area0);
    // area0 is twice the triangle's area, so its root is about a side length: a 2×2 quad allows
    // 0.0002 off the plane.
    if (std::abs(glm::dot(d - a, front)) > 1e-4f * size) return false;
    // b, a, c winds as the first triangle does; going on round b, a, d, c, every corner must
    // turn the same way about the front normal for a convex quad with a–c as its diagonal.
    corners = {b, a, d, c};
    for (int k = 0; k < 4; ++k) {
        const Vec3 e0 = corners[(k + 1) % 4] - corners[k], e1 = corners[(k + 2) % 4] - corners[(k + 1) % 4];
        if (glm::dot(glm::cross(e0, e1), front) <= 0) return false;
    }
    return true;
}

GLuint GpuCache::Get(const Texture* texture) {
    if (!texture) return white_;
    GpuTexture& g = textures_[texture->id()];
    if (g.version != texture->version()) Upload(*texture, g);
    return g.name;
}

void GpuCache::Upload(const Texture& tex, GpuTexture& g) {
    if (!g.name) gl::GenTextures(1, &g.name);
    gl::BindTexture(GL_TEXTURE_2D, g.name);
    // Rows are tightly packed; at GL's default alignment of 4, a coverage row 5 texels wide would
    // be read as 8 bytes.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (tex.format() == TexelFormat::Coverage8) {
        // One byte a texel, sampled as white with that alpha, as the RGBA texture it stands for.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, tex.width(), tex.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                       tex.pixels().data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       tex.pixels().data());
    }
    const bool point = tex.filterMode == FilterMode::Point;
    const bool mips = tex.mipmaps && !point;
    // Has to follow TexImage2D, since the smaller levels are computed from the base image.
    if (mips) gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = tex.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = tex.version();
}

void GpuCache::CollectReleased() {
    for (const GpuReleaseEntry& e : releases_.Take()) {
        if (e.kind == GpuKind::Mesh) {
            auto it = meshes_.find(e.id);
            // An asset that was never drawn has no entry here, so its release is skipped.
            if (it == meshes_.end()) continue;
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            meshes_.erase(it);
        } else {
            auto it = textures_.find(e.id);
            if (it == textures_.end()) continue;
            gl::DeleteTextures(1, &it->second.name);
            textures_.erase(it);
        }
    }
}

}  // namespace rs::detail
