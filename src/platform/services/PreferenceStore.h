#pragma once
// The preference store: integers and strings by key, kept in <data dir>/prefs.json as one flat
// JSON object. Values reach the file only at an explicit Save (and at a clean quit). A save writes
// a temporary file beside the old one, flushes it to disk and renames it over, so a crash at any
// moment leaves either the old or the new file. An unreadable file is moved aside (kept for the
// user) with a warning, and the game starts from defaults.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace rs {

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;

    PreferenceStore() = default;  // in memory only: Save does nothing
    explicit PreferenceStore(std::filesystem::path file);

    // Reads the file (a missing file is an empty store). Returns false when the file was unreadable
    // and has been moved aside.
    bool Load();
    // Writes every value; false (with an error logged, the old file intact) when it cannot.
    bool Save();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, Value>& values() const { return values_; }

private:
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

// The game's store, reached statically under the names game classes use. Until Open is called it
// is an in-memory store.
struct Preferences {
    // Opens (and loads) <dataDir>/prefs.json.
    static void Open(const std::filesystem::path& dataDir);
    static void UseInMemory();
    static PreferenceStore& Store();
    static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
    static void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

// The folder for saved data: $XDG_DATA_HOME/roadside-garage, else ~/.local/share/roadside-garage.
std::filesystem::path DefaultDataDir();

// Writes `text` to `file` atomically (temporary file, flush to disk, rename, flush the folder).
// Returns false with `error` set; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string* error);

}  // namespace rs
