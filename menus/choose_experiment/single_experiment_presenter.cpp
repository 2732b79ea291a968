/*
 * Fills one experiment card from a road-map model and carries out the steps that open it. Setup
 * writes the texts, lock state, downloaded marks and progress, while the picture arrives later
 * through LoadImage. Opening goes through GetAddressableSize, which starts _road with a request
 * built from the stored model; OpenExperiment then hands that model to the callback given to
 * SetOpenExperimentCallback. The model is shared by these steps, so Setup has to run before any of
 * them.
 */
#include "menus/choose_experiment/single_experiment_presenter.h"

#include <algorithm>

#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/service_locator.h"
#include "menus/menu_popups.h"

namespace lab::meta::ChooseExperiment {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

}  // namespace

// The card can be set up repeatedly: its own listener is replaced and other listeners on the
// button stay. With an empty callback the card adds no listener. The position is captured by
// value, so a tap reports the position of the latest Setup.
void SingleExperimentPresenter::Setup(const RoadmapModel& model, int position,
                                      engine::Callback<int> clickOnExperiment) {
    if (auto* button = experimentButton.Get()) {
        button->onClick.RemoveListener(_click);
        _click = {};
        if (clickOnExperiment)
            _click =
                button->onClick.AddListener([clickOnExperiment, position] { clickOnExperiment(position); });
    }
    SetImage(model.imagePreview);
    // Positions count from 0 but the label counts from 1, so position 0 reads "1".
    if (auto* label = index.Get()) label->SetText(std::to_string(position + 1));
    for (const auto& label : title)
        if (auto* l = label.Get()) l->SetText(model.title);
    for (const auto& label : lesson)
        if (auto* l = label.Get()) l->SetText(model.shortDescription);
    // Must precede IsExperimentDownloaded, which looks up the id of the stored model.
    _model = model;
    Show(lockRoadMapItem, !model.CanDownloadRoadMap);
    Show(roadMapItem, model.CanDownloadRoadMap);
    Show(deactivatedColor, !model.CanDownloadRoadMap);
    const bool downloaded = IsExperimentDownloaded();
    Show(downloadImage, downloaded);
    Show(stepsParent, downloaded);
    // A model without a course name (the road-map client gives none) keeps the template's tint; a
    // name that no colour entry knows tints white.
    if (auto* tint = ColorChangerItem.Get(); tint && !model.courseName.empty()) {
        engine::Color color = engine::Color::white();
        // The first entry with the course name wins; later duplicates are ignored.
        for (const DataColor& entry : dataColor)
            if (entry.nameData == model.courseName) {
                color = entry.color;
                break;
            }
        tint->SetColor(color);
    }
    // Clamping keeps the count within the step objects: with 5 of them, progress 7 shows all 5 and
    // -1 shows none. Progress 3 shows indexes 0 to 2 and hides 3 and 4, which also clears steps
    // left from an earlier model.
    const int steps = std::clamp(model.progress, 0, static_cast<int>(stepObjects.size()));
    for (int i = 0; i < static_cast<int>(stepObjects.size()); ++i) Show(stepObjects[i], i < steps);
    if (position == 0) DisableRoadMap();
}

void SingleExperimentPresenter::SetOpenExperimentCallback(engine::Callback<RoadmapModel> openExperiment) {
    _openExperimentModel = std::move(openExperiment);
}

// Not awaited, so Setup fills the rest of the card while the picture loads.
void SingleExperimentPresenter::SetImage(const std::string& imageUrl) {
    LoadImage(imageUrl).Forget();
}

// Each call takes a new version, and only the latest may touch the card. If call 1 is still
// downloading when call 2 starts, call 1 finds version 2 on its return and stops. The address is a
// by-value copy because the caller's model may be gone by then.
engine::Task<void> SingleExperimentPresenter::LoadImage(std::string imageUrl) {
    auto self = engine::WeakSelf(this);
    const int version = ++_imageVersion;
    std::shared_ptr<engine::Texture2D> texture;
    auto images = ServiceLocator::FindService<DownloadImageService>();
    // With no downloader or an empty address the texture stays null, yet the steps below still
    // run, so the loading item does not stay on.
    if (images && !imageUrl.empty()) {
        engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(imageUrl);
        texture = co_await download;
    }
    // The card may have been destroyed during the wait, so members are reached only through the
    // locked pointer from here on.
    auto* me = self.Lock();
    if (!me || me->_imageVersion != version) co_return;
    if (auto* image = me->experimentImage.Get()) {
        image->SetTexture(texture);
        image->gameObject().SetActive(true);
    }
    Show(me->LoadingItem, false);
}

