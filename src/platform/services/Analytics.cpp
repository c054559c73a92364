/*
 * Records level starts and completions in memory and, while a data folder is set, as lines of a
 * JSON file. Both public calls go through Report, which stamps the time, keeps the record and then
 * appends it. Path and list share one State but are independent: Close leaves the list alone, and
 * ClearReports leaves the file alone.
 */
#include "Analytics.h"

#include <nlohmann/json.hpp>

#include "Clock.h"
#include "Files.h"
#include "platform/core/Log.h"

namespace rs {

namespace {
struct State {
    std::filesystem::path file;
    std::vector<AnalyticsReport> reports;
};
State& S() {
    static State s;
    return s;
}

void Report(const char* kind, int level, int attempt, int score, const std::string& type, const std::string& name) {
    AnalyticsReport r{kind, level, attempt, score, type, name, DateTime::UtcNow().ToIsoCompact()};
    S().reports.push_back(r);
    if (S().file.empty()) return;
    nlohmann::ordered_json j = {{"report", r.kind}, {"level", r.level},        {"attempt", r.attempt},
                                {"score", r.score}, {"missionType", r.missionType}, {"missionName", r.missionName},
                                {"time", r.time}};
    // Never throws on bad UTF-8; one whole line or nothing, never through a link.
    std::string error;
    // Line breaks inside strings are escaped and the compact form adds none, so one report is one
    // line.
    if (!AppendWholeLine(S().file, j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", &error))
        Log::Error("analytics report not written: " + error);
}
}  // namespace

void Analytics::Open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // ec is not looked at: if the folder is missing, each append fails and is logged.
    std::filesystem::create_directories(dataDir, ec);
    S().file = dataDir / "analytics.jsonl";
}
void Analytics::Close() { S().file.clear(); }
void Analytics::LevelStart(int level, int attempt, int score, const std::string& t, const std::string& n) {
    Report("LevelStart", level, attempt, score, t, n);
}
void Analytics::LevelComplete(int level, int attempt, int score, const std::string& t, const std::string& n) {
    Report("LevelComplete", level, attempt, score, t, n);
}
const std::vector<AnalyticsReport>& Analytics::Reports() { return S().reports; }
void Analytics::ClearReports() { S().reports.clear(); }

}  // namespace rs
