#include "NavigationMeshBuilder.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "NavigationMeshData.h"

namespace rs::detail {
namespace {

// Recast reports failures through its context's log; keep the last error for our message.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
    }
};

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Fixed build tuning; the values Recast's own samples use, scaled to our cell size.
constexpr float kMaxEdgeLength = 12.0f;        // m
constexpr float kMaxSimplificationError = 1.3f; // cells
constexpr int kMergeRegionCells = 20;          // regions smaller than this many cells² merge into neighbours
constexpr int kVertsPerPoly = 6;
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxErrorCells = 1.0f;
// Polygon flag every walkable polygon carries; the query filter includes it.
constexpr unsigned short kWalkableFlag = 1;

unsigned int NextPow2(unsigned int v) {
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
unsigned int Log2(unsigned int v) {
    unsigned int r = 0;
    while (v >>= 1) ++r;
    return r;
}

[[noreturn]] void Fail(const std::string& what, int tx, int ty, const BuildContext& ctx) {
    std::string msg = "navmesh build: " + what + " in tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
    if (!ctx.lastError.empty()) msg += ": " + ctx.lastError;
    throw std::runtime_error(msg);
}

struct TileBuild {
    const NavGeometry& geometry;
    const NavBuildSettings& settings;
    const std::vector<unsigned char>& areas;
    rcConfig cfg;
    BuildContext ctx;
};

// Builds one tile's Detour data; returns false when the tile holds nothing walkable.
bool BuildTile(TileBuild& b, int tx, int ty, const float* tileMin, const float* tileMax, dtNavMesh& mesh) {
    rcConfig cfg = b.cfg;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&b.ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        Fail("cannot create the heightfield", tx, ty, b.ctx);

    const auto& verts = b.geometry.Vertices();
    const auto& tris = b.geometry.Triangles();
    const int nt = b.geometry.TriangleCount();
    bool any = false;
    for (int i = 0; i < nt; ++i) {
        const float* v0 = &verts[tris[i * 3] * 3];
        const float* v1 = &verts[tris[i * 3 + 1] * 3];
        const float* v2 = &verts[tris[i * 3 + 2] * 3];
        const float minX = std::min({v0[0], v1[0], v2[0]}), maxX = std::max({v0[0], v1[0], v2[0]});
        const float minZ = std::min({v0[2], v1[2], v2[2]}), maxZ = std::max({v0[2], v1[2], v2[2]});
        if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
        if (!rcRasterizeTriangle(&b.ctx, v0, v1, v2, b.areas[i], *solid, cfg.walkableClimb))
            Fail("cannot rasterise the geometry", tx, ty, b.ctx);
        any = true;
    }
    if (!any) return false;

    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        Fail("cannot build the compact heightfield", tx, ty, b.ctx);
    solid.reset();

    // Carve before eroding, so the erosion also keeps agents a radius away from carved volumes.
    const float climb = b.settings.agentMaxClimb;
    std::vector<float> poly;
    for (const auto& v : b.geometry.CarveVolumes()) {
        float minX = v.footprint[0].x, maxX = minX, minZ = v.footprint[0].y, maxZ = minZ;
        for (const auto& p : v.footprint) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
        }
        if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
        poly.clear();
        for (const auto& p : v.footprint) poly.insert(poly.end(), {p.x, v.yMin, p.y});
        // Reach a little below the base: a box standing on the floor must carve that floor.
        rcMarkConvexPolyArea(&b.ctx, poly.data(), static_cast<int>(v.footprint.size()), v.yMin - climb, v.yMax,
                             RC_NULL_AREA, *chf);
    }

    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *chf))
        Fail("cannot erode the walkable area", tx, ty, b.ctx);
    if (!rcBuildDistanceField(&b.ctx, *chf)) Fail("cannot build the distance field", tx, ty, b.ctx);
    if (!rcBuildRegions(&b.ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        Fail("cannot build regions", tx, ty, b.ctx);

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&b.ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        Fail("cannot build contours", tx, ty, b.ctx);
    if (cset->nconts == 0) return false;

    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&b.ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        Fail("cannot build polygons (too many vertices? lower tileSize or raise cellSize)", tx, ty, b.ctx);
    if (pmesh->npolys == 0) return false;
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&b.ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        Fail("cannot build the detail mesh", tx, ty, b.ctx);
    chf.reset();
    cset.reset();

    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = 0;
            pmesh->flags[i] = kWalkableFlag;
        }
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = b.settings.agentHeight;
    params.walkableRadius = b.settings.agentRadius;
    params.walkableClimb = b.settings.agentMaxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) Fail("cannot create Detour tile data", tx, ty, b.ctx);
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        Fail("cannot add the tile to the navmesh", tx, ty, b.ctx);
    }
    return true;
}

}  // namespace

