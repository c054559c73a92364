// Pinning cloth vertices by height: at once, in batches over frames, and back to how it was.
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviours/input/ClothHandler.h"
#include "platform/fx/Cloth.h"

namespace rs::testing {
namespace {

// A still curtain (no gravity) of `columns` × `rows` vertices, `height` metres tall, beside a
// handler and a box collider 2 m tall standing on the object's origin.
std::string Curtain(int columns, int rows, float height, const std::string& edge = "None") {
    return R"({"id": 10, "name": "Curtain", "components": [
        {"type": "Cloth", "fields": {"columns": )" +
           std::to_string(columns) + R"(, "rows": )" + std::to_string(rows) + R"(, "size": [1, )" +
           std::to_string(height) + R"(], "pinnedEdge": ")" + edge + R"(", "useGravity": false}},
        {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [1, 2, 1]}},
        {"type": "ClothHandler"}]})";
}

class ClothHandlerTest : public BehaviourScene {
protected:
    Cloth* cloth() { return Get<Cloth>(10); }
    ClothHandler* handler() { return Get<ClothHandler>(10); }
    // Indices of the pinned vertices.
    std::vector<size_t> Pinned() {
        std::vector<size_t> out;
        const auto c = cloth()->GetCoefficients();
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].maxDistance == 0) out.push_back(i);
        return out;
    }
};

std::vector<size_t> Range(size_t first, size_t last) {
    std::vector<size_t> out;
    for (size_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

TEST_F(ClothHandlerTest, StiffenFabricPinsABatchPerFrameEndingAtEachMultipleOf15) {
    Load(Curtain(2, 16, 3));  // 32 vertices
    Frames();
    handler()->StartStiffenFabric();
    EXPECT_EQ(Pinned(), Range(0, 0)) << "vertex 0 alone in the first batch";
    Frames();
    EXPECT_EQ(Pinned(), Range(0, 15));
    Frames();
    EXPECT_EQ(Pinned(), Range(0, 30));
    Frames();
    EXPECT_EQ(Pinned(), Range(0, 31));
}

TEST_F(ClothHandlerTest, StiffenBottomFabricPinsOnlyVerticesBelowOneMetre) {
    struct Row {
        int columns, rows;
        float height;
        std::vector<std::vector<size_t>> batches;  // pinned after the start, then after each frame
    };
    const std::vector<Row> rows = {
        // 2 × 16 over 1.5 m: rows 0.1 m apart, so vertices 0..19 lie below 1 m; 0 and 15 end batches.
        {2, 16, 1.5f, {Range(0, 0), Range(0, 15), Range(0, 19), Range(0, 19)}},
        // 8 × 4 over 3 m: only the bottom row (0..7) is low; vertex 15 is high and ends no batch.
        {8, 4, 3, {Range(0, 0), Range(0, 7), Range(0, 7)}},
    };
    for (const Row& row : rows) {
        engine.ResetScene();
        Load(Curtain(row.columns, row.rows, row.height));
        Frames();
        LogCapture log;
        handler()->StartStiffenBottomFabric();
        EXPECT_TRUE(log.Contains("(-0.50, 0.00, 0.00)")) << "each vertex pinned is logged";
        for (size_t b = 0; b < row.batches.size(); ++b) {
            if (b > 0) Frames();
            EXPECT_EQ(Pinned(), row.batches[b]) << row.columns << " x " << row.rows << ", batch " << b;
        }
    }
}

TEST_F(ClothHandlerTest, StiffenTopFabricPinsTheTopAndFreesEverythingElse) {
    // 2 × 4 over 3 m: heights 0, 1, 2, 3; the collider is 2 m tall, so above 1.96 m is the top.
    Load(Curtain(2, 4, 3, "Bottom"));  // the bottom row starts pinned
    Frames();
    handler()->StartStiffenTopFabric();
    Frames();
    const auto c = cloth()->GetCoefficients();
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].maxDistance, i >= 4 ? 0.0f : 1.0f) << "vertex " << i;
    EXPECT_EQ(cloth()->stretchingStiffness, 1);
    EXPECT_EQ(cloth()->bendingStiffness, 0);
    EXPECT_EQ(cloth()->worldVelocityScale, 0.5f);
    EXPECT_EQ(cloth()->worldAccelerationScale, 1);
    EXPECT_EQ(cloth()->randomAcceleration, Vec3(20));
}

TEST_F(ClothHandlerTest, CutAndFabricPinByHeightAndResetRestoresWhatWasFound) {
    struct Row {
        const char* name;
        void (ClothHandler::*apply)();
        std::vector<size_t> pinned;
        float bending, acceleration, velocity;
        Vec3 random;
    };
    // 2 × 4 over 3 m: heights 0, 1, 2, 3 (vertex pairs 0-1, 2-3, 4-5, 6-7); collider half-height 1.
    const Row rows[] = {
        {"ApplyCut", &ClothHandler::ApplyCut, {0, 1, 6, 7}, 0, 1, 1, Vec3(0)},  // |h| < 1, plus the pinned top
        {"ApplyFabric", &ClothHandler::ApplyFabric, Range(2, 7), 1, 0.5f, 0.5f, {0, 0, 10}},  // h >= 0.5
    };
    for (const Row& row : rows) {
        engine.ResetScene();
        Load(Curtain(2, 4, 3, "Top"));
        Frames();
        const auto found = cloth()->GetCoefficients();
        ASSERT_EQ(handler()->initialPoints, found);
        (handler()->*row.apply)();
        EXPECT_EQ(Pinned(), row.pinned) << row.name;
        EXPECT_EQ(cloth()->bendingStiffness, row.bending) << row.name;
        EXPECT_EQ(cloth()->worldAccelerationScale, row.acceleration) << row.name;
        EXPECT_EQ(cloth()->worldVelocityScale, row.velocity) << row.name;
        EXPECT_EQ(cloth()->randomAcceleration, row.random) << row.name;
        handler()->ResetCoefficients();
        EXPECT_EQ(cloth()->GetCoefficients(), found) << row.name;
    }
    // After a progressive routine too.
    handler()->StartStiffenFabric();
    Frames(3);
    handler()->ResetCoefficients();
    EXPECT_EQ(Pinned(), Range(6, 7)) << "only the top edge the cloth came with";
}

}  // namespace
}  // namespace rs::testing
