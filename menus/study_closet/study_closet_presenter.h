// The study closet's grid: one tile per item of the chosen category, unlocked items first, then
// those redeemed, then by cost. Tiles are pooled by position: made from the template only when the
// pool is short, hidden when the list is shorter, never destroyed while the scene lives. A tile
// shows its item's name, category, cost and picture, and a lock while the student does not own
// it; a tap buys a locked item, opens a video or an experiment whose content is on the device, or
// offers the download of content still missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "services/study_closet/study_closet_service.h"

namespace lab {

class StudyClosetItemPresenter : public BasePresenter {
  public:
    static constexpr const char* kVideoType = "video";

    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> subjectText;
    engine::Ref<engine::Text> costText;
    // The cost badge and the lock.
    engine::Ref<engine::GameObject> costParent;
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::GameObject> lockParent;

    StudyClosetItemModel _model;
    std::shared_ptr<StudyClosetService> _service;

    void Setup(StudyClosetItemModel model);
    engine::Task<> DownloadImage(std::string url);
    // The tile's tap; its template binds the button to it.
    void BuyItem();
    void StartBuyProcess();
    void OpenExperimentInfoPanel();
    // Sizes the item's content: on the device it opens; missing, the download is offered first; a
    // size query that fails offers the connection dialog, whose retry taps again.
    engine::Task<> StartExperiment();
    engine::Task<> SetCourseName(std::string courseId);
    static bool UserDownloadedItem(const std::string& id);

    static void Describe(engine::Fields<StudyClosetItemPresenter>& f);

  private:
    // The confirmation's action: redeems, then unlocks, opens and looks for awards.
    engine::Task<> Buy(StudyClosetItemModel model);
};

class StudyClosetPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Transform> itemParent;
    std::shared_ptr<engine::Template> itemPresenterTemplate;

    std::vector<engine::Ref<StudyClosetItemPresenter>> _studyClosetItems;
    std::shared_ptr<IDataManager> _dataManager;

    void Awake() override;

    void RefreshItems(const std::vector<StudyClosetItemModel>& data);
    static std::vector<StudyClosetItemModel> SortItems(const std::vector<StudyClosetItemModel>& data);
    void UpdateItems(const std::vector<StudyClosetItemModel>& data);
    void EnsureItemCount(std::size_t requiredCount);
    // Reopens the popup of the item remembered in SelectedGanjehID, if it is listed.
    void OpenSelectedItem(const std::vector<StudyClosetItemModel>& data);

    static void Describe(engine::Fields<StudyClosetPresenter>& f);
};

}  // namespace lab