void NavigationMeshBuilder::Validate(const NavBuildSettings& s) {
    // WalkableSurface keeps its declared limits and relations before they get here.
    auto bad = [](const char* name, float value, const char* limit) {
        RS_ASSERT(false, Cat("navmesh build settings: ", name, " must be ", limit, " (got ", value, ")"));
    };
    if (!(s.cellSize > 0)) bad("cellSize", s.cellSize, "> 0");
    if (!(s.cellHeight > 0)) bad("cellHeight", s.cellHeight, "> 0");
    if (!(s.agentRadius >= 0)) bad("agentRadius", s.agentRadius, ">= 0");
    if (!(s.agentRadius / s.cellSize < 250)) bad("agentRadius", s.agentRadius, "< 250 cells");
    if (!(s.agentHeight >= 3 * s.cellHeight)) bad("agentHeight", s.agentHeight, ">= 3 * cellHeight");
    if (!(s.agentMaxClimb >= 0)) bad("agentMaxClimb", s.agentMaxClimb, ">= 0");
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) bad("agentMaxSlope", s.agentMaxSlope, "in [0, 90)");
    if (s.tileSize < 16 || s.tileSize > 1024) bad("tileSize", static_cast<float>(s.tileSize), "in [16, 1024]");
    if (!(s.minRegionSize >= 0)) bad("minRegionSize", s.minRegionSize, ">= 0");
}

std::unique_ptr<NavigationMeshData> NavigationMeshBuilder::Build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    Validate(settings);
    if (geometry.Empty()) return std::make_unique<NavigationMeshData>(nullptr, settings);

    const glm::vec3 bmin = geometry.BoundsMin(), bmax = geometry.BoundsMax();
    if ((bmax.y - bmin.y) / settings.cellHeight >= RC_SPAN_MAX_HEIGHT)
        throw std::invalid_argument("navmesh build: walkable geometry spans " + std::to_string(bmax.y - bmin.y) +
                                    " m in height, more than cellHeight allows (" +
                                    std::to_string(RC_SPAN_MAX_HEIGHT * settings.cellHeight) + " m)");

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplificationError;
    const int regionCells = static_cast<int>(settings.minRegionSize / cfg.cs);
    cfg.minRegionArea = regionCells * regionCells;
    cfg.mergeRegionArea = kMergeRegionCells * kMergeRegionCells;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = settings.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = kDetailSampleCells * cfg.cs;
    cfg.detailSampleMaxError = kDetailMaxErrorCells * cfg.ch;

    int gw = 0, gh = 0;
    const float fmin[3] = {bmin.x, bmin.y, bmin.z}, fmax[3] = {bmax.x, bmax.y, bmax.z};
    rcCalcGridSize(fmin, fmax, cfg.cs, &gw, &gh);
    const int tw = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
    const int th = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
    const unsigned int tileBits = Log2(NextPow2(static_cast<unsigned int>(tw * th)));
    if (tileBits > 14)
        throw std::invalid_argument("navmesh build: walkable geometry needs " + std::to_string(tw) + " x " +
                                    std::to_string(th) + " tiles, more than 16384; raise tileSize or cellSize");
    const unsigned int polyBits = 22 - tileBits;

    RecastPtr<dtNavMesh> mesh(dtAllocNavMesh());
    dtNavMeshParams np{};
    rcVcopy(np.orig, fmin);
    np.tileWidth = cfg.tileSize * cfg.cs;
    np.tileHeight = cfg.tileSize * cfg.cs;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    if (!mesh || dtStatusFailed(mesh->init(&np))) throw std::runtime_error("navmesh build: cannot initialise Detour");

    std::vector<unsigned char> areas(static_cast<size_t>(geometry.TriangleCount()), 0);
    TileBuild b{geometry, settings, areas, cfg, {}};
    rcMarkWalkableTriangles(&b.ctx, settings.agentMaxSlope, geometry.Vertices().data(),
                            static_cast<int>(geometry.Vertices().size() / 3), geometry.Triangles().data(),
                            geometry.TriangleCount(), areas.data());

    const float tcs = cfg.tileSize * cfg.cs;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            const float tmin[3] = {fmin[0] + tx * tcs, fmin[1], fmin[2] + ty * tcs};
            const float tmax[3] = {fmin[0] + (tx + 1) * tcs, fmax[1], fmin[2] + (ty + 1) * tcs};
            BuildTile(b, tx, ty, tmin, tmax, *mesh);
        }
    }
    return std::make_unique<NavigationMeshData>(mesh.release(), settings);
}

}  // namespace rs::detail
