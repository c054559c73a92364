// The player carrier: tyres stacked 0.4 apart under the wheel hold point, four at most, handed over
// last in first out; the nozzle held apart at the pump hold point, one at a time.
#include "ServiceFixture.h"
#include "service/Service_Collectible.h"

namespace service_test {
namespace {

// Each test gets its own loaded scene with one frame already run, so the carrier has started
// before a test hands it anything.
class CarrierTest : public RoadsideTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use carrier without
    // checking it for null.
    void SetUp() override {
        Load(RoadsideScene(false));
        Frames(1);
        carrier = Carrier();
        ASSERT_NE(carrier, nullptr);
    }
    // Items start as root objects away from the origin and turned 30 degrees, so a test can tell a
    // pose that was kept from one that was reset on pick-up.
    Service_Collectible* Item(ServiceTypes type, const char* name) {
        SceneObject* g = engine.CreateSceneObject(name);
        g->transform()->SetPositionAndRotation({3, 0, 3}, math::Euler(0, 30, 0));
        auto* item = g->AddBehaviour<Service_Collectible>();
        item->itemType = type;
        return item;
    }
    // Heights run from the bottom tyre up, in the hold point's local space. The size is asserted
    // first because the loop indexes the carried list by the expected count.
    void ExpectHeights(const std::vector<float>& want) const {
        ASSERT_EQ(carrier->carryingWheels.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            const Vec3 p = carrier->carryingWheels[k]->transform()->localPosition();
            EXPECT_LT(glm::distance(p, Vec3(0, want[k], 0)), 1e-5f) << "tyre " << k;
        }
    }

    Vexa_PlayerServiceController* carrier = nullptr;
};

TEST_F(CarrierTest, StacksFourTyresAndHandsThemBackLastInFirstOut) {
    SceneObject* hold = carrier->wheelHoldPoint.Get();
    // Ref instead of raw pointers, because a Ref to a destroyed tyre tests false, which is checked
    // below.
    std::vector<Ref<Service_Collectible>> tyres;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(carrier->CanCarryItem());
        Service_Collectible* t = Item(ServiceTypes::Wheels, "Tyre");
        carrier->GetItemToCarry(t);
        tyres.emplace_back(t);
        EXPECT_EQ(t->transform()->parent(), hold->transform());
        EXPECT_LT(math::Angle(t->transform()->rotation(), math::Euler(0, 30, 0)), 0.01f) << "rotation kept";
    }
    ExpectHeights({0, 0.4f, 0.8f, 1.2f});
    EXPECT_EQ(carrier->currentCarryCount, 4);
    EXPECT_FALSE(carrier->CanCarryItem());
    // The offset is the height for the next tyre: after four it is 4 * 0.4 = 1.6, although no
    // fifth is accepted.
    EXPECT_NEAR(carrier->carryYOffset, 1.6f, 1e-5f);

    // One used: the top one goes, and the next tyre taken fills its place.
    EXPECT_EQ(carrier->HasItem(ServiceTypes::Wheels), tyres[3].Get());
    // HasItem removes what it returns, so this request for another kind must also leave the stack
    // alone: the next wheels request still gets tyres[2].
    EXPECT_EQ(carrier->HasItem(ServiceTypes::Fuel), nullptr) << "the nozzle is never in the stack";
    Frames(1);
    EXPECT_FALSE(tyres[3]) << "a used tyre is destroyed";
    EXPECT_EQ(carrier->HasItem(ServiceTypes::Wheels), tyres[2].Get());
    Frames(1);
    ExpectHeights({0, 0.4f});
    Service_Collectible* next = Item(ServiceTypes::Wheels, "Tyre");
    carrier->GetItemToCarry(next);
    // Two of four tyres are left, at 0 and 0.4, so the new one belongs at 2 * 0.4 = 0.8.
    EXPECT_NEAR(next->transform()->localPosition().y, 0.8f, 1e-5f);
    EXPECT_EQ(carrier->currentCarryCount, 3);

