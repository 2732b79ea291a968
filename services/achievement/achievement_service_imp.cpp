/*
 * Fetches badges and records over HTTP and turns them into the models that the achievement page
 * shows. The constructor fills the held catalogue from the data store, GetAllAchievements renews
 * it, and FetchTypes, GetAchievementsByType and GetFilters read it without sending anything.
 * GetUserAchievements ties these together: refresh when online, then group by category. GetFilters
 * therefore reflects the last catalogue held, so a fetch has to come first for new courses to
 * appear. Records take a separate path from reply to model and leave the held state alone.
 */
#include "services/achievement/achievement_service_imp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/client_support/connection_dialog.h"
#include "services/client_support/service_alive.h"

namespace lab {
namespace {

const engine::Color kFilterColor{0.5f, 0.5f, 0.5f, 1.0f};
const engine::Color kFilterBackground{1.0f, 1.0f, 1.0f, 1.0f};

// Null means that no answer came at all, and this becomes an exception. An error status is still a
// response and passes through, so each caller decides what to do with it.
std::shared_ptr<HttpResponse> RequireAnswer(std::shared_ptr<HttpResponse> response, const char* path) {
    if (!response) throw std::runtime_error(std::string("no answer to GET ") + path);
    return response;
}

}  // namespace

AchievementServiceImp::AchievementServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                             std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {
    // Without a store the service starts with nothing held and no subscription, which is why the
    // destructor and the fetches test the pointer too.
    if (!_dataManager) return;
    _fetchAchievements = _dataManager->GetValue<OfflineAllAchievement>().Value;
    _myAchievements = _dataManager->GetValue<OfflineUserAchievement>().Value;
    // Called synchronously by the store while this object lives; the destructor unsubscribes.
    _storeClearedToken = _dataManager->SubscribeStoreCleared([this] { OnStoreCleared(); });
}

AchievementServiceImp::~AchievementServiceImp() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_storeClearedToken);
}

void AchievementServiceImp::OnStoreCleared() {
    // Marks fetches still waiting as outdated: one that noted 0 before sending finds 1 on its
    // return and drops even a successful answer.
    ++_storeClearings;
    _fetchAchievements = nullptr;
    _myAchievements = nullptr;
    // Emptied in place, so a caller still holding the list from GetFilters sees it emptied too.
    _achievementsFilters->clear();
}

engine::Task<> AchievementServiceImp::GetAllAchievements() {
    // The object may be gone when the wait ends, so from there on members are reached through `me`
    // and not through `this`.
    auto self = engine::WeakSelf(this);
    if (!_httpRequestHandler) throw std::logic_error("AchievementService has no IHttpRequestHandler");
    const std::uint64_t clearings = _storeClearings;
    auto response = RequireAnswer(
        co_await _httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<FetchAchievementRequest>()),
        FetchAchievementRequest::kPath);
    auto me = Alive(self);
    // Ends without an exception, so the caller goes on with whatever is held and cannot tell it
    // from a fresh catalogue.
    if (!response->IsSuccess() || clearings != me->_storeClearings) co_return;
    me->_fetchAchievements = response->ParseData<FetchAchievementResponse>();
    if (me->_dataManager) me->_dataManager->SetValue<OfflineAllAchievement>(me->_fetchAchievements);
}

engine::Task<> AchievementServiceImp::GetMyAchievements(std::string userId) {
    (void)userId;
    auto self = engine::WeakSelf(this);
    if (!_httpRequestHandler) throw std::logic_error("AchievementService has no IHttpRequestHandler");
    const std::uint64_t clearings = _storeClearings;
    auto response = RequireAnswer(
        co_await _httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<GetMyAchievementRequest>()),
        GetMyAchievementRequest::kPath);
    auto me = Alive(self);
    if (!response->IsSuccess() || clearings != me->_storeClearings) co_return;
    me->_myAchievements = response->ParseData<GetMyAchievementResponse>();
    if (me->_dataManager) me->_dataManager->SetValue<OfflineUserAchievement>(me->_myAchievements);
}

std::vector<std::string> AchievementServiceImp::FetchTypes() const {
    std::vector<std::string> types;
    if (!_fetchAchievements) return types;
    for (const fetch_achievement::Badge& badge : _fetchAchievements->Badges) {
        // The linear search keeps the order of first appearance: badges in A, B, A give the types
        // A, B.
        if (std::find(types.begin(), types.end(), badge.Category) == types.end())
            types.push_back(badge.Category);
    }
    return types;
}

std::vector<fetch_achievement::Badge> AchievementServiceImp::GetAchievementsByType(
    const std::string& type) const {
    std::vector<fetch_achievement::Badge> badges;
    if (!_fetchAchievements) return badges;
    // Scans the whole catalogue for each type and returns copies in catalogue order; an unknown
    // type gives an empty list.
    for (const fetch_achievement::Badge& badge : _fetchAchievements->Badges) {
        if (badge.Category == type) badges.push_back(badge);
    }
    return badges;
}

