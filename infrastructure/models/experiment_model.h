// Wire model of one experiment record, with its course, current version and rewards.
//
// It lives below the client layer because the data store's fields name it (`CurrentExperiment`,
// `OfflineExperiment`) and the store is built before any client service; the experiment client
// exchanges this same type, so the offline copy keeps the server's wire names. Date-time members
// keep the server's text as it came.
//
// `lab::Course` here is the experiment's course record; the profile's course row is
// `lab::profile::Course` (user_profile_models.h).
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

struct Course {
    std::string Id;
    std::string Name;
    std::string Icon;
    std::string Description;
    int Order = 0;
    bool IsActive = false;

    static void Describe(engine::Fields<Course>& f) {
        f.Field("_id", &Course::Id);
        f.Field("name", &Course::Name);
        f.Field("icon", &Course::Icon);
        f.Field("description", &Course::Description);
        f.Field("order", &Course::Order);
        f.Field("isActive", &Course::IsActive);
    }
};

struct VersionData {
    std::string Id;
    std::string ExperimentId;
    int Version = 0;
    std::string Title;
    std::string Description;
    std::string LongDescription;
    // May be empty.
    std::string Video;
    int MissionDiamond = 0;
    std::vector<std::string> Images;
    std::string ChangeLog;
    bool IsActive = false;
    std::string CreatedAt;
    std::string UpdatedAt;

    static void Describe(engine::Fields<VersionData>& f) {
        f.Field("_id", &VersionData::Id);
        f.Field("experimentId", &VersionData::ExperimentId);
        f.Field("version", &VersionData::Version);
        f.Field("title", &VersionData::Title);
        f.Field("description", &VersionData::Description);
        f.Field("longDescription", &VersionData::LongDescription);
        f.Field("video", &VersionData::Video);
        f.Field("missionDiamond", &VersionData::MissionDiamond);
        f.Field("images", &VersionData::Images);
        f.Field("changeLog", &VersionData::ChangeLog);
        f.Field("isActive", &VersionData::IsActive);
        f.Field("createdAt", &VersionData::CreatedAt);
        f.Field("updatedAt", &VersionData::UpdatedAt);
    }
};

// The reward of one mission of the experiment.
struct Mission {
    std::string Type;
    int Coin = 0;
    int Time = 0;

    static void Describe(engine::Fields<Mission>& f) {
        f.Field("type", &Mission::Type);
        f.Field("coin", &Mission::Coin);
        f.Field("time", &Mission::Time);
    }
};

// The reward row of one test level (not a test itself).
struct Test {
    int Level = 0;
    int Coin = 0;
    int Diamond = 0;
    int Time = 0;

    static void Describe(engine::Fields<Test>& f) {
        f.Field("level", &Test::Level);
        f.Field("coin", &Test::Coin);
        f.Field("diamond", &Test::Diamond);
        f.Field("time", &Test::Time);
    }
};

// The lab report's reward block.
struct Report {
    // For sending the report.
    int Coin = 0;
    // What the teacher can grant.
    int TeacherCoin = 0;
    int TeacherDiamond = 0;
    std::string Description;

    static void Describe(engine::Fields<Report>& f) {
        f.Field("coin", &Report::Coin);
        f.Field("teacherCoin", &Report::TeacherCoin);
        f.Field("teacherDiamond", &Report::TeacherDiamond);
        f.Field("description", &Report::Description);
    }
};

struct Rewards {
    std::vector<lab::Mission> Missions;
    std::vector<lab::Test> Tests;
    lab::Report Report;

    static void Describe(engine::Fields<Rewards>& f) {
        f.Field("missions", &Rewards::Missions);
        f.Field("tests", &Rewards::Tests);
        f.Field("report", &Rewards::Report);
    }
};

struct ExperimentModel {
    // The key of the offline copy.
    std::string Id;
    std::string Slug;
    std::string CourseId;
    int CurrentVersion = 0;
    bool IsPublished = false;
    bool IsActive = false;
    std::string PreviewImage;
    lab::Course Course;
    lab::VersionData CurrentVersionData;
    // Kept as the server sent them; nothing reads them.
    std::vector<engine::Json> Versions;
    lab::Rewards Rewards;
    std::string CreatedAt;
    std::string UpdatedAt;

    static void Describe(engine::Fields<ExperimentModel>& f) {
        f.Field("_id", &ExperimentModel::Id);
        f.Field("slug", &ExperimentModel::Slug);
        f.Field("courseId", &ExperimentModel::CourseId);
        f.Field("currentVersion", &ExperimentModel::CurrentVersion);
        f.Field("isPublished", &ExperimentModel::IsPublished);
        f.Field("isActive", &ExperimentModel::IsActive);
        f.Field("preview_image", &ExperimentModel::PreviewImage);
        f.Field("course", &ExperimentModel::Course);
        f.Field("currentVersionData", &ExperimentModel::CurrentVersionData);
        f.Field("versions", &ExperimentModel::Versions);
        f.Field("rewards", &ExperimentModel::Rewards);
        f.Field("createdAt", &ExperimentModel::CreatedAt);
        f.Field("updatedAt", &ExperimentModel::UpdatedAt);
    }
};

}  // namespace lab
