// GET "/user-stats/experiments": the student's experiments per course with their rewards, and
// the overall statistics. Read by wire name; members no mapping uses are read all the same.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

// One test of an experiment. Level numbers its detail line, and the four reward members go both
// into that line and into the experiment's totals.
struct TestStat {
    int Level = 0;
    // Optional, so an unset score stays distinct from a score of 0; TimeTaken works the same way.
    std::optional<double> Score;
    std::optional<int> TimeTaken;
    int Diamond = 0;
    int Coin = 0;
    int MaxDiamond = 0;
    int MaxCoin = 0;
    std::optional<std::string> CompletedAt;
    bool IsCompleted = false;

    static void Describe(engine::Fields<TestStat>& f) {
        f.Field("level", &TestStat::Level);
        f.Field("score", &TestStat::Score);
        f.Field("timeTaken", &TestStat::TimeTaken);
        f.Field("diamond", &TestStat::Diamond);
        f.Field("coin", &TestStat::Coin);
        f.Field("maxDiamond", &TestStat::MaxDiamond);
        f.Field("maxCoin", &TestStat::MaxCoin);
        f.Field("completedAt", &TestStat::CompletedAt);
        f.Field("isCompleted", &TestStat::IsCompleted);
    }
};

// One finished mission. Each entry turns into one done state on the report-card row, named by
// ItemType; being in the list is what marks it done.
struct CompletedMissionItem {
    // The view mode of the finished mission ("3d", "ar", "cube").
    std::string ItemType;
    std::string CompletedAt;
    // Rewards of this item alone. The row's totals take the sums in MissionStats instead, so
    // adding these as well would count them twice.
    int Coin = 0;
    int Diamond = 0;
    int Time = 0;

    static void Describe(engine::Fields<CompletedMissionItem>& f) {
        f.Field("itemType", &CompletedMissionItem::ItemType);
        f.Field("completedAt", &CompletedMissionItem::CompletedAt);
        f.Field("coin", &CompletedMissionItem::Coin);
        f.Field("diamond", &CompletedMissionItem::Diamond);
        f.Field("time", &CompletedMissionItem::Time);
    }
};

// Mission part of an experiment. The Total members are what the student earned and the Max members
// what could be earned: TotalCoin 30 with MaxCoin 50 shows as 30 of 50.
struct MissionStats {
    bool IsCompleted = false;
    int CompletedItemsCount = 0;
    int TotalItemsCount = 0;
    double CompletionPercentage = 0;
    int TotalDiamond = 0;
    int TotalCoin = 0;
    int MaxDiamond = 0;
    int MaxCoin = 0;
    std::optional<std::string> LastActivityAt;
    // Decides whether the experiment gets a report-card row at all: an empty list means no row,
    // whatever IsCompleted says.
    std::vector<CompletedMissionItem> CompletedItems;

    static void Describe(engine::Fields<MissionStats>& f) {
        f.Field("isCompleted", &MissionStats::IsCompleted);
        f.Field("completedItemsCount", &MissionStats::CompletedItemsCount);
        f.Field("totalItemsCount", &MissionStats::TotalItemsCount);
        f.Field("completionPercentage", &MissionStats::CompletionPercentage);
        f.Field("totalDiamond", &MissionStats::TotalDiamond);
        f.Field("totalCoin", &MissionStats::TotalCoin);
        f.Field("maxDiamond", &MissionStats::MaxDiamond);
        f.Field("maxCoin", &MissionStats::MaxCoin);
        f.Field("lastActivityAt", &MissionStats::LastActivityAt);
        f.Field("completedItems", &MissionStats::CompletedItems);
    }
};

// The lab report.
struct ReportStats {
    // Neither flag affects the sums: a report not yet submitted, with Coin 0 and MaxCoin 10, still
    // adds 10 to the maximum.
    bool IsSubmitted = false;
    bool IsEvaluated = false;
    int Coin = 0;
    int MaxCoin = 0;
    int Diamond = 0;
    int maxDiamond = 0;
    std::optional<std::string> SubmittedAt;

    static void Describe(engine::Fields<ReportStats>& f) {
        f.Field("isSubmitted", &ReportStats::IsSubmitted);
        f.Field("isEvaluated", &ReportStats::IsEvaluated);
        f.Field("coin", &ReportStats::Coin);
        f.Field("maxCoin", &ReportStats::MaxCoin);
        f.Field("diamond", &ReportStats::Diamond);
        // The member starts with a small letter, unlike its neighbours; the wire name follows the
        // usual pattern.
        f.Field("maxDiamond", &ReportStats::maxDiamond);
        f.Field("submittedAt", &ReportStats::SubmittedAt);
    }
};

