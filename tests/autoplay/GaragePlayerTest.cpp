// The built-in garage player through the runner, as `roadside --autoplay` runs it: from an empty
// save it serves the first customers and buys the first zone, printing each step it reaches; a
// second start from the save it left comes back at the same step with the same money, zones and
// upgrades.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Runner.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Runs the runner with `options`, returning what it printed.
std::string RunCaptured(const RunOptions& options, int& code) {
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    code = rs::Run(options);
    std::cout.rdbuf(old);
    Preferences::UseInMemory();
    return out.str();
}

// What a saved game is made of, read off a state dump: the progression step, the money, and
// every zone's and upgrade's progress, by object id.
std::map<std::string, nlohmann::json> SavedProgress(const std::string& dumpFile) {
    std::ifstream in(dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(in);
    std::map<std::string, nlohmann::json> out;
    for (const auto& obj : dump.at("objects"))
        for (const auto& c : obj.at("components")) {
            const std::string type = c.at("type");
            const auto& f = c.at("fields");
            const std::string at = type + "#" + obj.at("id").dump();
            if (type == "SequenceManager") out["step"] = f.at("currentStepIndex");
            if (type == "Player_Stats") out["income"] = f.at("income");
            if (type == "Unlockable") out[at] = {f.at("isUnlocked"), f.at("unlockValue")};
            if (type == "UnlockableUpgrades") out[at] = {f.at("currentLevel"), f.at("amountSpentTowardsNextLevel")};
        }
    return out;
}

TEST(GarageAutoplay, FromAnEmptySaveBuysTheFirstZoneAndARestartResumesThere) {
    TempDir dir;
    RunOptions play;
    play.headless = true;
    play.autoplay = true;
    play.scene = "garage";
    play.frames = 60 * 60 * 4;  // four simulated minutes
    play.dataDir = (dir.path() / "data").string();
    play.dumpState = (dir.path() / "played.json").string();
    int code = -1;
    const std::string out = RunCaptured(play, code);
    ASSERT_EQ(code, 0) << out;
    for (const char* line : {"garage: playing from step 0", "garage: step 1 reached", "garage: step 3 reached",
                             "garage: step 4 reached", "autoplay: garage: step"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    const auto played = SavedProgress(play.dumpState);
    ASSERT_TRUE(played.count("step") && played.count("income")) << "no progression in the dump";
    EXPECT_GE(played.at("step").get<int>(), 4) << out;
    EXPECT_TRUE(played.at("Unlockable#300")[0].get<bool>()) << "the first zone was not bought";

    // The same save, started again without the player.
    RunOptions resume;
    resume.headless = true;
    resume.scene = "garage";
    resume.frames = 2;
    resume.dataDir = play.dataDir;
    resume.dumpState = (dir.path() / "resumed.json").string();
    RunCaptured(resume, code);
    ASSERT_EQ(code, 0);
    const auto resumed = SavedProgress(resume.dumpState);
    for (const auto& [what, value] : played) {
        ASSERT_TRUE(resumed.count(what)) << what;
        EXPECT_EQ(resumed.at(what), value) << what;
    }
}

}  // namespace
}  // namespace rs::testing
