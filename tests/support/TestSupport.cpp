/*
 * Redirects log output into memory and provides a scratch folder, each undone by its destructor,
 * and steps the engine through a given number of frames.
 */
#include "TestSupport.h"

#include <random>

namespace rs::testing {

LogCapture::LogCapture() {
    // The sink holds this, so the capture must stay at its address until the destructor restores
    // the previous sink; nested captures must end in reverse order.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view m) {
        lines_.emplace_back(m);
        levels_.push_back(level);
    });
}
LogCapture::~LogCapture() { Log::SetSink(previous_); }

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == LogLevel::Error) out.push_back(lines_[i]);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("roadside-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}
TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void RunFrames(Engine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
}

std::string SourceDir() { return ROADSIDE_SOURCE_DIR; }

}  // namespace rs::testing
