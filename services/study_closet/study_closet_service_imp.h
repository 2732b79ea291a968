// The study-closet client over the HTTP pipeline and the data store.
//
// Rules it keeps:
// - The kept catalogue is the list object of the data field OfflineStudyClosetItems, taken once.
//   A refresh builds a new catalogue and puts it into that same list only when a readable answer
//   came, so a failed refresh keeps what was there, and of refreshes that overlap the one started
//   last that succeeds is the one that stays, never a mix of two.
// - Clearing the data store (logout) drops the kept catalogue and filters, and the answer of a
//   refresh that was under way then is thrown away.
// - A redeem is sent only when the coin balance covers the item; only 201 and 409 (already
//   redeemed) count as the item's, and only then are the awarded badges and the item stored.
// - Build it with std::make_shared. A call whose service is dropped while it waits ends canceled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/study_closet/study_closet_service.h"

namespace lab {

class StudyClosetServiceImp : public StudyClosetService,
                              public std::enable_shared_from_this<StudyClosetServiceImp> {
  public:
    StudyClosetServiceImp(std::shared_ptr<IDataManager> dataManager,
                          std::shared_ptr<IHttpRequestHandler> httpRequestHandler);
    ~StudyClosetServiceImp() override;
    StudyClosetServiceImp(const StudyClosetServiceImp&) = delete;
    StudyClosetServiceImp& operator=(const StudyClosetServiceImp&) = delete;

    engine::Task<std::vector<StudyClosetFilterModel>> GetStudyClosetFilters() override;
    engine::Task<std::vector<StudyClosetItemModel>> GetStudyClosetItems(StudyClosetFilterModel filterModel,
                                                                        std::string degree) override;
    engine::Task<std::vector<StudyClosetItemModel>> GetStudyClosetItemsWithoutRefresh(
        StudyClosetFilterModel filterModel, std::string degree) override;
    bool CanBuyStudyClosetItem(const StudyClosetItemModel& item) override;
    engine::Task<std::shared_ptr<std::vector<StudyClosetItemModel>>> GetAllItems(std::string degree) override;
    engine::Task<bool> BuyItem(StudyClosetItemModel item) override;
    bool HasItem(const StudyClosetItemModel& item) override;

    // The grade number the server knows a grade name by; 0 for any name not in the table.
    static int GetGradeNumber(std::string_view grade);

  private:
    // The catalogue refresh. Fails when no readable catalogue came; the kept one stays then.
    engine::Task<> SendRequestToGetItems(int degree);
    // A refresh nobody waits for: its failure is only logged.
    engine::Task<> RefreshInBackground(int degree);
    engine::Task<std::vector<StudyClosetItemModel>> ListItems(StudyClosetFilterModel filterModel,
                                                              std::string degree, bool refreshAlways);
    std::vector<StudyClosetItemModel> ItemsOf(const StudyClosetFilterModel& filterModel) const;
    int StoredGradeNumber();
    void OnStoreCleared();

    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<std::vector<StudyClosetItemModel>> _items;
    std::vector<StudyClosetFilterModel> _filters;
    // Refreshes are numbered as they start; an answer older than the one kept is dropped.
    std::uint64_t _refreshesStarted = 0;
    std::uint64_t _refreshKept = 0;
    // Counts store clearings, so a redeem answered after a logout stores nothing.
    std::uint64_t _storeClearings = 0;
    int _storeClearedToken = 0;
};

}  // namespace lab
