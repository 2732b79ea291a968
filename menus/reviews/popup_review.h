// The review popup of the consumer variant: the experiments the student has started in any world,
// one row each, with course tabs on top ("همه" first, then each course once in the order found) that
// filter the rows. A row not reviewed yet opens the review form; a reviewed row shows its mark and
// cannot be opened. An accepted review rebuilds the rows and asks the status bar to fetch the coins.
//
// Rules it keeps:
// - An experiment counts as started when some world's progress gives it more than 0; one listed in
//   two worlds gets one row. The worlds are asked one after another; a failed answer stops the
//   collection, and the popup shows no tab and no row.
// - Tabs are built once the progress of every world came; rows once the student's own reviews came
//   (a failed answer lists every started experiment as not reviewed), so tabs may show first. New
//   rows all show, whichever tab is highlighted.
// - Every enabled tab hears every tab's selection through one class-wide callback list, so exactly
//   the tapped tab shows its selected look.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/delegate.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/world_models.h"
#include "infrastructure/popups/base_popup.h"
#include "services/review/i_review_service.h"
#include "services/world_progress/i_world_progress_service.h"

namespace lab {

struct ReviewModelItem {
    ReviewModelItem() = default;
    ReviewModelItem(std::string experimentId, std::string titleName, std::string courseName, bool isReviewed,
                    std::string textMessage, int rating)
        : experimentId(std::move(experimentId)),
          titleName(std::move(titleName)),
          courseName(std::move(courseName)),
          isReviewed(isReviewed),
          textMessage(std::move(textMessage)),
          rating(rating) {}

    std::string experimentId;
    std::string titleName;
    std::string courseName;
    bool isReviewed = false;
    // The stored review; empty and 0 when not reviewed.
    std::string textMessage;
    int rating = 0;
};

class ReviewItemContent : public engine::Component {
  public:
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textCurseName;
    engine::Ref<engine::GameObject> textIsReviewed;
    int index = 0;
    engine::Ref<engine::Button> buttonReview;

    void Setup(const ReviewModelItem& reviewModelItem, int index, engine::Callback<int> clickOnReview);

    static void Describe(engine::Fields<ReviewItemContent>& f);
};

class ReviewCategotyItem : public engine::Component {
  public:
    // Every enabled tab, told the index of the tab selected.
    static engine::MulticastDelegate<int>& ClickOnReviewCategory();

    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> categoryName;
    engine::Ref<engine::GameObject> Selectedparent;
    engine::Ref<engine::GameObject> Unselectedparent;
    int _myIndex = 0;

    void Setup(const std::string& courseName, int index, engine::Callback<int> onclick);
    // Tells every enabled tab that `firstActive` is selected.
    void SetActive(int firstActive);
    void OnClickOnReviewCategory(int activeIndex);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ReviewCategotyItem>& f);
};

class ReviewCategory : public engine::Component {
  public:
    std::shared_ptr<engine::Template> reviewCategoryItemTemplate;
    engine::Ref<engine::Transform> content;
    std::vector<engine::Ref<ReviewCategotyItem>> _items;

    void Setup(const std::vector<std::string>& courseNames, engine::Callback<int> onClick);

    static void Describe(engine::Fields<ReviewCategory>& f);
};

class Popup_Review : public BasePopup {
  public:
    static constexpr const char* kAll = "همه";
    static constexpr int kReviewCoins = 20;

    std::shared_ptr<engine::Template> reviewItem;
    engine::Ref<engine::Transform> content;
    engine::Ref<ReviewCategory> reviewCategory;

    std::vector<engine::Ref<ReviewItemContent>> _reviewItems;
    std::vector<ReviewModelItem> _reviewModelItemsList;
    std::vector<ExperimentItem> _experimentItems;
    std::vector<ExperimentItem> _activeExperimentItems;
    std::shared_ptr<std::vector<GetMyReviewResponse>> _getMyReviewResponse;
    std::vector<std::string> filter;

    void Setup();
    void OnClick(int obj);
    void ClickOnReview(int index);
    void ReviewItemAction();

    static void Describe(engine::Fields<Popup_Review>& f);

  private:
    engine::Task<void> GetData();
    engine::Task<void> SetupReview();

    ServiceHandle<IReviewService> _reviewService;
    ServiceHandle<IWorldProgressService> _worldProgressService;
    ServiceHandle<IDataManager> _dataManager;
};

}  // namespace lab
