/*
 * Shakes an object's own mesh by moving its vertices at random each frame. Before the first step
 * the mesh is welded, because copies of one seam vertex would draw different random steps and
 * drift apart. After that each frame copies the vertices, moves them and writes them back, so the
 * mesh itself holds the accumulated shape and no rest shape is kept.
 */
#include "puzzle/Jelly.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using namespace rs;

// Counts the instances started so far, so that each gets a different seed from the same game seed.
uint32_t Jelly::created_ = 0;

void Jelly::Reflect(Fields& f) {
    f("bounceSpeed", bounceSpeed)("fallForce", fallForce)("stiffness", stiffness)("meshFilter", meshFilter)("mesh", mesh);
}

void Jelly::OnFirstFrame() {
    // Seeded from the game's seed, so a seeded run still wobbles the same way every time.
    random_.Seed(Random::Source().seed() * 2654435761u + 0x9e3779b9u * ++created_);
    meshFilter = GetBehaviour<MeshRenderer>();
    Mesh* own = meshFilter ? meshFilter->ownMesh() : nullptr;
    if (own) WeldSeams(*own);
    mesh = own;
}

void Jelly::OnFrame() {
    Mesh* m = mesh.Get();
    if (!m) return;
    std::vector<Vec3> vertices = m->vertices();
    // A negative sine only flips the random directions, so the steps shrink to nothing twice per
    // period: with bounceSpeed 4 that is about every 0.79 s.
    const float step = fallForce * std::sin(Time::time() * bounceSpeed);
    for (Vec3& v : vertices) v += random_.InsideUnitSphere() * step;
    m->SetVertices(std::move(vertices));
    m->RecalculateBounds();
}

void Jelly::WeldSeams(Mesh& mesh) {
    const std::vector<Vec3>& positions = mesh.vertices();
    if (positions.empty()) return;
    // Positions are compared on a 1e-4 grid: the copies a builder makes of a seam vertex agree
    // far closer than that, and distinct vertices of our meshes lie far further apart.
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, uint32_t> first;
    std::vector<uint32_t> remap(positions.size());
    std::vector<Vec3> welded;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    const bool hasUv = mesh.uv().size() == positions.size();
    const bool hasColors = mesh.colors().size() == positions.size();
    for (size_t i = 0; i < positions.size(); ++i) {
        // The new index is the welded size before the push, and a known key keeps its first index:
        // positions A, B, A give remap 0, 1, 0 and two welded vertices.
        auto [it, added] = first.try_emplace(key(positions[i]), static_cast<uint32_t>(welded.size()));
        if (added) {
            welded.push_back(positions[i]);
            // A merged vertex keeps the uv and colour of its first copy, which keeps both arrays
            // parallel to the welded positions.
            if (hasUv) uv.push_back(mesh.uv()[i]);
            if (hasColors) colors.push_back(mesh.colors()[i]);
        }
        remap[i] = it->second;
    }
    if (welded.size() == positions.size()) return;
    std::vector<std::vector<uint32_t>> subMeshes;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        std::vector<uint32_t> indices = mesh.GetTriangles(s);
        for (uint32_t& i : indices) i = remap[i];
        subMeshes.push_back(std::move(indices));
    }
    const int count = mesh.subMeshCount();
    // The triangles and the sub-mesh count are read before this point because clearing discards
    // them; `positions` refers into the mesh and must not be used afterwards.
    mesh.Clear();
    mesh.SetVertices(std::move(welded));
    if (hasUv) mesh.SetUV(std::move(uv));
    if (hasColors) mesh.SetColors(std::move(colors));
    mesh.SetSubMeshCount(count);
    for (int s = 0; s < count; ++s) mesh.SetTriangles(std::move(subMeshes[static_cast<size_t>(s)]), s);
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

RS_REGISTER_TYPE(Jelly)