// Rewards of an experiment as the server adds them up. The report card sums mission, tests and
// report itself, because it also needs the maxima, which this record lacks.
struct TotalRewards {
    int TotalDiamond = 0;
    int TotalCoin = 0;

    static void Describe(engine::Fields<TotalRewards>& f) {
        f.Field("totalDiamond", &TotalRewards::TotalDiamond);
        f.Field("totalCoin", &TotalRewards::TotalCoin);
    }
};

struct ExperimentMetadata {
    int TotalTimeSpent = 0;
    int AttemptsCount = 0;
    int HintsUsed = 0;
    double AverageScore = 0;

    static void Describe(engine::Fields<ExperimentMetadata>& f) {
        f.Field("totalTimeSpent", &ExperimentMetadata::TotalTimeSpent);
        f.Field("attemptsCount", &ExperimentMetadata::AttemptsCount);
        f.Field("hintsUsed", &ExperimentMetadata::HintsUsed);
        f.Field("averageScore", &ExperimentMetadata::AverageScore);
    }
};

// Records the mapping reads are null when the reply lacks them.
struct Experiment {
    std::string ExperimentId;
    // A row finds its course name through this id, not through the CourseStat that encloses the
    // experiment.
    std::string CourseId;
    std::string ExperimentTitle;
    std::string ExperimentSlug;
    int CurrentVersion = 0;
    double ProgressPercentage = 0;
    bool IsCompleted = false;
    std::optional<std::string> StartedAt;
    std::optional<std::string> LastActivityAt;
    // Optional rather than a plain vector, so a reply without the list can be told from an
    // experiment with no tests: the first ends the mapping with an error, the second adds nothing
    // to the sums.
    std::optional<std::vector<TestStat>> TestStats;
    // The lab:: prefix is needed because the member has the same name as its type and would hide
    // it inside this struct.
    std::shared_ptr<lab::MissionStats> MissionStats;
    std::shared_ptr<lab::ReportStats> ReportStats;
    std::shared_ptr<lab::TotalRewards> TotalRewards;
    // The type name differs from the member name here, so no prefix is needed.
    std::shared_ptr<ExperimentMetadata> Metadata;

    static void Describe(engine::Fields<Experiment>& f) {
        f.Field("experimentId", &Experiment::ExperimentId);
        f.Field("courseId", &Experiment::CourseId);
        f.Field("experimentTitle", &Experiment::ExperimentTitle);
        f.Field("experimentSlug", &Experiment::ExperimentSlug);
        f.Field("currentVersion", &Experiment::CurrentVersion);
        f.Field("progressPercentage", &Experiment::ProgressPercentage);
        f.Field("isCompleted", &Experiment::IsCompleted);
        f.Field("startedAt", &Experiment::StartedAt);
        f.Field("lastActivityAt", &Experiment::LastActivityAt);
        f.Field("testStats", &Experiment::TestStats);
        f.Field("missionStats", &Experiment::MissionStats);
        f.Field("reportStats", &Experiment::ReportStats);
        f.Field("totalRewards", &Experiment::TotalRewards);
        f.Field("metadata", &Experiment::Metadata);
    }
};

// Earned rewards and lesson counts of one course. It has no maxima, so the statistics add those up
// from the course's experiments.
struct CourseDetailedStats {
    int TotalDiamond = 0;
    int TotalCoin = 0;
    int CompletedExperiments = 0;
    int TotalExperiments = 0;
    double AverageScore = 0;
    int TotalTimeSpent = 0;

    static void Describe(engine::Fields<CourseDetailedStats>& f) {
        f.Field("totalDiamond", &CourseDetailedStats::TotalDiamond);
        f.Field("totalCoin", &CourseDetailedStats::TotalCoin);
        f.Field("completedExperiments", &CourseDetailedStats::CompletedExperiments);
        f.Field("totalExperiments", &CourseDetailedStats::TotalExperiments);
        f.Field("averageScore", &CourseDetailedStats::AverageScore);
        f.Field("totalTimeSpent", &CourseDetailedStats::TotalTimeSpent);
    }
};

