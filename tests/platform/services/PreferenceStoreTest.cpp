// The preference store never loses a save: atomic replacement, unreadable files kept aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;

// Drives a PreferenceStore against real files in a temporary directory and checks what is on disk
// after each step. Write plants a file as a past run might have left it, Read and Aside look at
// what Load or Save did to the directory, and a second store on the same path stands in for the
// next start of the program. LogCapture is created before Load so that the warnings Load gives are
// caught.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<fs::path> Aside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("unreadable") != std::string::npos) out.push_back(e.path());
    return out;
}

TEST(PreferenceStore, ValuesReachTheFileOnlyAtSaveAndComeBack) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    PreferenceStore a(file);
    a.Load();
    a.SetInt("Income", 250);
    a.SetString("LastPlayTime", "12/22/2026 8:02:18 PM");
    // Setters change memory alone, so a value set but not saved must leave no file behind.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(a.Save());
    PreferenceStore b(file);
    ASSERT_TRUE(b.Load());
    EXPECT_EQ(b.GetInt("Income"), 250);
    EXPECT_EQ(b.GetString("LastPlayTime"), "12/22/2026 8:02:18 PM");
    // The second argument is what a key that was never stored reads as.
    EXPECT_EQ(b.GetInt("Missing", 7), 7);
    // A value of the other kind reads as the default.
    EXPECT_EQ(b.GetInt("LastPlayTime", -1), -1);
    EXPECT_EQ(b.GetString("Income", "none"), "none");
    // Save goes through a temporary file, and a successful one must leave nothing of it in the
    // directory.
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(PreferenceStore, UnreadableFilesAreMovedAsideAndDefaultsUsed) {
    const char* bad[] = {"{\"Income\": 25", "[1, 2]", "\x00\x01garbage", "{\"Income\": 1,}"};
    for (const char* text : bad) {
        // A new directory for each text, so that exactly one file set aside can be expected below.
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
        // A failed Load must leave a usable store: values can be set and saved to the original
        // path, which the move has freed.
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
    // The half-written temporary file must be ignored: Income reads 100 from the real file, not 2
    // from the leftover.
    PreferenceStore after(file);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetInt("Income"), 100);
    after.SetInt("Income", 200);
    // The leftover still occupies the temporary name, and Save has to succeed despite it.
    ASSERT_TRUE(after.Save());
    PreferenceStore again(file);
    again.Load();
    EXPECT_EQ(again.GetInt("Income"), 200);
}

// One value of an unexpected kind used to make the whole file unreadable, resetting all progress:
// now only that key reads as its default, named in a warning, and the file is kept as it was.
TEST(PreferenceStore, AValueOfAnUnexpectedKindCostsOnlyThatKey) {
    // `value` is the JSON text put into the file and `shown` is how the warning must print it.
    // They differ for the object, which loses its space. The whole numbers listed lie outside the
    // 32-bit signed range, for example 1099511627776, which is 2^40.
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"1.5", "1.5"},   {"true", "true"}, {"null", "null"}, {"1099511627776", "1099511627776"},
                 {"-3000000000", "-3000000000"}, {"18446744073709551615", "18446744073709551615"},
                 {"{\"x\": 1}", "{\"x\":1}"}, {"[1]", "[1]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        fs::path file = dir.path() / "prefs.json";
        const std::string text = std::string("{\"Experience\": 120, \"Income\": ") + c.value + ", \"Level\": 3, \"Name\": \"Jo\"}";
        Write(file, text);
        LogCapture log;
        PreferenceStore s(file);
        EXPECT_TRUE(s.Load());
        EXPECT_EQ(s.GetInt("Income", 7), 7);
        EXPECT_EQ(s.GetInt("Experience"), 120);
        EXPECT_EQ(s.GetInt("Level"), 3);
        EXPECT_EQ(s.GetString("Name"), "Jo");
        // Counted after the getters have run, so reading the rejected key must not log again. Load
        // gives one line for the key and one for the kept copy.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_THAT(log.lines()[0], ::testing::HasSubstr("\"Income\" (" + std::string(c.shown) + ")"));
        EXPECT_THAT(log.lines()[1], ::testing::HasSubstr("kept in"));
        std::vector<fs::path> kept;
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("prefs.json.kept-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Read(kept[0]), text);
        EXPECT_EQ(Read(file), text) << "the file itself is untouched until the next save";
    }
}

}  // namespace
}  // namespace rs::testing
