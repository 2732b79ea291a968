// The leader-board client over the pipeline.
//
// Rules it keeps:
// - The reply of the last GetLeaderBoard is kept for the near-me strip (nothing when that call got
//   no answer), until the store is cleared: then the previous user's ranking is dropped, and a
//   ranking that arrives for a request made before the clearing is not kept.
// - Build it with std::make_shared: a call resumes through a weak handle, and a call whose service
//   was dropped meanwhile ends canceled.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/leader_board/fetch_leader_board_request.h"
#include "services/leader_board/leader_board_service.h"

namespace lab {

class LeaderBoardServiceImp : public LeaderBoardService,
                              public std::enable_shared_from_this<LeaderBoardServiceImp> {
  public:
    // Without a data store the kept ranking is simply never dropped.
    LeaderBoardServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                          std::shared_ptr<IDataManager> dataManager = nullptr);
    ~LeaderBoardServiceImp() override;
    LeaderBoardServiceImp(const LeaderBoardServiceImp&) = delete;
    LeaderBoardServiceImp& operator=(const LeaderBoardServiceImp&) = delete;

    engine::Task<std::optional<std::vector<LeaderBoardModel>>> GetLeaderBoard(std::string courseId,
                                                                              std::string schoolId,
                                                                              std::string city) override;
    UserStatisticModel GetPlayerStatistic(int playerId) override;
    std::vector<LeaderBoardModel> GetPlayerNearMe() override;

  private:
    engine::Task<std::shared_ptr<LeaderBoardResponse>> FetchLeaderBoardFromServer(std::string courseId,
                                                                                  std::string schoolId,
                                                                                  std::string city);
    static LeaderBoardModel GenerateLeaderBoardModelFromUser(const User& user);

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<LeaderBoardResponse> _leaderBoardResponse;
    // Counts the store's clearings, so an answer to an earlier user's request is not kept.
    std::uint64_t _clearings = 0;
    int _clearedSubscription = 0;
};

}  // namespace lab
