// Loading and saving a large preference file: both grow in step with the number of keys (the
// insertion-ordered JSON object once made them quadratic: 40 000 keys took 31 s to load).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "roadside-bench-XXXXXX").string();
        // mkdtemp writes the unique suffix over the trailing X's of pattern itself, so dir is
        // copied from it only after the call succeeds.
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec, so the destructor does not
        // throw for it.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const fs::path& path() const { return dir; }
    fs::path dir;
};

void Fill(rs::PreferenceStore& s, int64_t keys) {
    for (int64_t i = 0; i < keys; ++i) {
        // Odd indices become ints and even ones strings, so 10000 keys give 5000 of each; the
        // index in the name keeps keys distinct.
        if (i % 2)
            s.SetInt("Unlockable_" + std::to_string(i) + "_remainingValue", static_cast<int>(i));
        else
            s.SetString("Note_" + std::to_string(i), "a short text " + std::to_string(i));
    }
}

void BM_PreferenceLoad(benchmark::State& state) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    {
        rs::PreferenceStore s(file);
        Fill(s, state.range(0));
        s.Save();
    }
    for (auto _ : state) {
        // A fresh store per pass makes each Load start empty; its construction and destruction are
        // timed too.
        rs::PreferenceStore s(file);
        benchmark::DoNotOptimize(s.Load());
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
// Range steps through powers of 4 between its ends, so N is 10000, 16384, 65536 and 160000.
BENCHMARK(BM_PreferenceLoad)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PreferenceSave(benchmark::State& state) {
    TempDir dir;
    // Declared after dir, so the store is destroyed before its folder is removed.
    rs::PreferenceStore s(dir.path() / "prefs.json");
    Fill(s, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(s.Save());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PreferenceSave)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
