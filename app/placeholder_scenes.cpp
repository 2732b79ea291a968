#include "app/placeholder_scenes.h"

#include <vector>

#include "app_shell/content_delivery/popup_experiment_download_info.h"
#include "app_shell/content_delivery/popup_open_experiment_info.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "experiment_framework/hud/menu_scene.h"
#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

namespace {

engine::GameObject& Box(engine::GameObject& parent, std::string name, engine::Vector2 size,
                        engine::Vector2 position) {
    engine::GameObject& object = engine::CreateUiObject(std::move(name), parent);
    engine::RectTransform& rect = *engine::RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, engine::Vector2 size,
                    engine::Vector2 position, bool rightToLeft = false, float fontSize = 36) {
    engine::Text& label = Box(parent, std::move(name), size, position).AddComponent<engine::Text>();
    label.SetText(std::move(text));
    label.SetIsRightToLeft(rightToLeft);
    label.SetFontSize(fontSize);
    return label;
}

// A button that downloads and opens one experiment, reporting in the shared status line.
void OpenButton(engine::GameObject& canvas, engine::Text& status, std::string name, engine::Vector2 position,
                const char* contentKey, const std::string& contentTitle, engine::Vector2 size = {760, 140}) {
    engine::GameObject& buttonObject = Box(canvas, std::move(name), size, position);
    buttonObject.AddComponent<engine::Image>();
    engine::Button& button = buttonObject.AddComponent<engine::Button>();
    Label(buttonObject, "Text", "Open " + contentTitle, size, {0, 0}).SetRaycastTarget(false);

    auto& start = canvas.AddComponent<PlaceholderStart>();
    start.status = &status;
    start.openButton = &button;
    start.contentKey = contentKey;
    start.contentTitle = contentTitle;
    button.onClick.AddListener([ref = engine::Ref<PlaceholderStart>(start)] {
        if (PlaceholderStart* s = ref.Get()) s->OpenExperiment();
    });
}

// The scenes other parts of the app will bring, each saying plainly that it stands in for them.
struct PlaceholderScene {
    std::string name;
    std::string role;  // "menu"
    std::string missing;
};

std::vector<PlaceholderScene> PlaceholdersOf(AppVariant variant) {
    if (variant == AppVariant::School) return {};
    return {{"ChooseExperienceB2C", "menu", "The menus are not built yet."}};
}

void BuildPlaceholderScene(engine::Scene& scene, AppVariant variant, const PlaceholderScene& placeholder) {
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    engine::RectTransform::Ensure(canvas);
    canvas.AddComponent<engine::Canvas>();

    Label(canvas, "Title", "آزمایشگاه مجازی", {1000, 120}, {0, 640}, true, 64);
    const std::string edition = variant == AppVariant::School ? "School edition" : "Consumer edition";
    Label(canvas, "Subtitle", edition + ": placeholder " + placeholder.role + " scene", {1000, 80}, {0, 500});
    Label(canvas, "Note", placeholder.missing + " This stands in for \"" + placeholder.name + "\".",
          {1000, 80}, {0, 420}, false, 28);
    engine::Text& status = Label(canvas, "Status", "", {1000, 100}, {0, 0}, false, 32);

    OpenButton(canvas, status, "OpenExperiment", {0, -300}, kSampleExperimentKey, "the sample experiment");
    OpenButton(canvas, status, "OpenGasLaws", {0, -480}, kGasLawsExperimentKey, "the gas-laws experiment");
    OpenButton(canvas, status, "OpenGasSolubility", {0, -640}, kGasSolubilityExperimentKey,
               "the gas-solubility experiment");
    OpenButton(canvas, status, "OpenGasExchange", {0, -800}, kGasExchangeExperimentKey,
               "the gas-exchange experiment");
    // The machines and work benches, three in a row between the status line and the list below.
    OpenButton(canvas, status, "OpenPulleys", {-360, -140}, kPulleysExperimentKey, "the pulley experiment",
               {340, 130});
    OpenButton(canvas, status, "OpenWork", {0, -140}, kWorkExperimentKey, "the work experiment", {340, 130});
    OpenButton(canvas, status, "OpenPower", {360, -140}, kPowerExperimentKey, "the power experiment",
               {340, 130});
}

}  // namespace

