/*
 * Fills the small parts of the experiment detail panel from model values, skipping scene
 * references that are not set. Most of them just switch objects and labels. The media strip does
 * more: it clears the old pages, makes a page and a dot per picture, then waits a frame before
 * laying out and listening for page changes. Buttons and the strip keep the token of their
 * listener, so a repeated set-up replaces the listener instead of stacking a second one.
 */
#include "menus/experiment_panel/experiment_detail_presenter.h"

#include "engine/math/number_format.h"
#include "engine/ui/layout_rebuilder.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/service_locator.h"
#include "menus/experiment_panel/experiment_static_text.h"

namespace lab {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

}  // namespace

// The threshold is inclusive: with detailGreenCounter 1, progress 0 shows the deactivated look and
// locks the button, while progress 1 enables both. The reward and info texts are written in either
// case.
void ExperimentDetailPresenter::Setup(int experimentGreenCounter, const std::string& experimentInfo,
                                      int reward) {
    canActivate = experimentGreenCounter >= detailGreenCounter;
    Show(activateDetail, canActivate);
    Show(deactivateDetail, !canActivate);
    if (auto* button = btn.Get()) button->SetInteractable(canActivate);
    SetLabel(rewardtext, std::to_string(reward));
    SetLabel(info, experimentInfo);
}

void ExperimentDetailPresenter::Describe(engine::Fields<ExperimentDetailPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("activateDetail", &ExperimentDetailPresenter::activateDetail);
    f.Field("deactivateDetail", &ExperimentDetailPresenter::deactivateDetail);
    f.Field("detailGreenCounter", &ExperimentDetailPresenter::detailGreenCounter);
    f.Field("btn", &ExperimentDetailPresenter::btn);
    f.Field("rewardtext", &ExperimentDetailPresenter::rewardtext);
    f.Field("info", &ExperimentDetailPresenter::info);
}

void ImagePresenter::Setup(const std::string& imageUrl) {
    Load(imageUrl).Forget();
}

// The address is a copy, since the coroutine may outlive the model string it came from.
engine::Task<void> ImagePresenter::Load(std::string imageUrl) {
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    // Without the service or an address the page keeps the picture it already has.
    if (!images || imageUrl.empty()) co_return;
    engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(imageUrl);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    // The strip may have been rebuilt during the download, which destroys this page, so the
    // members are reached only through the fresh lock.
    auto* me = self.Lock();
    if (!me) co_return;
    if (auto* picture = me->image.Get()) picture->SetTexture(texture);
    // The height test prevents a division by zero. The casts come before the division so that the
    // fraction survives: 1600 by 900 gives about 1.78, where whole numbers would give 1.
    if (auto* fitter = me->aspectRatioFitter.Get(); fitter && texture && texture->height() > 0)
        fitter->SetAspectRatio(static_cast<float>(texture->width()) / static_cast<float>(texture->height()));
}

void ImagePresenter::Describe(engine::Fields<ImagePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("image", &ImagePresenter::image);
    f.Field("aspectRatioFitter", &ImagePresenter::aspectRatioFitter);
}

// Exactly one of the two looks is on after each call, whatever was shown before.
void PageNumberPresenter::SetState(bool isActive) {
    Show(activate, isActive);
    Show(deactivate, !isActive);
}

void PageNumberPresenter::Describe(engine::Fields<PageNumberPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("activate", &PageNumberPresenter::activate);
    f.Field("deactivate", &PageNumberPresenter::deactivate);
    f.Operation("SetState", &PageNumberPresenter::SetState);
}

void ExperimentMediaManager::ClearChildren(engine::Transform& parent) {
    // From the last child down to index 1: the fixed first page (or its dot) stays.
    for (int i = parent.childCount() - 1; i >= 1; --i) {
        engine::GameObject& child = parent.GetChild(i)->gameObject();
        // Detaching removes the child from the parent's list right away, so the child counts read
        // later in the set-up do not depend on when Destroy takes effect. Going backwards means
        // that a removal does not shift the children still to be visited.
        child.transform().SetParent(nullptr, false);
        engine::Object::Destroy(child);
    }
}

