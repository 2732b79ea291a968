// The feedback popup the status bar opens: a category bar of course filters over one row per
// feedback item; a row's button opens the comment popup, where the student rates the row's
// experiment with stars and writes a comment that is sent to the server.
//
// Rules they keep:
// - The bar is built once per popup and chooses its first filter; each choice rebuilds the rows
//   (two quick choices may leave the rows of both answers).
// - The comment is sent without waiting and without a check: a rating of 0 when no star was
//   tapped, an empty text as it is; the popup closes in every case and tells nothing.
// - The feedback and comment clients are the school variant's; without them the bar stays empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/base_popup.h"
#include "services/feed_back/feed_back_service.h"

namespace lab {

class FeedBackCategoryPresenter : public BasePresenter {
  public:
    // The filter button template.
    std::shared_ptr<engine::Template> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;

    std::vector<engine::Ref<ButtonPresenter>> _buttons;
    engine::Callback<FeedBackFilterModel> _refresh;
    std::vector<FeedBackFilterModel> _filters;
    ServiceHandle<FeedBackService> _feedBackService;
    ServiceHandle<IDataManager> _dataManager;

    // Fetches the filters, builds one button per filter and chooses the first.
    engine::Task<> Setup(engine::Callback<FeedBackFilterModel> refresh);
    void FetchServices();
    void GenerateButtons(const std::vector<FeedBackFilterModel>& data);
    // Also every button's click callback.
    void CheckAllButtons(const std::string& selectedButtonId);
    void RequestToRefreshItems(const std::string& filterId);

    static void Describe(engine::Fields<FeedBackCategoryPresenter>& f);
};

class SingleFeedBackPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> courseName;
    engine::Ref<engine::Button> sendFeedBackButton;
    FeedBackModel _model;

    void Setup(const FeedBackModel& model);
    void SendFeedBack();

    static void Describe(engine::Fields<SingleFeedBackPresenter>& f);

  private:
    engine::DelegateToken _send{};
};

class Popup_Feedbacks : public BasePopup {
  public:
    engine::Ref<SingleFeedBackPresenter> feedBackPresenter;
    engine::Ref<engine::Transform> feedBackContainer;
    engine::Ref<FeedBackCategoryPresenter> feedBackCategoryPresenter;
    ServiceHandle<FeedBackService> _feedBackService;

    void Setup();
    engine::Task<void> RefreshFeedBacks(FeedBackFilterModel filterModel);
    // Closes the popup (for a template button).
    void SendFeedback();

    static void Describe(engine::Fields<Popup_Feedbacks>& f);
};

}  // namespace lab
