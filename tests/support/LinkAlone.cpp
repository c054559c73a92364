// Linked whole with one game library and only what that library links: that it links at all
// shows the library needs nothing of the folders above it. Run with "+Type" for a type that must
// be registered (its registration survived the link) and "-Type" for one that must not be (it
// lives in a folder the library does not link).
#include <cstdio>
#include <string_view>

#include "platform/core/TypeRegistry.h"

int main(int argc, char** argv) {
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() < 2 || (arg[0] != '+' && arg[0] != '-')) {
            std::fprintf(stderr, "argument %d (\"%s\"): expected +Type or -Type\n", i, argv[i]);
            return 2;
        }
        const bool want = arg[0] == '+';
        const bool found = rs::TypeRegistry::Get().Find(arg.substr(1)) != nullptr;
        if (want != found) {
            std::fprintf(stderr, "type %s: %s\n", argv[i] + 1, want ? "not registered" : "registered, but its folder is not linked");
            ++faults;
        }
    }
    std::printf("%zu types registered\n", rs::TypeRegistry::Get().Names().size());
    return faults ? 1 : 0;
}
