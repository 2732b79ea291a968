// The consumer worlds: the header over the home page's list (the shown world's picture and title,
// and a button that slides the worlds panel in), the panel with one card per world, and the card.
// A tap on a card asks the profile for the student's access: a locked world explains that points
// are missing and keeps the panel; an open one switches the home page to it and slides the panel
// away. The panel opens by itself on the first menu of the process.
//
// Rules they keep:
// - A world is locked only when the profile's world access maps its id to false; a world not
//   listed, a missing map or no profile at all counts as open.
// - Only the newest card build creates cards: a build whose profile answer comes after a newer
//   build began is dropped; a failed profile request keeps the cards shown.
// - Pictures arrive late: one that cannot be had leaves its picture empty, and in the header a
//   picture of an earlier world never replaces a later one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_manager.h"

namespace lab {

class WorldPresenter;

// Course name and number of experiments, in the order the courses first occur.
using CourseCounts = std::vector<std::pair<std::string, int>>;

class WorldItem : public engine::Component {
  public:
    // Access looks.
    static constexpr int kOpen = 0;
    static constexpr int kLocked = 2;

    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textDescription;
    engine::Ref<engine::GameObject> imageDiamond;
    engine::Ref<engine::Text> textGem;
    engine::Ref<engine::Button> buttonSeleted;
    std::vector<engine::Ref<engine::GameObject>> DeactiveItem;
    engine::Ref<engine::GameObject> LockItem;
    engine::Ref<engine::GameObject> unLockItem;

    int index = 0;
    engine::Callback<int> SelectedItem;

    // `description` and `coin` are not shown; `modActive` is kOpen or kLocked. The texts follow the
    // picture.
    void SetUp(engine::Callback<int> selectAction, int index, const std::string& image,
               const std::string& title, const std::string& description, int coin, int diamond,
               CourseCounts expItem, int modActive);
    void OnSelectedButtonClick();

    void Start() override;

    // " 3  آزمایش  فیزیک  \n  2  آزمایش  شیمی " for two courses.
    static std::string DescriptionOf(const CourseCounts& expItem);

    static void Describe(engine::Fields<WorldItem>& f);

  private:
    engine::Task<void> Fill(std::string image, std::string title, int diamond, CourseCounts expItem,
                            int modActive);
};

class WorldHeader : public engine::Component {
  public:
    engine::Ref<engine::RawImage> imageWorld;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Button> buttonChangeWorld;
    engine::Ref<WorldPresenter> worldPresenter;

    void Start() override;
    void ShowPanelChangeWorld();
    // The title follows the picture.
    void SetUp(const std::string& worldSprite, const std::string& title);

    static void Describe(engine::Fields<WorldHeader>& f);

  private:
    engine::Task<void> Show(std::string worldSprite, std::string title);

    ServiceHandle<DownloadImageService> _downloadImageService;
    engine::DelegateToken _click{};
    int _shown = 0;
};

class WorldPresenter : public BasePresenter {
  public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -2000.0f;

    engine::Ref<engine::GameObject> menu;
    std::shared_ptr<engine::Template> templateRight;
    std::shared_ptr<engine::Template> templateLeft;
    engine::Ref<engine::Transform> content;

    std::vector<engine::Ref<WorldItem>> worldItems;
    engine::Callback<int> changeTab;
    int _generateVersion = 0;

    void SetUpWorldPresent(engine::Callback<int> action);
    void GenerateWorldItems();
    void OnCLickChangeWorld(int index);
    void OpenPanel();
    void ClosePanel();

    static void Describe(engine::Fields<WorldPresenter>& f);

  private:
    engine::Task<void> Generate();
    engine::Task<void> ChangeWorld(int index);
    void Slide(float y);

    ServiceHandle<IDataManager> _dataManager;
    engine::Tweener _slide;
};

}  // namespace lab
