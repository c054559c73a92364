// The rope: its length cursor changes the rest length and the rope settles into the hanging
// shape of that length; its ends stay on their attachments; a body on its end is held within
// the rest length.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/fx/Rope.h"
#include "platform/fx/RopeCursor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// Two posts 4 m apart with a 6 m rope between them.
constexpr const char* kPosts = R"({ "objects": [
  {"id": 1, "name": "PostA", "transform": {"position": [0, 0, 0]}},
  {"id": 2, "name": "PostB", "transform": {"position": [4, 0, 0]}},
  {"id": 3, "name": "Rope", "components": [
     {"type": "Rope", "fields": {"startAttachment": 1, "endAttachment": 2, "restLength": 6, "segments": 16}},
     {"type": "RopeCursor"} ]} ] })";

class RopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.time().physicsStep = kStep;
        SceneLoader::LoadText(engine, kPosts);
        rope = engine.FindById(3)->GetBehaviour<Rope>();
        cursor = engine.FindById(3)->GetBehaviour<RopeCursor>();
    }
    void Settle(float seconds = 6) { RunFrames(engine, static_cast<int>(seconds / kStep + 0.5f), kStep); }
    float Sag() const {
        float low = 0;
        for (const Vec3& p : rope->positions()) low = std::min(low, p.y);
        return -low;
    }
    void ExpectEndsAttached() {
        ASSERT_FALSE(rope->positions().empty());
        EXPECT_EQ(rope->positions().front(), engine.FindById(1)->transform()->position());
        EXPECT_EQ(rope->positions().back(), engine.FindById(2)->transform()->position());
    }
    Engine engine;
    Rope* rope = nullptr;
    RopeCursor* cursor = nullptr;
};

TEST_F(RopeTest, LengthCursorChangesTheRestLengthAndTheRopeSettlesIntoItsHangingShape) {
    // Sag of a uniform chain of length L between supports 4 m apart (the catenary).
    struct Case {
        float length, sag;
    };
    const Case cases[] = {{6, 2.011f}, {8, 3.186f}, {4.5f, 0.903f}};
    for (const Case& c : cases) {
        cursor->ChangeLength(c.length);
        EXPECT_FLOAT_EQ(rope->length(), c.length);
        EXPECT_FLOAT_EQ(cursor->length(), c.length);
        Settle();
        EXPECT_LT(rope->maxSpeed(), 0.02f) << "settled at length " << c.length;
        EXPECT_NEAR(rope->CurrentLength(), c.length, 0.02f * c.length);
        // A chain of 16 straight links hangs a little less deep than the smooth curve.
        EXPECT_NEAR(Sag(), c.sag, 0.05f * c.sag) << "length " << c.length;
        ExpectEndsAttached();
    }
}

TEST_F(RopeTest, EndsFollowMovingAttachmentsEveryStepWhileTheLengthChanges) {
    Transform* b = engine.FindById(2)->transform();
    for (int i = 0; i < 100; ++i) {
        b->SetPosition(Vec3(4 + 0.05f * i, 0.02f * i, 0));
        const float d = glm::length(b->position());
        cursor->ChangeLength(d + 2);  // as the tow controller does each physics step
        RunFrames(engine, 1, kStep);
        ExpectEndsAttached();
        EXPECT_FLOAT_EQ(rope->length(), d + 2);
    }
}

TEST_F(RopeTest, TooShortLengthsAreRaisedAndCursorWithoutRopeIsAnError) {
    rope->SetLength(-3);
    EXPECT_FLOAT_EQ(rope->length(), 0.01f);
    SceneObject* lone = engine.CreateSceneObject("LoneCursor");
    auto* c = lone->AddBehaviour<RopeCursor>();
    LogCapture log;
    c->ChangeLength(3);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"LoneCursor\": no rope"), std::string::npos) << log.errors()[0];
}

// A hook hanging on a rope from a post: the rope, not only gravity, decides where it goes.
class RopeHoldsBody : public ::testing::Test {
protected:
    void Build(bool hold) {
        engine.time().physicsStep = kStep;
        SceneObject* post = engine.CreateSceneObject("Post");
        post->transform()->SetPosition(Vec3(0, 5, 0));
        hook = engine.CreateSceneObject("Hook");
        hook->transform()->SetPosition(Vec3(2, 5, 0));  // level with the post, rope straight
        hook->AddBehaviour<BoxCollider>()->size = Vec3(0.3f);
        auto* rb = hook->AddBehaviour<RigidBody>();
        rb->mass = 20;
        rb->drag = 0.5f;
        SceneObject* ropeObject = engine.CreateSceneObject("Rope");
        auto* rope = ropeObject->AddBehaviour<Rope>();
        rope->startAttachment = post;
        rope->endAttachment = hook;
        rope->restLength = 2;
        rope->holdEndBody = hold;
        rope->ResetShape();
    }
    Engine engine;
    SceneObject* hook = nullptr;
};

TEST_F(RopeHoldsBody, BodyOnTheEndSwingsDownWithinTheRopesLength) {
    Build(true);
    float longest = 0;
    for (int i = 0; i < 600; ++i) {
        RunFrames(engine, 1, kStep);
        longest = std::max(longest, glm::length(hook->transform()->position() - Vec3(0, 5, 0)));
    }
    EXPECT_LT(longest, 2.1f) << "never much further than the rope's length";
    const Vec3 p = hook->transform()->position();
    EXPECT_NEAR(p.x, 0, 0.3f) << "swung under the post";
    EXPECT_NEAR(p.y, 3, 0.1f);
}

TEST_F(RopeHoldsBody, WithoutHoldingTheBodyFallsAway) {
    Build(false);
    RunFrames(engine, 100, kStep);
    EXPECT_LT(hook->transform()->position().y, 0);
}

}  // namespace
}  // namespace rs::testing
