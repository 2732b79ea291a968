/*
 * Collects the started experiments, matches them with the student's reviews and keeps rows and
 * course tabs in step. GetData asks for the stored worlds' progress, then starts SetupReview for
 * the rows and fills the tabs from the same experiments. Everything is addressed by index: row i
 * shows model i, and tab i stands for filter[i]. A tab tap reaches OnClick, which shows or hides
 * rows; a row tap reaches ClickOnReview, whose form calls back into ReviewItemAction and so into
 * SetupReview again.
 */
#include "menus/reviews/popup_review.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/service_locator.h"
#include "menus/reviews/popup_submit_review.h"

namespace lab {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

// Copies the template under the parent and switches the copy on, as a template may be inactive.
// Null means that the template or parent is unset or the copy carries no Item; callers then stop
// building.
template <class Item>
Item* Make(const std::shared_ptr<engine::Template>& templ, const engine::Ref<engine::Transform>& parent) {
    if (!templ || !parent) return nullptr;
    engine::GameObject& copy = templ->Instantiate(parent.Get());
    copy.SetActive(true);
    return copy.GetComponent<Item>();
}

template <class Item>
void DestroyAll(std::vector<engine::Ref<Item>>& items) {
    for (const auto& item : items)
        if (auto* i = item.Get()) engine::Object::Destroy(i->gameObject());
    items.clear();
}

}  // namespace

// Shows either the mark or the button, depending on isReviewed. The callback gets the position,
// which Popup_Review uses as an index into its models, so it must match the row's place in that
// list.
void ReviewItemContent::Setup(const ReviewModelItem& reviewModelItem, int position,
                              engine::Callback<int> clickOnReview) {
    index = position;
    Show(textIsReviewed, reviewModelItem.isReviewed);
    if (auto* b = buttonReview.Get()) {
        b->gameObject().SetActive(!reviewModelItem.isReviewed);
        if (!reviewModelItem.isReviewed) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([clickOnReview, position] {
                if (clickOnReview) clickOnReview(position);
            });
        }
    }
    SetLabel(textTitle, reviewModelItem.titleName);
    SetLabel(textCurseName, reviewModelItem.courseName);
}

void ReviewItemContent::Describe(engine::Fields<ReviewItemContent>& f) {
    f.Field("textTitle", &ReviewItemContent::textTitle);
    f.Field("textCurseName", &ReviewItemContent::textCurseName);
    f.Field("textIsReviewed", &ReviewItemContent::textIsReviewed);
    f.Field("buttonReview", &ReviewItemContent::buttonReview);
}

// One list shared by the tabs of the whole process, created on first use. The second static runs
// its initialiser once, so the reset that clears the list is registered a single time.
engine::MulticastDelegate<int>& ReviewCategotyItem::ClickOnReviewCategory() {
    static engine::MulticastDelegate<int> hub;
    static const bool registered =
        (engine::AddProcessStateReset("lab.ReviewCategotyItem.ClickOnReviewCategory", [] { hub.Clear(); }),
         true);
    (void)registered;
    return hub;
}

void ReviewCategotyItem::OnEnable() {
    ClickOnReviewCategory().Add(this, &ReviewCategotyItem::OnClickOnReviewCategory);
}

void ReviewCategotyItem::OnDisable() {
    ClickOnReviewCategory().Remove(this, &ReviewCategotyItem::OnClickOnReviewCategory);
}

void ReviewCategotyItem::Setup(const std::string& courseName, int index, engine::Callback<int> onclick) {
    SetLabel(categoryName, courseName);
    if (auto* b = button.Get()) {
        b->onClick.RemoveAllListeners();
        // The filter callback runs before the broadcast, so the rows change first and the
        // highlight follows. The captured index equals _myIndex, which the broadcast is compared
        // with.
        b->onClick.AddListener([onclick, index] {
            if (onclick) onclick(index);
            ClickOnReviewCategory().Invoke(index);
            engine::Log::Info("ClickOnCategory");
        });
    }
    _myIndex = index;
}

void ReviewCategotyItem::SetActive(int firstActive) {
    ClickOnReviewCategory().Invoke(firstActive);
}

void ReviewCategotyItem::OnClickOnReviewCategory(int activeIndex) {
    Show(Selectedparent, activeIndex == _myIndex);
    Show(Unselectedparent, activeIndex != _myIndex);
}

