// The desktop side of the runner: the control setting chosen with the keys survives a restart,
// the window comes back where and as large as it was left (but always on a display), and its
// title names the mode.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "DesktopWindow.h"
#include "Runner.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs {
namespace {

using Json = nlohmann::json;

// Finds a component by object id and type name in a state dump, or gives nullptr. The pointer
// leads into the dump, so the dump must outlive it.
const Json* Component(const Json& dump, int64_t id, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["id"] == id)
            for (const Json& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}

// Plays the garage scene without a window for a fixed number of frames and returns the state it
// dumped. Runs given the same data folder share their saved preferences, which is how a restart is
// imitated. A failing exit code is recorded without stopping here; a dump that is absent or not
// valid JSON makes the parse throw.
Json RunGarage(const std::filesystem::path& data, const std::filesystem::path& script, int frames,
               const std::filesystem::path& dump) {
    RunOptions o;
    o.headless = true;
    o.frames = frames;
    o.scene = "garage";
    o.dataDir = data.string();
    o.inputScript = script.string();
    o.dumpState = dump.string();
    o.assetsDir = testing::SourceDir() + "/assets";
    EXPECT_EQ(Run(o), 0);
    std::ifstream in(dump);
    return Json::parse(in);
}

// Two runs use one data folder. Only the first is given key presses, so the setting seen in the
// second can only have come from what was saved.
TEST(ControlSetting, ChosenWithTheKeysOnTheSettingsIsSavedAndComesBackNextRun) {
    testing::TempDir dir;
    const auto script = dir.path() / "keys.jsonl";
    {
        // Escape opens the settings; the arrows go down past sound, music and vibration to the
        // control button, Enter presses it, Escape closes the settings; quitting saves.
        std::ofstream s(script);
        // Each key goes down on one frame and up on the next, and a frame without input follows,
        // so the four presses of DownArrow stay separate. The seven keys go down on frames 3, 6
        // and so on to 21, and the last is released on 22, well within the 36 frames of the run.
        int frame = 3;
        for (const char* key : {"Escape", "DownArrow", "DownArrow", "DownArrow", "DownArrow", "Return", "Escape"}) {
            s << "{\"frame\": " << frame << ", \"key\": \"" << key << "\", \"action\": \"down\"}\n";
            s << "{\"frame\": " << frame + 1 << ", \"key\": \"" << key << "\", \"action\": \"up\"}\n";
            frame += 3;
        }
    }
    const auto empty = dir.path() / "none.jsonl";
    // Creates the file with nothing in it, so the second run has a script to open but no input to
    // play.
    std::ofstream(empty).flush();
    constexpr int64_t kTruck = 20, kControlsLabel = 999069;  // the shell is instance 999

    const Json first = RunGarage(dir.path() / "data", script, 36, dir.path() / "first.json");
    const Json* scheme = Component(first, kTruck, "Vexa_ControlScheme");
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ((*scheme)["fields"]["applied"], "Pointer");
    {
        // Looks at the file on disk, between the runs, to tell a setting that was not saved from
        // one that was not loaded. The file holds the number 1 where the dump says Pointer.
        std::ifstream prefs(dir.path() / "data" / "prefs.json");
        EXPECT_EQ(Json::parse(prefs)["controlScheme"], 1);
    }

    const Json second = RunGarage(dir.path() / "data", empty, 3, dir.path() / "second.json");
    EXPECT_EQ((*Component(second, kTruck, "Vexa_ControlScheme"))["fields"]["applied"], "Pointer");
    // The setting has to reach the truck's components as well: with Pointer, Vexa_Movement is
    // enabled and JoystickMovement is not.
    EXPECT_EQ((*Component(second, kTruck, "JoystickMovement"))["enabled"], false);
    EXPECT_EQ((*Component(second, kTruck, "Vexa_Movement"))["enabled"], true);
    const Json* label = Component(second, kControlsLabel, "Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["fields"]["text"], "Pointer");
}

// SDL's offscreen video driver: one display of 1024 × 768 at the origin.
class WindowPlacementTest : public ::testing::Test {
protected:
    // The final 0 leaves a driver already set in the environment in place. It has to happen before
    // the suite's first window, as SDL reads the variable when its video part starts. The
    // positions expected below assume the 1024 × 768 display.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override { Preferences::UseInMemory(); }
    void TearDown() override { Preferences::UseInMemory(); }
    static void Store(int x, int y, int w, int h) {
        Preferences::SetInt("windowX", x);
        Preferences::SetInt("windowY", y);
        Preferences::SetInt("windowWidth", w);
        Preferences::SetInt("windowHeight", h);
    }
};

TEST_F(WindowPlacementTest, TheWindowOpensWhereItWasLeftWhenADisplayShowsIt) {
    // Centring halves the space left over: 242 for the default width of 540, and y is 0 because
    // 768 fills the height. A window of 600 × 700 lands at 212, 34. The one left at x = 900 still
    // shows 124 pixels, so it is not moved.
    constexpr int kCentredX = (1024 - 540) / 2;
    struct Case {
        const char* name;
        bool stored;
        int x, y, w, h;                     // what the store holds
        int openX, openY, openW, openH;     // where the window opens
    } cases[] = {
        {"nothing stored: the default, centred", false, 0, 0, 0, 0, kCentredX, 0, 540, 768},
        {"where it was left", true, 100, 40, 600, 700, 100, 40, 600, 700},
        {"partly off the right edge, still reachable", true, 900, 10, 600, 500, 900, 10, 600, 500},
        {"on a display that is gone: centred", true, 5000, 40, 600, 700, (1024 - 600) / 2, 34, 600, 700},
        {"above the display's top: centred", true, 100, -300, 600, 700, (1024 - 600) / 2, 34, 600, 700},
        {"larger than the display: brought within it", true, 0, 0, 3000, 2000, 0, 0, 1024, 768},
        {"a size no window had: the default", true, 100, 40, 20, 700, kCentredX, 0, 540, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored; without it a row that stores nothing, or a changed
        // order of rows, would depend on its neighbours.
        Preferences::DeleteAll();
        if (c.stored) Store(c.x, c.y, c.w, c.h);
        std::unique_ptr<Window> window;
        try {
            window = std::make_unique<Window>(WindowSettingsFromPrefs());
        } catch (const std::exception& e) {
            // Skipping returns from the whole test, so the remaining rows are not tried either.
            GTEST_SKIP() << "no window can be opened here: " << e.what();
        }
        const WindowPlacement p = window->placement();
        EXPECT_EQ(p.width, c.openW);
        EXPECT_EQ(p.height, c.openH);
        EXPECT_EQ(p.x, c.openX);
        EXPECT_EQ(p.y, c.openY);
    }
}

// Sets a position and size, goes fullscreen, then saves; the saved values must be those from
// before fullscreen.
TEST_F(WindowPlacementTest, MovesAndResizesAreRememberedButNotFullscreen) {
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(WindowSettingsFromPrefs());
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no window can be opened here: " << e.what();
    }
    Engine engine(EngineConfig{1, 540, 768});
    SDL_SetWindowPosition(window->sdlWindow(), 30, 20);
    SDL_SetWindowSize(window->sdlWindow(), 500, 600);
    // Events are polled before the switch so that the window has taken in the move and the resize
    // while still windowed. The second poll delivers whatever the switch to fullscreen sends,
    // which must not replace them.
    window->PollEvents(engine);
    window->SetFullscreen(true);
    window->PollEvents(engine);
    RememberWindowPlacement(*window);
    EXPECT_EQ(Preferences::GetInt("windowX"), 30);
    EXPECT_EQ(Preferences::GetInt("windowY"), 20);
    EXPECT_EQ(Preferences::GetInt("windowWidth"), 500);
    EXPECT_EQ(Preferences::GetInt("windowHeight"), 600);

    // The titles depend on the scene name alone: the puzzle puts its own name in front of the
    // common one, the garage shows just the common one.
    EXPECT_EQ(WindowTitleFor("garage"), "Roadside Garage");
    EXPECT_EQ(WindowTitleFor("puzzle"), "Jelly Roll - Roadside Garage");
}

}  // namespace
}  // namespace rs
