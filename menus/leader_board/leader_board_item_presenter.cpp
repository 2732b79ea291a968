/*
 * Fills one row of the leader board from plain values, and the near-me strip from a list of
 * models. The strip picks the model whose user id equals the stored one and passes it to the Setup
 * of its own row, which hands the rank on to SetRank. Setup also stores the player id that
 * OpenUserStatistic needs later, so it has to run before the row is tapped. Widgets are tested
 * before use, so a template without one of them just leaves that part out.
 */
#include "menus/leader_board/leader_board_item_presenter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/leader_board/popup_player_statistic.h"

namespace lab {

void LeaderBoardItemPresenter::Setup(const std::string& playerName, int rank, int playerScore, int passed,
                                     int playerId, bool myRank) {
    if (auto* text = name.Get()) text->SetText(playerName);
    if (auto* text = score.Get()) text->SetText(engine::ToString(playerScore));
    if (auto* text = passExperiment.Get()) text->SetText(engine::ToString(passed));
    id = playerId;
    SetRank(rank);
    if (auto* highlight = BlackBackGround.Get()) highlight->SetActive(myRank);
}

// The medal area and the rank area exclude each other. Rank 2 shows medals[1] in the medal area;
// rank 4, and also 0 or a negative rank, shows the rank area.
void LeaderBoardItemPresenter::SetRank(int rank) {
    const bool medal = rank >= 1 && rank <= 3;
    // The range test comes first, so the cast never sees a negative rank. With fewer than three
    // sprites the picture is left as it is.
    if (medal && static_cast<std::size_t>(rank) <= medals.size())
        if (auto* image = medalImage.Get()) image->SetSprite(medals[static_cast<std::size_t>(rank) - 1]);
    if (auto* parent = medalParent.Get()) parent->SetActive(medal);
    if (auto* parent = rankParent.Get()) parent->SetActive(!medal);
    // Labels in both areas get the number, so it is right whichever area is shown.
    for (const auto& label : ranksText)
        if (auto* text = label.Get()) text->SetText(engine::ToString(rank));
}

// Does nothing unless both services are found. The statistics are returned directly, with no wait,
// and moved into the popup.
void LeaderBoardItemPresenter::OpenUserStatistic() {
    auto service = ServiceLocator::FindService<LeaderBoardService>();
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!service || !popups) return;
    UserStatisticModel model = service->GetPlayerStatistic(id);
    popups->OpenPopup<Popup_PlayerStatistic>(true)->Setup(std::move(model));
}

// The strings are the names by which a template refers to the members, so a renamed string has to
// be changed in the template too.
void LeaderBoardItemPresenter::Describe(engine::Fields<LeaderBoardItemPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("medals", &LeaderBoardItemPresenter::medals);
    f.Field("name", &LeaderBoardItemPresenter::name);
    f.Field("ranksText", &LeaderBoardItemPresenter::ranksText);
    f.Field("score", &LeaderBoardItemPresenter::score);
    f.Field("passExperiment", &LeaderBoardItemPresenter::passExperiment);
    f.Field("medalImage", &LeaderBoardItemPresenter::medalImage);
    f.Field("rankParent", &LeaderBoardItemPresenter::rankParent);
    f.Field("medalParent", &LeaderBoardItemPresenter::medalParent);
    f.Field("ShowUserStatisticButton", &LeaderBoardItemPresenter::ShowUserStatisticButton);
    f.Field("BlackBackGround", &LeaderBoardItemPresenter::BlackBackGround);
    f.Field("id", &LeaderBoardItemPresenter::id);
    f.Operation("OpenUserStatistic", &LeaderBoardItemPresenter::OpenUserStatistic);
}

// If no model has the student's user id, the row keeps what it showed before, but the button is
// wired all the same.
void LeaderBoardNearPlayerPresenter::Setup(const std::vector<LeaderBoardModel>& leaderBoardModels,
                                           engine::Callback<> showMore) {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    const std::string userId = dataManager ? dataManager->GetValue<UserId>().Text() : "";
    engine::Log::Info("MY USER ID: " + userId);
    auto mine = std::find_if(leaderBoardModels.begin(), leaderBoardModels.end(),
                             [&](const LeaderBoardModel& model) { return model.UserId == userId; });
    if (mine != leaderBoardModels.end())
        if (auto* row = nearPlayerRow.Get())
            row->Setup(mine->Name, mine->Rank, mine->Score, mine->PassExperiment, mine->Id, true);
    _showMore = std::move(showMore);
    if (auto* button = ShowMore.Get()) {
        // Taking off the previous listener first keeps a second Setup from making one press run
        // the callback twice.
        button->onClick.RemoveListener(_onShowMore);
        // The listener holds a Ref and not a bare pointer, so a press after the strip is gone does
        // nothing.
        _onShowMore = button->onClick.AddListener([strip = engine::Ref(this)] {
            if (auto* me = strip.Get(); me && me->_showMore) me->_showMore();
        });
    }
}

void LeaderBoardNearPlayerPresenter::OnDestroy() {
    if (auto* button = ShowMore.Get()) button->onClick.RemoveListener(_onShowMore);
}

void LeaderBoardNearPlayerPresenter::Describe(engine::Fields<LeaderBoardNearPlayerPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("nearPlayerRow", &LeaderBoardNearPlayerPresenter::nearPlayerRow);
    f.Field("leaderBoardItemsContainer", &LeaderBoardNearPlayerPresenter::leaderBoardItemsContainer);
    f.Field("ShowMore", &LeaderBoardNearPlayerPresenter::ShowMore);
}

}  // namespace lab
