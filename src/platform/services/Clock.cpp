/*
 * Converts between Unix seconds and UTC calendar fields with integer arithmetic, and formats and
 * parses the text forms. Both directions start the year on 1 March, which puts the leap day last,
 * and group years into 400-year eras of 146097 days.
 */
#include "Clock.h"

#include <chrono>
#include <cstdio>

namespace rs {

namespace {
int64_t g_override = 0;

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count towards the year before, so 29 February 2024 is the last day of
    // shifted year 2023.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month term gives the days before a month, counted from March: for April it is (153 * 1 +
    // 2) / 5 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}
}  // namespace

void SetClockOverrideForTesting(int64_t s) { g_override = s; }

DateTime DateTime::UtcNow() {
    if (g_override) return FromUnixSeconds(g_override);
    auto now = std::chrono::system_clock::now();
    return FromUnixSeconds(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

DateTime DateTime::FromUnixSeconds(int64_t s) {
    // Rounds down for negative times too: -1 gives day -1 and remainder 86399, which is 23:59:59
    // on 1969-12-31.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rem = s - days * 86400;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // The corrections take out leap days before dividing: day 1460, a 29 February, gives 1459 /
    // 365 = 3 and stays in year 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    DateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

int64_t DateTime::ToUnixSeconds() const {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

std::string DateTime::ToString() const {
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", month, day, year, h12, minute, second,
                  hour < 12 ? "AM" : "PM");
    return buf;
}

std::string DateTime::ToIsoCompact() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
    DateTime t;
    char ampm[3] = {0};
    int consumed = 0;
    // %n is not counted among the 7 conversions; comparing its value with the text length rejects
    // trailing characters.
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d %2s%n", &t.month, &t.day, &t.year, &t.hour, &t.minute, &t.second,
                    ampm, &consumed) != 7 ||
        static_cast<size_t>(consumed) != text.size())
        return std::nullopt;
    std::string tt = ampm;
    if ((tt != "AM" && tt != "PM") || t.hour < 1 || t.hour > 12) return std::nullopt;
    // The month is checked first because DaysInMonth uses it as a table index.
    if (t.month < 1 || t.month > 12 || t.year < 1 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
    if (t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return std::nullopt;
    // The remainder turns 12 into 0 before the offset: 12 AM is 0, 12 PM is 12 and 8 PM is 20.
    t.hour = t.hour % 12 + (tt == "PM" ? 12 : 0);
    return t;
}

}  // namespace rs
