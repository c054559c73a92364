#pragma once
// Runs a piece of the test, or the real runner, in a child process, for what a test process must
// not do to itself: be killed, hit a file-size limit, or exit.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rs::testing {

struct ChildResult {
    bool exited = false;  // normally, with `code`; otherwise killed by `signal`
    int code = -1;
    int signal = 0;
    bool timedOut = false;
    std::string out, err;  // what the runner printed (RunProgram only)
    std::string Describe() const;
};

// Forks; the child runs `body` and exits with its return value. The child's file-size limit is
// set first when `fileSizeLimit` is given (bytes), with SIGXFSZ ignored.
ChildResult RunInChild(const std::function<int()>& body, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                       std::chrono::seconds timeout = std::chrono::seconds(60));

// Runs an executable with `args`, capturing its output; killed after `timeout` (a hang).
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                       std::chrono::seconds timeout = std::chrono::seconds(120));

// Whole files, as the tests read and write them (writing makes the folders first).
std::string ReadWhole(const std::filesystem::path& p);
void WriteWhole(const std::filesystem::path& p, const std::string& text);

// The real runner, headless for 10 frames with its data in `dir`/data, given more arguments.
ChildResult RunHeadless(const std::filesystem::path& dir, std::vector<std::string> args);

// True when output carries a sanitizer's report.
bool HasSanitizerReport(const std::string& output);

}  // namespace rs::testing
