/*
 * Reads, replaces and appends to files through POSIX calls, and locks a folder against a second
 * process. The reader, the appender and the lock open first and check the type with fstat on the
 * descriptor, so the check concerns the very file in use. Replacing goes through a temporary
 * beside the target and a rename, and the clean-up finds leftovers by the same TemporaryPrefix.
 * That clean-up would also match a temporary another process is still writing, which is why the
 * folder's lock must be held first.
 */
#include "Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/core/Log.h"

namespace rs {

namespace fs = std::filesystem;

namespace {
std::string Errno(int e) { return std::strerror(e); }

// One write() may take only part of the data, so the loop moves on by what was taken: of 10 bytes
// with 4 accepted, 6 remain for the next call. On failure errno holds the reason for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A result of 0 would repeat without end, and write() sets errno only on failure, so a
            // reason is supplied here.
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A stale temporary that cannot be removed is reported once per name, not at every save.
void ReportOnce(const std::string& name, const std::string& text) {
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(m);
    // The second member is true only when the name was not yet in the set.
    if (reported.insert(name).second) Log::Warning(text);
}
}  // namespace

ReadStatus ReadRegularFile(const fs::path& file, size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Copied at once, since later calls may overwrite errno.
        const int e = errno;
        if (e == ENOENT) return ReadStatus::Missing;
        error = "cannot be read: " + Errno(e);
        return ReadStatus::Refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot be read: " + Errno(errno);
        ::close(fd);
        return ReadStatus::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
        ::close(fd);
        return ReadStatus::Refused;
    }
    // Checked before the resize, so a huge file is turned down without allocating memory for it.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")";
        ::close(fd);
        return ReadStatus::Refused;
    }
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // The size from fstat is only a first guess; reading goes on until read() returns 0. The
    // buffer may reach maxBytes + 1: with a limit of 100, a file that has grown to 150 stops at
    // 101 bytes, which is enough to refuse it below.
    for (;;) {
        if (got == text.size()) {
            if (text.size() >= maxBytes + 1) break;
            text.resize(std::min(maxBytes + 1, text.size() + 4096));  // the file may have grown
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read: " + Errno(errno);
            ::close(fd);
            text.clear();
            return ReadStatus::Refused;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the spare room the loop added while looking for the end.
    text.resize(got);
    if (got > maxBytes) {
        error = "is too large (more than " + std::to_string(maxBytes) + " bytes)";
        text.clear();
        return ReadStatus::Refused;
    }
    return ReadStatus::Ok;
}

std::string TemporaryPrefix(const fs::path& file) { return file.filename().string() + ".tmp"; }

bool WriteFileAtomically(const fs::path& file, const std::string& text, std::string* error) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Unique to this process, so two copies of the game can never write into one temporary.
    const fs::path base = dir / (TemporaryPrefix(file) + "-" + std::to_string(::getpid()));
    fs::path tmp;
    int fd = -1;
    int lastErrno = 0;
    // Tries up to 16 names. For prefs.json and process 4242 they are prefs.json.tmp-4242, then
    // prefs.json.tmp-4242-1 up to prefs.json.tmp-4242-15.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = base;
        if (attempt > 0) tmp += "-" + std::to_string(attempt);
        // A leftover of ours (a killed save of a process that had this id) goes first; a link there
        // is removed, never written through.
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
            ReportOnce(tmp.string(), "stale temporary file " + tmp.string() + " cannot be removed (" + Errno(errno) +
                                         "); saving through another temporary name");
            continue;
        }
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            lastErrno = errno;
            // These three mean that something occupies this name, so the next one may work. Other
            // errors, such as a missing folder or no permission, would meet the other names as
            // well.
            if (lastErrno != EEXIST && lastErrno != EISDIR && lastErrno != ELOOP) break;
        }
    }
    if (fd < 0) {
        // lastErrno is still 0 when every attempt ended at the unlink; EEXIST then describes the
        // names being taken.
        if (error) *error = "cannot create " + tmp.string() + ": " + Errno(lastErrno ? lastErrno : EEXIST);
        return false;
    }
    bool ok = WriteAll(fd, text.data(), text.size());
    int savedErrno = errno;
    // The data must be on disk before the rename, or a power cut could leave the final name with
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // close() can report a late write error too; an earlier error keeps precedence, as it is the
    // cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        if (error) *error = "cannot write " + tmp.string() + ": " + Errno(savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        if (error) *error = "cannot replace " + file.string() + ": " + Errno(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = TemporaryPrefix(file);
    std::error_code ec;
    // An error from opening or advancing the iterator sets ec and ends the loop quietly, so a
    // missing folder means nothing to do.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name.
        if (name.rfind(prefix, 0) != 0) continue;
        // A folder is left for the user (saves go round it); files and links are ours to drop.
        if (::unlink(it->path().c_str()) != 0 && errno != ENOENT)
            ReportOnce(it->path().string(), "stale temporary file " + it->path().string() + " cannot be removed (" +
                                                Errno(errno) + ")");
    }
}

