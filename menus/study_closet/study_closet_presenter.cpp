/*
 * Turns a list of items into a sorted grid of tiles, and carries a tap on a tile through to buying
 * or opening its item. RefreshItems sorts once and hands the same list to the filling and to the
 * reopening step, because both match items to tiles by position. On a tile, BuyItem chooses the
 * path: a purchase popup whose callback leads to Buy, the info panel at once, or a size query
 * first. The asynchronous steps hold the tile weakly and look it up again after their wait, since
 * it can be destroyed while a request runs.
 */
#include "menus/study_closet/study_closet_presenter.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "engine/content/content_operation.h"
#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"
#include "menus/study_closet/study_closet_popups.h"
#include "services/course/course_service.h"

namespace lab {

void StudyClosetItemPresenter::Setup(StudyClosetItemModel model) {
    _service = ServiceLocator::FindService<StudyClosetService>();
    _model = std::move(model);
    if (auto* text = nameText.Get()) text->SetText(_model.Name);
    if (auto* text = costText.Get()) text->SetText(engine::ToString(_model.Cost));
    // The first filter entry stands in for the subject; front() must not be called on an empty
    // list, so that case shows an empty label. SetCourseName can later replace the text.
    if (auto* text = subjectText.Get()) text->SetText(_model.Filter.empty() ? "" : _model.Filter.front());
    // Not awaited, so the lock and the cost badge do not wait for the picture.
    DownloadImage(_model.ImageUrl).Forget();
    // The lock and the badge follow the model's IsLock, while BuyItem asks the service about
    // ownership, so what a tap does is not decided by what the tile shows.
    if (auto* lock = lockParent.Get()) lock->SetActive(_model.IsLock);
    if (auto* cost = costParent.Get()) cost->SetActive(_model.IsLock);
}

engine::Task<> StudyClosetItemPresenter::DownloadImage(std::string url) {
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || url.empty()) co_return;
    auto download = images->DownloadImage(url);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    StudyClosetItemPresenter* me = self.Lock();
    if (!me) co_return;
    if (auto* picture = me->image.Get()) picture->SetTexture(texture);
}

void StudyClosetItemPresenter::BuyItem() {
    // Without the service the item counts as not owned. StartBuyProcess tests the service too, so
    // such a tap ends at the notice that the item cannot be bought.
    if (!_service || !_service->HasItem(_model)) {
        StartBuyProcess();
        return;
    }
    // A video skips the size query and goes straight to its panel.
    if (_model.type == kVideoType) {
        OpenExperimentInfoPanel();
        return;
    }
    StartExperiment().Forget();
}

void StudyClosetItemPresenter::OpenExperimentInfoPanel() {
    menu_popups::OpenClosetItem(_model);
}

engine::Task<> StudyClosetItemPresenter::StartExperiment() {
    auto self = engine::WeakSelf(this);
    auto downloader = ServiceLocator::FindService<IAddressableDownloader>();
    engine::ContentOperation<std::int64_t> sizing;
    if (downloader) sizing = downloader->GetDownloadSize(_model.sceneName);
    engine::Task<void> waiting = sizing.Wait();
    co_await waiting;
    // Status and size are copied out before Release gives the operation up. Releasing ahead of the
    // tile check below means it also happens when the tile is gone.
    const bool sized = sizing.Status() == engine::ContentOperationStatus::Succeeded;
    const std::int64_t size = sized ? sizing.Result() : 0;
    sizing.Release();
    StudyClosetItemPresenter* me = self.Lock();
    if (!me) co_return;
    if (!sized) {
        // A catalogue that could not be asked says nothing about the device: ask again on retry.
        if (auto popups = ServiceLocator::FindService<IPopupManager>())
            popups->OpenPopup<Popup_NoInternet>(true)->Setup(
                [tile = engine::Ref(me)] {
                    // The retry goes through BuyItem and not straight back here, so ownership is
                    // judged again before the content is sized.
                    if (auto* again = tile.Get()) again->BuyItem();
                },
                false);
        co_return;
    }
    // A known size of 0 means nothing is left to download, so the panel opens directly; a size of
    // 5000000 goes on to the offer below. A failed query also has size 0, which is why it must be
    // sorted out before this test.
    if (size <= 0) {
        me->OpenExperimentInfoPanel();
        co_return;
    }
    menu_popups::OpenClosetOffer(me->_model, size, [tile = engine::Ref(me)] {
        if (auto* opened = tile.Get()) opened->OpenExperimentInfoPanel();
    });
}

