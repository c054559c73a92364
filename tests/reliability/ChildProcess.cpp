/*
 * Forks a child, polls until it ends or its time runs out, and turns the wait status into a
 * ChildResult. One launcher calls a function in the forked copy of the test, the other replaces
 * the copy with a program whose output goes to files in a scratch folder. Both apply the size
 * limit inside the child, so the test process keeps its own. The files are read back only after
 * the wait has ended.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace rs::testing {

namespace {

void LimitFileSize(std::optional<rlim_t> limit) {
    if (!limit) return;
    // A process over its limit gets SIGXFSZ, which kills by default; ignored, the write fails with
    // EFBIG instead, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    // Only the soft limit changes; the hard one stays as getrlimit gave it, and a request above it
    // makes setrlimit fail for an unprivileged process.
    r.rlim_cur = *limit;
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) {
        std::perror("setrlimit");
        ::_exit(120);
    }
}

ChildResult Wait(pid_t pid, std::chrono::seconds timeout) {
    ChildResult r;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which lets the loop check the deadline
        // between naps of 2 ms.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        r.exited = true;
        r.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    return r;
}


}  // namespace

std::string ChildResult::Describe() const {
    std::string what = timedOut ? "timed out" : exited ? "exited with " + std::to_string(code)
                                                       : "was killed by signal " + std::to_string(signal);
    return what + (err.empty() ? "" : "; stderr:\n" + err) + (out.empty() ? "" : "\nstdout:\n" + out);
}

ChildResult RunInChild(const std::function<int()>& body, std::optional<rlim_t> fileSizeLimit,
                       std::chrono::seconds timeout) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        LimitFileSize(fileSizeLimit);
        int code = 98;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        // _exit skips the exit handlers and static destructors inherited from the test, and
        // stdio's flush with them, hence the flush by hand. Only the low 8 bits of the code reach
        // the parent: 256 reads as 0.
        std::fflush(nullptr);
        ::_exit(code);
    }
    return Wait(pid, timeout);
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch, std::optional<rlim_t> fileSizeLimit,
                       std::chrono::seconds timeout) {
    std::filesystem::path out = scratch / "child.out", err = scratch / "child.err";
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not grow or change from here to
    // execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) ::_exit(121);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // The limit and the ignored signal both survive execv. The limit covers child.out and
        // child.err too, as they are regular files.
        LimitFileSize(fileSizeLimit);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails; stderr is already child.err, so the reason ends up in the
        // result's `err`.
        std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        ::_exit(127);
    }
    ChildResult r = Wait(pid, timeout);
    r.out = ReadWhole(out);
    r.err = ReadWhole(err);
    return r;
}

bool HasSanitizerReport(const std::string& output) {
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
        if (output.find(mark) != std::string::npos) return true;
    return false;
}

std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteWhole(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

ChildResult RunHeadless(const std::filesystem::path& dir, std::vector<std::string> args) {
    std::vector<std::string> all{"--headless", "--frames", "10", "--data-dir", (dir / "data").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(ROADSIDE_RUNNER, all, dir);
}

}  // namespace rs::testing
