// The type registry: scene files create behaviours and assets by name, and the frame loop skips the
// hooks a type does not have, so a name, a factory and the hook bits must all be right.
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/TypeRegistry.h"
#include "support/TestSupport.h"

using namespace rs;

namespace {
struct RegistryProbe : Behaviour {
    void OnFrame() override {}
    void OnTriggerLeave(Collider*) override {}
};
}  // namespace
RS_REGISTER_TYPE(RegistryProbe)

TEST(TypeRegistry, FindsTypesByNameAndTypeWithTheirHooks) {
    const TypeRegistry& reg = TypeRegistry::Get();
    const TypeInfo* byName = reg.Find("RegistryProbe");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(reg.Find(typeid(RegistryProbe)), byName);
    EXPECT_EQ(byName->hooks, Behaviour::kFrameHook | Behaviour::kTriggerLeaveHook);
    ASSERT_TRUE(byName->makeBehaviour);
    EXPECT_FALSE(byName->makeAsset);
    auto made = byName->makeBehaviour();
    EXPECT_NE(dynamic_cast<RegistryProbe*>(made.get()), nullptr);

    const TypeInfo* camera = reg.Find("Camera");
    ASSERT_NE(camera, nullptr) << "platform types register from their own source files";
    EXPECT_EQ(camera->hooks, 0) << "a camera has no frame hooks for the loop to call";

    EXPECT_EQ(reg.Find("NoSuchType"), nullptr);
    EXPECT_EQ(reg.Find(""), nullptr);
    const auto names = reg.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "RegistryProbe"), names.end());
}

TEST(TypeRegistry, ASecondRegistrationOfANameIsRefusedAndTheFirstKept) {
    rs::testing::LogCapture log;
    TypeInfo twin;
    twin.name = "RegistryProbe";
    twin.type = typeid(int);
    TypeRegistry::Get().Add(std::move(twin));
    EXPECT_TRUE(log.Contains("type registered twice: RegistryProbe"));
    EXPECT_EQ(TypeRegistry::Get().Find("RegistryProbe")->type, std::type_index(typeid(RegistryProbe)));
}
