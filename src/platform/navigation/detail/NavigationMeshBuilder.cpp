/*
 * Turns a triangle soup with carved volumes into a tiled Detour navmesh. Build checks the
 * settings, turns metres into cells, sizes the tile grid and then runs one tile after another
 * through BuildTile. A tile passes through rasterising, span filtering, carving, erosion with
 * region building, and polygon building, in that order, since each stage reads what the one before
 * left in Tile. The stages share the geometry, the triangle areas and the logging context through
 * TileBuild. A tile with nothing to add is skipped, while a Recast or Detour failure throws and
 * abandons the whole build.
 */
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
    // Logging must be on, or rcContext drops messages before they reach doLog; the timers are not
    // read here.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    // Warnings and progress are ignored, and a later error replaces an earlier one, so Fail
    // reports the latest.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
    }
};

// Recast and Detour objects must go back through the free function of their own type, so a plain
// delete would be wrong; overloading lets one deleter serve them all.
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
// At 0.2 m cells an outline may stray about 0.26 m from the voxel edge.
constexpr float kMaxSimplificationError = 1.3f; // cells
constexpr int kMergeRegionCells = 20;          // regions smaller than this many cells² merge into neighbours
// Six is also the most vertices Detour accepts per polygon, so a higher value makes
// dtCreateNavMeshData fail.
constexpr int kVertsPerPoly = 6;
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxErrorCells = 1.0f;
// Polygon flag every walkable polygon carries; the query filter includes it.
constexpr unsigned short kWalkableFlag = 1;

// Smears the highest set bit into all lower ones, then adds one. The initial decrement keeps exact
// powers unchanged: 6 becomes 5, then 7, then 8, while 8 becomes 7 and returns to 8. The argument
// must be at least 1, as 0 wraps round to 0.
unsigned int NextPow2(unsigned int v) {
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
// Rounds down, so it is exact only for powers of two, which is what NextPow2 supplies: 8 gives 3
// and 1 gives 0.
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

// What all tiles of one build share. The first three members are references, so their targets must
// outlive the build.
struct TileBuild {
    const NavGeometry& geometry;
    const NavBuildSettings& settings;
    const std::vector<unsigned char>& areas;
    rcConfig cfg;
    BuildContext ctx;
};

// One tile on its way through Recast: the stages below each take the part they need and leave
// the next one's, freeing what no later stage reads.
struct Tile {
    TileBuild& b;
    int tx, ty;
    rcConfig cfg;  // the build's, bounded to this tile and its border
    RecastPtr<rcHeightfield> solid;
    RecastPtr<rcCompactHeightfield> chf;
    RecastPtr<rcContourSet> cset;
    RecastPtr<rcPolyMesh> pmesh;
    RecastPtr<rcPolyMeshDetail> dmesh;

    // The qualified call is needed because this member hides the free function of the same name.
    [[noreturn]] void Fail(const std::string& what) const { rs::detail::Fail(what, tx, ty, b.ctx); }
    // Whether an x/z box misses this tile (with its border).
    bool Misses(float minX, float maxX, float minZ, float maxZ) const {
        // Boxes that merely touch count as a hit, and height is not tested because a tile covers
        // the full height of the geometry.
        return maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2];
    }
};

// The tile's box widened by the border Recast needs to see its neighbours' edges.
rcConfig TileConfig(const rcConfig& build, const float* tileMin, const float* tileMax) {
    // Only x and z are widened. With a border of 6 cells of 0.2 m, the box grows by 1.2 m on each
    // side, which matches the two borders already counted in width and height.
    rcConfig cfg = build;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;
    return cfg;
}