void PlaceholderStart::Describe(engine::Fields<PlaceholderStart>& f) {
    f.Field("status", &PlaceholderStart::status);
    f.Field("openButton", &PlaceholderStart::openButton);
    f.Field("contentKey", &PlaceholderStart::contentKey);
    f.Field("contentTitle", &PlaceholderStart::contentTitle);
    f.Operation("OpenExperiment", &PlaceholderStart::OpenExperiment);
}

void PlaceholderStart::Show(const std::string& text) {
    if (engine::Text* label = status.Get()) label->SetText(text);
}

void PlaceholderStart::SetBusy(bool busy) {
    _busy = busy;
    if (engine::Button* button = openButton.Get()) button->SetInteractable(!busy);
}

void PlaceholderStart::OpenExperiment() {
    if (_busy) return;
    if (engine::ContentCatalog::baseUrl().empty()) {
        Show("No content server is set: start the app with --base-url.");
        return;
    }
    auto downloader = ServiceLocator::FindService<IAddressableDownloader>();
    if (!downloader) {
        Show("The content services are not installed.");
        return;
    }
    SetBusy(true);
    Show("Checking " + contentTitle);
    _size = downloader->GetDownloadSize(contentKey);
    // The handler runs at a later pump; the scene may have gone by then.
    _size.AddCompleted(
        [self = engine::Ref<PlaceholderStart>(this)](const engine::ContentOperation<std::int64_t>& op) {
            PlaceholderStart* start = self.Get();
            if (!start) return;
            start->SetBusy(false);
            if (op.Status() != engine::ContentOperationStatus::Succeeded) {
                start->Show("The content server cannot tell the size of " + start->contentTitle + ": " +
                            op.ErrorText());
                return;
            }
            start->Show("");
            start->Offer(op.Result());
        });
}

void PlaceholderStart::Offer(std::int64_t missingBytes) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    if (missingBytes <= 0) {
        OpenLaunchPopup(contentKey);
        return;
    }
    RoadmapModel entry;
    entry.id = contentKey;
    entry.title = contentTitle;
    entry.LongDescription = "Downloaded from the content server; the menus will list the real experiments.";
    entry.scene = contentKey;
    entry.imagePreview = engine::ContentCatalog::baseUrl() + "/pictures/experiment.png";
    auto* offer = popups->OpenPopup<Popup_ExperimentDownloadInfo>(true);
    offer->Setup(
        std::move(entry), missingBytes, [key = contentKey] { OpenLaunchPopup(key); }, true);
}

void PlaceholderStart::OpenLaunchPopup(const std::string& key) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // No mission tells these placeholders their totals.
    popups->OpenPopup<Popup_OpenExperimentInfo>(true)->Setup(600, 100, 3, key);
}

void PlaceholderNavigator::Update() {
    // The back key leaves the content scene as its back button does.
    if (engine::EventSystem::BackKeyDown()) BackToStart();
}

void PlaceholderNavigator::BackToStart() {
    // Leaving an experiment lands in the menu scene the running variant named at start-up.
    engine::SceneManager::LoadScene(framework::ExperimentMenu::sceneName);
}

void PlaceholderNavigator::Describe(engine::Fields<PlaceholderNavigator>& f) {
    f.Operation("BackToStart", &PlaceholderNavigator::BackToStart);
}

void RegisterPlaceholderTypes(engine::TypeRegistry& registry) {
    registry.RegisterComponent<PlaceholderStart>("PlaceholderStart");
    registry.RegisterComponent<PlaceholderNavigator>("PlaceholderNavigator");
}

void RegisterPlaceholderScenes(AppVariant variant) {
    for (const PlaceholderScene& placeholder : PlaceholdersOf(variant)) {
        if (engine::SceneManager::IsSceneRegistered(placeholder.name)) continue;
        engine::SceneManager::RegisterScene(placeholder.name, [variant, placeholder](engine::Scene& scene) {
            BuildPlaceholderScene(scene, variant, placeholder);
        });
    }
}

}  // namespace lab
