// Driving the truck on the real physics: the hold-and-steer mover's steering and force numbers,
// coasting to rest, the joystick mover's camera-relative motion and its isMoving flag (in both
// schemes), the wheel spin taken from the truck's speed, the axis rotator and the 2D drag mover.
#include "ServiceFixture.h"
#include "behaviours/input/JoystickMovement.h"
#include "behaviours/input/JoystickMovement2D.h"
#include "platform/core/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "service/ObjectRotatorScript.h"
#include "service/Vexa_Movement.h"
#include "service/Vexa_WheelRotation.h"

namespace service_test {
namespace {

// A yard with a camera looking along +z and the truck; `y` lifts the truck off the ground.
std::string Yard(bool hookScheme, float y = 0) {
    return R"({"name": "Yard", "objects": [
      {"id": 1, "name": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
      {"id": 2, "name": "Camera", "transform": {"position": [0, 20, -20], "rotation": [45, 0, 0]},
       "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Truck", "tag": "Player", "transform": {"position": [0, )" + std::to_string(y) + R"(, 0]},
       "components": [
         {"type": "RigidBody", "fields": {"mass": 100, "constraints": ["FreezeRotation"]}},
         {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4], "center": [0, 0.6, 0]}},
         {"type": "JoystickMovement", "enabled": )" + (hookScheme ? "false" : "true") + R"(},
         {"type": "Vexa_Movement", "enabled": )" + (hookScheme ? "true" : "false") + R"(}],
       "children": [
         {"id": 4, "name": "WheelModel", "transform": {"position": [1, 0.3, 1.2]},
          "components": [{"type": "ObjectRotatorScript", "fields": {"turnRate": 0, "dir": [1, 0, 0]}},
                         {"type": "Vexa_WheelRotation", "fields": {"referenceObject": 3}}]}]}
    ]})";
}

class DrivingTest : public RoadsideTest {
protected:
    // `y` above 0 floats the truck in a yard without gravity.
    void LoadYard(bool hookScheme, float y = 0) {
        Load(Yard(hookScheme, y));
        if (y > 0) Physics::SetGravity(Vec3(0));
        truck = engine.Find("Truck");
        rb = truck->GetBehaviour<RigidBody>();
        mover = truck->GetBehaviour<Vexa_Movement>();
        joystick = truck->GetBehaviour<JoystickMovement>();
        Frames(1);
    }
    InputState& input() { return engine.input(); }
    float Yaw() const { return truck->transform()->euler().y; }

    SceneObject* truck = nullptr;
    RigidBody* rb = nullptr;
    Vexa_Movement* mover = nullptr;
    JoystickMovement* joystick = nullptr;
};

TEST_F(DrivingTest, DraggingWhileHeldSteersBySensitivityPixelsAndFrameTime) {
    LoadYard(true);
    struct Case {
        float dx;
        float yaw;
    };
    // 10 px in a 0.02 s frame at 200 degrees per pixel-second: 40 degrees.
    for (const Case c : {Case{10, 40}, Case{-10, 320}, Case{0, 0}, Case{2.5f, 10}}) {
        SCOPED_TRACE(c.dx);
        truck->transform()->SetRotation(math::Identity());
        input().PointerPress({100, 300});
        Frames(1);
        EXPECT_NEAR(Yaw(), 0, 1e-3f) << "no turn in the frame of the press";
        input().PointerMove({100 + c.dx, 300});
        Frames(1);
        EXPECT_NEAR(math::DeltaAngle(Yaw(), c.yaw), 0, 1e-3f);
        input().PointerRelease({100 + c.dx, 300});
        Frames(1);
        EXPECT_FALSE(mover->isAccelerating);
    }
}

