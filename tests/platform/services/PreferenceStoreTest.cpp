// The preference store never loses a save: atomic replacement, unreadable files kept aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as given. The stream is a temporary that closes at the end
// of the statement, so the text is in the file before a store opens it.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Looks for "unreadable" in the file name only, so the tests don't depend on the rest of the name
// the store picks.
std::vector<fs::path> Aside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("unreadable") != std::string::npos) out.push_back(e.path());
    return out;
}

// Setters change memory only, and Save writes the file. A second store reads it back, because
// asking the first would only show its own memory.
TEST(PreferenceStore, ValuesReachTheFileOnlyAtSaveAndComeBack) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    PreferenceStore a(file);
    a.Load();
    a.SetInt("Income", 250);
    a.SetString("LastPlayTime", "12/22/2026 8:02:18 PM");
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(a.Save());
    PreferenceStore b(file);
    ASSERT_TRUE(b.Load());
    EXPECT_EQ(b.GetInt("Income"), 250);
    EXPECT_EQ(b.GetString("LastPlayTime"), "12/22/2026 8:02:18 PM");
    EXPECT_EQ(b.GetInt("Missing", 7), 7);
    // A value of the other kind reads as the default.
    EXPECT_EQ(b.GetInt("LastPlayTime", -1), -1);
    EXPECT_EQ(b.GetString("Income", "none"), "none");
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp"));
}

TEST(PreferenceStore, UnreadableFilesAreMovedAsideAndDefaultsUsed) {
    // Among these are cut-off JSON, a root that is not an object, a fraction, a nested object and
    // a number far beyond the 32-bit range. Valid JSON is therefore not enough: one value of an
    // unsupported kind makes the whole file unreadable.
    const char* bad[] = {"{\"Income\": 25", "[1, 2]", "{\"Income\": 2.5}", "{\"Level\": {\"x\": 1}}",
                         "{\"Income\": 99999999999}", "\x00\x01garbage"};
    for (const char* text : bad) {
        TempDir dir;
        fs::path file = dir.path() / "prefs.json";
        Write(file, text);
        LogCapture log;
        PreferenceStore s(file);
        EXPECT_FALSE(s.Load()) << text;
        EXPECT_TRUE(s.values().empty());
        EXPECT_TRUE(log.Contains("unreadable")) << text;
        auto aside = Aside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Read(aside[0]), std::string(text));  // kept for the user as it was
        // A failed load must leave a usable store, and the save shows that the old file no longer
        // stands in the way.
        s.SetInt("Income", 1);
        EXPECT_TRUE(s.Save());
    }
}

TEST(PreferenceStore, CrashBetweenWriteAndRenameLeavesTheOldFile) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    PreferenceStore s(file);
    s.SetInt("Income", 100);
    ASSERT_TRUE(s.Save());
    // What a crash after writing the temporary file but before the rename leaves behind.
    Write(dir.path() / "prefs.json.tmp", "{\"Income\": 2");
    // Load must read prefs.json and ignore the half-written temporary file, so the value is still
    // 100.
    PreferenceStore after(file);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetInt("Income"), 100);
    after.SetInt("Income", 200);
    // The leftover temporary file must not block the next save. A fresh store then reads 200, so
    // the new content did reach the real file.
    ASSERT_TRUE(after.Save());
    PreferenceStore again(file);
    again.Load();
    EXPECT_EQ(again.GetInt("Income"), 200);
}

TEST(PreferenceStore, FailedSaveKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    PreferenceStore s(file);
    s.SetInt("Income", 100);
    ASSERT_TRUE(s.Save());
    // A folder where the temporary file must go makes the write fail.
    fs::create_directory(dir.path() / "prefs.json.tmp");
    s.SetInt("Income", 200);
    // Capture starts after the good save, so an error found in it comes from the failing one.
    LogCapture log;
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(log.errors().empty());
    // The value 200 exists only in the memory of s. A new store shows what is on disk, which must
    // still be the 100 from the last good save.
    PreferenceStore again(file);
    again.Load();
    EXPECT_EQ(again.GetInt("Income"), 100);
}

}  // namespace
}  // namespace rs::testing
