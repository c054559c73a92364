/*
 * Captures logs, manages scratch space and stops the process on a failed check for the fuzz
 * entries, and turns the type registry into a dictionary and seed scenes. The scratch folder is
 * made on first use and shared until exit, so entries build their own subfolders in it and clear
 * them between inputs. Broken ends in abort, which skips static destructors: after a finding the
 * folder is not removed from here.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "../FuzzTargets.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

#ifndef ROADSIDE_FUZZ_DIR
#error "ROADSIDE_FUZZ_DIR must name the fuzz folder"
#endif

namespace rs::fuzz {

std::string HarnessDir() { return ROADSIDE_FUZZ_DIR; }

bool WriteTypeHints(const std::string& dictFile, const std::string& seedDir) {
    // A set, so a field name shared by several types is written once and the order doesn't depend
    // on registration.
    std::set<std::string> words;
    std::filesystem::create_directories(seedDir);
    Engine engine;  // some types reach the engine when made
    for (const std::string& name : TypeRegistry::Get().Names()) {
        words.insert(name);
        const TypeInfo* info = TypeRegistry::Get().Find(name);
        if (!info) continue;
        // Reflect on a fresh object fills this list. That object is local to its branch and gone
        // when the entries are read below, so only their names are used.
        Fields fields;
        std::string seed;
        if (info->makeBehaviour) {
            auto b = info->makeBehaviour();
            b->Reflect(fields);
            seed = R"({ "objects": [ { "id": 1, "name": "Camera", "components": [ { "type": "Camera" } ] },
  { "id": 2, "name": "Probe", "components": [ { "type": ")" + name + R"(" } ] } ] })";
        } else if (info->makeAsset) {
            auto a = info->makeAsset();
            a->Reflect(fields);
            seed = R"({ "assets": [ { "id": "a", "type": ")" + name + R"(" } ], "objects": [ { "id": 1 } ] })";
        }
        for (auto& f : fields.entries()) words.insert(f.name);
        std::ofstream(std::filesystem::path(seedDir) / ("type-" + name + ".json")) << seed << "\n";
    }
    std::ofstream out(dictFile);
    for (const std::string& w : words) {
        // Each word keeps its JSON quotes inside the dictionary's own: force becomes "\"force\"".
        // Quotes and backslashes in the word are escaped to keep the entry well formed.
        std::string escaped;
        for (char c : w) {
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        out << "\"\\\"" << escaped << "\\\"\"\n";
    }
    return static_cast<bool>(out);
}

namespace detail {

QuietLog::QuietLog() {
    // The sink holds this object's address, which is why the class can't be copied and must put
    // the old sink back. The text is copied because a view may not outlive the call.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view m) {
        lines_.emplace_back(m);
        levels_.push_back(level);
    });
}

// Nested instances must end in reverse order, or an outer sink would be replaced by one whose
// object is gone.
QuietLog::~QuietLog() { Log::SetSink(previous_); }

// Both lists grow together in the sink, so index i is the same log call in each. The text may
// stand anywhere in the line.
bool QuietLog::Any(LogLevel level, std::string_view text) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level && lines_[i].find(text) != std::string::npos) return true;
    return false;
}

void Broken(const std::string& promise, const std::string& detail) {
    std::fprintf(stderr, "\n*** broken promise: %s\n*** %s\n", promise.c_str(), detail.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        // Saves flush to disk; in memory (tmpfs) that costs nothing, so the fuzzer stays fast.
        // fuzz/run.sh hands over a folder of its own, removed when the run ends.
        std::error_code ec;
        std::filesystem::path base;
        // An empty variable counts as unset. /dev/shm must be writable as well as present, else
        // the system's temporary folder is used.
        if (const char* given = std::getenv("ROADSIDE_FUZZ_SCRATCH"); given && *given)
            base = given;
        else if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "roadside-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the path is taken from pattern only
        // after the call.
        if (!::mkdtemp(pattern.data())) Broken("a scratch folder can be made", pattern);
        path = pattern;
    }
    ~Scratch() {
        // The error_code form keeps a failed removal from throwing out of a destructor, which
        // would terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

const std::filesystem::path& ScratchDir() {
    static Scratch scratch;
    return scratch.path;
}

void EmptyFolder(const std::filesystem::path& dir) {
    // With an error code, a missing folder yields an empty iteration instead of an exception.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace detail
}  // namespace rs::fuzz
