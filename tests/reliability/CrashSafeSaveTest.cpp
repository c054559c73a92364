// Saved progress survives the game being killed at any moment of a save: after every kill the file
// parses and holds one whole generation of values, the last one saved or the one being saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Few keys with long texts: the file is large enough that writing it is a good part of a save.
constexpr int kKeys = 8;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

std::string Text(int gen, int key) {
    // The length changes with the generation, so a torn or half-replaced file cannot pass as whole.
    return std::string(static_cast<size_t>(500 + (gen * 7 + key) % 1500), static_cast<char>('a' + gen % 26)) +
           std::to_string(gen);
}

// Every value derives from one generation number, so a file mixing two generations shows.
void Fill(PreferenceStore& s, int gen) {
    for (int k = 0; k < kKeys; ++k) {
        s.SetInt("Int" + std::to_string(k), gen * 1000 + k);
        s.SetString("Str" + std::to_string(k), Text(gen, k));
    }
}

// The generation the file holds as the game would read it, or what is wrong with it.
int GenerationOf(const fs::path& file, std::string& problem) {
    if (!fs::exists(file)) {
        problem = "the file is gone";
        return -1;
    }
    LogCapture quiet;
    PreferenceStore s(file);
    if (!s.Load()) {
        problem = "the file does not parse: " + (quiet.lines().empty() ? std::string("?") : quiet.lines()[0]);
        return -1;
    }
    if (s.values().size() != 2 * kKeys) {
        problem = "the file holds " + std::to_string(s.values().size()) + " values";
        return -1;
    }
    int gen = s.GetInt("Int0", -1000) / 1000;
    for (int k = 0; k < kKeys; ++k)
        if (s.GetInt("Int" + std::to_string(k), -1) != gen * 1000 + k || s.GetString("Str" + std::to_string(k)) != Text(gen, k)) {
            problem = "key " + std::to_string(k) + " is not of generation " + std::to_string(gen);
            return -1;
        }
    return gen;
}

// The child: saves generation after generation until it is killed, reporting each one saved.
[[noreturn]] void SaveUntilKilled(const fs::path& file, int reportFd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
    PreferenceStore s(file);
    s.Load();
    int gen = s.GetInt("Int0") / 1000;
    auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp) {
        Fill(s, ++gen);
        if (!s.Save()) ::_exit(3);
        if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(2);
    }
    ::_exit(4);
}

