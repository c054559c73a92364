#pragma once
// Helpers shared by the test suites.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rs::testing {

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> errors() const;
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
    Log::Sink previous_;
};

// A fresh folder under the system temp dir, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs `frames` frames of 1/60 s.
void RunFrames(Engine& engine, int frames, float dt = 1.0f / 60.0f);

std::string SourceDir();

}  // namespace rs::testing

// Opens a test of a platform assertion: skipped where assertions are compiled out, and the death
// test forks a fresh process ("threadsafe"), since the software renderer and Bullet keep threads.
#if ROADSIDE_ASSERTS
#define RS_ASSERTION_TEST() GTEST_FLAG_SET(death_test_style, "threadsafe")
#else
#define RS_ASSERTION_TEST() GTEST_SKIP() << "assertions are off in this build"
#endif
