// The report card: per experiment the student worked on, the missions done and the coins and
// diamonds earned against the maximum, with detail lines; and the student's overall statistics
// from the same server reply. Both variants install it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct KarnameDoneStateModel {
    std::string stateName;
    bool state = false;
};

struct CurrencyModel {
    // The label.
    std::string name;
    // The maximum.
    int total = 0;
    // What the student earned.
    int current = 0;
};

// One detail line of a row.
struct KarnameMoreInfoModel {
    std::string name;
    CurrencyModel gemCurrency;
    CurrencyModel coinCurrency;
};

// One report-card row.
struct KarnameModel {
    std::string experimentName;
    // Missing when no course has the experiment's course id.
    std::optional<std::string> courseName;
    std::vector<KarnameDoneStateModel> states;
    CurrencyModel gemCurrency;
    CurrencyModel coinCurrency;
    std::vector<KarnameMoreInfoModel> moreInfos;
};

// One filter button.
struct KarnameFilterModel {
    std::string id;
    std::string name;
    engine::Color color;
    engine::Color backGround;
};

// One course of the statistics.
struct SubjectStatModel {
    // Missing, with both colours all zero, when no course has the id.
    std::optional<std::string> SubjectName;
    int TotalDiamond = 0;
    int TotalCoin = 0;
    int LessonsCompleted = 0;
    int TotalLessons = 0;
    int maxDiamond = 0;
    int maxCoin = 0;
    engine::Color PrimaryColor;
    engine::Color SecondaryColor;
};

struct UserStatModel {
    int OverallCoin = 0;
    int OverallDiamond = 0;
    int SpentCoin = 0;
    int Level = 0;
    std::string nextLevel;
    std::optional<std::string> currentLevelName;
    int totalXp = 0;
    int remainingXp = 0;
    int maxXpForNextLevel = 0;
    std::vector<SubjectStatModel> SubjectStats;
};

class KarnameService : public Service {
  public:
    // One filter per course, the entry for all courses ("all", "همه") first.
    virtual engine::Task<std::vector<KarnameFilterModel>> FetchKarnameFilters() = 0;
    // The kept rows of one course name, or all of them for "همه"; empty before any rows are kept.
    virtual engine::Task<std::vector<KarnameModel>> FetchKarname(std::string filter) = 0;
    // Fetches and keeps the rows of all courses, then FetchKarname(courseName). Without an answer
    // it answers from the rows kept so far; for a course the reply does not know, an empty list.
    virtual engine::Task<std::vector<KarnameModel>> FetchAllKarname(std::string courseId,
                                                                    std::string courseName) = 0;
    // The kept rows when there are any, else FetchAllKarname.
    virtual engine::Task<std::vector<KarnameModel>> FetchAllKarnameWithoutRefresh(std::string courseId,
                                                                                  std::string courseName) = 0;
    // Offline the kept statistics answer; otherwise they are fetched (failing without an answer).
    // `degree` is accepted and not used.
    virtual engine::Task<UserStatModel> FetchUserStats(std::string degree) = 0;
};

}  // namespace lab
