#pragma once
// Shared pieces of the fuzz entries: a log sink that keeps lines instead of printing them, a
// private scratch folder, and the abort that turns a broken promise into a fuzzer finding.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace rs::fuzz::detail {

// Collects log lines while alive (printing thousands per second would slow the fuzzer down).
class QuietLog {
public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool Any(LogLevel level, std::string_view text) const;

private:
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
    Log::Sink previous_;
};

// Prints what promise broke, with the input's text when it is printable enough, and aborts.
[[noreturn]] void Broken(const std::string& promise, const std::string& detail);

// A folder of this process, in memory (/dev/shm) where there is one, removed at exit.
const std::filesystem::path& ScratchDir();

// Removes everything inside `dir`, keeping the folder.
void EmptyFolder(const std::filesystem::path& dir);

bool StartsWith(std::string_view text, std::string_view prefix);

}  // namespace rs::fuzz::detail
