/*
 * Creates the data fields over one shared storage, loads the persistent ones, and then gives them
 * all away. The constructor does the first two steps in separate passes, so no stored value is
 * read until the whole list exists. The vector owns the fields in the meantime, and its order is
 * the order GetData returns.
 */
#include "infrastructure/register_data_fields.h"

#include <utility>

#include "infrastructure/data_fields.h"

namespace lab {

RegisterDataFields::RegisterDataFields(std::shared_ptr<DataFieldStorage> storage) {
    // Each call passes storage as an lvalue, so the pointer stays set for the next field; moving
    // it here would leave the later ones with null. The position in the list follows the line
    // order: IsUserRegisterCompleted gets index 0 and SelectedFilterGanjeh, the last, index 37.
    // Inserting a line in the middle shifts every field after it.
    dataFields.push_back(std::make_unique<IsUserRegisterCompleted>(storage));
    dataFields.push_back(std::make_unique<CoinAmount>(storage));
    dataFields.push_back(std::make_unique<DownloadedExperiment>(storage));
    dataFields.push_back(std::make_unique<PhoneNumber>(storage));
    dataFields.push_back(std::make_unique<UserId>(storage));
    dataFields.push_back(std::make_unique<AccessToken>(storage));
    dataFields.push_back(std::make_unique<RefreshToken>(storage));
    dataFields.push_back(std::make_unique<SelectedExperiment>(storage));
    dataFields.push_back(std::make_unique<CurrentExperiment>(storage));
    dataFields.push_back(std::make_unique<SelectedExperimentId>(storage));
    dataFields.push_back(std::make_unique<CanShowFeedBackPopup>(storage));
    dataFields.push_back(std::make_unique<Degree>(storage));
    dataFields.push_back(std::make_unique<CurrentMission>(storage));
    dataFields.push_back(std::make_unique<IsExperimentStart>(storage));
    dataFields.push_back(std::make_unique<UserLevel>(storage));
    dataFields.push_back(std::make_unique<PermissionHave>(storage));
    dataFields.push_back(std::make_unique<OfflineExperiment>(storage));
    dataFields.push_back(std::make_unique<OfflineLesson>(storage));
    dataFields.push_back(std::make_unique<OfflineRoadMap>(storage));
    dataFields.push_back(std::make_unique<OfflineStudyClosetItems>(storage));
    dataFields.push_back(std::make_unique<OfflineMissions>(storage));
    dataFields.push_back(std::make_unique<OfflineAllAchievement>(storage));
    dataFields.push_back(std::make_unique<OfflineUserAchievement>(storage));
    dataFields.push_back(std::make_unique<OfflineUserInfo>(storage));
    dataFields.push_back(std::make_unique<BoughtGanjeItems>(storage));
    dataFields.push_back(std::make_unique<QuestCompleteData>(storage));
    dataFields.push_back(std::make_unique<RequestCache>(storage));
    dataFields.push_back(std::make_unique<SentReportCache>(storage));
    dataFields.push_back(std::make_unique<SentFeedBackCache>(storage));
    dataFields.push_back(std::make_unique<SchoolId>(storage));
    dataFields.push_back(std::make_unique<City>(storage));
    dataFields.push_back(std::make_unique<AwardedBadgeData>(storage));
    dataFields.push_back(std::make_unique<Gender>(storage));
    dataFields.push_back(std::make_unique<WorldData>(storage));
    dataFields.push_back(std::make_unique<ActiveWorldIndex>(storage));
    dataFields.push_back(std::make_unique<OpenApp>(storage));
    dataFields.push_back(std::make_unique<SelectedGanjehID>(storage));
    dataFields.push_back(std::make_unique<SelectedFilterGanjeh>(storage));
    // Fields not marked persistent are skipped and keep the state their constructor gave them.
    for (const auto& field : dataFields)
        if (field->isPersistance) field->RestorData();
}

std::vector<std::unique_ptr<DataField>> RegisterDataFields::GetData() {
    // The exchange moves the whole vector out and puts an empty one in its place, so ownership
    // passes to the caller and destroying this object afterwards leaves the fields alive.
    return std::exchange(dataFields, {});
}

}  // namespace lab
