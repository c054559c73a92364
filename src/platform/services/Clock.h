#pragma once
// UTC date and time, and its default text form: the en-US general date-and-time pattern (short
// date, long time), e.g. "12/22/2026 8:02:18 PM".
#include <cstdint>
#include <optional>
#include <string>

namespace rs {

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    static DateTime UtcNow();
    static DateTime FromUnixSeconds(int64_t seconds);
    int64_t ToUnixSeconds() const;
    std::string ToString() const;          // "M/d/yyyy h:mm:ss tt"
    std::string ToIsoCompact() const;      // "20261222T200218Z", for file names
    // Parses the ToString form; nullopt when the text is not a valid date and time.
    static std::optional<DateTime> Parse(const std::string& text);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Lets tests pin "now"; 0 restores the real clock.
void SetClockOverrideForTesting(int64_t unixSeconds);

}  // namespace rs
