// One lesson tab of the school home page. Choosing it asks the home page for its lesson page;
// the home page resets every tab first, so exactly one tab is selected afterwards.
#pragma once

#include <string>

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "services/retrieve_roadmap/i_retrieve_roadmap.h"

namespace lab::meta::ChooseExperiment {

class CategoryButton : public engine::Component {
  public:
    engine::Ref<engine::Button> categoryButton;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::GameObject> activateButton;
    engine::Ref<engine::GameObject> deactivateButton;
    engine::Ref<engine::Text> buttonText;
    std::string lessonName;
    bool _isSelected = false;
    engine::Callback<int, LessonModel> _changePage;
    int _pageIndex = 0;
    LessonModel _lessonModel;

    void Start() override;
    void OnDestroy() override;

    // Leaves the tab unselected whatever `isSelected` says: the home page presses the first tab
    // once the tabs exist.
    void Setup(const LessonModel& lessonModel, bool isSelected, engine::Callback<int, LessonModel> changePage,
               int pageIndex);
    void SelectButton();
    void ResetButton();
    void ChangeButtonView();
    void SetButtonActivate(bool activateState);

    static void Describe(engine::Fields<CategoryButton>& f);

  private:
    engine::DelegateToken _click{};
};

}  // namespace lab::meta::ChooseExperiment
