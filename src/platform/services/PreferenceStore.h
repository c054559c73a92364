#pragma once
// The preference store: integers and strings by key, kept in <data dir>/prefs.json as one flat
// JSON object. Values reach the file only at an explicit Save (and at a clean quit). A save writes
// a temporary file beside the old one, flushes it to disk and renames it over, so a crash at any
// moment leaves either the old or the new file. An unreadable file (not JSON, not an object, not
// a regular file, over 16 MB) is moved aside (kept for the user) with a warning, and the game
// starts from defaults; a single value of the wrong kind is read as its default instead, with a
// warning naming the key and a copy of the file kept.
//
// One game action that changes several values (a payment: income and the zone's remaining price)
// saves them in one save: Saves asked for inside a SaveGroup happen once, when the group ends, so
// a kill can never leave half an action on disk.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "Files.h"

namespace rs {

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;

    PreferenceStore() = default;  // in memory only: Save does nothing
    explicit PreferenceStore(std::filesystem::path file);

    // Reads the file (a missing file is an empty store). Returns false when the file was unreadable
    // and has been moved aside.
    bool Load();
    // Writes every value; false (with an error logged, the old file intact) when it cannot. Inside
    // a SaveGroup the save is only noted (true) and happens when the outermost group ends.
    bool Save();

    // Saves asked for while one lives are done once, at its end (groups nest).
    class SaveGroup {
    public:
        explicit SaveGroup(PreferenceStore& store) : store_(store) { ++store_.groupDepth_; }
        ~SaveGroup();
        SaveGroup(const SaveGroup&) = delete;
        SaveGroup& operator=(const SaveGroup&) = delete;

    private:
        PreferenceStore& store_;
    };

    // The largest preference file read or written.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // A store that may not write (another copy of the game holds the data folder): it loads, then
    // keeps every change in memory only; Save does nothing and says so once.
    void SetSavingDisabled(const std::string& why) { savingDisabled_ = why; }
    const std::string& savingDisabled() const { return savingDisabled_; }
    // Whether the latest save failed, what went wrong, and how many saves were tried and failed.
    bool lastSaveFailed() const { return lastSaveFailed_; }
    const std::string& lastError() const { return lastError_; }
    int savesTried() const { return savesTried_; }
    int savesFailed() const { return savesFailed_; }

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
    void MoveAside(const std::string& problem);
    void KeepCopy(const std::string& problem);

    std::map<std::string, Value> values_;
    bool dirty_ = false;
    int groupDepth_ = 0;
    bool groupSavePending_ = false;
    std::string savingDisabled_;
    bool lastSaveFailed_ = false;
    std::string lastError_;
    int savesTried_ = 0, savesFailed_ = 0;
};

// The game's store, reached statically under the names game classes use. Until Open is called it
// is an in-memory store.
struct Preferences {
    // Opens (and loads) <dataDir>/prefs.json without taking the folder's lock (tests, tools).
    static void Open(const std::filesystem::path& dataDir);
    // The game's way in: takes the data folder's lock first. Without it (another copy of the game
    // holds the folder, or the lock cannot be had) the store still loads but never saves; returns
    // false with `why` set, for the player to be told.
    static bool OpenLocked(const std::filesystem::path& dataDir, std::string& why);
    // A line for the screen while progress is not reaching the disk; empty while all is well.
    static std::string Notice();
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
    // Groups the saves of one game action into one (see PreferenceStore::SaveGroup).
    struct SaveGroup : PreferenceStore::SaveGroup {
        SaveGroup() : PreferenceStore::SaveGroup(Store()) {}
    };
};

// The folder for saved data: $XDG_DATA_HOME/roadside-garage, else <home>/.local/share/roadside-garage
// with the home from $HOME or the user database. Empty when there is no home: never a shared
// folder such as /tmp that other users could plant files in.
std::filesystem::path DefaultDataDir();

}  // namespace rs
