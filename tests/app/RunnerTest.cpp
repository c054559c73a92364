// The runner's command line and input scripts reject bad input with a message that says where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InputScript.h"
#include "Runner.h"

namespace rs {
namespace {

using ::testing::HasSubstr;

// The script lists frame 2 before frame 1 with a blank line between, so parsing has to accept
// both, and Feed has to pick events by frame number and not by their order in the text. The
// lowercase "h" must map to Key::H.
TEST(InputScript, FeedsEachFramesEventsBeforeThatFrame) {
    InputScript s = InputScript::Parse(
        "{\"frame\": 2, \"pointer\": \"down\", \"x\": 10, \"y\": 20}\n"
        "\n"
        "{\"frame\": 1, \"key\": \"h\", \"action\": \"down\"}\n"
        "{\"frame\": 3, \"joystick\": [0.5, -2]}\n"
        "{\"frame\": 3, \"pointer\": \"up\", \"x\": 11, \"y\": 21}\n",
        "moves.jsonl");
    InputState in;
    s.Feed(1, in);
    EXPECT_TRUE(in.KeyPressed(Key::H));
    EXPECT_FALSE(in.pointerHeld());
    // Closes frame 1 before the next Feed. H gets no "up" event in the script, so it must still
    // read as held in frame 2.
    in.EndFrame();
    s.Feed(2, in);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
    EXPECT_TRUE(in.KeyHeld(Key::H));
    in.EndFrame();
    // Frame 3 has two entries, and this one call must deliver both the joystick override and the
    // pointer release.
    s.Feed(3, in);
    EXPECT_TRUE(in.pointerUp());
    ASSERT_TRUE(in.joystickOverride().has_value());
    EXPECT_EQ(*in.joystickOverride(), Vec2(0.5f, -1.0f));  // clamped to the stick's range
}

TEST(InputScript, BadLinesNameFileLineAndProblem) {
    struct Case {
        const char* line;
        const char* problem;
    };
    // Each row breaks one rule. Frame 0 is refused, so 1 is the lowest frame used here, and
    // "Hyper" starts with the valid name H, so matching a prefix is not enough.
    const Case cases[] = {
        {"{\"frame\": 1, \"pointer\": \"down\", \"x\": 1}", "\"y\" must be a number"},
        {"{\"pointer\": \"down\", \"x\": 1, \"y\": 2}", "\"frame\""},
        {"{\"frame\": 0, \"key\": \"H\", \"action\": \"down\"}", "\"frame\""},
        {"{\"frame\": 1, \"key\": \"Hyper\", \"action\": \"down\"}", "unknown key \"Hyper\""},
        {"{\"frame\": 1, \"key\": \"H\", \"action\": \"tap\"}", "\"action\""},
        {"{\"frame\": 1, \"joystick\": [1]}", "[H, V]"},
        {"{\"frame\": 1}", "exactly one of"},
        {"{\"frame\": 1, \"key\": \"H\", \"action\": \"up\", \"speed\": 3}", "unknown key \"speed\""},
        {"{\"frame\": 1, ", "not valid JSON"},
        {"[1, 2]", "JSON object"},
    };
    for (const Case& c : cases) {
        try {
            InputScript::Parse(std::string("{\"frame\": 1, \"key\": \"V\", \"action\": \"down\"}\n") + c.line, "s.jsonl");
            // Reached only if Parse returns without throwing; the failure is non-fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const InputScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr("s.jsonl:2: ")) << c.line;
            EXPECT_THAT(e.what(), HasSubstr(c.problem)) << c.line;
        }
    }
}

TEST(RunOptions, ParsesFlagsAndRejectsBadValues) {
    std::string error;
    auto o = ParseRunOptions({"--headless", "--frames", "10", "--dt", "0.02", "--seed", "7", "--scene", "garage",
                              "--data-dir", "/tmp/x", "--dump-state", "d.json"},
                             error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(*o->frames, 10u);
    EXPECT_FLOAT_EQ(o->dt, 0.02f);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->scene, "garage");
    // "1e30" is a well-formed number but far beyond any 64-bit count, and "nan" compares false
    // against every bound. The lone "--frames" has no value after it.
    for (auto bad : std::vector<std::vector<std::string>>{
             {"--frames", "ten"}, {"--frames", "-1"}, {"--frames", "1e30"}, {"--frames", "nan"}, {"--frames"},
             {"--at-frame", "1e300"}, {"--dt", "0"}, {"--seed", "1.5"}, {"--fly"}}) {
        EXPECT_FALSE(ParseRunOptions(bad, error).has_value()) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace rs