    // Emptied, it hands over nothing and changes nothing.
    for (int i = 0; i < 3; ++i) EXPECT_NE(carrier->HasItem(ServiceTypes::Wheels), nullptr);
    // The stack is already empty here, so a count or offset lowered once too often would show as a
    // negative value below.
    EXPECT_EQ(carrier->HasItem(ServiceTypes::Wheels), nullptr);
    EXPECT_EQ(carrier->currentCarryCount, 0);
    EXPECT_NEAR(carrier->carryYOffset, 0.0f, 1e-5f);
}

TEST_F(CarrierTest, ATyreDestroyedWhileCarriedLeavesTheStackClosedUp) {
    std::vector<Service_Collectible*> tyres;
    for (int i = 0; i < 3; ++i) {
        tyres.push_back(Item(ServiceTypes::Wheels, "Tyre"));
        carrier->GetItemToCarry(tyres.back());
    }
    // The middle tyre goes without passing through HasItem. Two remain and one is added, so a gap
    // left at 0.4 or a stale count would fail the checks.
    Destroy(tyres[1]->sceneObject());
    Frames(1);
    carrier->GetItemToCarry(Item(ServiceTypes::Wheels, "Tyre"));
    ExpectHeights({0, 0.4f, 0.8f});
    EXPECT_EQ(carrier->currentCarryCount, 3);
}

TEST_F(CarrierTest, HoldsOneNozzleApartFromTheTyres) {
    std::vector<ServiceTypes> taken;
    carrier->onPumpTaken.AddListener([&](ServiceTypes t) { taken.push_back(t); });
    carrier->GetItemToCarry(Item(ServiceTypes::Wheels, "Tyre"));
    Service_Collectible* nozzle = Item(ServiceTypes::Fuel, "Nozzle");
    carrier->GetItemToCarry(nozzle);
    EXPECT_EQ(carrier->currentHoldingPump.Get(), nozzle);
    EXPECT_EQ(nozzle->transform()->parent(), carrier->pumpHoldPoint->transform());
    // Unlike a tyre, which keeps its world rotation, the nozzle takes the hold point's pose
    // exactly.
    EXPECT_EQ(nozzle->transform()->localPosition(), Vec3(0));
    EXPECT_LT(math::Angle(nozzle->transform()->localRotation(), math::Identity()), 0.01f);
    EXPECT_EQ(taken, std::vector<ServiceTypes>{ServiceTypes::Fuel});

    // A second nozzle is not taken and not announced; the tyre stays carried.
    Service_Collectible* other = Item(ServiceTypes::Fuel, "Nozzle2");
    carrier->GetItemToCarry(other);
    EXPECT_EQ(carrier->currentHoldingPump.Get(), nozzle);
    EXPECT_EQ(other->transform()->parent(), nullptr);
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_EQ(carrier->currentCarryCount, 1);
    // Engine items are not carried at all.
    Service_Collectible* engineItem = Item(ServiceTypes::Engine, "EnginePart");
    carrier->GetItemToCarry(engineItem);
    EXPECT_EQ(engineItem->transform()->parent(), nullptr);
}

TEST_F(CarrierTest, ListenersAreAddedOnceHoweverOftenItIsEnabled) {
    // Read after the first frame, so it already includes what the carrier registered when it was
    // first enabled.
    const size_t before = carrier->onCompleteService.runtimeListenerCount();
    carrier->SetEnabled(false);
    carrier->SetEnabled(true);
    // Switching the whole object off and on is a second way to re-enable the component.
    carrier->sceneObject()->SetActive(false);
    carrier->sceneObject()->SetActive(true);
    EXPECT_EQ(carrier->onCompleteService.runtimeListenerCount(), before);
    // Pins the starting count too, since a listener doubled from the outset would still equal
    // itself above.
    EXPECT_EQ(before, 1u);
}

}  // namespace
}  // namespace service_test