// Without a data manager or a stored list the experiment counts as not downloaded.
bool SingleExperimentPresenter::IsExperimentDownloaded() const {
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) return false;
    const auto ids = data->GetValue<DownloadedExperiment>().Value;
    return ids && std::find(ids->begin(), ids->end(), _model.id) != ids->end();
}

void SingleExperimentPresenter::DisableRoadMap() {
    for (const auto& line : roadMap) Show(line, false);
}

void SingleExperimentPresenter::OpenExperimentPanel() {
    GetAddressableSize();
}

void SingleExperimentPresenter::CheckIfExperimentDownloaded() {
    GetAddressableSize();
}

// The request copies what it needs from the model, so a later Setup does not alter one already
// started. The model's id fills both downloadedId and selectedExperiment, while ExperimentId goes
// in separately. The outcomes include OpenExperiment and a function that calls this method again,
// which builds a fresh request from the model held at that time.
void SingleExperimentPresenter::GetAddressableSize() {
    OpenRoadRequest request;
    request.twin = OpenRoadTwin::SchoolCard;
    request.model = _model;
    request.downloadedId = _model.id;
    request.contentKey = _model.scene;
    request.selectedExperiment = _model.id;
    request.selectedExperimentId = _model.ExperimentId;
    OpenRoadOutcomes outcomes =
        OutcomesOf<SingleExperimentPresenter>(*this, &SingleExperimentPresenter::OpenExperiment,
                                              [](SingleExperimentPresenter& me) { me.GetAddressableSize(); });
    _road.Start(*this, std::move(request), std::move(outcomes));
}

void SingleExperimentPresenter::DownloadExperiment(std::int64_t downloadSize) {
    OfferDownload(*this, _model, downloadSize, _model.CanDownloadRoadMap);
}

// Uses the same offer as DownloadExperiment, but with size 0 and the download flag forced to
// false, whatever the model says.
void SingleExperimentPresenter::ShowUnableDownloadImage() {
    OfferDownload(*this, _model, 0, false);
}

// Turns the marks on directly, without reading the stored list again, and then opens the
// experiment.
void SingleExperimentPresenter::FinishDownloadExperiment() {
    Show(downloadImage, true);
    Show(stepsParent, true);
    OpenExperiment();
}

// Does nothing until SetOpenExperimentCallback has supplied a callback.
void SingleExperimentPresenter::OpenExperiment() {
    if (_openExperimentModel) _openExperimentModel(_model);
}

// The button can outlive the card, so the card's listener must not stay behind on it.
void SingleExperimentPresenter::OnDestroy() {
    if (auto* button = experimentButton.Get()) button->onClick.RemoveListener(_click);
}

void SingleExperimentPresenter::Describe(engine::Fields<SingleExperimentPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("experimentImage", &SingleExperimentPresenter::experimentImage);
    f.Field("LoadingItem", &SingleExperimentPresenter::LoadingItem);
    f.Field("index", &SingleExperimentPresenter::index);
    f.Field("experimentButton", &SingleExperimentPresenter::experimentButton);
    f.Field("title", &SingleExperimentPresenter::title);
    f.Field("lesson", &SingleExperimentPresenter::lesson);
    f.Field("roadMap", &SingleExperimentPresenter::roadMap);
    f.Field("lockRoadMapItem", &SingleExperimentPresenter::lockRoadMapItem);
    f.Field("roadMapItem", &SingleExperimentPresenter::roadMapItem);
    f.Field("deactivatedColor", &SingleExperimentPresenter::deactivatedColor);
    f.Field("downloadImage", &SingleExperimentPresenter::downloadImage);
    f.Field("stepsParent", &SingleExperimentPresenter::stepsParent);
    f.Field("stepObjects", &SingleExperimentPresenter::stepObjects);
    f.Field("ColorChangerItem", &SingleExperimentPresenter::ColorChangerItem);
    f.Field("dataColor", &SingleExperimentPresenter::dataColor);
    f.Operation("OpenExperimentPanel", &SingleExperimentPresenter::OpenExperimentPanel);
    f.Operation("CheckIfExperimentDownloaded", &SingleExperimentPresenter::CheckIfExperimentDownloaded);
    f.Operation("FinishDownloadExperiment", &SingleExperimentPresenter::FinishDownloadExperiment);
    f.Operation("ShowUnableDownloadImage", &SingleExperimentPresenter::ShowUnableDownloadImage);
    f.Operation("DisableRoadMap", &SingleExperimentPresenter::DisableRoadMap);
}

}  // namespace lab::meta::ChooseExperiment
