// CategoryPresenter: the category bar of the study closet, one filter button per category of the
// grade's catalogue. The first choice is the category remembered for the process (when `isGanjeh`
// is set and it still exists), else the last; a bar without categories chooses nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "services/study_closet/study_closet_service.h"

namespace lab {

class CategoryPresenter : public BasePresenter {
  public:
    // A category the server sends without a colour is shown in the bar's neutral grey.
    static constexpr engine::Color kUnsentColor{0.5f, 0.5f, 0.5f, 1.0f};

    std::shared_ptr<engine::Template> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;
    // Remembers the chosen category in SelectedFilterGanjeh.
    bool isGanjeh = false;

    std::vector<engine::Ref<ButtonPresenter>> _buttons;
    std::shared_ptr<StudyClosetService> _service;
    engine::Callback<StudyClosetFilterModel> _refresh;
    std::vector<StudyClosetFilterModel> _filters;

    engine::Task<> Setup(engine::Callback<StudyClosetFilterModel> refresh);
    void GenerateButtons(const std::vector<StudyClosetFilterModel>& data);
    void CheckAllButtons(const std::string& selectedButtonId);
    void RequestToRefreshItems(const std::string& filterId);

    static void Describe(engine::Fields<CategoryPresenter>& f);

  private:
    std::string FirstChoice() const;
};

}  // namespace lab
