// The inspector on the real garage in a real window: F3 opens it (and the game never sees the
// key), a search finds the dispatcher, a field changed through the inspector shows in the next
// frame's state dump, a bad value gets the loader's message, pause holds the world and a single
// step moves it one frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/inspector/Inspector.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/StateDump.h"
#include "platform/services/PreferenceStore.h"
#include "service/Vexa_GameController.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Empty means that no screenshot is taken. main fills it before the tests run.
std::string g_shot;  // --shot=FILE: where the screenshot of the open inspector goes

// The result points into the dump, so the dump must stay alive while it is used. Null stands for a
// missing object or a missing component.
const Json* Component(const Json& dump, int64_t id, const char* type) {
    for (const Json& o : dump["objects"])
        if (o["id"] == id)
            for (const Json& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}

// The event goes straight to the window's handler instead of SDL's queue, so its effect can be
// checked as soon as this returns. SDL_Event is a union, and zeroing it first leaves no stray
// values in the members not set here.
void Key(Engine& engine, SDL_Keycode key, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    engine.GetSystem<RenderSystem>().window()->HandleEvent(e, engine);
}

TEST(Inspector, OpensSelectsEditsAndHoldsTheGarage) {
    Preferences::UseInMemory();
    Engine engine;
    BuildList::Install(engine, SourceDir() + "/assets");
    BuildList::LoadSceneNow(engine, 1);
    auto& render = engine.GetSystem<RenderSystem>();
    std::string error;
    ASSERT_TRUE(render.OpenWindow({}, &error)) << error;
    Inspector inspector(engine, render);
    RunFrames(engine, 5);
    EXPECT_FALSE(inspector.open());

    Key(engine, SDLK_F3, true);
    Key(engine, SDLK_F3, false);
    EXPECT_TRUE(inspector.open());
    EXPECT_FALSE(engine.input().KeyHeld(Key::F3)) << "the game saw the inspector's key";
    RunFrames(engine, 3);

    // The query is all lower case while the type is Vexa_GameController, so this also shows that
    // the search ignores case.
    auto found = inspector.Search("vexa_gamecontroller");
    ASSERT_EQ(found.size(), 1u) << "the search finds the dispatcher by its behaviour type";
    inspector.Select(found[0]);
    auto* dispatcher = found[0]->GetBehaviour<Vexa_GameController>();
    ASSERT_NE(dispatcher, nullptr);
    // The field has to start out false, or finding it true in the later dump would prove nothing
    // about the edit.
    ASSERT_FALSE(dispatcher->fuelUnlocked);

    EXPECT_TRUE(inspector.SetField(*dispatcher, "fuelUnlocked", true, &error)) << error;
    EXPECT_TRUE(inspector.SetField(*dispatcher, "allFuelBreakdownPointsOccupied", true, &error))
        << "run-time state is editable too: " << error;
    RunFrames(engine, 1);
    Json dump = DumpState(engine);
    const Json* c = Component(dump, found[0]->id(), "Vexa_GameController");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((*c)["fields"]["fuelUnlocked"], true);

    // A number is refused for a bool field, and the message must name both the field and the
    // values it takes.
    EXPECT_FALSE(inspector.SetField(*dispatcher, "fuelUnlocked", 3, &error));
    EXPECT_NE(error.find("fuelUnlocked"), std::string::npos) << error;
    EXPECT_NE(error.find("true or false"), std::string::npos) << error;
    EXPECT_FALSE(inspector.SetField(*dispatcher, "noSuchField", 1, &error));

    if (!g_shot.empty()) {
        inspector.Select(engine.FindById(20));  // the truck, outlined
        render.RequestScreenshot(g_shot);
        RunFrames(engine, 1);
        EXPECT_TRUE(std::filesystem::exists(g_shot));
    }

    inspector.SetPaused(true);
    const uint64_t frame = engine.time().frameCount;
    // True tells the caller to skip the frame. Asking twice shows that the question itself does
    // not use up the pause.
    EXPECT_TRUE(inspector.HoldFrame());
    EXPECT_TRUE(inspector.HoldFrame());
    EXPECT_EQ(engine.time().frameCount, frame) << "paused, the world does not step";
    inspector.RequestStep();
    // This call consumes the requested step, so the next one holds again.
    EXPECT_FALSE(inspector.HoldFrame()) << "a single step lets one frame through";
    EXPECT_TRUE(inspector.HoldFrame());

    // The inspector is still paused here, so the check below shows that closing it overrides the
    // pause. The key press alone toggles it, without waiting for the release.
    Key(engine, SDLK_F3, true);
    EXPECT_FALSE(inspector.open());
    EXPECT_FALSE(inspector.HoldFrame()) << "closing lets the world run again";
}

}  // namespace
}  // namespace rs::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed the flags it knows from argv. The prefix is 7 characters
    // long, so "--shot=open.png" leaves "open.png"; other arguments are ignored.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--shot=", 7) == 0) rs::testing::g_shot = argv[i] + 7;
    return RUN_ALL_TESTS();
}
