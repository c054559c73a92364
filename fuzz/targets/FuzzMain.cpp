// The libFuzzer entry of one target; ROADSIDE_FUZZ_ENTRY names it (see fuzz/FuzzTargets.cmake).
#include <cstdlib>

#include "FuzzTargets.h"

// With ROADSIDE_FUZZ_HINTS=DIR set, writes DIR/types.dict (every registered type and field name)
// and a seed scene per type into DIR/seeds, then exits: fuzz/run.sh feeds both to the scene
// targets so that mutations reach the game's own types.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("ROADSIDE_FUZZ_HINTS"); dir && *dir)
        std::exit(rs::fuzz::WriteTypeHints(std::string(dir) + "/types.dict", std::string(dir) + "/seeds") ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rs::fuzz::ROADSIDE_FUZZ_ENTRY(data, size);
    return 0;
}
