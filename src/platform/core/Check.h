#pragma once
// The platform's error rule (docs/ARCHITECTURE.md, "One error rule"):
// - a broken platform invariant (a state only a platform bug can reach) is an assertion, RS_ASSERT,
//   on in debug, test and sanitizer builds, compiled out of the shipped package;
// - bad data or misuse from game code is reported once, in the one shape Report writes, and the
//   last good value is kept;
// - exceptions leave the platform only at the loaders' boundary, as located errors.
#include <string>
#include <string_view>

namespace rs {

class Behaviour;

// Stops the program with the failed condition and its place; what RS_ASSERT calls.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line, std::string_view why);

// Logs one error about a behaviour, as every report of the platform reads:
//   RigidBody on "Garage/Car": <problem>
void Report(const Behaviour& b, std::string_view problem);
// The same shape at warning level, for what goes on unharmed (a sound asked of a silent channel).
void ReportWarning(const Behaviour& b, std::string_view problem);
// The same for a field whose value is not taken:
//   RigidBody on "Garage/Car": field "mass": must be above 0, got -1; keeping 1
void ReportField(const Behaviour& b, std::string_view field, std::string_view problem, std::string_view kept);
// The "RigidBody on "Garage/Car"" that starts every report.
std::string ReportWhere(const Behaviour& b);

}  // namespace rs

#if defined(ROADSIDE_ASSERTS) && ROADSIDE_ASSERTS
#define RS_ASSERT(condition, why) \
    ((condition) ? static_cast<void>(0) : ::rs::AssertionFailed(#condition, __FILE__, __LINE__, (why)))
#else
// Off: neither the condition nor the reason is evaluated, but both still name what they use.
#define RS_ASSERT(condition, why) static_cast<void>(sizeof((condition) ? 1 : (static_cast<void>(why), 1)))
#endif
