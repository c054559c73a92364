#pragma once
// The platform log. Game code logs short messages at information or error level; the sink can be
// replaced (tests capture lines, the runner prints them).
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace rs {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    // Replaces the sink; returns the previous one. An empty sink restores the default (stdout for
    // information, stderr for warnings and errors).
    static Sink SetSink(Sink sink);
};

// Concatenates anything streamable: Log::Info(Cat("Level ", level)).
template <class... Args>
std::string Cat(const Args&... args) {
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

}  // namespace rs
