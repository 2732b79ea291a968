// The rows of the leader board: one player's rank (a medal for the first three), name, score and
// experiments passed, the student's own row highlighted; the near-me strip that shows the
// student's own row under the first six with a button for the whole list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/delegate.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "services/leader_board/leader_board_service.h"

namespace lab {

class LeaderBoardItemPresenter : public BasePresenter {
  public:
    // The pictures of ranks 1, 2 and 3, in this order.
    std::vector<std::shared_ptr<engine::Sprite>> medals;
    engine::Ref<engine::Text> name;
    // Every label shows the rank.
    std::vector<engine::Ref<engine::Text>> ranksText;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> passExperiment;
    engine::Ref<engine::Image> medalImage;
    // Shown for ranks without a medal, and for ranks with one.
    engine::Ref<engine::GameObject> rankParent;
    engine::Ref<engine::GameObject> medalParent;
    // The row template binds it to OpenUserStatistic.
    engine::Ref<engine::Button> ShowUserStatisticButton;
    // The student's own row.
    engine::Ref<engine::GameObject> BlackBackGround;
    // The player id handed to the statistics.
    int id = 0;

    void Setup(const std::string& playerName, int rank, int playerScore, int passed, int playerId,
               bool myRank);
    void SetRank(int rank);
    void OpenUserStatistic();

    static void Describe(engine::Fields<LeaderBoardItemPresenter>& f);
};

class LeaderBoardNearPlayerPresenter : public BasePresenter {
  public:
    // Filled in place with the student's own row.
    engine::Ref<LeaderBoardItemPresenter> nearPlayerRow;
    // Kept for the template; nothing reads it.
    engine::Ref<engine::Transform> leaderBoardItemsContainer;
    engine::Ref<engine::Button> ShowMore;

    // Shows the student's row of `leaderBoardModels` (the players above and below are not shown);
    // ShowMore runs `showMore`.
    void Setup(const std::vector<LeaderBoardModel>& leaderBoardModels, engine::Callback<> showMore);

    void OnDestroy() override;

    static void Describe(engine::Fields<LeaderBoardNearPlayerPresenter>& f);

  private:
    engine::Callback<> _showMore;
    engine::DelegateToken _onShowMore{};
};

}  // namespace lab
