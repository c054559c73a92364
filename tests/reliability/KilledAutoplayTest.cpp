// The garage played by the built-in player and killed at random moments, run after run on one save,
// while a watcher reads prefs.json as fast as it can: every read parses, and no file it ever sees —
// during play or after a kill — holds half a game action. Money is accounted for (income plus what
// the zones have been paid never falls), experience matches the zones bought, steps and unlocks
// never go back. And two copies of the game started on one folder: one saves, the other says why not.
//
// ROADSIDE_STRESS_KILLS sets the number of kills (the suite runs a short version; `make stress`
// runs 300) and ROADSIDE_STRESS_PAIRS the number of two-copy starts (30 by default).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "economy/Unlockable.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Files.h"
#include "support/TestSupport.h"

#ifndef ROADSIDE_SOURCE_DIR
#define ROADSIDE_SOURCE_DIR "."
#endif

namespace rs::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int FromEnv(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

// The garage's income zones (key of the remaining price -> price) and upgrade zones (id -> prices),
// read from the scene file itself.
struct Prices {
    std::map<std::string, int> unlock;
    std::map<std::string, std::vector<int>> upgrade;
};

void Collect(SceneObject& g, Prices& p) {
    const std::string id = std::to_string(g.id());
    for (Unlockable* u : g.GetBehaviours<Unlockable>())
        if (u->unlockType == Unlockable::UnlockType::Income) p.unlock["Unlockable_" + id + "_remainingValue"] = u->unlockValue;
    for (UnlockableUpgrades* u : g.GetBehaviours<UnlockableUpgrades>()) p.upgrade[id] = u->unlockValues;
    for (auto& c : g.children()) Collect(*c, p);
}

Prices GaragePrices() {
    const fs::path assets = fs::path(ROADSIDE_SOURCE_DIR) / "assets";
    Engine engine;
    auto scene = SceneLoader::BuildFromFile(engine, assets / "scenes" / "garage.json", {assets / "prefabs"});
    Prices p;
    for (auto& r : scene->roots()) Collect(*r, p);
    return p;
}

// What one file says, in the terms that must add up.
struct Snapshot {
    long long money = 0;  // income plus everything paid into zones
    int experience = 0, expected = 0;  // experience, and 20 per zone bought or upgrade level
    int step = 0;
    std::map<std::string, int> flags;  // unlocked flags and upgrade levels
};

// Parses `text`; false with `problem` set when it is not a whole file of the game's.
bool Read(const std::string& text, const Prices& prices, Snapshot& s, std::string& problem) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        problem = std::string("does not parse: ") + e.what() + " (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    if (!j.is_object()) {
        problem = "not an object";
        return false;
    }
    auto get = [&](const std::string& k, int d) { return j.contains(k) && j[k].is_number_integer() ? j[k].get<int>() : d; };
    s = {};
    s.money = get("Income", 0);
    s.experience = get("Experience", 0);
    s.step = get("CurrentSequenceStep", 0);
    for (auto& [key, price] : prices.unlock) {
        const std::string flag = key.substr(0, key.size() - std::string("_remainingValue").size()) + "_unlocked";
        const bool unlocked = get(flag, 0) == 1;
        s.money += unlocked ? price : price - get(key, price);
        s.expected += unlocked ? 20 : 0;
        s.flags[flag] = unlocked;
    }
    for (auto& [id, values] : prices.upgrade) {
        const int level = get("UnlockableUpgrades_" + id + "_level", 0);
        for (int l = 1; l <= level && l < static_cast<int>(values.size()); ++l) s.money += values[static_cast<size_t>(l)];
        s.money += get("UnlockableUpgrades_" + id + "_amountSpent", 0);
        s.expected += 20 * level;
        s.flags["UnlockableUpgrades_" + id + "_level"] = level;
    }
    return true;
}

// `later` may follow `earlier` on disk only if nothing was lost in between.
std::string Regress(const Snapshot& earlier, const Snapshot& later) {
    if (later.experience != later.expected)
        return "experience " + std::to_string(later.experience) + " does not match the zones bought (" +
               std::to_string(later.expected) + ")";
    if (later.money < earlier.money)
        return "money fell from " + std::to_string(earlier.money) + " to " + std::to_string(later.money);
    if (later.step < earlier.step) return "the step went back";
    for (auto& [k, v] : earlier.flags)
        if (later.flags.at(k) < v) return k + " went back";
    return {};
}

// Reads `file` over and over until told to stop, checking every read against the one before.
class Watcher {
public:
    Watcher(fs::path file, const Prices& prices) : file_(std::move(file)), prices_(prices), thread_([this] { Loop(); }) {}
    ~Watcher() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Reads the file now (after a kill) and checks it against the latest the watcher saw.
    ReadStatus Check(const std::string& when, std::string& error) {
        std::lock_guard<std::mutex> lock(m_);
        std::string text;
        const ReadStatus read = ReadRegularFile(file_, 16u << 20, text, error);
        if (read == ReadStatus::Ok) Take(text, when);
        return read;
    }
    long reads() const { return reads_; }
    std::vector<std::string> problems() {
        std::lock_guard<std::mutex> lock(m_);
        return problems_;
    }
    Snapshot last() {
        std::lock_guard<std::mutex> lock(m_);
        return last_;
    }

private:
    void Loop() {
        while (!stop_) {
            // Read and judged under one lock, so reads are judged in the order they were made.
            std::lock_guard<std::mutex> lock(m_);
            std::string text, error;
            if (ReadRegularFile(file_, 16u << 20, text, error) != ReadStatus::Ok) continue;
            Take(text, "while playing");
            ++reads_;
        }
    }
    void Take(const std::string& text, const std::string& when) {
        Snapshot s;
        std::string problem;
        if (Read(text, prices_, s, problem)) problem = Regress(last_, s);
        if (!problem.empty()) {
            if (problems_.size() < 10) problems_.push_back(when + ": " + problem);
            return;
        }
        last_ = s;
    }
    fs::path file_;
    const Prices& prices_;
    std::mutex m_;
    Snapshot last_;
    std::vector<std::string> problems_;
    std::atomic<bool> stop_{false};
    std::atomic<long> reads_{0};
    std::thread thread_;
};

