// The limit vocabulary itself: what each bound keeps and refuses at its edges (floats compared as
// floats), that a limit means a finite number, how a refusal reads, and that a limit declared
// after a run-time field the reader does not list stays off the field before it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Reflect.h"

namespace rs {
namespace {

struct Probe {
    float f = 1;
    int i = 1;
    Vec3 v{1};
    std::string s = "x";
    float hidden = 0;
    void Reflect(Fields& out) {
        out("f", f).AtLeast(0).Below(90)("i", i).Within(1, 8)("v", v).Above(0)("s", s).NotEmpty();
        out.Private("hidden", hidden).Above(5);
    }
};

std::string ProblemOf(Probe& p, const char* name, bool withPrivate = false) {
    Fields fields;
    fields.IncludePrivate(withPrivate);
    p.Reflect(fields);
    return LimitProblem(*fields.Find(name));
}

TEST(FieldLimit, EachBoundKeepsItsEdgeAndRefusesJustPastIt) {
    struct Case {
        const char* field;
        void (*set)(Probe&);
        const char* says;  // empty: kept
    };
    const Case cases[] = {
        {"f", [](Probe& p) { p.f = 0; }, ""},
        {"f", [](Probe& p) { p.f = -std::numeric_limits<float>::denorm_min(); },
         "must be at least 0 and below 90, got "},
        {"f", [](Probe& p) { p.f = std::nextafter(90.0f, 0.0f); }, ""},
        {"f", [](Probe& p) { p.f = 90; }, "must be at least 0 and below 90, got 90"},
        {"f", [](Probe& p) { p.f = std::nanf(""); }, "got nan"},
        {"i", [](Probe& p) { p.i = 8; }, ""},
        {"i", [](Probe& p) { p.i = 9; }, "must be within 1 and 8, got 9"},
        {"i", [](Probe& p) { p.i = 0; }, "must be within 1 and 8, got 0"},
        {"v", [](Probe& p) { p.v = {1, 0, 1}; }, "each value must be above 0, got [1, 0, 1]"},
        {"v", [](Probe& p) { p.v = {1, std::numeric_limits<float>::infinity(), 1}; },
         "each value must be above 0, got [1, inf, 1]"},
        {"s", [](Probe& p) { p.s.clear(); }, "must not be empty"},
    };
    for (const Case& c : cases) {
        Probe p;
        c.set(p);
        const std::string problem = ProblemOf(p, c.field);
        if (std::string(c.says).empty())
            EXPECT_EQ(problem, "") << c.field;
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.field << ": " << problem;
    }
}

TEST(FieldLimit, BoundsOfAFloatFieldCompareAsFloats) {
    // 0.01 is no float: a field set to the float nearest it keeps AtLeast(0.01).
    const FieldLimit atLeast = FieldLimit::AtLeast(0.01);
    EXPECT_EQ(LimitProblem(atLeast, 0.01f), "");
    EXPECT_NE(LimitProblem(atLeast, std::nextafter(0.01f, 0.0f)), "");
}

TEST(FieldLimit, ALimitAfterAnUnlistedRunTimeFieldStaysOffTheFieldBeforeIt) {
    Probe p;
    p.s = "x";
    Fields listed;
    p.Reflect(listed);
    EXPECT_EQ(listed.Find("hidden"), nullptr);
    EXPECT_TRUE(listed.Find("s")->limit.notEmpty);
    EXPECT_EQ(listed.Find("s")->limit.low, FieldLimit::Bound::None) << "Above(5) landed on \"s\"";
    EXPECT_NE(ProblemOf(p, "hidden", true).find("must be above 5, got 0"), std::string::npos);
}

}  // namespace
}  // namespace rs