void ReviewCategotyItem::Describe(engine::Fields<ReviewCategotyItem>& f) {
    f.Field("button", &ReviewCategotyItem::button);
    f.Field("categoryName", &ReviewCategotyItem::categoryName);
    f.Field("Selectedparent", &ReviewCategotyItem::Selectedparent);
    f.Field("Unselectedparent", &ReviewCategotyItem::Unselectedparent);
}

void ReviewCategory::Setup(const std::vector<std::string>& courseNames, engine::Callback<int> onClick) {
    DestroyAll(_items);
    for (std::size_t i = 0; i < courseNames.size(); ++i) {
        auto* tab = Make<ReviewCategotyItem>(reviewCategoryItemTemplate, content);
        if (tab == nullptr) break;
        tab->Setup(courseNames[i], static_cast<int>(i), onClick);
        _items.emplace_back(*tab);
    }
    // Runs after the loop because a tab hears the broadcast only once it exists and is enabled;
    // selecting the first tab inside the loop would leave later ones with the template's look. The
    // row filter is not called here.
    if (!_items.empty() && _items.front()) _items.front()->SetActive(0);
}

void ReviewCategory::Describe(engine::Fields<ReviewCategory>& f) {
    f.Field("reviewCategoryItemTemplate", &ReviewCategory::reviewCategoryItemTemplate);
    f.Field("content", &ReviewCategory::content);
}

void Popup_Review::Setup() {
    _reviewService = ServiceLocator::FindService<IReviewService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    _worldProgressService = ServiceLocator::FindService<IWorldProgressService>();
    _reviewModelItemsList.clear();
    GetData().Forget();
}

// Gathers into locals while waiting and hands the result to the popup only after the last answer.
// With no stored worlds the loop is skipped and the popup gets the "همه" tab alone; with no
// progress service it ends before a tab is made.
engine::Task<void> Popup_Review::GetData() {
    auto self = engine::WeakSelf(this);
    _experimentItems.clear();
    _activeExperimentItems.clear();
    std::vector<ExperienceItem> worlds;
    if (_dataManager)
        if (const auto stored = _dataManager->GetValue<WorldData>().Value) worlds = *stored;
    for (const ExperienceItem& world : worlds)
        _experimentItems.insert(_experimentItems.end(), world.ExperimentsData.begin(),
                                world.ExperimentsData.end());
    std::shared_ptr<IWorldProgressService> progressService = _worldProgressService;
    if (!progressService) co_return;
    const std::vector<ExperimentItem> known = _experimentItems;
    std::vector<ExperimentItem> active;
    for (const ExperienceItem& world : worlds) {
        std::shared_ptr<WorldProgressModel> progress;
        try {
            engine::Task<std::shared_ptr<WorldProgressModel>> fetch =
                progressService->GetWorldProgress(world.Id);
            progress = co_await fetch;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("the started experiments could not be collected: ") + e.what());
            co_return;
        }
        if (!progress) continue;
        for (const ExperimentProgress& entry : progress->Experiments) {
            if (entry.Progress <= 0) continue;
            // Progress names an experiment by id; title and course come from the stored worlds,
            // and an id they do not know is dropped.
            auto found = std::find_if(known.begin(), known.end(), [&](const ExperimentItem& item) {
                return item.Id == entry.ExperimentId;
            });
            if (found != known.end()) active.push_back(*found);
        }
    }
    auto* me = self.Lock();
    if (!me) co_return;
    // Must be stored before SetupReview starts, which reads it and, without a review service, runs
    // to its end without waiting. An experiment found in two worlds is still in here twice.
    me->_activeExperimentItems = std::move(active);
    me->SetupReview().Forget();
    me->filter = {kAll};
    // Experiments of physics, chemistry and physics again give the filter "همه", physics,
    // chemistry.
    for (const ExperimentItem& experiment : me->_activeExperimentItems)
        if (std::find(me->filter.begin(), me->filter.end(), experiment.CourseName) == me->filter.end())
            me->filter.push_back(experiment.CourseName);
    if (auto* tabs = me->reviewCategory.Get()) {
        engine::Ref<Popup_Review> ref(*me);
        tabs->Setup(me->filter, [ref](int obj) {
            if (auto* popup = ref.Get()) popup->OnClick(obj);
        });
    }
}

