// The real runner given broken files: a bad scene, build list, prefab or input script stops it
// with one clear line naming the file and what is wrong, and an error exit; a bad preference file
// is moved aside and the game starts fresh. Never a crash, a hang or a sanitizer report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "ChildProcess.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Parent folders are made first because ofstream creates none and would fail without a word. The
// stream is a temporary, so it is closed, and the bytes written out, by the end of the statement,
// before any runner starts.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A file that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a failed text match in the check that follows.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Ten frames let a run that is not refused end by itself; the preference test relies on that
// number when it looks for frame 10 in the dumped state. The caller's arguments go after the
// shared ones.
ChildResult Runner(const TempDir& dir, std::vector<std::string> args) {
    std::vector<std::string> all{"--headless", "--frames", "10", "--data-dir", (dir.path() / "data").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(ROADSIDE_RUNNER, all, dir.path());
}

// The ASSERT returns from this helper only, so a loop that calls it still goes on to its next case
// after a fatal failure here.
void ExpectCleanRefusal(const ChildResult& r, int code, const std::vector<std::string>& mentions) {
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.code, code) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    // Each text is searched for on its own in the whole error output, so neither their order nor
    // their being on one line is checked.
    for (const auto& m : mentions) EXPECT_THAT(r.err, HasSubstr(m));
}

// The cases fill these fields by position, so a new field belongs at the end with a default, as
// brokenFile has, or every row must change.
struct SceneCase {
    const char* name;
    std::optional<std::string> boot;  // scenes/boot.json; none: no such file
    const char* buildList;            // scenes/build.json
    std::vector<const char*> mentions;
    const char* brokenFile = "scenes/boot.json";  // the file the message must name
};

// The fixture holds nothing of its own; it only lets each SceneCase run as a separate test, named
// after the row.
class BadSceneFiles : public ::testing::TestWithParam<SceneCase> {};

TEST_P(BadSceneFiles, StopTheRunnerNamingFileAndProblem) {
    const SceneCase& c = GetParam();
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    // The build list is written for every case, but boot.json only when the case has text for it.
    // MissingScene therefore lists a scene whose file is not there.
    Write(assets / "scenes" / "build.json", c.buildList);
    if (c.boot) Write(assets / "scenes" / "boot.json", *c.boot);
    // A sound prefab, so InstanceIdOutOfRange can fail only on the id of the instance that uses
    // it.
    Write(assets / "prefabs" / "sign.json", R"({ "root": { "id": 1, "name": "Sign" } })");
    // The comma before the closing brace is meant: JSON does not allow it. Only BrokenPrefab
    // refers to this file, and it sets brokenFile so that the message must name the prefab and not
    // the scene.
    Write(assets / "prefabs" / "cracked.json", R"({ "root": { "id": 1, "name": "Sign", } })");
    ChildResult r = Runner(dir, {"--assets", assets.string()});
    std::vector<std::string> mentions{(assets / c.brokenFile).string()};
    for (const char* m : c.mentions) mentions.emplace_back(m);
    ExpectCleanRefusal(r, 1, mentions);
}

// The sound build list, used by every case except BrokenBuildList.
const char* const kBuild = R"({ "scenes": ["boot"] })";

// A scene whose objects nest `levels` deep.
std::string Nested(int levels) {
    // The innermost empty object is level 1 and each pass wraps one more around it, so there are
    // levels - 1 passes. Nested(2) makes one pass and puts { "children": [ {} ] } in the objects
    // list; Nested(101) makes 100 and ends one level past the 100 that the message names.
    std::string text = "{}";
    for (int i = 1; i < levels; ++i) text = "{ \"children\": [ " + text + " ] }";
    return "{ \"objects\": [ " + text + " ] }";
}

