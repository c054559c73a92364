/*
 * Writes problems to the log: a failed assertion also goes to stderr and ends the program, while a
 * report names the behaviour's type and object path and lets the program go on.
 */
#include "Check.h"

#include <cstdio>
#include <cstdlib>

#include "Behaviour.h"
#include "Log.h"

namespace rs {

void AssertionFailed(const char* condition, const char* file, int line, std::string_view why) {
    const std::string text = Cat("assertion failed at ", file, ":", line, ": ", condition, " (", why, ")");
    Log::Error(text);
    // std::abort runs no destructors or exit handlers, so the log is flushed before it.
    Log::Flush();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

std::string ReportWhere(const Behaviour& b) {
    return Cat(b.TypeName(), " on \"", b.sceneObject() ? b.sceneObject()->Path() : std::string("?"), "\"");
}

void Report(const Behaviour& b, std::string_view problem) { Log::Error(Cat(ReportWhere(b), ": ", problem)); }

void ReportWarning(const Behaviour& b, std::string_view problem) { Log::Warning(Cat(ReportWhere(b), ": ", problem)); }

void ReportField(const Behaviour& b, std::string_view field, std::string_view problem, std::string_view kept) {
    Report(b, Cat("field \"", field, "\": ", problem, "; keeping ", kept));
}

}  // namespace rs