// The triangles over the tile into its heightfield; false when none reach it.
bool RasteriseGeometry(Tile& t) {
    const rcConfig& cfg = t.cfg;
    t.solid.reset(rcAllocHeightfield());
    if (!t.solid || !rcCreateHeightfield(&t.b.ctx, *t.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        t.Fail("cannot create the heightfield");

    const auto& verts = t.b.geometry.Vertices();
    const auto& tris = t.b.geometry.Triangles();
    const int nt = t.b.geometry.TriangleCount();
    bool any = false;
    // Triangles too steep to walk on are rasterised as well, with area 0, because they still block
    // headroom and movement. A true result therefore means only that some triangle's bounds meet
    // the tile, not that it has walkable ground.
    for (int i = 0; i < nt; ++i) {
        const float* v0 = &verts[tris[i * 3] * 3];
        const float* v1 = &verts[tris[i * 3 + 1] * 3];
        const float* v2 = &verts[tris[i * 3 + 2] * 3];
        const float minX = std::min({v0[0], v1[0], v2[0]}), maxX = std::max({v0[0], v1[0], v2[0]});
        const float minZ = std::min({v0[2], v1[2], v2[2]}), maxZ = std::max({v0[2], v1[2], v2[2]});
        if (t.Misses(minX, maxX, minZ, maxZ)) continue;
        if (!rcRasterizeTriangle(&t.b.ctx, v0, v1, v2, t.b.areas[i], *t.solid, cfg.walkableClimb))
            t.Fail("cannot rasterise the geometry");
        any = true;
    }
    return any;
}

// Drops the spans an agent cannot stand on, then packs the rest into the compact heightfield.
void CompactWalkableSpans(Tile& t) {
    const rcConfig& cfg = t.cfg;
    // The order matters: the first filter can make low obstacles walkable again, which would undo
    // the ledge filter if it ran afterwards.
    rcFilterLowHangingWalkableObstacles(&t.b.ctx, cfg.walkableClimb, *t.solid);
    rcFilterLedgeSpans(&t.b.ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid);
    rcFilterWalkableLowHeightSpans(&t.b.ctx, cfg.walkableHeight, *t.solid);

    t.chf.reset(rcAllocCompactHeightfield());
    if (!t.chf || !rcBuildCompactHeightfield(&t.b.ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid, *t.chf))
        t.Fail("cannot build the compact heightfield");
    t.solid.reset();
}

// Carves the carving volumes over the tile out of the walkable area. Runs before the erosion, so
// that also keeps agents a radius away from carved volumes.
void CarveVolumes(Tile& t) {
    // With a base at 0 and a climb of 0.4 m, marking starts at -0.4 m.
    const float climb = t.b.settings.agentMaxClimb;
    std::vector<float> poly;
    for (const auto& v : t.b.geometry.CarveVolumes()) {
        // The y of a footprint point is world z. The first point is read unchecked, so a footprint
        // must not be empty.
        float minX = v.footprint[0].x, maxX = minX, minZ = v.footprint[0].y, maxZ = minZ;
        for (const auto& p : v.footprint) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
        }
        if (t.Misses(minX, maxX, minZ, maxZ)) continue;
        poly.clear();
        // Only x and z of these vertices shape the outline; the height range is passed separately.
        for (const auto& p : v.footprint) poly.insert(poly.end(), {p.x, v.yMin, p.y});
        // Reach a little below the base: a box standing on the floor must carve that floor.
        rcMarkConvexPolyArea(&t.b.ctx, poly.data(), static_cast<int>(v.footprint.size()), v.yMin - climb, v.yMax,
                             RC_NULL_AREA, *t.chf);
    }
}

// Keeps agents a radius from the edges, then splits the walkable area into regions.
void PartitionRegions(Tile& t) {
    const rcConfig& cfg = t.cfg;
    // Erosion changes which cells are walkable, so it has to precede the distance field, which in
    // turn feeds the region split. A radius of 0 cells needs no erosion.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&t.b.ctx, cfg.walkableRadius, *t.chf))
        t.Fail("cannot erode the walkable area");
    if (!rcBuildDistanceField(&t.b.ctx, *t.chf)) t.Fail("cannot build the distance field");
    if (!rcBuildRegions(&t.b.ctx, *t.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        t.Fail("cannot build regions");
}

// The regions' outlines, their polygons and the polygons' height detail; false when the tile
// ends up with no polygon.
bool BuildPolygons(Tile& t) {
    const rcConfig& cfg = t.cfg;
    t.cset.reset(rcAllocContourSet());
    if (!t.cset || !rcBuildContours(&t.b.ctx, *t.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.cset))
        t.Fail("cannot build contours");
    // No contours means that filtering, carving or erosion left no usable region; this is a normal
    // empty tile, not a failure.
    if (t.cset->nconts == 0) return false;

    t.pmesh.reset(rcAllocPolyMesh());
    if (!t.pmesh || !rcBuildPolyMesh(&t.b.ctx, *t.cset, cfg.maxVertsPerPoly, *t.pmesh))
        t.Fail("cannot build polygons (too many vertices? lower tileSize or raise cellSize)");
    if (t.pmesh->npolys == 0) return false;
    t.dmesh.reset(rcAllocPolyMeshDetail());
    if (!t.dmesh ||
        !rcBuildPolyMeshDetail(&t.b.ctx, *t.pmesh, *t.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *t.dmesh))
        t.Fail("cannot build the detail mesh");
    // The detail mesh was the last reader of the compact heightfield, and the polygon mesh the
    // last reader of the contours.
    t.chf.reset();
    t.cset.reset();

    // Recast leaves the flags at 0, and a Detour filter rejects polygons without a matching flag,
    // so without this step no query would find them. Area 0 becomes the one ground type in the
    // navmesh.
    for (int i = 0; i < t.pmesh->npolys; ++i) {
        if (t.pmesh->areas[i] == RC_WALKABLE_AREA) {
            t.pmesh->areas[i] = 0;
            t.pmesh->flags[i] = kWalkableFlag;
        }
    }
    return true;
}

// The polygons as Detour tile data, added to the navmesh (which then owns the data).
void AddToNavMesh(const Tile& t, dtNavMesh& mesh) {
    const rcPolyMesh& pmesh = *t.pmesh;
    const rcPolyMeshDetail& dmesh = *t.dmesh;
    const NavBuildSettings& settings = t.b.settings;
    dtNavMeshCreateParams params{};
    params.verts = pmesh.verts;
    params.vertCount = pmesh.nverts;
    params.polys = pmesh.polys;
    params.polyAreas = pmesh.areas;
    params.polyFlags = pmesh.flags;
    params.polyCount = pmesh.npolys;
    params.nvp = pmesh.nvp;
    params.detailMeshes = dmesh.meshes;
    params.detailVerts = dmesh.verts;
    params.detailVertsCount = dmesh.nverts;
    params.detailTris = dmesh.tris;
    params.detailTriCount = dmesh.ntris;
    // These three are in metres, unlike the cell counts of the same names in rcConfig.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.tileX = t.tx;
    params.tileY = t.ty;
    params.tileLayer = 0;
    // The polygon mesh's bounds already exclude the border, so they are used instead of the
    // widened bounds in the tile's config.
    rcVcopy(params.bmin, pmesh.bmin);
    rcVcopy(params.bmax, pmesh.bmax);
    params.cs = t.cfg.cs;
    params.ch = t.cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) t.Fail("cannot create Detour tile data");
    // DT_TILE_FREE_DATA hands the buffer to the navmesh only if adding succeeds; on failure it is
    // still ours and must be freed here.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        t.Fail("cannot add the tile to the navmesh");
    }
}

// Builds one tile's Detour data; returns false when the tile holds nothing walkable.
bool BuildTile(TileBuild& b, int tx, int ty, const float* tileMin, const float* tileMax, dtNavMesh& mesh) {
    // The five empty initialisers are the stage results. Tile owns them, so an early return or a
    // throw frees whatever was built.
    Tile t{b, tx, ty, TileConfig(b.cfg, tileMin, tileMax), {}, {}, {}, {}, {}};
    if (!RasteriseGeometry(t)) return false;
    CompactWalkableSpans(t);
    CarveVolumes(t);
    PartitionRegions(t);
    if (!BuildPolygons(t)) return false;
    AddToNavMesh(t, mesh);
    return true;
}

}  // namespace

