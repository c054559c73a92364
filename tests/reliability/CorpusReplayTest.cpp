// Every input kept in fuzz/corpus (the seeds, and the inputs that once found a fault) goes through
// the fuzz targets' own checks on each test run, so a fixed fault stays fixed without a fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "FuzzTargets.h"

namespace rs::testing {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* corpus;
    void (*entry)(const uint8_t*, size_t);
};

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryKeptInputKeepsTheTargetsPromises) {
    const fs::path dir = fs::path(fuzz::HarnessDir()) / "corpus" / GetParam().corpus;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        // A broken promise aborts with its reason on stderr, which fails this test loudly.
        GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         ::testing::Values(Target{"scene", fuzz::SceneText}, Target{"prefab", fuzz::PrefabFile},
                                           Target{"prefs", fuzz::PreferenceFile},
                                           Target{"input-script", fuzz::InputScriptText}),
                         [](const auto& p) {
                             std::string n = p.param.corpus;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace rs::testing