// A kill does not lose what the kernel already holds, flushed or not, so the folder may as well be in
// memory where there is one: the saves (and so the test) are then quick on any disk.
class MemoryFolder {
public:
    MemoryFolder() {
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
            std::string pattern = "/dev/shm/roadside-kill-XXXXXX";
            if (::mkdtemp(pattern.data())) path_ = pattern;
        }
        if (path_.empty()) path_ = fallback_.path();
    }
    ~MemoryFolder() {
        std::error_code ec;
        if (path_ != fallback_.path()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    TempDir fallback_;
    fs::path path_;
};

// Blocks until a temporary file of a save (a name starting with `name`) is created in `dir` (or a
// second has passed).
bool AwaitTemporaryFile(int inotifyFd, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < giveUp) {
        pollfd p{inotifyFd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(buffer + at);
            if (e->len > 0 && std::string(e->name).rfind(name, 0) == 0) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

// The temporaries of saves left in `dir` (their names carry the saving process's id).
std::vector<fs::path> Temporaries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.tmp", 0) == 0) out.push_back(e.path());
    return out;
}

void Drain(int inotifyFd) {
    char buffer[4096];
    while (::read(inotifyFd, buffer, sizeof buffer) > 0) {
    }
}

TEST(CrashSafeSave, KilledAtRandomMomentsTheFileHoldsTheOldOrTheNewValues) {
    MemoryFolder dir;
    const fs::path file = dir.path() / "prefs.json";
    const std::string tmp = "prefs.json.tmp";
    {
        PreferenceStore first(file);
        Fill(first, 1);
        ASSERT_TRUE(first.Save());
    }
    Clock::duration saveTime{};
    {
        PreferenceStore probe(dir.path() / "probe.json");
        std::vector<Clock::duration> times;
        for (int i = 0; i < 11; ++i) {
            auto start = Clock::now();
            Fill(probe, i);
            ASSERT_TRUE(probe.Save());
            times.push_back(Clock::now() - start);
        }
        std::sort(times.begin(), times.end());
        saveTime = times[times.size() / 2];
    }
    // Half the kills come at a random moment within about one save's time of the child's
    // back-to-back saves, so they land in any phase: setting values, building the text, writing,
    // flushing, renaming. The other half are aimed: a short random time after the temporary file
    // appears, when the file on disk is most at risk (building the text dominates a save, so
    // random kills alone would seldom land there).
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3 / 2) + std::chrono::microseconds(50);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> anyMoment(0, window.count());
    std::uniform_int_distribution<long> afterCreate(0, window.count() / 8);
    int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotifyFd, 0);
    ASSERT_GE(::inotify_add_watch(inotifyFd, dir.path().c_str(), IN_CREATE), 0);

    constexpr int kKills = 250;
    int onDisk = 1, killedMidWrite = 0, killedAfterRename = 0, aimed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        for (const fs::path& t : Temporaries(dir.path())) fs::remove(t);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveUntilKilled(file, fds[1]);
        }
        ::close(fds[1]);
        // The first save of a fresh child is slowed by copy-on-write faults; kill in the steady run.
        int msg = -1;
        ASSERT_EQ(::read(fds[0], &msg, sizeof msg), static_cast<ssize_t>(sizeof msg)) << "the child did not save";
        if (kill % 2 == 1) {
            Drain(inotifyFd);
            if (AwaitTemporaryFile(inotifyFd, tmp)) {
                ++aimed;
                auto until = Clock::now() + std::chrono::microseconds(afterCreate(random));
                while (Clock::now() < until) {
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(anyMoment(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped by itself: " << status;
        int confirmed = msg;  // the last generation whose save returned before the kill
        while (::read(fds[0], &msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) confirmed = msg;
        ::close(fds[0]);

        std::string problem;
        int gen = GenerationOf(file, problem);
        ASSERT_GE(gen, 0) << "after kill " << kill << " (seed " << seed << "): " << problem;
        // The save in flight is all there or not at all.
        ASSERT_TRUE(gen == confirmed || gen == confirmed + 1)
            << "after kill " << kill << " the file holds generation " << gen << ", the child had saved " << confirmed;
        if (!Temporaries(dir.path()).empty()) ++killedMidWrite;
        if (gen == confirmed + 1) ++killedAfterRename;
        onDisk = gen;
    }
    ::close(inotifyFd);
    std::printf("%d kills, %d aimed at a save's write (a save takes ~%lld us; seed %u): %d left a temporary file "
                "behind, %d came between the rename and the save's return; %d generations saved\n",
                kKills, aimed, static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()),
                seed, killedMidWrite, killedAfterRename, onDisk - 1);
    // Evidence that the kills really interrupted saves, not just the gaps between them. Under a
    // sanitizer, building the text is so much slower than writing it that few kills land inside
    // the write; the files are checked all the same, the reach is asserted in the plain build.
    if (!kUnderSanitizer) {
        EXPECT_GT(killedMidWrite, kKills / 10);
    }

    // The game after a crash: takes the folder, drops the leftover temporary, loads the survivor,
    // saves, reloads.
    std::string why;
    ASSERT_TRUE(Preferences::OpenLocked(dir.path(), why)) << why;
    PreferenceStore& after = Preferences::Store();
    Fill(after, onDisk + 1);
    ASSERT_TRUE(after.Save());
    std::string problem;
    EXPECT_EQ(GenerationOf(file, problem), onDisk + 1) << problem;
    EXPECT_THAT(Temporaries(dir.path()), ::testing::IsEmpty());
    Preferences::UseInMemory();
}

}  // namespace
}  // namespace rs::testing