void NavigationMeshBuilder::Validate(const NavBuildSettings& s) {
    // WalkableSurface keeps its declared limits and relations before they get here.
    auto bad = [](const char* name, float value, const char* limit) {
        RS_ASSERT(false, Cat("navmesh build settings: ", name, " must be ", limit, " (got ", value, ")"));
    };
    // The float checks are written as negated comparisons so that NaN is caught too; a plain "<=
    // 0" would let it through.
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
    // Recast stores span heights in a fixed number of bits, so the total height in cells is
    // bounded; a larger cellHeight allows taller geometry.
    if ((bmax.y - bmin.y) / settings.cellHeight >= RC_SPAN_MAX_HEIGHT)
        throw std::invalid_argument("navmesh build: walkable geometry spans " + std::to_string(bmax.y - bmin.y) +
                                    " m in height, more than cellHeight allows (" +
                                    std::to_string(RC_SPAN_MAX_HEIGHT * settings.cellHeight) + " m)");

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Rounding always favours clearance: height and radius go up, climb goes down. With the
    // defaults, 2.0 m is 20 cells, 0.4 m is 4, and a radius of 0.5 m becomes 3 cells, or 0.6 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplificationError;
    // A side length becomes an area: 1.6 m at 0.2 m is 8 cells, so islands below 64 cells are
    // dropped. The merge limit is squared likewise, 20 giving 400.
    const int regionCells = static_cast<int>(settings.minRegionSize / cfg.cs);
    cfg.minRegionArea = regionCells * regionCells;
    cfg.mergeRegionArea = kMergeRegionCells * kMergeRegionCells;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = settings.tileSize;
    // The border must cover the erosion radius plus some margin, so that both tiles at a shared
    // side see the same ground and their edges line up. A radius of 3 cells gives 6, and a
    // 128-cell tile is rasterised as 140 by 140.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = kDetailSampleCells * cfg.cs;
    cfg.detailSampleMaxError = kDetailMaxErrorCells * cfg.ch;

    int gw = 0, gh = 0;
    const float fmin[3] = {bmin.x, bmin.y, bmin.z}, fmax[3] = {bmax.x, bmax.y, bmax.z};
    rcCalcGridSize(fmin, fmax, cfg.cs, &gw, &gh);
    // Rounds up, so a partly filled tile still counts: 300 cells at 128 per tile give 3. At least
    // one tile is kept even for geometry with no extent on an axis.
    const int tw = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
    const int th = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
    // Tile and polygon indices share 22 bits of a 32-bit reference, as Detour wants at least 10
    // for its salt. A grid of 3 by 2 tiles rounds up to 8, taking 3 bits and leaving 19 for
    // polygons; at the limit of 14, just 8 remain, or 256 polygons per tile.
    const unsigned int tileBits = Log2(NextPow2(static_cast<unsigned int>(tw * th)));
    if (tileBits > 14)
        throw std::invalid_argument("navmesh build: walkable geometry needs " + std::to_string(tw) + " x " +
                                    std::to_string(th) + " tiles, more than 16384; raise tileSize or cellSize");
    const unsigned int polyBits = 22 - tileBits;

    RecastPtr<dtNavMesh> mesh(dtAllocNavMesh());
    dtNavMeshParams np{};
    // Tile positions below are measured from this same origin, so a tile's indices and its place
    // in the world agree.
    rcVcopy(np.orig, fmin);
    np.tileWidth = cfg.tileSize * cfg.cs;
    np.tileHeight = cfg.tileSize * cfg.cs;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    if (!mesh || dtStatusFailed(mesh->init(&np))) throw std::runtime_error("navmesh build: cannot initialise Detour");

    std::vector<unsigned char> areas(static_cast<size_t>(geometry.TriangleCount()), 0);
    TileBuild b{geometry, settings, areas, cfg, {}};
    // Fills the areas that the tile build already refers to, and must run before the first tile.
    // Triangles beyond the slope limit or facing down keep their initial 0.
    rcMarkWalkableTriangles(&b.ctx, settings.agentMaxSlope, geometry.Vertices().data(),
                            static_cast<int>(geometry.Vertices().size() / 3), geometry.Triangles().data(),
                            geometry.TriangleCount(), areas.data());

    const float tcs = cfg.tileSize * cfg.cs;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            // At 128 cells of 0.2 m a tile is 25.6 m wide, so tile 1 runs from 25.6 to 51.2 m past
            // the origin.
            const float tmin[3] = {fmin[0] + tx * tcs, fmin[1], fmin[2] + ty * tcs};
            const float tmax[3] = {fmin[0] + (tx + 1) * tcs, fmax[1], fmin[2] + (ty + 1) * tcs};
            // The result can be ignored: an empty tile simply leaves its grid slot unused.
            BuildTile(b, tx, ty, tmin, tmax, *mesh);
        }
    }
    // Ownership passes to the NavigationMeshData, which frees the navmesh.
    return std::make_unique<NavigationMeshData>(mesh.release(), settings);
}

}  // namespace rs::detail
