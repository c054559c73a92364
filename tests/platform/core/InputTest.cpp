// The input state the backends write and the game reads: a press and a release show for exactly
// the frame they happen in, a hold in between; keys the same; names as input scripts write them.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

using namespace rs;

TEST(Input, PressHoldAndReleaseEachShowForTheirFrames) {
    InputState in;
    struct Frame {
        const char* what;
        bool press, release;   // what the backend reports in the frame
        bool down, held, up;   // what the game reads in it
    };
    const Frame frames[] = {
        {"idle", false, false, false, false, false},
        {"pressed", true, false, true, true, false},
        {"still held", false, false, false, true, false},
        {"pressed again while held", true, false, false, true, false},
        {"released", false, true, false, false, true},
        {"released again", false, true, false, false, false},
        {"pressed and released in one frame", true, true, true, false, true},
    };
    for (const Frame& f : frames) {
        if (f.press) in.PointerPress({10, 20});
        if (f.release) in.PointerRelease({30, 40});
        EXPECT_EQ(in.pointerDown(), f.down) << f.what;
        EXPECT_EQ(in.pointerHeld(), f.held) << f.what;
        EXPECT_EQ(in.pointerUp(), f.up) << f.what;
        in.EndFrame();
    }
    EXPECT_EQ(in.pointerPosition(), Vec2(30, 40)) << "the release's position is the last one";
}

TEST(Input, KeysAndTheEnginesFacade) {
    Engine engine;
    InputState& in = engine.input();
    in.KeyPress(Key::Space);
    in.KeyPress(Key::Space);  // a repeat from the window system is not a second press
    in.KeyPress(Key::None);   // unknown keys are dropped
    EXPECT_TRUE(Input::KeyPressed(Key::Space));
    EXPECT_TRUE(Input::KeyHeld(Key::Space));
    EXPECT_FALSE(Input::KeyPressed(Key::None));
    in.EndFrame();
    EXPECT_FALSE(Input::KeyPressed(Key::Space));
    EXPECT_TRUE(Input::KeyHeld(Key::Space));
    in.KeyRelease(Key::Space);
    EXPECT_TRUE(Input::KeyReleased(Key::Space));
    EXPECT_FALSE(Input::KeyHeld(Key::Space));

    in.PointerPress({5, 6});
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_FALSE(Input::PointerPressed(1)) << "there is one pointer; other buttons never read as pressed";
    EXPECT_EQ(Input::pointerPosition(), Vec3(5, 6, 0));
}

TEST(Input, KeyNamesRoundTripAndIgnoreCase) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
    }
    EXPECT_EQ(KeyFromName("uparrow"), Key::UpArrow);
    EXPECT_EQ(KeyFromName("f1"), Key::F1);
    for (const char* bad : {"", "Up", "F13", "Spacebar", "None"}) EXPECT_EQ(KeyFromName(bad), Key::None) << bad;
    EXPECT_STREQ(KeyName(static_cast<Key>(9999)), "None");
}
