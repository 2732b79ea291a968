// The data store's fields, in registration order. Each class is named exactly like the preference
// key it is stored under (the key is the simple class name), so a rename here would orphan every
// stored value. A field adds nothing to its kind but its persistence flag; RegisterDataFields builds
// them in this order and restores the persistent ones.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "infrastructure/data_field.h"
#include "infrastructure/data_field_storage.h"
#include "infrastructure/models/achievement_models.h"
#include "infrastructure/models/course_models.h"
#include "infrastructure/models/experiment_model.h"
#include "infrastructure/models/mission_models.h"
#include "infrastructure/models/quest_result_model.h"
#include "infrastructure/models/request_cache_model.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/models/world_models.h"

namespace lab {

class IsUserRegisterCompleted : public IntegerDataField {
  public:
    explicit IsUserRegisterCompleted(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(true, std::move(storage)) {}
};

class CoinAmount : public IntegerDataField {
  public:
    explicit CoinAmount(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(true, std::move(storage)) {}
};

class DownloadedExperiment : public ListDateField<std::string> {
  public:
    explicit DownloadedExperiment(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class PhoneNumber : public StringDataField {
  public:
    explicit PhoneNumber(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(true, std::move(storage)) {}
};

class UserId : public StringDataField {
  public:
    explicit UserId(std::shared_ptr<DataFieldStorage> storage) : StringDataField(true, std::move(storage)) {}
};

// The two tokens live in protected storage, never in the preference store (DataFieldStorage).
class AccessToken : public StringDataField {
  public:
    explicit AccessToken(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(true, std::move(storage)) {}
};

class RefreshToken : public StringDataField {
  public:
    explicit RefreshToken(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(true, std::move(storage)) {}
};

class SelectedExperiment : public StringDataField {
  public:
    explicit SelectedExperiment(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(false, std::move(storage)) {}
};

class CurrentExperiment : public ClassDataField<ExperimentModel> {
  public:
    explicit CurrentExperiment(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(false, std::move(storage)) {}
};

// The quest runner completes this experiment's mission.
class SelectedExperimentId : public StringDataField {
  public:
    explicit SelectedExperimentId(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(false, std::move(storage)) {}
};

// Set when the quest-complete panel shows; the school experiment page reads it.
class CanShowFeedBackPopup : public IntegerDataField {
  public:
    explicit CanShowFeedBackPopup(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(false, std::move(storage)) {}
};

class Degree : public StringDataField {
  public:
    explicit Degree(std::shared_ptr<DataFieldStorage> storage) : StringDataField(true, std::move(storage)) {}
};

class CurrentMission : public ClassDataField<RetrieveMissionModel> {
  public:
    explicit CurrentMission(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(false, std::move(storage)) {}
};

class IsExperimentStart : public IntegerDataField {
  public:
    explicit IsExperimentStart(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(false, std::move(storage)) {}
};

// Read by the status bar; nothing writes it.
class UserLevel : public IntegerDataField {
  public:
    explicit UserLevel(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(true, std::move(storage)) {}
};

// Device permissions last reported: "cameraApp", "notificationApp".
class PermissionHave : public ListDateField<std::string> {
  public:
    explicit PermissionHave(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineExperiment : public ListDateField<ExperimentModel> {
  public:
    explicit OfflineExperiment(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineLesson : public ListDateField<ServerCourse> {
  public:
    explicit OfflineLesson(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineRoadMap : public ListDateField<RoadmapModel> {
  public:
    explicit OfflineRoadMap(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineStudyClosetItems : public ListDateField<StudyClosetItemModel> {
  public:
    explicit OfflineStudyClosetItems(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineMissions : public ListDateField<RetrieveMissionModel> {
  public:
    explicit OfflineMissions(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class OfflineAllAchievement : public ClassDataField<FetchAchievementResponse> {
  public:
    explicit OfflineAllAchievement(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(true, std::move(storage)) {}
};

class OfflineUserAchievement : public ClassDataField<GetMyAchievementResponse> {
  public:
    explicit OfflineUserAchievement(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(true, std::move(storage)) {}
};

class OfflineUserInfo : public ClassDataField<UserProfileData> {
  public:
    explicit OfflineUserInfo(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(true, std::move(storage)) {}
};

// Study-closet items redeemed with coins.
class BoughtGanjeItems : public ListDateField<std::string> {
  public:
    explicit BoughtGanjeItems(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

// The result of the last test submission.
class QuestCompleteData : public ClassDataField<QuestResultModel> {
  public:
    explicit QuestCompleteData(std::shared_ptr<DataFieldStorage> storage)
        : ClassDataField(false, std::move(storage)) {}
};

// The offline request queue.
class RequestCache : public ListDateField<RequestCacheModel> {
  public:
    explicit RequestCache(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

// Experiments whose lab report, or feedback, was sent.
class SentReportCache : public ListDateField<std::string> {
  public:
    explicit SentReportCache(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class SentFeedBackCache : public ListDateField<std::string> {
  public:
    explicit SentFeedBackCache(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(true, std::move(storage)) {}
};

class SchoolId : public StringDataField {
  public:
    explicit SchoolId(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(true, std::move(storage)) {}
};

class City : public StringDataField {
  public:
    explicit City(std::shared_ptr<DataFieldStorage> storage) : StringDataField(true, std::move(storage)) {}
};

// Badges of the last server answer that awarded any; the menu shows them, then clears the field.
class AwardedBadgeData : public ListDateField<AwardedBadge> {
  public:
    explicit AwardedBadgeData(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(false, std::move(storage)) {}
};

class Gender : public StringDataField {
  public:
    explicit Gender(std::shared_ptr<DataFieldStorage> storage) : StringDataField(true, std::move(storage)) {}
};

// The consumer worlds, stored by the preload scene.
class WorldData : public ListDateField<ExperienceItem> {
  public:
    explicit WorldData(std::shared_ptr<DataFieldStorage> storage)
        : ListDateField(false, std::move(storage)) {}
};

// The selected consumer world.
class ActiveWorldIndex : public IntegerDataField {
  public:
    explicit ActiveWorldIndex(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(false, std::move(storage)) {}
};

class OpenApp : public IntegerDataField {
  public:
    explicit OpenApp(std::shared_ptr<DataFieldStorage> storage)
        : IntegerDataField(false, std::move(storage)) {}
};

// The study-closet item to open and the category filter.
class SelectedGanjehID : public StringDataField {
  public:
    explicit SelectedGanjehID(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(false, std::move(storage)) {}
};

class SelectedFilterGanjeh : public StringDataField {
  public:
    explicit SelectedFilterGanjeh(std::shared_ptr<DataFieldStorage> storage)
        : StringDataField(false, std::move(storage)) {}
};

}  // namespace lab
