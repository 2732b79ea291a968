// Wire models of the consumer variant's worlds and the experiments inside them.
//
// They live below the client layer because the data store's field `WorldData` names them and the
// store is built before any client service. Every member is read by its wire name except
// `isSchool`, which the server never sends: the preload scene sets it when it merges the school
// worlds, and it is written under its member name. The world's reward record is
// `lab::world::Rewards`; `lab::Rewards` is the experiment record's (experiment_model.h).
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

struct MissionReward {
    std::string Type;
    int Coin = 0;
    int Time = 0;

    static void Describe(engine::Fields<MissionReward>& f) {
        f.Field("type", &MissionReward::Type);
        f.Field("coin", &MissionReward::Coin);
        f.Field("time", &MissionReward::Time);
    }
};

struct TestReward {
    int Level = 0;
    int Coin = 0;
    int Diamond = 0;
    int Time = 0;

    static void Describe(engine::Fields<TestReward>& f) {
        f.Field("level", &TestReward::Level);
        f.Field("coin", &TestReward::Coin);
        f.Field("diamond", &TestReward::Diamond);
        f.Field("time", &TestReward::Time);
    }
};

struct ReportReward {
    int Coin = 0;
    int TeacherDiamond = 0;
    int TeacherCoin = 0;
    std::string Description;

    static void Describe(engine::Fields<ReportReward>& f) {
        f.Field("coin", &ReportReward::Coin);
        f.Field("teacherDiamond", &ReportReward::TeacherDiamond);
        f.Field("teacherCoin", &ReportReward::TeacherCoin);
        f.Field("description", &ReportReward::Description);
    }
};

namespace world {

struct Rewards {
    std::vector<MissionReward> Missions;
    std::vector<TestReward> Tests;
    ReportReward Report;
    int TotalMaxCoins = 0;
    int TotalMaxDiamonds = 0;

    static void Describe(engine::Fields<Rewards>& f) {
        f.Field("missions", &Rewards::Missions);
        f.Field("tests", &Rewards::Tests);
        f.Field("report", &Rewards::Report);
        f.Field("totalMaxCoins", &Rewards::TotalMaxCoins);
        f.Field("totalMaxDiamonds", &Rewards::TotalMaxDiamonds);
    }
};

}  // namespace world

// One experiment inside a world.
struct ExperimentItem {
    std::string Id;
    std::string Slug;
    // Key of the experiment's downloadable content.
    std::string UniqueName;
    std::string CourseId;
    std::string CourseName;
    std::string Grade;
    int Version = 0;
    std::string Title;
    std::string Description;
    std::string LongDescription;
    std::string PreviewImage;
    std::string Video;
    std::vector<std::string> Images;
    bool IsPublished = false;
    int MissionDiamond = 0;
    std::string CreatedAt;
    std::string UpdatedAt;
    world::Rewards Rewards;
    int StudentsCompletedCount = 0;
    int ReportsCount = 0;
    int Progress = 0;

    static void Describe(engine::Fields<ExperimentItem>& f) {
        f.Field("id", &ExperimentItem::Id);
        f.Field("slug", &ExperimentItem::Slug);
        f.Field("unique_name", &ExperimentItem::UniqueName);
        f.Field("courseId", &ExperimentItem::CourseId);
        f.Field("courseName", &ExperimentItem::CourseName);
        f.Field("grade", &ExperimentItem::Grade);
        f.Field("version", &ExperimentItem::Version);
        f.Field("title", &ExperimentItem::Title);
        f.Field("description", &ExperimentItem::Description);
        f.Field("longDescription", &ExperimentItem::LongDescription);
        f.Field("preview_image", &ExperimentItem::PreviewImage);
        f.Field("video", &ExperimentItem::Video);
        f.Field("images", &ExperimentItem::Images);
        f.Field("isPublished", &ExperimentItem::IsPublished);
        f.Field("missionDiamond", &ExperimentItem::MissionDiamond);
        f.Field("createdAt", &ExperimentItem::CreatedAt);
        f.Field("updatedAt", &ExperimentItem::UpdatedAt);
        f.Field("rewards", &ExperimentItem::Rewards);
        f.Field("studentsCompletedCount", &ExperimentItem::StudentsCompletedCount);
        f.Field("reportsCount", &ExperimentItem::ReportsCount);
        f.Field("progress", &ExperimentItem::Progress);
    }
};

// One world.
struct ExperienceItem {
    std::string Id;
    // The world's title.
    std::string Slug;
    std::string Image;
    std::string Description;
    int Coin = 0;
    int Diamond = 0;
    bool Lock = false;
    // The world came from the school list.
    bool isSchool = false;
    // In display order.
    std::vector<ExperimentItem> ExperimentsData;

    static void Describe(engine::Fields<ExperienceItem>& f) {
        f.Field("id", &ExperienceItem::Id);
        f.Field("slug", &ExperienceItem::Slug);
        f.Field("image", &ExperienceItem::Image);
        f.Field("description", &ExperienceItem::Description);
        f.Field("coin", &ExperienceItem::Coin);
        f.Field("diamond", &ExperienceItem::Diamond);
        f.Field("lock", &ExperienceItem::Lock);
        f.Field("isSchool", &ExperienceItem::isSchool);
        f.Field("experimentsData", &ExperienceItem::ExperimentsData);
    }
};

}  // namespace lab
