#pragma once
// The platform log. Game code logs short messages at debug level (its own progress texts),
// information, warning or error level. Every line goes to the log file when one is open (all levels),
// and to the sink; the default sink prints to the console from the console level up (warnings and
// errors unless told otherwise). Tests replace the sink to capture lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace rs {

enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    // Replaces the sink; returns the previous one. An empty sink restores the default (stdout for
    // debug and information, stderr for warnings and errors, each from the console level up).
    static Sink SetSink(Sink sink);
    // The lowest level the default sink prints (default: Warning).
    static void SetConsoleLevel(LogLevel level);
    static LogLevel consoleLevel();

    // Opens `<dir>/log.txt` for this run's whole log, after moving the logs of earlier runs along
    // (log.txt to log.1.txt and so on; the oldest past `keep` is removed). False with `error` set
    // when the file cannot be opened; the game then runs on without a log file.
    static bool OpenFile(const std::filesystem::path& dir, int keep, std::string* error);
    static void CloseFile();
    // The open log file, or empty.
    static std::filesystem::path file();
    // Pushes the file's buffered lines to disk (before a crash report, at quit).
    static void Flush();
    // Error lines written since the start (the runner keeps a run's recording when there were any).
    static uint64_t errorCount();
};

// Concatenates anything streamable: Log::Info(Cat("Level ", level)).
template <class... Args>
std::string Cat(const Args&... args) {
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

}  // namespace rs
