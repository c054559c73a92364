/*
 * Turns the command line into run options and the outcome into an exit code: 2 for arguments that
 * do not parse, 1 for an exception that escapes the run, otherwise 0 or Run's own result.
 */
#include <iostream>

#include "Runner.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = rs::ParseRunOptions(args, error);
    if (!options) {
        std::cerr << "roadside: " << error << "\n" << rs::RunUsage();
        return 2;
    }
    if (options->version) {
        std::cout << rs::RunVersion() << "\n";
        return 0;
    }
    if (options->help) {
        std::cout << rs::RunUsage();
        return 0;
    }
    try {
        return rs::Run(*options);
    } catch (const std::exception& e) {
        rs::Log::Error(std::string("unhandled error: ") + e.what());
        return 1;
    }
}
