/*
 * Fills one row of the page with badge tiles. Setup shows the title, keeps the model and starts
 * SetupItems, which first hides every tile and then brings them back one by one as the frames
 * pass. The filter and the count work on the same tile list, so during a build they see only the
 * tiles made so far.
 */
#include "menus/achievements/achievement_row_presenter.h"

#include "engine/serial/type_registry.h"
#include "menus/achievements/reused_by_position.h"

namespace lab {

void AchievementRowPresenter::Setup(UserAchievmentContainerModel achievementContainerModel) {
    gameObject().SetActive(true);
    if (auto* title = header.Get()) title->SetText(achievementContainerModel.name);
    _achievementContainerModel = std::move(achievementContainerModel);
    // The old build must stop before the new one starts, or two routines would fill the same tile
    // positions in turn.
    StopRoutine(_setupRoutine);
    _setupRoutine = StartRoutine(SetupItems());
}

engine::Routine AchievementRowPresenter::SetupItems() {
    // Tiles beyond the new badge count are not touched again below, so hiding them all here keeps
    // a longer earlier category from showing through.
    for (const auto& handle : _achievementPresenters)
        if (auto* tile = handle.Get()) tile->gameObject().SetActive(false);

    // A copy: a Setup during the build stops this routine before it replaces the model.
    const std::vector<UserAchievementModel> badges = _achievementContainerModel->achievements;
    for (std::size_t i = 0; i < badges.size(); ++i) {
        engine::Transform* parent = achievementsContainer.Get();
        if (auto* tile = ReusedAt(_achievementPresenters, i, singleAchievementPresenter.get(),
                                  parent ? *parent : transform())) {
            tile->gameObject().SetActive(true);
            tile->Setup(badges[i]);
        }
        co_await engine::WaitForEndOfFrame{};
        // With a pause after every 5, i = 4 gives 5 % 5 == 0, so the sixth tile comes two frames
        // after the fifth.
        if ((i + 1) % kTilesPerPause == 0) co_await engine::WaitForEndOfFrame{};
    }
    _setupRoutine = {};
}

void AchievementRowPresenter::FilterAchievements(const std::string& filter) {
    for (const auto& handle : _achievementPresenters)
        if (auto* tile = handle.Get()) tile->FilterCourse(filter);
}

// Looks at each tile's own flag, so a hidden parent does not lower the count.
int AchievementRowPresenter::GetNumberAchievementsActivate() const {
    int active = 0;
    for (const auto& handle : _achievementPresenters)
        if (auto* tile = handle.Get(); tile && tile->gameObject().activeSelf()) ++active;
    return active;
}

void AchievementRowPresenter::Describe(engine::Fields<AchievementRowPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("singleAchievementPresenter", &AchievementRowPresenter::singleAchievementPresenter);
    f.Field("achievementsContainer", &AchievementRowPresenter::achievementsContainer);
    f.Field("header", &AchievementRowPresenter::header);
    f.Field("scrollRect", &AchievementRowPresenter::scrollRect);
}

}  // namespace lab
