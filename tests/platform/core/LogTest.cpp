// The run's log file: every level in it, and the logs of earlier runs moved along, the oldest
// dropped. (What the console shows is checked through the runner, tests/app/logs.sh.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogFile, HoldsEveryLevelAndKeepsTheLastRuns) {
    TempDir dir;
    LogCapture capture;  // keeps the console quiet
    for (int run = 1; run <= 6; ++run) {
        ASSERT_TRUE(Log::OpenFile(dir.path(), 3, nullptr));
        Log::Debug("run " + std::to_string(run) + " debug");
        Log::Error("run " + std::to_string(run) + " error");
        Log::CloseFile();
    }
    const std::string now = Read(dir.path() / "log.txt");
    EXPECT_NE(now.find("debug   run 6 debug"), std::string::npos) << now;
    EXPECT_NE(now.find("error   run 6 error"), std::string::npos) << now;
    EXPECT_NE(Read(dir.path() / "log.1.txt").find("run 5 debug"), std::string::npos);
    EXPECT_NE(Read(dir.path() / "log.3.txt").find("run 3 debug"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log.4.txt")) << "only three earlier runs are kept";
}

}  // namespace
}  // namespace rs::testing
