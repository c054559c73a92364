#pragma once
// File access for what the game reads and writes in its data folder and its assets, made safe
// against what a careless user or another program may leave there: links, folders, FIFOs or huge
// files at a name we read, stale temporaries, a full disk, a second copy of the game.
#include <cstddef>
#include <filesystem>
#include <string>

namespace rs {

enum class ReadStatus { Ok, Missing, Refused };

// Reads a whole regular file of at most `maxBytes`. Missing: no such file. Refused: anything else
// that is not a readable regular file of sane size (a FIFO, a folder, a device, a link loop, a
// name too long, too big, a read error), with `error` saying which. Never blocks on a FIFO.
ReadStatus ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& text, std::string& error);

// Writes `text` to `file` atomically: a temporary file of this process beside it (created
// exclusively, never through a link), flushed to disk and renamed over; the folder is flushed too.
// Returns false with `error` set; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string* error);

// The prefix of every temporary name WriteFileAtomically uses for `file`.
std::string TemporaryPrefix(const std::filesystem::path& file);

// Removes temporaries of `file` left by earlier runs (call only while holding the folder's lock).
void RemoveStaleTemporaries(const std::filesystem::path& file);

// Appends `line` (which must end in '\n') to `file` whole or not at all, never through a link. A
// broken last line left by an earlier failed or killed write is cut back to its last newline first.
bool AppendWholeLine(const std::filesystem::path& file, const std::string& line, std::string* error);

// An advisory lock on a data folder (a lock file in it), held until destroyed: two copies of the
// game on one folder would tear each other's saves.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    ~FolderLock();

    // Takes the lock without waiting. False with `error` set when another process holds it
    // (`heldElsewhere` true) or the lock file cannot be opened.
    bool TryLock(const std::filesystem::path& folder, std::string* error, bool* heldElsewhere = nullptr);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace rs
