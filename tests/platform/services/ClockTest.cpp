/*
 * Checks the text form of DateTime in both directions, from Unix seconds to text and back, and the
 * order in which Analytics keeps its reports. The two tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/services/Analytics.h"
#include "platform/services/Clock.h"

namespace rs {
namespace {

TEST(Clock, DefaultTextFormIsShortDateAndLongTime) {
    struct Case {
        int64_t unix;
        const char* text;
    };
    const Case cases[] = {
        {1797969738, "12/22/2026 8:02:18 PM"},
        {1797984000, "12/23/2026 12:00:00 AM"},   // midnight is 12 AM
        {1798027200, "12/23/2026 12:00:00 PM"},   // noon is 12 PM
        {951782400, "2/29/2000 12:00:00 AM"},     // leap day
        {0, "1/1/1970 12:00:00 AM"},
    };
    for (const Case& c : cases) {
        DateTime t = DateTime::FromUnixSeconds(c.unix);
        EXPECT_EQ(t.ToString(), c.text);
        auto back = DateTime::Parse(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(back->ToUnixSeconds(), c.unix);
    }
    // Rejected in turn: empty text, month 13, February 30, hour 0 on a 12-hour clock, no AM or PM,
    // and trailing text. Parse must consume the whole string and check the day against its month.
    for (const char* bad : {"", "13/1/2026 1:00:00 PM", "2/30/2026 1:00:00 PM", "1/1/2026 0:00:00 AM",
                            "1/1/2026 1:00:00", "1/1/2026 1:00:00 PM extra"})
        EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
}

TEST(Analytics, ReportsAreKeptInOrder) {
    // Reports are static and outlive a test, so the count of 2 holds only after clearing.
    Analytics::ClearReports();
    Analytics::LevelComplete(3, 1, 120, "Level", "Level");
    Analytics::LevelStart(4, 1, 120, "Level", "Level");
    ASSERT_EQ(Analytics::Reports().size(), 2u);
    EXPECT_EQ(Analytics::Reports()[0].kind, "LevelComplete");
    EXPECT_EQ(Analytics::Reports()[1].level, 4);
}

}  // namespace
}  // namespace rs
