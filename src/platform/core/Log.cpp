/*
 * Sends each message to one replaceable sink, by default the console.
 */
#include "Log.h"

#include <cstdio>

namespace rs {
namespace {
void DefaultSink(LogLevel level, std::string_view message) {
    if (level == LogLevel::Info) {
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Error ? "error" : "warning",
                     static_cast<int>(message.size()), message.data());
    }
}
Log::Sink& CurrentSink() {
    // Built on first use, so logging also works during static initialization.
    static Log::Sink sink = DefaultSink;
    return sink;
}
}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }
void Log::Write(LogLevel level, std::string_view m) { CurrentSink()(level, m); }
Log::Sink Log::SetSink(Sink sink) {
    Sink old = CurrentSink();
    // Calling an empty std::function throws, hence the default in its place.
    CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink);
    return old;
}

}  // namespace rs