TEST_F(DrivingTest, ForceUpToMaxSpeedAndDampingWithThePointerUp) {
    LoadYard(true, 50);
    // Pointer up: every physics step keeps 0.95 of the velocity, the vertical part too.
    rb->SetVelocity({10, 2, 0});
    Frames(1);
    EXPECT_LT(glm::distance(rb->velocity(), Vec3(9.5f, 1.9f, 0)), 1e-4f);
    Frames(1);
    EXPECT_LT(glm::distance(rb->velocity(), Vec3(9.025f, 1.805f, 0)), 1e-4f);

    // Held: a force of `acceleration` along the truck's forward while below maxSpeed, none from it.
    struct Case {
        float speed;
        float gain;  // m/s after one step
    };
    const float push = mover->acceleration / rb->mass * kFrame;
    for (const Case c : {Case{0, push}, Case{19.9f, push}, Case{20, 0}, Case{25, 0}}) {
        SCOPED_TRACE(c.speed);
        input().PointerPress({100, 300});
        Frames(1);  // the press registers after this frame's physics step
        rb->SetVelocity({0, 0, c.speed});
        Frames(1);
        EXPECT_NEAR(rb->velocity().z, c.speed + c.gain, 1e-4f);
        EXPECT_NEAR(rb->velocity().x, 0, 1e-5f);
        input().PointerRelease({100, 300});
        Frames(1);
    }
}

TEST_F(DrivingTest, TheTruckReadsMovingWhileDrivenAndAtRestOnceStoppedInEitherScheme) {
    for (bool hookScheme : {true, false}) {
        SCOPED_TRACE(hookScheme ? "hold and steer" : "joystick");
        LoadYard(hookScheme);
        Frames(60);
        EXPECT_FALSE(joystick->isMoving) << "parked";
        if (hookScheme) {
            input().PointerPress({200, 300});
        } else {
            input().SetJoystickOverride(Vec2(0, 1));
        }
        Frames(50);
        EXPECT_TRUE(joystick->isMoving);
        EXPECT_GT(truck->transform()->position().z, 0.05f);
        if (hookScheme) {
            input().PointerRelease({200, 300});
        } else {
            input().SetJoystickOverride(std::nullopt);
        }
        // Coasting (or stopped at once by the joystick), it settles and reads still within 5 s.
        int still = -1;
        for (int i = 0; i < 250 && still < 0; ++i) {
            Frames(1);
            if (!joystick->isMoving) still = i;
        }
        ASSERT_GE(still, 0) << "never read as standing still";
        Frames(50);
        EXPECT_FALSE(joystick->isMoving) << "and stays so";
    }
}