pid_t Start(const std::vector<std::string>& args, const fs::path& out) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string runner = ROADSIDE_RUNNER;
        argv.push_back(runner.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        FILE* f = std::freopen(out.c_str(), "w", stderr);
        if (!f || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execv(runner.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(KilledAutoplay, NoKillLosesMoneyOrProgressBeyondTheLastWholeAction) {
    const int kills = FromEnv("ROADSIDE_STRESS_KILLS", 12);
    const Prices prices = GaragePrices();
    ASSERT_FALSE(prices.unlock.empty());
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Most kills early in a run, where the start-up saves and the first purchases are; some late.
    std::uniform_int_distribution<int> killAfterMs(20, 1200);
    Watcher watcher(data / "prefs.json", prices);
    int killedRunning = 0;
    bool seenFile = false;
    for (int k = 0; k < kills; ++k) {
        pid_t pid = Start({"--headless", "--autoplay", "--scene", "garage", "--seed", std::to_string(k + 1), "--data-dir",
                           data.string()},
                          dir.path() / "err.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        killedRunning += WIFSIGNALED(status) ? 1 : 0;
        // A run plays until killed: one that ended by itself must have said why.
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << k << " ended by itself with status " << status << ": "
                                         << Slurp(dir.path() / "err.txt");
        std::string error;
        const ReadStatus read = watcher.Check("after kill " + std::to_string(k), error);
        // Killed before its first save, the first run leaves no file; once there, it stays.
        if (read == ReadStatus::Missing && !seenFile) continue;
        ASSERT_EQ(read, ReadStatus::Ok) << "after kill " << k << ": " << error;
        seenFile = true;
        ASSERT_THAT(watcher.problems(), ::testing::IsEmpty()) << "seed " << seed << "; " << Slurp(dir.path() / "err.txt");
    }
    watcher.Stop();
    const Snapshot last = watcher.last();
    std::printf("%d kills (%d while running; seed %u), %ld reads of prefs.json while playing; money accounted for $%lld, "
                "experience %d, step %d\n",
                kills, killedRunning, seed, watcher.reads(), last.money, last.experience, last.step);
    EXPECT_GT(watcher.reads(), kills) << "the watcher read the file throughout";
    EXPECT_GT(last.money, 0) << "the runs made progress";
}

TEST(TwoCopies, OnOneFolderOneSavesAndTheOtherSaysWhyNot) {
    const int pairs = FromEnv("ROADSIDE_STRESS_PAIRS", 30);
    const Prices prices = GaragePrices();
    const std::vector<std::string> play{"--headless", "--autoplay", "--scene", "garage", "--frames", "3000", "--seed", "7"};
    auto with = [&](const fs::path& data) {
        std::vector<std::string> a = play;
        a.push_back("--data-dir");
        a.push_back(data.string());
        return a;
    };
    // What one copy alone leaves behind: the holder of the lock must leave the same.
    TempDir solo;
    ChildResult alone = RunProgram(ROADSIDE_RUNNER, with(solo.path()), solo.path());
    ASSERT_TRUE(alone.exited && alone.code == 0) << alone.Describe();
    Snapshot reference;
    std::string problem;
    ASSERT_TRUE(Read(Slurp(solo.path() / "prefs.json"), prices, reference, problem)) << problem;
    ASSERT_GT(reference.money, 0);

    int refused = 0;
    for (int p = 0; p < pairs; ++p) {
        SCOPED_TRACE("pair " + std::to_string(p));
        TempDir dir;
        const fs::path data = dir.path() / "data";
        fs::create_directories(data);
        Watcher watcher(data / "prefs.json", prices);
        pid_t a = Start(with(data), dir.path() / "a.txt");
        pid_t b = Start(with(data), dir.path() / "b.txt");
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int sa = 0, sb = 0;
        ::waitpid(a, &sa, 0);
        ::waitpid(b, &sb, 0);
        watcher.Stop();
        ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0 && WIFEXITED(sb) && WEXITSTATUS(sb) == 0)
            << Slurp(dir.path() / "a.txt") << Slurp(dir.path() / "b.txt");
        EXPECT_THAT(watcher.problems(), ::testing::IsEmpty());
        const std::string ea = Slurp(dir.path() / "a.txt"), eb = Slurp(dir.path() / "b.txt");
        const std::string why = "another copy of the game is using the data folder " + data.string() +
                                ": this copy runs without saving";
        const bool aRefused = ea.find(why) != std::string::npos, bRefused = eb.find(why) != std::string::npos;
        // The second copy starts while the first still plays, so it is told; a first that had
        // already finished would have let it have the folder.
        EXPECT_TRUE(aRefused != bRefused || (!aRefused && !bRefused)) << ea << eb;
        refused += aRefused || bRefused;
        Snapshot s;
        ASSERT_TRUE(Read(Slurp(data / "prefs.json"), prices, s, problem)) << problem;
        EXPECT_EQ(s.money, reference.money) << "the holder's progress is all there";
        EXPECT_EQ(s.experience, reference.experience);
        EXPECT_EQ(s.step, reference.step);
    }
    std::printf("%d starts of two copies on one folder: %d times the second was told it does not save\n", pairs, refused);
    EXPECT_GT(refused, pairs / 2);
}

}  // namespace
}  // namespace rs::testing
