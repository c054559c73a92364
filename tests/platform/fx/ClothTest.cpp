// The cloth: pinned vertices (maximum distance 0) stay on their skinned positions whatever the
// object does, other vertices stay within their maximum distance, coefficients are read and
// written whole, and the object's motion and the accelerations act as their scales say.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class ClothTest : public ::testing::Test {
protected:
    Cloth* Make(int columns = 9, int rows = 7) {
        SceneObject* g = engine.CreateSceneObject("Banner");
        g->transform()->SetPosition(Vec3(1, 2, 3));
        // Fields are read when the cloth is built on creation, so set them on an inactive object.
        g->SetActive(false);
        auto* c = g->AddBehaviour<Cloth>();
        c->columns = columns;
        c->rows = rows;
        c->size = Vec2(2, 1.5f);
        g->SetActive(true);
        return c;
    }
    Engine engine;
};

TEST_F(ClothTest, PinnedVerticesStayOnTheirSkinnedPositionsWhileTheObjectMoves) {
    Cloth* cloth = Make();
    Transform* t = cloth->transform();
    const auto coeff = cloth->GetCoefficients();
    ASSERT_EQ(coeff.size(), 63u);
    size_t pinned = 0;
    for (int frame = 0; frame < 120; ++frame) {
        t->SetPosition(Vec3(1 + 0.1f * frame, 2, 3));
        t->SetEuler(Vec3(0, 3.0f * frame, 0));
        RunFrames(engine, 1, kDt);
        pinned = 0;
        for (size_t i = 0; i < coeff.size(); ++i) {
            if (coeff[i].maxDistance != 0) continue;
            ++pinned;
            ASSERT_EQ(cloth->vertices()[i], cloth->skinnedVertices()[i]) << "vertex " << i << " frame " << frame;
        }
    }
    EXPECT_EQ(pinned, 9u) << "the top row by default";
    // The free ones did move: the bottom row hangs and trails.
    EXPECT_GT(glm::length(cloth->vertices()[0] - cloth->skinnedVertices()[0]), 0.05f);
}

TEST_F(ClothTest, VerticesStayWithinTheirMaximumDistance) {
    Cloth* cloth = Make();
    auto coeff = cloth->GetCoefficients();
    for (size_t i = 0; i < coeff.size(); ++i)
        if (coeff[i].maxDistance != 0) coeff[i].maxDistance = 0.1f;
    ASSERT_TRUE(cloth->SetCoefficients(coeff));
    cloth->externalAcceleration = Vec3(0, 0, 30);
    RunFrames(engine, 90, kDt);
    float furthest = 0;
    for (size_t i = 0; i < coeff.size(); ++i)
        furthest = std::max(furthest, glm::length(cloth->vertices()[i] - cloth->skinnedVertices()[i]));
    EXPECT_LE(furthest, 0.1f + 1e-5f);
    EXPECT_GT(furthest, 0.09f) << "pushed out to the limit";
}

TEST_F(ClothTest, CoefficientsAreCopiesWrittenBackWholeAndResetRestoresTheShape) {
    Cloth* cloth = Make(4, 4);
    auto coeff = cloth->GetCoefficients();
    coeff[0].maxDistance = 0;
    EXPECT_NE(cloth->GetCoefficients()[0].maxDistance, 0) << "a copy";
    LogCapture log;
    EXPECT_FALSE(cloth->SetCoefficients(std::vector<ClothSkinningCoefficient>(5)));
    EXPECT_EQ(log.errors().size(), 1u);
    ASSERT_TRUE(cloth->SetCoefficients(coeff));
    RunFrames(engine, 30, kDt);
    EXPECT_EQ(cloth->vertices()[0], cloth->skinnedVertices()[0]) << "pinned by the written copy";
    EXPECT_NE(cloth->vertices()[1], cloth->skinnedVertices()[1]);
    cloth->Reset();
    EXPECT_EQ(cloth->vertices(), cloth->skinnedVertices());
}

TEST_F(ClothTest, WorldVelocityScaleDecidesHowMuchTheClothTrailsBehindItsObject) {
    auto trail = [this](float scale) {
        Cloth* cloth = Make();
        cloth->useGravity = false;
        cloth->worldVelocityScale = scale;
        cloth->worldAccelerationScale = 0;
        for (int frame = 0; frame < 60; ++frame) {
            cloth->transform()->SetPosition(Vec3(1 + 0.05f * frame, 2, 3));  // 3 m/s along +x
            RunFrames(engine, 1, kDt);
        }
        return cloth->vertices()[0].x - cloth->skinnedVertices()[0].x;  // bottom-left corner
    };
    EXPECT_FLOAT_EQ(trail(0), 0) << "moves rigidly with its object";
    EXPECT_LT(trail(1), -0.05f) << "lags behind";
}

TEST_F(ClothTest, StifferClothStretchesLess) {
    auto stretch = [this](float stiffness) {
        Cloth* cloth = Make();
        cloth->stretchingStiffness = stiffness;
        cloth->bendingStiffness = 0;  // bend links span two rows, so they resist stretching too
        RunFrames(engine, 120, kDt);
        // The hanging height of the middle column against its rest height.
        const float top = cloth->vertices()[6 * 9 + 4].y, bottom = cloth->vertices()[4].y;
        return (top - bottom) / 1.5f;
    };
    const float stiff = stretch(1), soft = stretch(0.1f);
    EXPECT_NEAR(stiff, 1.0f, 0.05f);
    EXPECT_GT(soft, stiff + 0.05f);
}

TEST_F(ClothTest, RandomAccelerationIsRepeatableForASeed) {
    auto shape = [](uint32_t seed) {
        Engine e(EngineConfig{seed});
        SceneObject* g = e.CreateSceneObject("Flag");
        auto* c = g->AddBehaviour<Cloth>();
        c->randomAcceleration = Vec3(20, 20, 20);
        RunFrames(e, 30, kDt);
        return c->vertices();
    };
    EXPECT_EQ(shape(3), shape(3));
    EXPECT_NE(shape(3), shape(4));
}

}  // namespace
}  // namespace rs::testing
