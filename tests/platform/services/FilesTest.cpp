// What the game writes in its data folder, with hostile things already there: links and folders at
// the temporary names, a link at the analytics file, a broken last line, a disk full mid-line, a
// second copy of the game, no home folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/services/Analytics.h"
#include "platform/services/Files.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the preference, analytics and lock code against real files in a temporary folder, and
// compares the bytes on disk afterwards. The usual pattern is to plant something in the way, do
// one save or append, then read back both the target and a bystander file that must not change.
// Files are written and read in binary so that the comparison is exact. Preferences and Analytics
// are used through static calls, so their tests close them or switch them back to memory when
// done.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// A file that cannot be opened reads as an empty string, the same as an empty file, so callers to
// whom the difference matters must check for it.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What this process's save would first use as its temporary.
fs::path OwnTemporary(const fs::path& file) {
    // This has to match the name the save picks, or the planted obstacles would stand beside its
    // path instead of in it. For process 1234 the name ends in "-1234".
    return file.parent_path() / (TemporaryPrefix(file) + "-" + std::to_string(::getpid()));
}

// Plants an obstacle at the first temporary name and a link at the next, then saves. The save must
// succeed, leave the outside file alone and put a regular file in place.
TEST(SaveTemporary, WhateverStandsAtTheTemporaryNameTheSaveNeverWritesThroughIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& tmp, const fs::path& outside)> plant;
        bool reported;  // a temporary that cannot be removed is reported
    };
    // Links and plain files can be unlinked, so they go silently. A folder is left standing and
    // reported, even when empty, and the save has to go round it by another name.
    const Case cases[] = {
        {"LinkToAFileOutside", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, t); }, false},
        {"DanglingLink", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o.string() + "-none", t); }, false},
        {"LinkToAFolder", [](const fs::path& t, const fs::path& o) { fs::create_directory_symlink(o.parent_path(), t); }, false},
        {"LinkToItself", [](const fs::path& t, const fs::path&) { fs::create_symlink(t.filename(), t); }, false},
        {"StaleFile", [](const fs::path& t, const fs::path&) { Write(t, "{\"Income\": 3"); }, false},
        {"EmptyFolder", [](const fs::path& t, const fs::path&) { fs::create_directory(t); }, true},
        {"FolderWithFiles", [](const fs::path& t, const fs::path&) { fs::create_directories(t / "a" / "b"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The preferences live one level down, so that the bystander file lies outside their
        // folder.
        fs::create_directories(dir.path() / "data");
        const fs::path file = dir.path() / "data" / "prefs.json";
        const fs::path outside = dir.path() / "someone-elses.txt";
        Write(outside, "not yours");
        // The next names too: a save that goes round the first one must not land on a link either.
        c.plant(OwnTemporary(file), outside);
        fs::create_symlink(outside, fs::path(OwnTemporary(file).string() + "-1"));
        LogCapture log;
        PreferenceStore s(file);
        s.SetInt("Income", 250);
        ASSERT_TRUE(s.Save()) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_EQ(Read(outside), "not yours");
        PreferenceStore back(file);
        ASSERT_TRUE(back.Load());
        EXPECT_EQ(back.GetInt("Income"), 250);
        // symlink_status does not follow links, so this looks at prefs.json itself; a link to a
        // regular file would fail here.
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        EXPECT_EQ(log.Contains("cannot be removed"), c.reported);
        // Reported once, not at every save.
        ASSERT_TRUE(s.Save());
        // The log has been captured since before the first save, so the count covers both saves.
        int reports = 0;
        for (const std::string& l : log.lines()) reports += l.find("cannot be removed") != std::string::npos;
        EXPECT_LE(reports, 1);
    }
}

TEST(SaveTemporary, LeftoversOfKilledSavesAreSweptButFoldersKept) {
    // A killed earlier process of this id left its temporary; the lock holder sweeps such leftovers.
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    Write(dir.path() / "prefs.json.tmp-1", "{");
    // The target "elsewhere" is never created, so this link dangles.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "prefs.json.tmp-2");
    fs::create_directory(dir.path() / "prefs.json.tmp-3");
    RemoveStaleTemporaries(file);
    // symlink_status is needed here: exists on the bare path follows links and would call a
    // dangling link absent even if it had not been swept.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "prefs.json.tmp-1")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "prefs.json.tmp-2")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.json.tmp-3")) << "a folder is the user's";
}

TEST(AnalyticsFile, ALinkIsNeverAppendedThroughAndABrokenLineIsCutBack) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& outside)> plant;
        bool written;
        std::string expect;  // the file's lines after one report, with the time cut off
    };
    // Stops right after the time key, because the time itself differs from run to run.
    const std::string report = R"({"report":"LevelStart","level":2,"attempt":1,"score":40,"missionType":"Level","missionName":"Level","time":)";
    // After a broken last line the file is cut back to just behind its last newline, and the new
    // report follows there. With no newline at all, as in the 10000 bytes of the last row, nothing
    // is kept and the report becomes the first line.
    const Case cases[] = {
        {"Fresh", [](const fs::path&, const fs::path&) {}, true, report},
        {"LinkToAFileOutside", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f); }, false, ""},
        {"DanglingLink", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o.string() + "-none", f); }, false, ""},
        {"Folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, false, ""},
        {"WholeLines", [](const fs::path& f, const fs::path&) { Write(f, "{\"a\":1}\n{\"b\":2}\n"); }, true,
         "{\"a\":1}\n{\"b\":2}\n" + report},
        {"BrokenLastLine", [](const fs::path& f, const fs::path&) { Write(f, "{\"a\":1}\n{\"b\":2}\n{\"rep"); }, true,
         "{\"a\":1}\n{\"b\":2}\n" + report},
        {"OnlyABrokenLine", [](const fs::path& f, const fs::path&) { Write(f, std::string(10000, 'x')); }, true, report},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "analytics.jsonl";
        const fs::path outside = dir.path() / "someone-elses.txt";
        Write(outside, "not yours");
        c.plant(file, outside);
        LogCapture log;
        Analytics::Open(dir.path());
        Analytics::LevelStart(2, 1, 40, "Level", "Level");
        Analytics::Close();
        EXPECT_EQ(Read(outside), "not yours");
        // An error is logged exactly when the report is not written; cutting back a broken line
        // does not count as an error.
        EXPECT_EQ(log.errors().empty(), c.written) << (log.lines().empty() ? "" : log.lines().back());
        if (!c.written) continue;
        const std::string text = Read(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        // Cuts off the time and what follows it: 7 is the length of the quoted key with its colon.
        // The last match is taken, so earlier lines stay in the comparison.
        EXPECT_EQ(text.substr(0, text.rfind("\"time\":") + 7), c.expect);
    }
}

