/*
 * Asks the server for a ranking, turns its users into rows for the caller and keeps the parsed
 * reply, from which the near-me strip is read later without another request. GetPlayerNearMe
 * therefore has rows only after a GetLeaderBoard call has finished. The store's clearing callback
 * and GetLeaderBoard share the kept reply and a counter, which decides whether a late answer may
 * still be stored.
 */
#include "services/leader_board/leader_board_service_imp.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "services/resume_self.h"

namespace lab {

LeaderBoardServiceImp::LeaderBoardServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                             std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {
    if (!_dataManager) return;
    // Unsubscribed in the destructor, so the store never calls a service that is gone.
    _clearedSubscription = _dataManager->SubscribeStoreCleared([this] {
        ++_clearings;
        _leaderBoardResponse = nullptr;
    });
}

LeaderBoardServiceImp::~LeaderBoardServiceImp() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_clearedSubscription);
}

engine::Task<std::shared_ptr<LeaderBoardResponse>> LeaderBoardServiceImp::FetchLeaderBoardFromServer(
    std::string courseId, std::string schoolId, std::string city) {
    if (!_httpRequestHandler) throw std::logic_error("LeaderBoardService has no IHttpRequestHandler");
    // The copy lives in the coroutine, so the handler survives the await even if the service is
    // destroyed meanwhile.
    std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    auto request = std::make_shared<FetchLeaderBoardRequest>(courseId, schoolId, city);
    std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
    if (!response) co_return nullptr;
    co_return response->ParseData<LeaderBoardResponse>();
}

engine::Task<std::optional<std::vector<LeaderBoardModel>>> LeaderBoardServiceImp::GetLeaderBoard(
    std::string courseId, std::string schoolId, std::string city) {
    auto self = engine::WeakSelf(this);
    // Read before the await: a clearing during the request raises the counter, for example from 0
    // to 1, and the comparison after resuming then fails.
    const std::uint64_t clearingsBefore = _clearings;
    std::shared_ptr<LeaderBoardResponse> response =
        co_await FetchLeaderBoardFromServer(std::move(courseId), std::move(schoolId), std::move(city));
    auto me = ResumeSelf(self);
    // Stored before the checks below, so a null response wipes the old ranking and a reply without
    // topUsers still replaces it. A parse failure leaves through the await above and keeps the old
    // one.
    if (me->_clearings == clearingsBefore) me->_leaderBoardResponse = response;
    if (!response) co_return std::nullopt;
    if (!response->TopUsers) throw std::runtime_error("the leader board answer has no topUsers");
    std::vector<LeaderBoardModel> rows;
    rows.reserve(response->TopUsers->size());
    for (const User& user : *response->TopUsers) rows.push_back(GenerateLeaderBoardModelFromUser(user));
    co_return rows;
}

UserStatisticModel LeaderBoardServiceImp::GetPlayerStatistic(int playerId) {
    (void)playerId;
    return UserStatisticModel{};
}

std::vector<LeaderBoardModel> LeaderBoardServiceImp::GetPlayerNearMe() {
    std::vector<LeaderBoardModel> nearMe;
    if (!_leaderBoardResponse || !_leaderBoardResponse->UserRank) return nearMe;
    for (const std::shared_ptr<User>& user :
         {_leaderBoardResponse->UserAbove, _leaderBoardResponse->UserRank, _leaderBoardResponse->UserBelow}) {
        if (!user) continue;
        nearMe.push_back(GenerateLeaderBoardModelFromUser(*user));
        engine::Log::Info("Userid: " + user->UserId + " Newmodel: " + nearMe.back().UserId);
    }
    return nearMe;
}

LeaderBoardModel LeaderBoardServiceImp::GenerateLeaderBoardModelFromUser(const User& user) {
    LeaderBoardModel model;
    model.Rank = user.Rank;
    model.UserId = user.UserId;
    // The blank is added even when a part is empty: a first name alone ends in a blank.
    model.Name = user.FirstName + " " + user.LastName;
    model.Score = user.Diamonds;
    model.PassExperiment = user.passExperiment;
    return model;
}

}  // namespace lab