engine::Task<std::optional<std::vector<UserAchievmentContainerModel>>>
AchievementServiceImp::GetUserAchievements(std::string userId) {
    auto self = engine::WeakSelf(this);
    if (NetworkConnectionUtility::IsConnectedToInternet()) {
        // An exception from either fetch ends this call as well, so while online a missing answer
        // is not covered by the held catalogue.
        co_await GetAllAchievements();
        // Checked again because the service may have been dropped during the first fetch.
        co_await Alive(self)->GetMyAchievements(userId);
    } else {
        // The weak pointer keeps an open dialog from holding the service alive. A retry only
        // refreshes what is held: its result is discarded, since this call has already answered.
        OpenConnectionDialog([self, userId] {
            if (auto service = self.Lock()) service->GetUserAchievements(userId).Forget();
        });
    }
    auto me = Alive(self);

    std::vector<std::string> types = me->FetchTypes();
    std::erase(types, std::string(kRecordsCategory));
    // Reached both with no catalogue and with one of records only. A returned list thus has at
    // least one container, and each container at least one badge, since the types come from the
    // badges.
    if (types.empty()) co_return std::nullopt;

    std::vector<UserAchievmentContainerModel> containers;
    containers.reserve(types.size());
    for (const std::string& type : types) {
        std::vector<UserAchievementModel> achievements;
        for (const fetch_achievement::Badge& badge : me->GetAchievementsByType(type)) {
            // The values are matched to UserAchievementModel by position, so the order of its
            // members matters here. The earned flag is the catalogue's own, not a lookup in
            // _myAchievements.
            achievements.push_back({badge.Id,
                                    badge.DisplayName,
                                    badge.Description,
                                    badge.ImageUrl,
                                    {badge.CourseName, kAllFilterId},
                                    badge.isRecieved});
        }
        containers.emplace_back(type, std::move(achievements));
    }
    co_return containers;
}

engine::Task<std::shared_ptr<std::vector<AchievementFilterModel>>> AchievementServiceImp::GetFilters(
    std::string degree) {
    (void)degree;
    std::vector<AchievementFilterModel>& filters = *_achievementsFilters;
    filters.clear();
    // Added before the loop, so it comes first and a course that is itself named "all" counts as
    // known.
    filters.push_back({kAllFilterId, kAllFilterName, kFilterColor, kFilterBackground});
    if (_fetchAchievements) {
        for (const fetch_achievement::Badge& badge : _fetchAchievements->Badges) {
            // A badge without a course adds no button but is still found under "all".
            if (badge.CourseName.empty()) continue;
            // Courses X, empty, X, Y give the filters all, X, Y.
            const bool known = std::any_of(
                filters.begin(), filters.end(),
                [&](const AchievementFilterModel& filter) { return filter.id == badge.CourseName; });
            if (known) continue;
            engine::Log::Info("badge.DisplayName " + badge.CourseName);
            filters.push_back({badge.CourseName, badge.CourseName, kFilterColor, kFilterBackground});
        }
    }
    // Nothing is awaited, so the list is already rebuilt when the call returns its finished task.
    return engine::Task<std::shared_ptr<std::vector<AchievementFilterModel>>>::FromResult(
        _achievementsFilters);
}

engine::Task<get_all_recoards::AllRecords> AchievementServiceImp::GetAllRecords() {
    // The local copy keeps the handler alive during the wait, and no member is read afterwards.
    auto httpRequestHandler = _httpRequestHandler;
    if (!httpRequestHandler) throw std::logic_error("AchievementService has no IHttpRequestHandler");
    auto response = RequireAnswer(
        co_await httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<GetAllRecordRequest>()),
        GetAllRecordRequest::kPath);
    co_return *response->ParseData<get_all_recoards::AllRecords>();
}

engine::Task<std::vector<UserRecordModel>> AchievementServiceImp::GetUserRecords(std::string userId) {
    get_all_recoards::AllRecords all = co_await GetAllRecords();
    std::vector<UserRecordModel> records;
    records.reserve(all.Records.size());
    // `all` belongs to this call, so its strings can be moved out instead of copied.
    for (get_all_recoards::Record& record : all.Records) {
        UserRecordModel model;
        model.id = std::move(record.Id);
        model.name = std::move(record.DisplayName);
        model.description = std::move(record.Description);
        model.imageUrl = std::move(record.ImageUrl);
        model.filters = {std::move(record.CourseName), kAllFilterId};
        model.isActive = record.UserId == userId;
        if (record.User) {
            model.userName = record.User->FirstName + " " + record.User->LastName;
            // A holder without a value gives empty text, not null, so userName and value are
            // either both set or both null.
            model.value = record.Value ? std::to_string(*record.Value) : std::string();
        }
        records.push_back(std::move(model));
    }
    co_return records;
}

}  // namespace lab
