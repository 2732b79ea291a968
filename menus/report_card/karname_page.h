// The report card (page 4 of the menu pager) of both menu scenes: one row per experiment the student
// completed a mission item of, for all courses or one; a course bar on top. A course change reads the
// rows the report-card client keeps (fetching only when it keeps none); a pull asks the server again
// and its overlay goes 0.1 s after it opened, whatever the server does. When fills overlap, only the
// newest one adds its rows.
#pragma once

#include <memory>
#include <optional>

#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "menus/navigation/singel_page_controller.h"
#include "menus/report_card/karname_presenters.h"
#include "services/karname/karname_service.h"

namespace lab {

class KarnamePage : public SingelPageController {
  public:
    static constexpr float kLoadingLimitSeconds = 10.0f;
    static constexpr float kPullCloseSeconds = 0.1f;

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<KarnameCategoryPresenter> CategoryPresenter;
    // The row template.
    std::shared_ptr<engine::Template> SingleKaranmePresenter;
    engine::Ref<engine::Transform> karnameParent;
    engine::Ref<engine::GameObject> noReport;
    engine::Ref<engine::GameObject> scoreCalculationObj;
    engine::Ref<PullToRefreshScrollView> refreshScrollView;

    std::shared_ptr<KarnameService> _karnameService;
    engine::Ref<Popup_LoadingPopup> _loadingPopup;
    // Null until the bar first chooses a course.
    std::optional<KarnameFilterModel> _currentFilter;

    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    // After a pull: the rows fetched anew.
    engine::Task<> GenerateKarnameItems(KarnameFilterModel model);
    // After a course change: the rows kept.
    engine::Task<> GenerateKarnameItemsWithoutRefresh(KarnameFilterModel model);
    engine::Routine CloseLoadingPopup();
    void DestroyKarnameItems();

    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<KarnamePage>& f);

  private:
    engine::Task<> Fill(KarnameFilterModel model, bool refresh);

    engine::DelegateToken _pull{};
    // Numbers the fills, so one overtaken by a later fill adds nothing.
    int _fills = 0;
};

}  // namespace lab
