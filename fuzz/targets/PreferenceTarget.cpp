// prefs.json as the player's disk may hold it: a readable file loads, keeps its bytes, saves and
// reloads to the same values (a value of an unexpected kind reads as its default, with a copy of the
// file kept beside it); an unreadable one is moved aside unchanged, with a warning naming it,
// and the store starts empty. A value of the other kind reads as the caller's default.
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "FuzzTargets.h"
#include "detail/FuzzSupport.h"
#include "platform/services/PreferenceStore.h"

namespace rs::fuzz {

namespace {

using detail::Broken;

// Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Show(const std::string& bytes) { return "input (" + std::to_string(bytes.size()) + " bytes): " + bytes.substr(0, 300); }

}  // namespace

void PreferenceFile(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = detail::ScratchDir() / "prefs";
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::filesystem::path file = dir / "prefs.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    detail::EmptyFolder(dir);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) Broken("prefs.json can be written to the scratch folder", file.string());
    }

    detail::QuietLog quiet;
    PreferenceStore store(file);
    if (store.Load()) {
        if (Slurp(file) != bytes) Broken("loading leaves a readable file as it was", Show(bytes));
        // A value of an unexpected kind reads as its default, and the file is kept as it was.
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path() != file && (e.path().filename().string().rfind("prefs.json.kept-", 0) != 0 || Slurp(e.path()) != bytes))
                Broken("only a copy of the file as it was is kept beside it", e.path().string() + "; " + Show(bytes));
        for (auto& [key, value] : store.values()) {
            if (std::holds_alternative<int>(value)) {
                if (store.GetInt(key, 0) != std::get<int>(value)) Broken("a whole number reads back", key);
                if (store.GetString(key, "\x01") != "\x01") Broken("a number read as a string gives the default", key);
            } else {
                if (store.GetString(key) != std::get<std::string>(value)) Broken("a string reads back", key);
                if (store.GetInt(key, -7) != -7) Broken("a string read as a number gives the default", key);
            }
        }
        if (!store.Save()) Broken("a loaded store saves", Show(bytes));
        PreferenceStore again(file);
        if (!again.Load()) Broken("a saved store loads", Show(bytes) + "\nsaved: " + Slurp(file));
        if (again.values() != store.values()) Broken("a saved store reloads to the same values", Show(bytes));
        return;
    }
    if (!store.values().empty()) Broken("an unreadable file gives an empty store", Show(bytes));
    if (std::filesystem::exists(file)) Broken("an unreadable file is moved aside", Show(bytes));
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        ++aside;
        if (e.path().filename().string().rfind("prefs.json.unreadable-", 0) != 0)
            Broken("the file moved aside is named after prefs.json", e.path().string());
        if (Slurp(e.path()) != bytes) Broken("the file moved aside keeps its bytes", Show(bytes));
    }
    if (aside != 1) Broken("exactly one file is moved aside", std::to_string(aside) + " files; " + Show(bytes));
    if (!quiet.Any(LogLevel::Warning, file.string())) Broken("the warning names the unreadable file", Show(bytes));
}

}  // namespace rs::fuzz