bool AppendWholeLine(const fs::path& file, const std::string& line, std::string* error) {
    int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int e = errno;
        if (error) *error = file.string() + (e == ELOOP ? ": is a symbolic link, not written through" : ": " + Errno(e));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = file.string() + ": is not a regular file";
        ::close(fd);
        return false;
    }
    // The length to return to if the append fails; it becomes the shorter one when a broken line
    // is cut off.
    off_t size = st.st_size;
    // A broken last line (a full disk or a kill mid-write) is cut back, so the next record starts
    // on a line of its own.
    if (size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') {
            off_t cut = 0;
            char buffer[4096];
            // Looks backwards for the last newline in blocks of up to 4096 bytes. In a 4-byte file
            // holding a, newline, b, c, the first block is the 3 bytes before the c, the newline
            // is at index 1 and cut becomes 2, which keeps the first line. A found newline gives
            // at least 1, so 0 means none yet; a file that is one unfinished line is emptied.
            for (off_t end = size - 1; end > 0 && cut == 0;) {
                const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
                ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
                if (n <= 0) break;
                for (ssize_t i = n - 1; i >= 0; --i)
                    if (buffer[i] == '\n') {
                        cut = start + i + 1;
                        break;
                    }
                end = start;
            }
            if (::ftruncate(fd, cut) == 0) {
                Log::Warning(file.string() + ": a broken last line was cut off (" + std::to_string(size - cut) + " bytes)");
                size = cut;
            }
        }
    }
    bool ok = WriteAll(fd, line.data(), line.size());
    // Saved before ftruncate() can replace it, so the message names the failed write.
    const int savedErrno = errno;
    if (!ok) {
        // Whole or not at all: take back the part that went in.
        if (::ftruncate(fd, size) != 0) {
        }
        if (error) *error = file.string() + ": " + Errno(savedErrno);
    }
    ::close(fd);
    return ok;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    // Without this test, assigning an object to itself would close its descriptor and lose the
    // lock.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        // One object owns a descriptor at a time; otherwise the other's destructor would close it
        // and end the lock.
        other.fd_ = -1;
    }
    return *this;
}

// Closing the descriptor releases the flock; the lock file itself stays in the folder.
FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// The lock belongs to the open descriptor, not to the file's existence. The kernel drops it when
// the process ends, even by a kill, so a lock file left on disk does not block the next start.
bool FolderLock::TryLock(const fs::path& folder, std::string* error, bool* heldElsewhere) {
    if (heldElsewhere) *heldElsewhere = false;
    const fs::path file = folder / "lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open the lock file " + file.string() + ": " + Errno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "the lock file " + file.string() + " is not a regular file";
        ::close(fd);
        return false;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        // With LOCK_NB, EWOULDBLOCK is the error that means the lock is taken; other errors leave
        // the flag false.
        if (heldElsewhere) *heldElsewhere = e == EWOULDBLOCK;
        if (error)
            *error = e == EWOULDBLOCK ? "another copy of the game is using the data folder " + folder.string()
                                      : "cannot lock " + file.string() + ": " + Errno(e);
        ::close(fd);
        return false;
    }
    // An earlier lock is given up only once the new one is held, so a failed attempt leaves it in
    // place.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace rs
