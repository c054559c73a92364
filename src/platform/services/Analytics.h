#pragma once
// The analytics reporter: level start and level complete reports, appended as JSON lines to
// <data dir>/analytics.jsonl (and kept in memory for the session, for tests and the autoplay).
#include <filesystem>
#include <string>
#include <vector>

namespace rs {

struct AnalyticsReport {
    std::string kind;         // "LevelStart" or "LevelComplete"
    int level = 0;
    int attempt = 1;
    int score = 0;
    std::string missionType;
    std::string missionName;
    std::string time;         // UTC, ISO form
};

struct Analytics {
    // Reports go to <dataDir>/analytics.jsonl from now on; without it they stay in memory.
    static void Open(const std::filesystem::path& dataDir);
    static void Close();
    static void LevelStart(int level, int attempt, int score, const std::string& missionType,
                           const std::string& missionName);
    static void LevelComplete(int level, int attempt, int score, const std::string& missionType,
                              const std::string& missionName);
    static const std::vector<AnalyticsReport>& Reports();
    static void ClearReports();
};

}  // namespace rs
