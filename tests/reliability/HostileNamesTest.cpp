// The real runner given names the file system refuses or that lead outside its folders: each is
// reported like any bad scene (file, object, field) with an error exit — never the uncaught
// exception (exit 134) that a long prefab name, a prefab link loop or a long --scene used to end in.
// And what it writes in the data folder it never writes through a link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "ChildProcess.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The missing folders on the way are created, and an existing file is replaced, which lets a case
// overwrite the sound scene or build list set up before it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// Opening follows symbolic links, and a file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The frame count is fixed at ten here, so a test that needs a longer game calls RunProgram
// itself.
ChildResult Runner(const TempDir& dir, std::vector<std::string> args) {
    std::vector<std::string> all{"--headless", "--frames", "10", "--data-dir", (dir.path() / "data").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(ROADSIDE_RUNNER, all, dir.path());
}

// The quotes around the name come from the two raw strings: the first ends with one and the second
// begins with one. The name goes in without escaping, so it must hold no quote or backslash. The
// instance is the first object, hence objects[0] in the expected messages.
std::string Instance(const std::string& prefab) {
    return R"({ "objects": [ { "id": 4, "name": "Sign", "prefab": ")" + prefab + R"(" } ] })";
}

TEST(HostileNames, AreReportedLikeAnyBadSceneNamingFileObjectAndField) {
    // 305 bytes with the extension, over the 255 that common Linux file systems allow for one
    // name, so the system itself refuses it.
    const std::string longName = std::string(300, 'p') + ".json";
    struct Case {
        const char* name;
        // Called once the sound assets are in place, so each case changes only the one thing it is
        // about.
        std::function<void(const fs::path& assets)> make;
        std::vector<std::string> args;
        // 1 when a file is at fault, 2 when the --scene option is.
        int code;
        std::vector<std::string> mentions;  // "@" stands for the assets folder
    };
    const Case cases[] = {
        {"PrefabNameTooLong", [&](const fs::path& a) { Write(a / "scenes/boot.json", Instance(longName)); }, {}, 1,
         {"@/scenes/boot.json", "objects[0]", "prefab \"" + longName + "\"", "File name too long"}},
        {"PrefabLinkLoop",
         [](const fs::path& a) {
             // A relative link target is resolved from the link's own folder, so loop.json points
             // to itself and following it never ends. The system's error text for this speaks of
             // symbolic links, which is the part looked for.
             Write(a / "scenes/boot.json", Instance("loop.json"));
             fs::create_symlink("loop.json", a / "prefabs/loop.json");
         },
         {}, 1, {"@/scenes/boot.json", "objects[0]", "prefab \"loop.json\"", "symbolic links"}},
        {"PrefabIsAFifo",
         [](const fs::path& a) {
             // Opening a FIFO to read waits for a writer, and none ever comes here, so the runner
             // has to find out what the entry is before it reads it.
             Write(a / "scenes/boot.json", Instance("pipe.json"));
             ::mkfifo((a / "prefabs/pipe.json").c_str(), 0644);
         },
         {}, 1, {"@/scenes/boot.json", "objects[0]", "prefab \"pipe.json\"", "not a regular file"}},
        {"PrefabIsAFolder",
         [](const fs::path& a) {
             Write(a / "scenes/boot.json", Instance("box.json"));
             fs::create_directories(a / "prefabs/box.json");
         },
         {}, 1, {"objects[0]", "prefab \"box.json\"", "is a folder"}},
        {"SceneIsAFolder",
         [](const fs::path& a) {
             // The loop has already written a sound boot.json, and no folder can be made while a
             // file holds the name.
             fs::remove(a / "scenes/boot.json");
             fs::create_directories(a / "scenes/boot.json");
         },
         {}, 1,
         {"@/scenes/boot.json", "is a folder"}},
        {"BuildListLeavesTheAssets", [](const fs::path& a) { Write(a / "scenes/build.json", R"({"scenes": ["boot", "../../x"]})"); },
         {}, 1, {"@/scenes/build.json", "scenes[1]", "\"../../x\" is not a scene name"}},
        {"BuildListAbsolute", [](const fs::path& a) { Write(a / "scenes/build.json", R"({"scenes": ["/etc/passwd"]})"); },
         {}, 1, {"@/scenes/build.json", "scenes[0]", "is not a scene name"}},
        {"BuildListSubfolder", [](const fs::path& a) { Write(a / "scenes/build.json", R"({"scenes": ["boot", "a/b"]})"); },
         {}, 1, {"scenes[1]", "\"a/b\" is not a scene name"}},
        {"SceneOptionTooLong", [](const fs::path&) {}, {"--scene", std::string(300, 's')}, 2,
         {"--scene: no scene \"" + std::string(300, 's') + "\""}},
        {"SceneOptionAPath", [](const fs::path&) {}, {"--scene", "../scenes/boot"}, 2, {"--scene: no scene \"../scenes/boot\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path assets = dir.path() / "assets";
        Write(assets / "scenes/build.json", R"({ "scenes": ["boot"] })");
        Write(assets / "scenes/boot.json", R"({ "objects": [ { "name": "Garage" } ] })");
        Write(assets / "x.json", R"({ "objects": [] })");  // what "../../x" would reach from scenes/
        fs::create_directories(assets / "prefabs");
        // This must come after the sound files are written, or they would overwrite what the case
        // has broken.
        c.make(assets);
        std::vector<std::string> args{"--assets", assets.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildResult r = Runner(dir, args);
        // Here the ASSERT stands in the test body, so a run that does not exit normally ends the
        // whole test and the remaining cases are not tried.
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.code, c.code) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
        // Taken by copy because the text is rewritten: "@/scenes/boot.json" becomes the temporary
        // assets folder followed by "/scenes/boot.json".
        for (std::string m : c.mentions) {
            if (m[0] == '@') m = assets.string() + m.substr(1);
            EXPECT_THAT(r.err, HasSubstr(m));
        }
    }
}

TEST(HostileNames, AnInputScriptThatIsNoFileIsRefused) {
    TempDir dir;
    fs::create_directories(dir.path() / "moves");
    ::mkfifo((dir.path() / "pipe").c_str(), 0644);
    // A folder and a FIFO are given in turn. Only the start of the reason, ": is", is matched, so
    // one check serves both.
    for (const char* name : {"moves", "pipe"}) {
        SCOPED_TRACE(name);
        ChildResult r = Runner(dir, {"--input-script", (dir.path() / name).string()});
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.code, 1) << r.Describe();
        EXPECT_THAT(r.err, HasSubstr((dir.path() / name).string() + ": is"));
    }
}

// Links planted in the data folder: the analytics file, and leftover temporaries of a save.
TEST(HostileNames, TheRunnerWritesNothingThroughALinkInTheDataFolder) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    // The target lies beside the data folder, not in it, and its text is the evidence: any write
    // through one of the links would change it.
    const fs::path outside = dir.path() / "someone-elses.txt";
    Write(outside, "not yours");
    fs::create_symlink(outside, data / "analytics.jsonl");
    for (int i : {1, 2, 99999}) fs::create_symlink(outside, data / ("prefs.json.tmp-" + std::to_string(i)));
    fs::create_symlink(outside, data / "prefs.json.tmp");
    // Runner would stop after ten frames; this game plays 3000 with the built-in player, so that
    // there is progress to save and analytics to write.
    ChildResult r = RunProgram(ROADSIDE_RUNNER,
                               {"--headless", "--autoplay", "--scene", "garage", "--frames", "3000", "--data-dir", data.string()},
                               dir.path());
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.code, 0) << r.Describe();
    EXPECT_EQ(Slurp(outside), "not yours");
    // The refusal is logged but does not end the game, which still exits with 0 and saves its
    // preferences.
    EXPECT_THAT(r.err, HasSubstr("analytics.jsonl: is a symbolic link, not written through"));
    EXPECT_THAT(Slurp(data / "prefs.json"), HasSubstr("\"Income\""));
    // No name containing prefs.json.tmp may remain, which covers the four planted links as well as
    // any temporary file of the runner's own saves.
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("prefs.json.tmp"), std::string::npos) << "left: " << e.path();
}

// A saved level number at the int's limit used to overflow at every start of the puzzle.
TEST(HostileNames, APuzzleLevelAtTheIntsLimitStartsAndSaturates) {
    TempDir dir;
    // 2147483647 is 2^31 - 1, the largest 32-bit int, so adding one to it as an int is undefined
    // behaviour, which a sanitizer build can report.
    Write(dir.path() / "data/prefs.json", R"({"currentLevel": 2, "progressedLevels": 2147483647, "Income": 2147483647})");
    ChildResult r = Runner(dir, {"--scene", "puzzle", "--dump-state", (dir.path() / "state.json").string()});
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.code, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    // The label shows the level after the saved one, 2147483647 + 1 = 2147483648, which needs a
    // type wider than int. The saved value must stay at the maximum, not wrap to a negative
    // number.
    EXPECT_THAT(Slurp(dir.path() / "state.json"), HasSubstr("\"text\": \"2147483648\"")) << "the next level's label";
    EXPECT_THAT(Slurp(dir.path() / "data/prefs.json"), HasSubstr("\"progressedLevels\": 2147483647"));
}

}  // namespace
}  // namespace rs::testing