// One course with its experiments. CourseId joins it to the course client's list, which supplies
// the name and both colours the statistics show; CourseName and PrimaryColor here are not
// consulted for that.
struct CourseStat {
    std::string CourseId;
    std::string CourseName;
    std::string PrimaryColor;
    std::vector<Experiment> Experiments;
    // May be null. Building rows does not need it, but the statistics fail when a single course
    // lacks it.
    std::shared_ptr<CourseDetailedStats> CourseStats;

    static void Describe(engine::Fields<CourseStat>& f) {
        f.Field("courseId", &CourseStat::CourseId);
        f.Field("courseName", &CourseStat::CourseName);
        f.Field("primaryColor", &CourseStat::PrimaryColor);
        f.Field("experiments", &CourseStat::Experiments);
        f.Field("courseStats", &CourseStat::CourseStats);
    }
};

struct LevelInfo {
    std::string Name;
    int LevelNumber = 0;

    static void Describe(engine::Fields<LevelInfo>& f) {
        f.Field("name", &LevelInfo::Name);
        f.Field("levelNumber", &LevelInfo::LevelNumber);
    }
};

// The student's standing between two levels. The statistics accept a missing CurrentLevel, leaving
// level 0 and no name, but end with an error when NextLevel is missing.
struct Level {
    std::shared_ptr<LevelInfo> CurrentLevel;
    std::shared_ptr<LevelInfo> NextLevel;
    // Becomes totalXp in the statistics, while NextLevelXP becomes remainingXp and
    // NextLevelTotalXp becomes maxXpForNextLevel. The values are copied as they come; nothing is
    // computed from them.
    int CurrentXp = 0;
    int NextLevelXP = 0;
    int NextLevelTotalXp = 0;

    static void Describe(engine::Fields<Level>& f) {
        f.Field("currentLevel", &Level::CurrentLevel);
        f.Field("nextLevel", &Level::NextLevel);
        f.Field("currentXp", &Level::CurrentXp);
        // This key ends in "XP" and the next one in "Xp"; keep the spelling of each when editing.
        f.Field("nextLevelXP", &Level::NextLevelXP);
        f.Field("nextLevelTotalXp", &Level::NextLevelTotalXp);
    }
};

// Totals over all courses, copied into the statistics without being checked against the per-course
// figures.
struct OverallStats {
    int TotalDiamond = 0;
    int TotalCoin = 0;
    int CompletedExperiments = 0;
    int TotalExperiments = 0;
    int TotalTimeSpent = 0;
    // Coins spent in the study closet.
    int SpentCoin = 0;
    double AverageScore = 0;
    // Must be present for the statistics, even though the pointer can be null.
    std::shared_ptr<lab::Level> Level;

    static void Describe(engine::Fields<OverallStats>& f) {
        f.Field("totalDiamond", &OverallStats::TotalDiamond);
        f.Field("totalCoin", &OverallStats::TotalCoin);
        f.Field("completedExperiments", &OverallStats::CompletedExperiments);
        f.Field("totalExperiments", &OverallStats::TotalExperiments);
        f.Field("totalTimeSpent", &OverallStats::TotalTimeSpent);
        // The wire name differs from the member name, so renaming one must not touch the other.
        f.Field("ganjeTotalCoinSpent", &OverallStats::SpentCoin);
        f.Field("averageScore", &OverallStats::AverageScore);
        f.Field("level", &OverallStats::Level);
    }
};

// Root of the reply. Rows and statistics both walk CourseStats and reach the experiments through
// it; the flat Experiments list is not used for either.
struct ExperimentsResponse {
    std::vector<Experiment> Experiments;
    // Optional so that a missing list, which is an error, differs from an empty one, which gives
    // no rows.
    std::optional<std::vector<CourseStat>> CourseStats;
    // Needed by the statistics only; rows can be built from a reply without it.
    std::shared_ptr<lab::OverallStats> OverallStats;

    static void Describe(engine::Fields<ExperimentsResponse>& f) {
        f.Field("experiments", &ExperimentsResponse::Experiments);
        f.Field("courseStats", &ExperimentsResponse::CourseStats);
        f.Field("overallStats", &ExperimentsResponse::OverallStats);
    }
};

// Takes no parameters: the reply covers all courses, and choosing one course happens afterwards on
// the client.
class fetchAllKarnameRequest : public HttpRequest {
  public:
    // The error text in FetchUserStats spells this path out again, so change both together.
    static constexpr const char* kPath = "/user-stats/experiments";

    fetchAllKarnameRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

}  // namespace lab
