/*
 * Sends each logged line to the log file, if one is open, and then to the current sink. The calls
 * named after levels all end in Write, which counts errors, stamps the file's line with the
 * seconds since opening and hands the plain text to the sink. The file, its path and its start
 * time sit in one record with a mutex, which opening, closing, flushing and asking for the path
 * all take. Opening a file first closes the old one and renames earlier logs.
 */
#include "Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace rs {
namespace {
LogLevel g_consoleLevel = LogLevel::Warning;
std::atomic<uint64_t> g_errors{0};

// A replacement sink gets lines of every level, because the console level is tested only here.
void DefaultSink(LogLevel level, std::string_view message) {
    if (level < g_consoleLevel) return;
    if (level <= LogLevel::Info) {
        // The length goes in as the precision, since a string_view need not end in a null.
        std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
    }
}
Log::Sink& CurrentSink() {
    static Log::Sink sink = DefaultSink;
    return sink;
}

// The file is written from the audio thread's rare warnings as well as the game's thread.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::chrono::steady_clock::time_point opened;
};
LogFile& File() {
    static LogFile f;
    return f;
}

std::filesystem::path Numbered(const std::filesystem::path& dir, int n) {
    return dir / (n == 0 ? std::string("log.txt") : "log." + std::to_string(n) + ".txt");
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Debug(std::string_view m) { Write(LogLevel::Debug, m); }
void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }
void Log::Write(LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) ++g_errors;
    LogFile& f = File();
    if (f.file) {
        std::lock_guard lock(f.mutex);
        if (f.file) {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - f.opened).count();
            std::fprintf(f.file, "%9.3f %-7s %.*s\n", t, LogLevelName(level), static_cast<int>(m.size()), m.data());
        }
    }
    // The file lock has been released by now, so a sink may itself flush the log or ask for its
    // path.
    CurrentSink()(level, m);
}
Log::Sink Log::SetSink(Sink sink) {
    Sink old = CurrentSink();
    CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink);
    return old;
}
uint64_t Log::errorCount() { return g_errors.load(); }
void Log::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }
LogLevel Log::consoleLevel() { return g_consoleLevel; }

bool Log::OpenFile(const std::filesystem::path& dir, int keep, std::string* error) {
    CloseFile();
    std::error_code ec;
    if (keep < 0) keep = 0;
    // With keep = 2, log.2.txt is removed, then log.1.txt becomes log.2.txt and log.txt becomes
    // log.1.txt. Going from the highest number down keeps a rename from landing on a log not yet
    // moved. With keep = 0 the last log.txt is just removed.
    std::filesystem::remove(Numbered(dir, keep), ec);
    for (int n = keep - 1; n >= 0; --n)
        if (std::filesystem::exists(Numbered(dir, n), ec)) std::filesystem::rename(Numbered(dir, n), Numbered(dir, n + 1), ec);
    const std::filesystem::path path = Numbered(dir, 0);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    // Line by line to disk, so a crash loses none (the game writes a few lines a minute).
    std::setvbuf(file, nullptr, _IOLBF, 0);
    LogFile& f = File();
    std::lock_guard lock(f.mutex);
    f.file = file;
    f.path = path;
    f.opened = std::chrono::steady_clock::now();
    return true;
}

void Log::CloseFile() {
    LogFile& f = File();
    std::lock_guard lock(f.mutex);
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    f.path.clear();
}

std::filesystem::path Log::file() {
    LogFile& f = File();
    std::lock_guard lock(f.mutex);
    return f.path;
}

void Log::Flush() {
    LogFile& f = File();
    std::lock_guard lock(f.mutex);
    if (f.file) std::fflush(f.file);
}

}  // namespace rs