// Can be called again for another experiment. The order matters: the listener goes first, then the
// old pages and dots, and only then are new ones made.
void ExperimentMediaManager::SetupMedia(const ExperimentModel& experiment) {
    // Page changes raised while the strip is being rebuilt must not reach the dots, which are
    // about to be destroyed. LayoutPages listens again once the new strip is ready.
    if (auto* snap = scrollSnap.Get()) snap->PageChanged.RemoveListener(_pageChanged);
    _pageChanged = {};
    if (auto* container = imageContainer.Get()) ClearChildren(container->transform());
    if (auto* container = pageNumberContainer.Get()) ClearChildren(container->transform());
    _pageNumbers.clear();

    const std::vector<std::string>& images = experiment.CurrentVersionData.Images;
    _imageCount = static_cast<int>(images.size());
    if (auto* templ = image.Get(); templ && imageContainer) {
        // Copies are added behind the fixed page, so picture i sits on page i + 1.
        for (const std::string& url : images) {
            engine::GameObject& copy = engine::Instantiate(templ->gameObject(), &imageContainer->transform());
            copy.SetActive(true);
            copy.GetComponent<ImagePresenter>()->Setup(url);
        }
    }
    if (auto* dots = pageNumberContainer.Get()) {
        engine::Transform* container = &dots->transform();
        // The dot of the fixed page goes in first, which makes a dot's index equal its page
        // number: 3 pictures give dots 0 to 3, with dot 0 for the fixed page.
        if (container->childCount() > 0)
            if (auto* first = container->GetChild(0)->gameObject().GetComponent<PageNumberPresenter>())
                _pageNumbers.emplace_back(*first);
        if (auto* templ = pageNumber.Get()) {
            for (int i = 0; i < _imageCount; ++i) {
                engine::GameObject& copy = engine::Instantiate(templ->gameObject(), container);
                copy.SetActive(true);
                _pageNumbers.emplace_back(*copy.GetComponent<PageNumberPresenter>());
            }
        }
    }
    // Two set-ups in quick succession would otherwise leave two layout routines running.
    if (_setupRoutine.IsRunning()) StopRoutine(_setupRoutine);
    // The routine starts only while this object is active in the hierarchy. On an inactive object
    // this call neither refreshes the scroll snap nor attaches the page listener, so the owner has
    // to activate it first.
    if (gameObject().activeInHierarchy()) _setupRoutine = StartRoutine(LayoutPages());
    Show(videoPlayerObj, !experiment.CurrentVersionData.Video.empty());
}

// The second half of SetupMedia, run one frame later so that the new pages and dots are in place
// before anything is measured.
engine::Routine ExperimentMediaManager::LayoutPages() {
    co_await engine::NextFrame{};
    if (auto* container = pageNumberContainer.Get())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*container);
    if (auto* snap = scrollSnap.Get()) snap->Refresh(0);
    // The listener is not attached yet, so the first dot has to be lit by hand after the strip is
    // put on page 0.
    SetCurrentPageNumber(0);
    if (auto* snap = scrollSnap.Get()) {
        // Removing before adding keeps a single listener, whose token SetupMedia and OnDestroy
        // later use to take it off.
        snap->PageChanged.RemoveListener(_pageChanged);
        _pageChanged = snap->PageChanged.AddListener(this, &ExperimentMediaManager::SetCurrentPageNumber);
    }
}

// Serves both as the page listener and as a direct call. Every dot is written, so the previous one
// goes dark without being remembered, and a page number without a dot turns them all off.
void ExperimentMediaManager::SetCurrentPageNumber(int page) {
    for (std::size_t i = 0; i < _pageNumbers.size(); ++i)
        if (auto* dot = _pageNumbers[i].Get()) dot->SetState(static_cast<int>(i) == page);
}

void ExperimentMediaManager::OnDestroy() {
    if (auto* snap = scrollSnap.Get()) snap->PageChanged.RemoveListener(_pageChanged);
}

void ExperimentMediaManager::Describe(engine::Fields<ExperimentMediaManager>& f) {
    f.Base<BasePresenter>();
    f.Field("videoPlayerObj", &ExperimentMediaManager::videoPlayerObj);
    f.Field("image", &ExperimentMediaManager::image);
    f.Field("imageContainer", &ExperimentMediaManager::imageContainer);
    f.Field("pageNumber", &ExperimentMediaManager::pageNumber);
    f.Field("pageNumberContainer", &ExperimentMediaManager::pageNumberContainer);
    f.Field("scrollSnap", &ExperimentMediaManager::scrollSnap);
    f.Operation("SetCurrentPageNumber", &ExperimentMediaManager::SetCurrentPageNumber);
}

