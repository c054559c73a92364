/*
 * Keeps named integers and strings in memory and stores them as one JSON object in a file. Load
 * fills values_ from the file, the getters and setters work on the map alone, and Save writes the
 * whole map back through WriteFileAtomically. dirty_ marks changes not yet saved. A store with an
 * empty path lives in memory only, and Preferences offers one shared store that starts out that
 * way until Open gives it a file.
 */
#include "PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Clock.h"
#include "platform/core/Log.h"

namespace rs {

using Json = nlohmann::ordered_json;

// Takes the first that is set and not empty: XDG_DATA_HOME, then HOME, then the system's temporary
// folder. An empty variable counts as unset, as it would otherwise give a relative path.
std::filesystem::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "roadside-garage";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "roadside-garage";
    return std::filesystem::temp_directory_path() / "roadside-garage";
}

namespace {
// Repeats write() until all is out, since one call may take only part; a call interrupted by a
// signal is tried again.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Writes the text to a neighbour with .tmp added, flushes it and renames it over the target. Being
// in the same folder keeps both on one file system, which rename() requires. Until the rename
// succeeds, the old file keeps its contents.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string* error) {
    std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, text.data(), text.size());
    // Taken before later calls can change errno; it has meaning only when ok is false.
    int savedErrno = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        if (error) *error = "cannot write " + tmp.string() + ": " + std::strerror(savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        if (error) *error = "cannot replace " + file.string() + ": " + std::strerror(errno);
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

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

// Returns false only when the file was read but its contents were rejected; the store is then
// empty. Parse errors and wrong types both end up in problem, so they share the path that moves
// the file aside.
bool PreferenceStore::Load() {
    values_.clear();
    dirty_ = false;
    if (file_.empty()) return true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return true;  // first run
    std::ostringstream ss;
    ss << in.rdbuf();
    in.close();

    std::string problem;
    Json doc;
    try {
        doc = Json::parse(ss.str());
        if (!doc.is_object()) problem = "the top level is not an object";
    } catch (const Json::exception& e) {
        problem = e.what();
    }
    // Filled apart from values_, so one bad entry rejects the whole file: with a = 1 and b = 2.5,
    // a is not kept either.
    std::map<std::string, Value> read;
    if (problem.empty()) {
        for (auto it = doc.begin(); it != doc.end() && problem.empty(); ++it) {
            const Json& v = it.value();
            // Values are held as int, so a number such as 3000000000 falls through to the error
            // branch instead of being cut short.
            if (v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX)
                read[it.key()] = static_cast<int>(v.get<int64_t>());
            else if (v.is_string())
                read[it.key()] = v.get<std::string>();
            else
                problem = "the value of \"" + it.key() + "\" is neither a whole number nor a string";
        }
    }
    if (problem.empty()) {
        values_ = std::move(read);
        return true;
    }
    // Keep the unreadable file for the user and start from defaults.
    // The stamp has whole seconds: a second unreadable file within the same second gets a number,
    // so it never replaces the one already kept.
    std::string stamp = DateTime::UtcNow().ToIsoCompact();
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + stamp;
    std::error_code ec;
    // The second file of one second gets a name such as prefs.json.unreadable-20261222T200218Z-2.
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) {
        aside = file_;
        aside += ".unreadable-" + stamp + "-" + std::to_string(n);
    }
    // If this fails, the file stays where it was and ec gives the reason in the warning.
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("preference file " + file_.string() + " is unreadable (" + problem + "); moved to " +
                 (ec ? std::string("nowhere: ") + ec.message() : aside.string()) + "; starting from defaults");
    return false;
}

bool PreferenceStore::Save() {
    // With no file there is nothing to write, and the changes count as saved.
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    Json doc = Json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            doc[k] = *i;
        else
            doc[k] = std::get<std::string>(v);
    }
    std::string error;
    // A string that is not valid UTF-8 is written with replacement characters rather than throwing
    // out of the save (and losing every other value with it).
    if (!WriteFileAtomically(file_, doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n", &error)) {
        Log::Error("preferences not saved: " + error);
        return false;
    }
    // Reached only after a successful write; a failed save leaves dirty_ as it was, so the changes
    // still count as unsaved.
    dirty_ = false;
    return true;
}

// Gives d for a missing key and also for one that holds a string: a stored "5" is not converted to
// 5.
int PreferenceStore::GetInt(const std::string& key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : d;
}

// The mirror of GetInt: a key that holds an integer gives d, not its digits.
std::string PreferenceStore::GetString(const std::string& key, const std::string& d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : d;
}

// Replaces whatever the key held, a string included, and marks a change even when the value is the
// same.
void PreferenceStore::SetInt(const std::string& key, int v) {
    values_[key] = v;
    dirty_ = true;
}
void PreferenceStore::SetString(const std::string& key, const std::string& v) {
    values_[key] = v;
    dirty_ = true;
}
void PreferenceStore::DeleteKey(const std::string& key) {
    // erase() returns 0 for an unknown key, so deleting nothing does not count as a change.
    if (values_.erase(key)) dirty_ = true;
}
void PreferenceStore::DeleteAll() {
    values_.clear();
    // The file keeps its old contents until the next Save.
    dirty_ = true;
}

namespace {
// Built at the first call with no path, so preferences work in memory before Open is called.
PreferenceStore& Global() {
    static PreferenceStore store;
    return store;
}
}  // namespace

void Preferences::Open(const std::filesystem::path& dataDir) {
    // Only the contents of the shared object are replaced, so a reference obtained from Store()
    // earlier now sees the new store. The path has to be in place before Load, which reads from
    // it.
    Global() = PreferenceStore(dataDir / "prefs.json");
    Global().Load();
}
void Preferences::UseInMemory() { Global() = PreferenceStore(); }
PreferenceStore& Preferences::Store() { return Global(); }

}  // namespace rs
