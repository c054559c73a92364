#include "PreferenceStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "Clock.h"
#include "platform/core/Log.h"

namespace rs {

// Ordered by key (a std::map): the insertion-ordered kind searches its keys linearly, which made
// loading and saving a large file quadratic.
using Json = nlohmann::json;

std::filesystem::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::filesystem::path(x) / "roadside-garage";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
            *found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".local" / "share" / "roadside-garage";
}

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

PreferenceStore::SaveGroup::~SaveGroup() {
    if (--store_.groupDepth_ == 0 && store_.groupSavePending_) {
        store_.groupSavePending_ = false;
        store_.Save();
    }
}

namespace {
// A name beside `file` ending in `what` and a stamp of whole seconds; a second one within the
// same second gets a number, so it never replaces the one already kept.
std::filesystem::path FreeNameBeside(const std::filesystem::path& file, const std::string& what) {
    const std::string stamp = DateTime::UtcNow().ToIsoCompact();
    std::filesystem::path name = file;
    name += "." + what + "-" + stamp;
    std::error_code ec;
    for (int n = 2; std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found && n < 1000;
         ++n) {
        name = file;
        name += "." + what + "-" + stamp + "-" + std::to_string(n);
    }
    return name;
}
}  // namespace

void PreferenceStore::MoveAside(const std::string& problem) {
    const std::filesystem::path aside = FreeNameBeside(file_, "unreadable");
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("preference file " + file_.string() + " is unreadable (" + problem + "); moved to " +
                 (ec ? std::string("nowhere: ") + ec.message() : aside.string()) + "; starting from defaults");
}

void PreferenceStore::KeepCopy(const std::string& problem) {
    const std::filesystem::path copy = FreeNameBeside(file_, "kept");
    std::error_code ec;
    std::filesystem::copy_file(file_, copy, std::filesystem::copy_options::none, ec);
    Log::Warning("preference file " + file_.string() + ": " + problem + "; the file as it was is kept in " +
                 (ec ? std::string("nowhere: ") + ec.message() : copy.string()));
}

bool PreferenceStore::Load() {
    values_.clear();
    dirty_ = false;
    if (file_.empty()) return true;
    std::string text, problem;
    switch (ReadRegularFile(file_, kMaxFileBytes, text, problem)) {
        case ReadStatus::Missing:
            return true;  // first run
        case ReadStatus::Refused:
            MoveAside("it " + problem);
            return false;
        case ReadStatus::Ok:
            break;
    }
    Json doc;
    try {
        doc = Json::parse(text);
        if (!doc.is_object()) problem = "the top level is not an object";
    } catch (const Json::exception& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        // Keep the unreadable file for the user and start from defaults.
        MoveAside(problem);
        return false;
    }
    // One value of an unexpected kind costs only that key: it reads as its default.
    std::string odd;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX &&
            !(v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX))) {
            values_.emplace_hint(values_.end(), it.key(), static_cast<int>(v.get<int64_t>()));
        } else if (v.is_string()) {
            values_.emplace_hint(values_.end(), it.key(), v.get<std::string>());
        } else {
            std::string shown = v.dump(-1, ' ', false, Json::error_handler_t::replace);
            if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
            Log::Warning("preference file " + file_.string() + ": the value of \"" + it.key() + "\" (" + shown +
                         ") is neither a whole number nor a string; it reads as its default");
            odd += (odd.empty() ? "\"" : ", \"") + it.key() + "\"";
        }
    }
    if (!odd.empty()) KeepCopy("values read as their defaults: " + odd);
    return true;
}

bool PreferenceStore::Save() {
    if (groupDepth_ > 0) {
        groupSavePending_ = true;
        return true;
    }
    if (file_.empty() || !savingDisabled_.empty()) {
        dirty_ = false;
        return true;
    }
    ++savesTried_;
    Json doc = Json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            doc.emplace(k, *i);
        else
            doc.emplace(k, std::get<std::string>(v));
    }
    std::string error;
    // A string that is not valid UTF-8 is written with replacement characters rather than throwing
    // out of the save (and losing every other value with it).
    std::string text = doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    bool ok = false;
    if (text.size() > kMaxFileBytes)
        error = "the values would take " + std::to_string(text.size()) + " bytes, more than a preference file may hold (" +
                std::to_string(kMaxFileBytes) + ")";
    else
        ok = WriteFileAtomically(file_, text, &error);
    if (!ok) {
        // A disk that stays full fails every save the same way: said once, not at every payment.
        if (!lastSaveFailed_ || error != lastError_) Log::Error("preferences not saved: " + error);
        ++savesFailed_;
        lastSaveFailed_ = true;
        lastError_ = error;
        return false;
    }
    lastSaveFailed_ = false;
    dirty_ = false;
    return true;
}

int PreferenceStore::GetInt(const std::string& key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : d;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : d;
}

void PreferenceStore::SetInt(const std::string& key, int v) {
    values_[key] = v;
    dirty_ = true;
}
void PreferenceStore::SetString(const std::string& key, const std::string& v) {
    values_[key] = v;
    dirty_ = true;
}
void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void PreferenceStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

namespace {
PreferenceStore& Global() {
    static PreferenceStore store;
    return store;
}

std::string& ScreenReason() {
    static std::string reason;
    return reason;
}

FolderLock& HeldLock() {
    static FolderLock lock;
    return lock;
}
}  // namespace

void Preferences::Open(const std::filesystem::path& dataDir) {
    HeldLock() = FolderLock();
    Global() = PreferenceStore(dataDir / "prefs.json");
    Global().Load();
}

bool Preferences::OpenLocked(const std::filesystem::path& dataDir, std::string& why) {
    HeldLock() = FolderLock();
    FolderLock lock;
    bool elsewhere = false;
    const bool locked = lock.TryLock(dataDir, &why, &elsewhere);
    Global() = PreferenceStore(dataDir / "prefs.json");
    ScreenReason() = elsewhere ? "another copy of the game is using this save" : "the save folder cannot be locked";
    if (locked) {
        HeldLock() = std::move(lock);
        // Only the holder of the lock writes here, so any temporary is a leftover of a killed run.
        RemoveStaleTemporaries(Global().file());
    } else {
        why += ": this copy runs without saving";
        Global().SetSavingDisabled(why);
        Log::Warning(why);
    }
    Global().Load();
    return locked;
}

std::string Preferences::Notice() {
    const PreferenceStore& s = Store();
    if (!s.savingDisabled().empty()) return "Progress is not saved:\n" + ScreenReason();
    if (s.lastSaveFailed()) {
        // The reason without the paths (the log has them all).
        const std::string& e = s.lastError();
        const size_t at = e.rfind(": ");
        return "Progress is not being saved:\n" + (at == std::string::npos ? e : e.substr(at + 2));
    }
    return {};
}
void Preferences::UseInMemory() {
    HeldLock() = FolderLock();
    Global() = PreferenceStore();
}
PreferenceStore& Preferences::Store() { return Global(); }

}  // namespace rs