// Stores a copy of the level, because OnClick needs its number long after the caller's list may
// have changed.
void QuestLevelButtonPresenter::Setup(const quests::QuestLevelModel& questLevelModel,
                                      engine::Callback<int> click) {
    _questLevelModel = questLevelModel;
    onClick = std::move(click);
    Show(completed, questLevelModel.isCompleted);
    Show(uncompleted, !questLevelModel.isCompleted);
    SetLabel(coinText, std::to_string(questLevelModel.Coin));
    SetLabel(levelText, engine::Format(ExperimentInfoButtonStaticText::testHeader, questLevelModel.level));
    // The time is divided by 60 for the label, so a time of 120 is passed on as 2.
    SetLabel(infoText, engine::Format(ExperimentInfoButtonStaticText::testInfo, questLevelModel.Quests.size(),
                                      questLevelModel.time / 60));
    if (auto* button = StartButton.Get()) {
        // Only this presenter's own listener is removed, so others on the button stay. Without the
        // removal a second Setup would make one click fire twice.
        button->onClick.RemoveListener(_click);
        _click = button->onClick.AddListener(this, &QuestLevelButtonPresenter::OnClick);
        // The same flag drives the lock image below, so a button that cannot be pressed also shows
        // the lock.
        button->SetInteractable(questLevelModel.canStartThisLevel);
    }
    Show(lockImage, !questLevelModel.canStartThisLevel);
}

// Hands over the level number, not the button's place in the list. The experiment panel looks the
// level up by that number.
void QuestLevelButtonPresenter::OnClick() {
    onClick(_questLevelModel.level);
}

// The button can be gone before this component is, hence the check before its listener is taken
// off.
void QuestLevelButtonPresenter::OnDestroy() {
    if (auto* button = StartButton.Get()) button->onClick.RemoveListener(_click);
}

void QuestLevelButtonPresenter::Describe(engine::Fields<QuestLevelButtonPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("coinText", &QuestLevelButtonPresenter::coinText);
    f.Field("levelText", &QuestLevelButtonPresenter::levelText);
    f.Field("infoText", &QuestLevelButtonPresenter::infoText);
    f.Field("completed", &QuestLevelButtonPresenter::completed);
    f.Field("uncompleted", &QuestLevelButtonPresenter::uncompleted);
    f.Field("StartButton", &QuestLevelButtonPresenter::StartButton);
    f.Field("lockImage", &QuestLevelButtonPresenter::lockImage);
    f.Operation("OnClick", &QuestLevelButtonPresenter::OnClick);
}

// Destroys only the copies it made itself, so other children of the container stay. With no
// template or container the list ends up empty.
void QuestLevelSelectionPresenter::Setup(const std::vector<quests::QuestLevelModel>& quest) {
    for (const auto& button : _createdButtons)
        if (auto* b = button.Get()) engine::Object::Destroy(b->gameObject());
    _createdButtons.clear();
    auto* templ = questLevelButtonPresenter.Get();
    auto* container = buttonContainer.Get();
    if (templ == nullptr || container == nullptr) return;
    for (std::size_t i = 0; i < quest.size(); ++i) {
        engine::GameObject& copy = engine::Instantiate(templ->gameObject(), container);
        copy.SetActive(true);
        _createdButtons.emplace_back(*copy.GetComponent<QuestLevelButtonPresenter>());
    }
}

void QuestLevelSelectionPresenter::Describe(engine::Fields<QuestLevelSelectionPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("questLevelButtonPresenter", &QuestLevelSelectionPresenter::questLevelButtonPresenter);
    f.Field("buttonContainer", &QuestLevelSelectionPresenter::buttonContainer);
}

void ExperimentPreviewPresenter::Setup(const std::string& titleText, const std::string& lessonText,
                                       const std::string& indexText) {
    SetLabel(title, titleText);
    SetLabel(lesson, lessonText);
    SetLabel(index, indexText);
    if (auto* button = selectExperiment.Get()) {
        button->onClick.RemoveListener(_click);
        _click = button->onClick.AddListener(this, &ExperimentPreviewPresenter::SelectExperiment);
    }
}

void ExperimentPreviewPresenter::SelectExperiment() {}

void ExperimentPreviewPresenter::Describe(engine::Fields<ExperimentPreviewPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("title", &ExperimentPreviewPresenter::title);
    f.Field("lesson", &ExperimentPreviewPresenter::lesson);
    f.Field("index", &ExperimentPreviewPresenter::index);
    f.Field("selectExperiment", &ExperimentPreviewPresenter::selectExperiment);
    f.Operation("SelectExperiment", &ExperimentPreviewPresenter::SelectExperiment);
}

}  // namespace lab
