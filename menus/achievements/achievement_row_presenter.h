// AchievementRowPresenter: one badge category of the achievements page: its title and one badge
// tile per badge, built by a routine one tile a frame (a frame more after every fifth) and reused
// by position.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/routine.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "menus/achievements/single_achievement_presenter.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class AchievementRowPresenter : public BasePresenter {
  public:
    // Tiles after every this many wait one frame more.
    static constexpr int kTilesPerPause = 5;

    // The badge tile template.
    std::shared_ptr<engine::Template> singleAchievementPresenter;
    engine::Ref<engine::Transform> achievementsContainer;
    engine::Ref<engine::Text> header;
    engine::Ref<engine::ScrollRect> scrollRect;

    std::optional<UserAchievmentContainerModel> _achievementContainerModel;
    // Created so far, in creation order; never shrunk.
    std::vector<engine::Ref<SingleAchievementPresenter>> _achievementPresenters;
    engine::RoutineHandle _setupRoutine;

    // Shows the category: its title at once, its tiles from this frame on (a running build stops).
    void Setup(UserAchievmentContainerModel achievementContainerModel);
    engine::Routine SetupItems();
    void FilterAchievements(const std::string& filter);
    // The tiles whose own object is active.
    int GetNumberAchievementsActivate() const;

    static void Describe(engine::Fields<AchievementRowPresenter>& f);
};

}  // namespace lab
