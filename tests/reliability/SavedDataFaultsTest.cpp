// Faults of saved data found while hardening it, each pinned by the case that showed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/services/PreferenceStore.h"
#include "ChildProcess.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;

// The name of a file moved aside carries a stamp of whole seconds; a second unreadable file in
// the same second used to be renamed over the first, losing it.
TEST(SavedDataFaults, UnreadableFilesMovedAsideInOneSecondAreAllKept) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    const std::string versions[] = {"{\"Income\": 1", "{\"Income\": 2", "{\"Income\": 3"};
    LogCapture quiet;
    for (const std::string& text : versions) {
        std::ofstream(file, std::ios::binary) << text;
        PreferenceStore s(file);
        EXPECT_FALSE(s.Load());
    }
    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir.path())) kept.push_back(ReadWhole(e.path()));
    EXPECT_THAT(kept, ::testing::UnorderedElementsAreArray(versions));
}

// A string that is not valid UTF-8 used to make the save throw (and so lose every value).
TEST(SavedDataFaults, AStringThatIsNotUtf8StillSavesWithEveryOtherValue) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    PreferenceStore s(file);
    s.SetInt("Income", 250);
    s.SetString("Name", "caf\xe9");  // Latin-1, not UTF-8
    ASSERT_TRUE(s.Save());
    PreferenceStore again(file);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetInt("Income"), 250);
    EXPECT_EQ(again.GetString("Name"), "caf\xef\xbf\xbd");  // the bad byte became U+FFFD
}

}  // namespace
}  // namespace rs::testing