TEST_F(DrivingTest, JoystickMovesAtFullSpeedRelativeToTheCameraAndTurnsSmoothly) {
    LoadYard(false);
    // Stick right with the camera looking along +z: along +x at `speed`, turning towards yaw 90.
    input().SetJoystickOverride(Vec2(0.3f, 0));
    Frames(1);  // the stick is taken up in this frame's OnFrame
    const Vec3 start = truck->transform()->position();
    std::vector<float> yaws;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        yaws.push_back(Yaw());
    }
    const Vec3 moved = truck->transform()->position() - start;
    EXPECT_NEAR(moved.x, 150 * joystick->speed * kFrame, 0.05f) << "any deflection moves at full speed";
    EXPECT_NEAR(moved.z, 0, 0.05f);
    for (size_t i = 1; i < yaws.size(); ++i) ASSERT_GE(yaws[i], yaws[i - 1] - 1e-3f) << "turns one way, smoothly";
    EXPECT_GT(yaws[10], 1.0f);
    EXPECT_LT(yaws[10], 60.0f);
    EXPECT_NEAR(yaws.back(), 90, 2.0f);

    // Let go: the body stops at once.
    input().SetJoystickOverride(std::nullopt);
    Frames(1);
    const Vec3 stopped = truck->transform()->position();
    Frames(20);
    EXPECT_LT(glm::distance(truck->transform()->position(), stopped), 0.02f);

    // Pointer held with the stick centred: no motion, but it turns towards the camera's forward.
    input().PointerPress({270, 200});
    Frames(200);
    EXPECT_LT(glm::distance(truck->transform()->position(), stopped), 0.02f);
    EXPECT_NEAR(math::DeltaAngle(Yaw(), 0), 0, 2.0f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(DrivingTest, WheelSpinsAsFastAsTheTruckMovesAndKeepsItThroughAPause) {
    LoadYard(true, 50);
    auto* wheel = engine.Find("WheelModel")->GetBehaviour<Vexa_WheelRotation>();
    auto* rotator = wheel->rotator.Get();
    Frames(2);
    EXPECT_EQ(rotator->turnRate, 0) << "a truck at rest";
    // 1 m in a 0.02 s frame: 50 m/s, so 50 degrees on every physics step.
    truck->transform()->SetPosition(truck->transform()->position() + Vec3(0, 0, 1));
    rb->isKinematic = true;
    Frames(1);
    EXPECT_NEAR(wheel->GetCurrentSpeed(), 50, 1e-2f);
    EXPECT_NEAR(rotator->turnRate, 50, 1e-2f);
    // A paused frame measures nothing: the previous speed stays.
    engine.time().timeScale = 0;
    truck->transform()->SetPosition(truck->transform()->position() + Vec3(0, 0, 1));
    Frames(1);
    EXPECT_NEAR(rotator->turnRate, 50, 1e-2f);
    engine.time().timeScale = 1;
    Frames(1);
    EXPECT_NEAR(rotator->turnRate, 0, 1e-3f);
}

TEST_F(DrivingTest, AWheelWithoutReferenceLogsOnceAndStandsStill) {
    LoadYard(true);
    SceneObject* loose = engine.CreateSceneObject("LooseWheel");
    auto* rotator = loose->AddBehaviour<ObjectRotatorScript>();
    loose->AddBehaviour<Vexa_WheelRotation>();
    Frames(5);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Reference object not assigned."});
    EXPECT_EQ(rotator->turnRate, 0);
}

TEST_F(DrivingTest, RotatorTurnsAboutItsColliderOrItsOwnAxis) {
    LoadYard(true);
    // With a collider: about the centre of its world bounds, round the world axis.
    SceneObject* door = engine.CreateSceneObject("Door");
    door->transform()->SetPosition({5, 0, 0});
    door->AddBehaviour<BoxCollider>()->center = {1, 0, 0};
    auto* swing = door->AddBehaviour<ObjectRotatorScript>();
    swing->turnRate = 90;
    // Without one: about its own local axis.
    SceneObject* fan = engine.CreateSceneObject("Fan");
    fan->transform()->SetRotation(math::Euler(0, 0, 90));
    auto* spin = fan->AddBehaviour<ObjectRotatorScript>();
    spin->turnRate = 30;
    Frames(1);  // they start
    Frames(1);  // one physics step each
    EXPECT_LT(glm::distance(door->transform()->position(), Vec3(6, 0, 1)), 1e-4f);
    EXPECT_LT(math::Angle(fan->transform()->rotation(), math::Euler(0, 0, 90) * math::AngleAxis(30, {0, 1, 0})),
              0.01f);
}

TEST_F(DrivingTest, DragMover2DMovesAgainstTheDragUpToFullSpeed) {
    Load(R"({"name": "Flat", "objects": [
      {"id": 1, "name": "Camera", "transform": {"position": [0, 0, -10]},
       "components": [{ "type": "Camera", "fields": { "main": true, "orthographic": true, "orthographicSize": 5}}]},
      {"id": 2, "name": "Ship"},
      {"id": 3, "name": "Knob", "components": [{"type": "SpriteRenderer", "enabled": false}]},
      {"id": 4, "name": "Base", "components": [{"type": "SpriteRenderer", "enabled": false}]},
      {"id": 5, "name": "Stick", "components": [{"type": "JoystickMovement2D",
        "fields": {"player": 2, "enableVisual": true, "circle": 3, "outerCircle": 4}}]}]})");
    SceneObject* ship = engine.Find("Ship");
    const float pixelsPerUnit = 960.0f / 10.0f;
    struct Case {
        float drag;   // world units to the right
        float speed;  // units per second the ship moves left
    };
    for (const Case c : {Case{0.5f, 2.5f}, Case{2.0f, 5.0f}}) {
        SCOPED_TRACE(c.drag);
        ship->transform()->SetPosition(Vec3(0));
        input().PointerPress({270, 480});
        Frames(1);
        EXPECT_TRUE(engine.Find("Knob")->GetBehaviour<SpriteRenderer>()->enabled());
        input().PointerMove({270 + c.drag * pixelsPerUnit, 480});
        Frames(1);  // pointB taken up
        const float x0 = ship->transform()->position().x;
        Frames(10);
        EXPECT_NEAR(ship->transform()->position().x - x0, -c.speed * 10 * kFrame, 1e-3f);
        EXPECT_NEAR(ship->transform()->position().y, 0, 1e-4f);
        input().PointerRelease({270 + c.drag * pixelsPerUnit, 480});
        Frames(2);
        EXPECT_FALSE(engine.Find("Knob")->GetBehaviour<SpriteRenderer>()->enabled());
    }
}

}  // namespace
}  // namespace service_test
