// AchievementCategoryPresenter: the category bar of the achievements page: one filter button per
// badge filter ("همه" first, then one per course), rebuilt at every Setup; choosing a button marks
// it alone selected, tints the bar and hands the filter to the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/button_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/image.h"
#include "infrastructure/data_manager.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class AchievementCategoryPresenter : public engine::Component {
  public:
    // The filter button template.
    std::shared_ptr<engine::Template> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;
    engine::Ref<engine::Image> backGroundImage;

    std::vector<engine::Ref<ButtonPresenter>> _buttons;
    engine::Callback<AchievementFilterModel> _refresh;
    std::vector<AchievementFilterModel> _filters;
    std::shared_ptr<AchievementService> _achievementService;
    std::shared_ptr<IDataManager> _dataManager;

    // Fetches the filters, builds the buttons and chooses the first. Without a badge catalogue
    // there are no filters: the bar stays without buttons and `refresh` is never called.
    engine::Task<> Setup(engine::Callback<AchievementFilterModel> refresh);
    void GenerateButtons(const std::vector<AchievementFilterModel>& data);
    // Also every button's click callback.
    void CheckAllButtons(const std::string& selectedButtonId);
    void RequestToRefreshItems(const std::string& filterId);
    void FetchServices();

    static void Describe(engine::Fields<AchievementCategoryPresenter>& f);
};

}  // namespace lab