// The disk fills in the middle of a report: the part that went in is taken back, and the next
// report after room is made starts on a line of its own.
TEST(AnalyticsFile, ARecordThatDoesNotFitIsNotWrittenAtAll) {
    TempDir dir;
    const fs::path file = dir.path() / "analytics.jsonl";
    Write(file, std::string(100, 'a') + "\n");
    // Flushed before the fork so that the child does not inherit buffered output that could be
    // printed twice.
    std::fflush(nullptr);
    // The size limit holds for a whole process, and a lowered hard limit cannot normally be raised
    // again, so a child takes it on and the test process stays unlimited.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal kills the process at the limit; when it is ignored, the write
        // fails with an error that the code can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // The file holds 101 bytes and the record has 121, so 49 bytes fit below the limit of 150
        // before writing stops. Those 49 are what must be taken back.
        rlimit limit{150, 150};  // room for a part of one report
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        // The child reports through its exit code: 0 for a refusal with the expected message, 1 if
        // the append claimed success, 2 for some other error.
        const bool ok = AppendWholeLine(file, std::string(120, 'b') + "\n", &error);
        ::_exit(ok ? 1 : error.find("File too large") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // False if a signal ended the child, in which case the exit code would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(file), std::string(100, 'a') + "\n") << "nothing of the report that did not fit";
    std::string error;
    ASSERT_TRUE(AppendWholeLine(file, "{\"c\":3}\n", &error)) << error;
    EXPECT_EQ(Read(file), std::string(100, 'a') + "\n{\"c\":3}\n");
}

// One process plays both copies of the game, so the lock must also refuse a second holder within
// the same process.
TEST(DataFolderLock, OnlyOneHolderAtATimeAndTheOtherCopyDoesNotSave) {
    TempDir dir;
    Write(dir.path() / "prefs.json", "{\"Income\": 40}");
    std::string why;
    FolderLock first;
    ASSERT_TRUE(first.TryLock(dir.path(), &why)) << why;
    // The second copy: told why, loads what is there, saves nothing.
    LogCapture log;
    // A refusal still opens the preferences for reading: the stored 40 is visible below, and
    // changes stay in memory.
    EXPECT_FALSE(Preferences::OpenLocked(dir.path(), why));
    EXPECT_THAT(why, HasSubstr("another copy of the game is using the data folder " + dir.path().string()));
    EXPECT_THAT(why, HasSubstr("runs without saving"));
    EXPECT_TRUE(log.Contains("runs without saving"));
    EXPECT_EQ(Preferences::GetInt("Income"), 40);
    EXPECT_EQ(Preferences::Notice(), "Progress is not saved:\nanother copy of the game is using this save");
    Preferences::SetInt("Income", 999);
    Preferences::Save();
    // Compares the whole text, so even a rewrite with equal values but other spacing would show.
    EXPECT_EQ(Read(dir.path() / "prefs.json"), "{\"Income\": 40}");
    // Once the first lets go, the next copy takes the folder and saves.
    first = FolderLock();
    ASSERT_TRUE(Preferences::OpenLocked(dir.path(), why)) << why;
    EXPECT_EQ(Preferences::Notice(), "");
    Preferences::SetInt("Income", 41);
    EXPECT_TRUE(Preferences::Save());
    EXPECT_THAT(Read(dir.path() / "prefs.json"), HasSubstr("\"Income\": 41"));
    FolderLock third;
    // Preferences now holds the lock itself, so a further taker is refused until the switch to
    // memory below lets it go.
    EXPECT_FALSE(third.TryLock(dir.path(), &why));
    Preferences::UseInMemory();
    EXPECT_TRUE(third.TryLock(dir.path(), &why)) << why;
}

TEST(DataFolder, TheDefaultIsNeverAFolderOtherUsersCanWrite) {
    // Keeps an unset variable (nullopt) apart from one set to an empty string; the cases need
    // both.
    struct Env {
        std::optional<std::string> xdg, home;
    };
    auto set = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied into strings before the first change, because setenv and unsetenv may invalidate the
    // pointers that getenv returned.
    const Env saved{oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt,
                    oldHome ? std::optional<std::string>(oldHome) : std::nullopt};
    // XDG_DATA_HOME wins if it is absolute; a relative or empty value falls back to HOME, and an
    // empty HOME counts as none.
    const struct {
        const char* name;
        Env env;
        std::string want;  // empty: the user database's home
    } cases[] = {
        {"Xdg", {"/srv/x", "/home/jo"}, "/srv/x/roadside-garage"},
        {"RelativeXdgIsIgnored", {"rel/x", "/home/jo"}, "/home/jo/.local/share/roadside-garage"},
        {"Home", {std::nullopt, "/home/jo"}, "/home/jo/.local/share/roadside-garage"},
        {"NoHome", {std::nullopt, std::nullopt}, ""},
        {"EmptyHome", {"", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_DATA_HOME", c.env.xdg);
        set("HOME", c.env.home);
        const fs::path got = DefaultDataDir();
        if (!c.want.empty()) {
            EXPECT_EQ(got, fs::path(c.want));
        } else {
            // From the user database, or none at all: never the shared temporary folder.
            EXPECT_NE(got.string().rfind(fs::temp_directory_path().string(), 0), 0u) << got;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. "/tmp" is tested by name as well because the temporary folder may be set
            // elsewhere by the environment.
            EXPECT_NE(got.string().rfind("/tmp", 0), 0u) << got;
        }
    }
    set("XDG_DATA_HOME", saved.xdg);
    set("HOME", saved.home);
}

TEST(PreferenceFileSize, AStoreTooBigForTheFileIsNotSavedAndTheOldFileStays) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    PreferenceStore s(file);
    s.SetInt("Income", 5);
    ASSERT_TRUE(s.Save());
    const std::string old = Read(file);
    // The value alone is as long as the whole file may be, so with its key, the quotes and the
    // other entry the text must exceed the limit.
    s.SetString("Notes", std::string(PreferenceStore::kMaxFileBytes, 'n'));
    LogCapture log;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(log.Contains("more than a preference file may hold"));
    EXPECT_TRUE(s.lastSaveFailed());
    EXPECT_EQ(Read(file), old);
    s.DeleteKey("Notes");
    // The failed save left the values in memory, so removing the large one is enough for the next
    // save to succeed and clear the failure flag.
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(s.lastSaveFailed());
}

}  // namespace
}  // namespace rs::testing
