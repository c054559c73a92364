// A full disk (a file-size limit, SIGXFSZ ignored as the runner does) fails a save: the old file
// stays as it was, the error is logged, and the game plays on and saves once there is room again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteOldFile(const fs::path& dir, const std::string& notes) {
    PreferenceStore old(dir / "prefs.json");
    old.SetInt("Income", 250);
    old.SetString("Notes", notes);
    ASSERT_TRUE(old.Save());
}

// What the child checks, one exit code per broken promise, so the parent can say which.
int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "child: %s\n", what.c_str());
    return code;
}

struct Limit {
    const char* name;
    rlim_t bytes;
};

class FullDisk : public ::testing::TestWithParam<Limit> {};

TEST_P(FullDisk, SaveFailsKeepsTheOldFileLogsAndPlayGoesOn) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    WriteOldFile(dir.path(), "short");
    const std::string oldBytes = Slurp(file);
    ASSERT_LT(oldBytes.size(), 1024u);

    ChildResult r = RunInChild(
        [&]() -> int {
            LogCapture log;
            Preferences::Open(dir.path());
            Engine engine;
            SceneLoader::LoadText(engine, R"({ "objects": [ { "name": "Garage" } ] })");
            RunFrames(engine, 5);
            Preferences::SetInt("Income", 900);
            Preferences::SetString("Notes", std::string(4096, 'n'));  // more than the disk has room for
            if (Preferences::Save()) return Fail(10, "the save claimed success");
            if (log.errors().empty()) return Fail(11, "no error logged");
            const std::string error = log.errors().back();
            if (error.find("preferences not saved") == std::string::npos || error.find("File too large") == std::string::npos)
                return Fail(12, "the error does not say what happened: " + error);
            if (Slurp(file) != oldBytes) return Fail(13, "the old file changed");
            if (fs::exists(dir.path() / "prefs.json.tmp")) return Fail(14, "the temporary file was left behind");
            RunFrames(engine, 5);
            if (engine.time().frameCount != 10) return Fail(15, "the game stopped");
            if (Preferences::GetInt("Income") != 900) return Fail(16, "the values in play were lost");
            // Room again (the soft limit goes back up to the hard one): the next save goes through.
            rlimit room{};
            ::getrlimit(RLIMIT_FSIZE, &room);
            room.rlim_cur = room.rlim_max;
            ::setrlimit(RLIMIT_FSIZE, &room);
            if (!Preferences::Save()) return Fail(17, "the save after the disk had room failed");
            PreferenceStore again(file);
            if (!again.Load() || again.GetInt("Income") != 900 || again.GetString("Notes").size() != 4096)
                return Fail(18, "the later save did not hold the values");
            return 0;
        },
        GetParam().bytes);
    EXPECT_TRUE(r.exited && r.code == 0) << r.Describe();
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDisk,
                         ::testing::Values(Limit{"NoRoomAtAll", 0}, Limit{"RoomForPartOfTheFile", 1024}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FullDisk, RunnerLogsTheFailedSaveAtQuitAndExitsCleanly) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    WriteOldFile(data, std::string(3000, 'p'));
    const std::string oldBytes = Slurp(data / "prefs.json");

    ChildResult r = RunProgram(ROADSIDE_RUNNER, {"--headless", "--frames", "20", "--data-dir", data.string()}, dir.path(),
                               rlim_t{1024});
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.code, 0) << r.Describe();
    EXPECT_THAT(r.err, HasSubstr("preferences not saved"));
    EXPECT_THAT(r.err, HasSubstr("File too large"));
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    EXPECT_EQ(Slurp(data / "prefs.json"), oldBytes);
    EXPECT_FALSE(fs::exists(data / "prefs.json.tmp"));
}

}  // namespace
}  // namespace rs::testing