// Rebuilds models and rows from the started experiments and a fresh fetch of the reviews. The old
// rows stay until the fetch has answered or failed; from there on nothing waits, so models and
// rows change together.
engine::Task<void> Popup_Review::SetupReview() {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<IReviewService> reviews = _reviewService;
    std::shared_ptr<std::vector<GetMyReviewResponse>> mine;
    if (reviews) {
        try {
            engine::Task<std::shared_ptr<std::vector<GetMyReviewResponse>>> fetch = reviews->GetMyReviews();
            mine = co_await fetch;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("the student's reviews could not be fetched: ") + e.what());
        }
    }
    auto* me = self.Lock();
    if (!me) co_return;
    me->_getMyReviewResponse = mine;
    me->_reviewModelItemsList.clear();
    if (!mine) engine::Log::Info("_getMyReviewResponse  is null");
    for (const ExperimentItem& experiment : me->_activeExperimentItems) {
        auto& list = me->_reviewModelItemsList;
        // Drops the repeats GetData leaves in: the first entry of an id wins.
        if (std::any_of(list.begin(), list.end(),
                        [&](const ReviewModelItem& item) { return item.experimentId == experiment.Id; }))
            continue;
        // Points into mine, which this coroutine keeps alive. With mine null it stays null, so a
        // failed fetch yields unreviewed rows.
        const GetMyReviewResponse* review = nullptr;
        if (mine)
            for (const GetMyReviewResponse& entry : *mine)
                if (entry.ExperimentId == experiment.Id) {
                    review = &entry;
                    break;
                }
        if (review != nullptr) {
            list.emplace_back(experiment.Id, experiment.Title, experiment.CourseName, true, review->Text,
                              review->Rating);
            engine::Log::Info("IsReviewed");
        } else {
            list.emplace_back(experiment.Id, experiment.Title, experiment.CourseName, false, "", 0);
            if (mine) engine::Log::Info("IsNotReviewed");
        }
    }
    DestroyAll(me->_reviewItems);
    engine::Ref<Popup_Review> ref(*me);
    for (std::size_t i = 0; i < me->_reviewModelItemsList.size(); ++i) {
        auto* row = Make<ReviewItemContent>(me->reviewItem, me->content);
        // Stopping at the first failure keeps the rows a prefix of the models, so the indices
        // still match.
        if (row == nullptr) break;
        row->Setup(me->_reviewModelItemsList[i], static_cast<int>(i), [ref](int index) {
            if (auto* popup = ref.Get()) popup->ClickOnReview(index);
        });
        me->_reviewItems.emplace_back(*row);
    }
}

// Only switches rows on or off, so another tab can bring them back without a fetch. Stopping at
// the shorter list also covers a tap before the rows have come.
void Popup_Review::OnClick(int obj) {
    if (obj < 0 || obj >= static_cast<int>(filter.size())) return;
    const std::string& tab = filter[obj];
    for (std::size_t i = 0; i < _reviewItems.size() && i < _reviewModelItemsList.size(); ++i)
        if (auto* row = _reviewItems[i].Get())
            row->gameObject().SetActive(tab == kAll || _reviewModelItemsList[i].courseName == tab);
}

void Popup_Review::ClickOnReview(int index) {
    if (index < 0 || index >= static_cast<int>(_reviewModelItemsList.size())) return;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<Popup_Review> self(*this);
    popups->OpenPopup<Popup_SubmitReview>(true)->Setup(_reviewModelItemsList[index], [self] {
        if (auto* me = self.Get()) me->ReviewItemAction();
    });
}

// Starts the refetch that marks the new review and raises a coin event with the fixed
// kReviewCoins, not the amount in the server's reply.
void Popup_Review::ReviewItemAction() {
    SetupReview().Forget();
    if (auto events = ServiceLocator::FindService<IEventManager>())
        events->Propagate(CoinEvent(kReviewCoins));
}

void Popup_Review::Describe(engine::Fields<Popup_Review>& f) {
    f.Base<BasePopup>();
    f.Field("reviewItem", &Popup_Review::reviewItem);
    f.Field("content", &Popup_Review::content);
    f.Field("reviewCategory", &Popup_Review::reviewCategory);
    f.Operation("Setup", &Popup_Review::Setup);
}

}  // namespace lab