// Chooses between the confirmation and the notice. A missing service falls through to the notice,
// as does an item that the service says cannot be bought.
void StudyClosetItemPresenter::StartBuyProcess() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    if (_service && _service->CanBuyStudyClosetItem(_model)) {
        popups->OpenPopup<Popup_BuyStudyClosetItem>(true)->Setup(_model, [tile = engine::Ref(this)] {
            if (auto* me = tile.Get()) me->Buy(me->_model).Forget();
        });
        return;
    }
    popups->OpenPopup<Popup_CanNotBuyStudyClosetItem>(true)->Setup(_model.Name, _model.brief);
}

// Takes the model by value and keeps its own share of the service, so the purchase can finish and
// be reported even if the tile is destroyed during the wait.
engine::Task<> StudyClosetItemPresenter::Buy(StudyClosetItemModel model) {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<StudyClosetService> service = _service;
    if (!service) co_return;
    // Stays false when the request throws, so an error and a refusal leave by the same check, with
    // the lock still shown and no event sent.
    bool bought = false;
    try {
        auto redeem = service->BuyItem(model);
        bought = co_await redeem;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the study-closet item was not redeemed: ") + error.what());
    }
    if (!bought) co_return;
    auto events = ServiceLocator::FindService<IEventManager>();
    StudyClosetItemPresenter* me = self.Lock();
    // The cost badge stays until the tile is filled again.
    if (me)
        if (auto* lock = me->lockParent.Get()) lock->SetActive(false);
    // Sent even when the tile is gone, because the item has been redeemed by now. The amount is a
    // change and not a balance: a cost of 30 is sent as -30.
    if (events) events->Propagate(CoinEvent(-model.Cost));
    if (me) {
        if (model.type == kVideoType)
            me->OpenExperimentInfoPanel();
        else
            me->StartExperiment().Forget();
    }
    // StartExperiment above is not awaited, so the award check does not wait for the content's
    // size or for an answer to the download offer.
    if (events) events->Propagate(CheckAward());
}

// Replaces the subject label with the name of the course that has this id. A missing service, a
// failed request or an unknown id leaves the label as it was.
engine::Task<> StudyClosetItemPresenter::SetCourseName(std::string courseId) {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<CourseService> courses = ServiceLocator::FindService<CourseService>();
    if (!courses) co_return;
    std::vector<CourseModel> list;
    try {
        auto fetch = courses->GetCourses();
        list = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the item's course is not known: ") + error.what());
        co_return;
    }
    StudyClosetItemPresenter* me = self.Lock();
    if (!me) co_return;
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const CourseModel& course) { return course.Id == courseId; });
    if (found == list.end()) co_return;
    if (auto* text = me->subjectText.Get()) text->SetText(found->Name);
}

bool StudyClosetItemPresenter::UserDownloadedItem(const std::string& id) {
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) return false;
    const auto ids = data->GetValue<DownloadedExperiment>().Value;
    // An unset list gives false, just like an id that is not in it.
    return ids && std::find(ids->begin(), ids->end(), id) != ids->end();
}

void StudyClosetItemPresenter::Describe(engine::Fields<StudyClosetItemPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("nameText", &StudyClosetItemPresenter::nameText);
    f.Field("subjectText", &StudyClosetItemPresenter::subjectText);
    f.Field("costText", &StudyClosetItemPresenter::costText);
    f.Field("costParent", &StudyClosetItemPresenter::costParent);
    f.Field("image", &StudyClosetItemPresenter::image);
    f.Field("lockParent", &StudyClosetItemPresenter::lockParent);
    f.Operation("BuyItem", &StudyClosetItemPresenter::BuyItem);
}

