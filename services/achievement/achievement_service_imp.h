// The badges-and-records client over the HTTP pipeline and the data store.
//
// Rules it keeps:
// - The held catalogue and own badges start as their offline copies (OfflineAllAchievement,
//   OfflineUserAchievement) and are replaced, in memory and in the store together, only by a
//   successful answer; an error status keeps both.
// - Clearing the data store (logout) drops what is held, and an answer that arrives after it is
//   neither held nor stored.
// - Records are never held: each call fetches them, whatever the status, and a reply without a
//   record list gives none.
// - Build it with std::make_shared. A call whose service is dropped while it waits ends canceled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/models/achievement_models.h"
#include "services/achievement/achievement_messages.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class AchievementServiceImp : public AchievementService,
                              public std::enable_shared_from_this<AchievementServiceImp> {
  public:
    // The category of the record badges, which the badge containers leave out.
    static constexpr const char* kRecordsCategory = "رکوردها";
    static constexpr const char* kAllFilterId = "all";
    static constexpr const char* kAllFilterName = "همه";

    AchievementServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                          std::shared_ptr<IDataManager> dataManager);
    ~AchievementServiceImp() override;
    AchievementServiceImp(const AchievementServiceImp&) = delete;
    AchievementServiceImp& operator=(const AchievementServiceImp&) = delete;

    engine::Task<std::shared_ptr<std::vector<AchievementFilterModel>>> GetFilters(
        std::string degree) override;
    engine::Task<std::optional<std::vector<UserAchievmentContainerModel>>> GetUserAchievements(
        std::string userId) override;
    engine::Task<std::vector<UserRecordModel>> GetUserRecords(std::string userId) override;
    engine::Task<> GetAllAchievements() override;

    // Fetches the student's own badges (the id is not sent).
    engine::Task<> GetMyAchievements(std::string userId);
    engine::Task<get_all_recoards::AllRecords> GetAllRecords();
    // The categories of the held catalogue in the order of their first badges.
    std::vector<std::string> FetchTypes() const;
    std::vector<fetch_achievement::Badge> GetAchievementsByType(const std::string& type) const;

  private:
    void OnStoreCleared();

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<FetchAchievementResponse> _fetchAchievements;
    std::shared_ptr<GetMyAchievementResponse> _myAchievements;
    std::shared_ptr<std::vector<AchievementFilterModel>> _achievementsFilters =
        std::make_shared<std::vector<AchievementFilterModel>>();
    std::uint64_t _storeClearings = 0;
    int _storeClearedToken = 0;
};

}  // namespace lab