// The numbers sit on different sides of different limits. 1e400 is too big for a double, so it
// counts as invalid JSON. 9223372036854775807 fits a 64-bit integer but is over 9007199254740991
// (2^53 - 1), the limit the message must quote. InstanceIdOutOfRange uses exactly that limit, and
// is still refused because the object is a prefab instance, with a message of its own. Row names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runner, BadSceneFiles,
    ::testing::Values(
        SceneCase{"NotJson", R"({ "objects": [ { "name": "A", } ] })", kBuild, {"not valid JSON", "line 1"}},
        SceneCase{"NumberTooBig", R"({ "objects": [ { "id": 1e400 } ] })", kBuild, {"not valid JSON", "1e400"}},
        SceneCase{"UnknownType", R"({ "objects": [ { "id": 3, "name": "Lift", "components": [ { "type": "Hoist" } ] } ] })",
                  kBuild, {"\"Lift\"", "Hoist", "unknown behaviour type"}},
        SceneCase{"IdOutOfRange", R"({ "objects": [ { "id": 9223372036854775807, "name": "Far" } ] })", kBuild,
                  {"\"Far\"", "\"id\"", "9007199254740991"}},
        SceneCase{"InstanceIdOutOfRange", R"({ "objects": [ { "id": 9007199254740991, "prefab": "sign.json" } ] })",
                  kBuild, {"sign.json", "needs an id up to"}},
        SceneCase{"NestedTooDeep", Nested(101), kBuild, {"nested more than 100 levels"}},
        SceneCase{"MissingPrefab", R"({ "objects": [ { "id": 4, "prefab": "awning.json" } ] })", kBuild,
                  {"awning.json", "not found"}},
        SceneCase{"BrokenPrefab", R"({ "objects": [ { "id": 4, "prefab": "cracked.json" } ] })", kBuild,
                  {"not valid JSON"}, "prefabs/cracked.json"},
        SceneCase{"MissingScene", std::nullopt, kBuild, {"cannot be read"}},
        SceneCase{"BrokenBuildList", R"({ "objects": [] })", R"({ "scenes": ["boot" })", {"not valid JSON"},
                  "scenes/build.json"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BadInputScripts, StopTheRunnerNamingFileLineAndProblem) {
    struct Case {
        const char* name;
        const char* secondLine;
        const char* problem;
    };
    // The two large numbers fail at different stages: 1e300 fits a double, so the line parses and
    // x is then out of range, while 1e999 does not fit and the line is refused as JSON.
    const Case cases[] = {
        {"NotJson", "{\"frame\": 2, \"key\": ", "not valid JSON"},
        {"UnknownKey", "{\"frame\": 2, \"key\": \"Hyper\", \"action\": \"down\"}", "unknown key \"Hyper\""},
        {"PositionOutOfRange", "{\"frame\": 2, \"pointer\": \"down\", \"x\": 1e300, \"y\": 0}", "\"x\" is out of range"},
        {"NumberTooBig", "{\"frame\": 2, \"pointer\": \"down\", \"x\": 1e999, \"y\": 0}", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path script = dir.path() / "moves.jsonl";
        // The first line is valid, so the message must carry the number 2: lines count from 1, and
        // a reader that always reported the first line would fail here.
        Write(script, std::string("{\"frame\": 1, \"key\": \"H\", \"action\": \"down\"}\n") + c.secondLine + "\n");
        ExpectCleanRefusal(Runner(dir, {"--input-script", script.string()}), 1, {script.string() + ":2: ", c.problem});
    }
    // A script that does not exist has no line to point at, so only its path and the reason are
    // expected.
    TempDir dir;
    const fs::path missing = dir.path() / "none.jsonl";
    ExpectCleanRefusal(Runner(dir, {"--input-script", missing.string()}), 1, {missing.string(), "cannot be read"});
}

// Unlike a bad scene or script, a bad preference file must not stop the game: the exit code is 0
// and the trouble appears only in the error output.
TEST(BadPreferenceFile, IsMovedAsideAndTheGameStartsFresh) {
    // Each way a preference file can be unreadable, made in the data folder. A FIFO used to hang the
    // start; a file of many megabytes took minutes to load.
    const struct {
        const char* name;
        // A function and not a text, because some cases are no regular file at all. Binary passes
        // the length 3 since its first byte is a NUL, which would otherwise end the string at
        // once. Over16MB writes 17 << 20 = 17825792 letters, past a limit of 16 MB.
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"NotJson", [](const fs::path& f) { Write(f, "{\"Income\": 25"); }},
        {"NotAnObject", [](const fs::path& f) { Write(f, "[1, 2]"); }},
        {"Binary", [](const fs::path& f) { Write(f, std::string("\0\xff\xfe", 3)); }},
        {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"Folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
        {"Over16MB", [](const fs::path& f) { Write(f, "{\"Notes\": \"" + std::string(17u << 20, 'n') + "\"}"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        fs::create_directories(data);
        c.make(data / "prefs.json");
        // symlink_status looks at the entry without opening it. Only a regular file is then read,
        // because opening a FIFO that has no writer would block the test itself.
        const auto before = fs::symlink_status(data / "prefs.json").type();
        const std::string bytes = before == fs::file_type::regular ? Slurp(data / "prefs.json") : "";
        ChildResult r = Runner(dir, {"--dump-state", (dir.path() / "state.json").string()});
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.code, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
        EXPECT_THAT(r.err, HasSubstr((data / "prefs.json").string() + " is unreadable"));
        EXPECT_THAT(r.err, HasSubstr("starting from defaults"));
        // Exactly one entry may start with the prefix; what follows it is left open. The count is
        // asserted because aside[0] is used straight after.
        std::vector<fs::path> aside;
        for (auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), before) << "the player's file is kept as it was";
        if (before == fs::file_type::regular) {
            EXPECT_EQ(Slurp(aside[0]), bytes);
        }
        EXPECT_THAT(Slurp(dir.path() / "state.json"), HasSubstr("\"frame\": 10")) << "the game played every frame";
        // The fresh store was saved at quit and reads back.
        EXPECT_THAT(Slurp(data / "prefs.json"), ::testing::StartsWith("{"));
    }
}

// One value of the wrong kind costs that key only, not the whole save.
TEST(BadPreferenceFile, AValueOfTheWrongKindKeepsEveryOtherValue) {
    // None of these is an int: a fraction, a boolean, a null, and 1099511627776 (2^40), which is
    // whole but far above the 32-bit maximum of 2147483647.
    for (const char* value : {"2.5", "true", "null", "1099511627776"}) {
        SCOPED_TRACE(value);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        Write(data / "prefs.json", std::string("{\"Income\": ") + value + ", \"Experience\": 130, \"canSFX\": 0}");
        ChildResult r = Runner(dir, {});
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.code, 0) << r.Describe();
        EXPECT_THAT(r.err, HasSubstr("\"Income\""));
        EXPECT_THAT(r.err, HasSubstr("reads as its default"));
        const std::string saved = Slurp(data / "prefs.json");
        EXPECT_THAT(saved, HasSubstr("\"Experience\": 130"));
        EXPECT_THAT(saved, HasSubstr("\"canSFX\": 0"));
        // Each comparison adds 0 or 1, so this counts the entries whose name starts with
        // prefs.json.kept-. One is expected, since the value that could not be used would
        // otherwise be gone after the save.
        int kept = 0;
        for (auto& e : fs::directory_iterator(data)) kept += e.path().filename().string().rfind("prefs.json.kept-", 0) == 0;
        EXPECT_EQ(kept, 1);
    }
}

// Exit code 2 marks a mistake on the command line, against 1 for a broken file.
TEST(BadCommandLine, SceneNotInTheBuildListIsAUsageError) {
    TempDir dir;
    ExpectCleanRefusal(Runner(dir, {"--scene", "attic"}), 2, {"attic", "build list"});
}

}  // namespace
}  // namespace rs::testing