void StudyClosetPresenter::Awake() {
    _dataManager = ServiceLocator::FindService<IDataManager>();
}

void StudyClosetPresenter::RefreshItems(const std::vector<StudyClosetItemModel>& data) {
    const std::vector<StudyClosetItemModel> sorted = SortItems(data);
    UpdateItems(sorted);
    OpenSelectedItem(sorted);
}

std::vector<StudyClosetItemModel> StudyClosetPresenter::SortItems(
    const std::vector<StudyClosetItemModel>& data) {
    std::vector<StudyClosetItemModel> sorted = data;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StudyClosetItemModel& a, const StudyClosetItemModel& b) {
                         // Tuples compare from left to right and false sorts before true, so
                         // isRedeemed is negated to bring redeemed items forward. A redeemed
                         // unlocked item of cost 50 gives (false, false, 50), an unredeemed
                         // unlocked one of cost 10 gives (false, true, 10), and a locked one of
                         // cost 5 gives (true, true, 5): they stay in that order despite their
                         // costs. Items with equal keys keep their incoming order, because the
                         // sort is stable.
                         return std::make_tuple(a.IsLock, !a.isRedeemed, a.Cost) <
                                std::make_tuple(b.IsLock, !b.isRedeemed, b.Cost);
                     });
    return sorted;
}

// Grows the pool to at least the required count and never shrinks it. Without a parent or a
// template it stays as it is, so callers must cope with fewer tiles than items.
void StudyClosetPresenter::EnsureItemCount(std::size_t requiredCount) {
    engine::Transform* parent = itemParent.Get();
    if (!parent || !itemPresenterTemplate) return;
    // A tile lost with its object is made again in its place.
    for (auto& tile : _studyClosetItems)
        if (!tile.IsAlive())
            tile = itemPresenterTemplate->Instantiate(parent).GetComponent<StudyClosetItemPresenter>();
    while (_studyClosetItems.size() < requiredCount) {
        auto* tile = itemPresenterTemplate->Instantiate(parent).GetComponent<StudyClosetItemPresenter>();
        // A template without the tile component would leave the pool's size unchanged, and the
        // loop would never end without this return.
        if (!tile) return;
        _studyClosetItems.emplace_back(tile);
    }
}

void StudyClosetPresenter::UpdateItems(const std::vector<StudyClosetItemModel>& data) {
    EnsureItemCount(data.size());
    // Walks the pool and not the data, so that surplus tiles are reached: with 5 tiles and 3
    // items, tiles 0 to 2 are filled and tiles 3 and 4 are hidden.
    for (std::size_t i = 0; i < _studyClosetItems.size(); ++i) {
        StudyClosetItemPresenter* tile = _studyClosetItems[i].Get();
        if (!tile) continue;
        const bool shown = i < data.size();
        tile->gameObject().SetActive(shown);
        if (shown) tile->Setup(data[i]);
    }
}

// Must follow UpdateItems with the same list: the match is found in the data, but the tile at that
// position opens its own model.
void StudyClosetPresenter::OpenSelectedItem(const std::vector<StudyClosetItemModel>& data) {
    const std::string remembered = _dataManager ? _dataManager->GetValue<SelectedGanjehID>().Text() : "";
    if (remembered.empty()) return;
    // Bounded by both sizes, since the pool can be shorter than the list when tiles could not be
    // made.
    for (std::size_t i = 0; i < data.size() && i < _studyClosetItems.size(); ++i) {
        if (data[i].sceneName != remembered) continue;
        if (auto* tile = _studyClosetItems[i].Get()) tile->OpenExperimentInfoPanel();
        return;
    }
}

void StudyClosetPresenter::Describe(engine::Fields<StudyClosetPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("itemParent", &StudyClosetPresenter::itemParent);
    f.Field("itemPresenterTemplate", &StudyClosetPresenter::itemPresenterTemplate);
}

}  // namespace lab
