/*
 * Shows the first-run tutorial panels, remembers which were finished, and serves the buttons
 * inside them. FirstTutorial chooses a panel from the preference flags and the view mode, creates
 * it from its template and passes itself to the panel's component through SetUp. The panel's
 * buttons then call back into FirstTutorial, which writes the flag, destroys the panel or opens a
 * marker sheet. SetUp has to run before those buttons can do anything, because the panels reach
 * FirstTutorial only through the reference it stores. PanelVideoTutorial stands apart: it looks up
 * a video by name and plays it without touching the flags.
 */
#include "experiment_framework/tutorial/first_tutorial.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/device/url_opener.h"
#include "engine/storage/preference_store.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/service_locator.h"
#include "services/tutorial_video/tutorial_video_service.h"
#include "services/video_player/video_player_service.h"

namespace lab::framework {
namespace {

// A key that was never written reads as 0, so it counts as unfinished. Only the exact value 1,
// which End writes, counts as finished.
bool Finished(const char* key) {
    return engine::PreferenceStore::Default().GetInt(key, 0) == 1;
}

// Both panel types come through here. The reference is resolved at click time, so a panel whose
// tutorial is gone or was never set logs a warning instead of dereferencing null.
void OpenSheetOf(const engine::Ref<FirstTutorial>& tutorial, MarkerSheet sheet) {
    if (auto* t = tutorial.Get()) {
        t->OpenMarkerSheet(sheet);
        return;
    }
    engine::Log::Warning("The marker sheet cannot open: the panel belongs to no first-run tutorial");
}

// The name is taken by value so that the coroutine keeps its own copy across the waits. Standard
// exceptions are caught and logged here because the caller drops the task and nobody else would
// see them.
engine::Task<> PlayTutorialVideo(std::string videoName) {
    try {
        auto videos = ServiceLocator::FindService<TutorialVideoService>();
        if (!videos) throw std::runtime_error("the tutorial video list is not installed");
        auto listing = videos->GetTutorialVideo();
        const TutorialVideoModel list = co_await listing;
        // The first video with a matching name is played and the rest are ignored. When no name
        // matches, the loop runs out and the task ends without a log line.
        for (const auto& video : list.Videos) {
            if (video.Name != videoName) continue;
            // Found again after the wait: the player may have been dropped meanwhile.
            auto player = ServiceLocator::FindService<VideoPlayerService>();
            if (!player) throw std::runtime_error("the video player is not installed");
            auto opening = player->OpenVideoPlayer(video.Url);
            co_await opening;
            co_return;
        }
    } catch (const std::exception& error) {
        engine::Log::Warning("The tutorial video " + videoName + " cannot play: " + error.what());
    }
}

}  // namespace

std::string_view MarkerSheetPath(MarkerSheet sheet) {
    // The slash is already percent-encoded as %2F, so encoding this path a second time would
    // change the object it names.
    return sheet == MarkerSheet::Cube ? "Marker%2FMarker_Cube_8cm.pdf?versionId="
                                      : "Marker%2FMarker_Land.pdf?versionId=";
}

void FirstTutorial::Describe(engine::Fields<FirstTutorial>& f) {
    f.Field("buttonTutorial", &FirstTutorial::buttonTutorial);
    f.Field("templateTut", &FirstTutorial::templateTut);
    f.Field("templateTutBase", &FirstTutorial::templateTutBase);
    f.Field("templateTutCube", &FirstTutorial::templateTutCube);
    f.Field("markerSheetBaseUrl", &FirstTutorial::markerSheetBaseUrl);
    f.Operation("ShowTutorial", &FirstTutorial::ShowTutorial);
    f.Operation("EndTut", &FirstTutorial::EndTut);
    f.Operation("EndTutBase", &FirstTutorial::EndTutBase);
    f.Operation("EndTutCube", &FirstTutorial::EndTutCube);
}

// Shows at most one panel, and the general one comes first. In view mode 1 with no flag set, this
// start shows "All"; once KEYTUT is 1, a later start in that mode shows "Base".
void FirstTutorial::Start() {
    if (auto* button = buttonTutorial.Get()) {
        // Clearing first means one click runs ShowTutorial once, but it also drops listeners that
        // other code added to this button.
        button->onClick.RemoveAllListeners();
        // This path ignores the flags, so the general panel can be reopened after it was finished.
        button->onClick.AddListener([self = engine::Ref<FirstTutorial>(this)] {
            if (auto* tutorial = self.Get()) tutorial->ShowTutorial("All");
        });
    }
    if (!Finished(KEYTUT)) {
        ShowTutorial("All");
        return;
    }
    // Mode 1 goes with the marker panel and mode 3 with the cube panel. Other modes show nothing
    // here.
    if (ChangeViewMode::viewMode == 1 && !Finished(KEYTUTBASE)) {
        ShowTutorial("Base");
    } else if (ChangeViewMode::viewMode == 3 && !Finished(KEYTUTCUBE)) {
        ShowTutorial("Cube");
    }
}

// The name and the template are both checked before the open panel is destroyed, so a bad request
// leaves the current panel in place.
void FirstTutorial::ShowTutorial(const std::string& tutName) {
    engine::Log::Info("Tut Name Active : " + tutName);
    const bool general = tutName == "All";
    if (!general && tutName != "Base" && tutName != "Cube") {
        engine::Log::Info("TUT NOT Valid");
        return;
    }
    const auto& panelTemplate =
        general ? templateTut : (tutName == "Base" ? templateTutBase : templateTutCube);
    if (!panelTemplate) {
        engine::Log::Warning("The tutorial panel " + tutName + " has no template");
        return;
    }
    // One panel at a time: its end button must close the panel it belongs to.
    if (auto* open = tutPanel.Get()) engine::Object::Destroy(*open);
    auto& panel = panelTemplate->Instantiate(nullptr);
    tutPanel = &panel;
    if (general) {
        if (auto* p = panel.GetComponent<PanelTutorial>()) p->SetUp(*this);
    } else if (auto* extra = panel.GetComponent<TutorialExtra>()) {
        // One component serves both extra panels, so it needs the name to know which flag and
        // which sheet are its own.
        extra->SetUp(*this, tutName);
    }
}

// The flag follows the caller's key, not the panel that happens to be open, and it is written even
// when no panel is open.
void FirstTutorial::End(const char* key) {
    if (auto* panel = tutPanel.Get()) {
        panel->SetActive(false);
        engine::Object::Destroy(*panel);
    }
    tutPanel = nullptr;
    engine::PreferenceStore::Default().SetInt(key, 1);
}

void FirstTutorial::EndTut() {
    End(KEYTUT);
}
void FirstTutorial::EndTutBase() {
    End(KEYTUTBASE);
}
void FirstTutorial::EndTutCube() {
    End(KEYTUTCUBE);
}

void FirstTutorial::OpenMarkerSheet(MarkerSheet sheet) const {
    if (markerSheetBaseUrl.empty()) {
        engine::Log::Warning("The marker sheet cannot open: no file storage address is set");
        return;
    }
    // The two parts are joined without a separator, so the base address has to bring its own
    // trailing slash.
    engine::UrlOpener::Open(markerSheetBaseUrl + std::string(MarkerSheetPath(sheet)));
}

void PanelTutorial::Describe(engine::Fields<PanelTutorial>& f) {
    f.Field("firstTutorial", &PanelTutorial::firstTutorial);
    f.Operation("OnClickEnd", &PanelTutorial::OnClickEnd);
    f.Operation("ShowCubeFile", &PanelTutorial::ShowCubeFile);
    f.Operation("ShowImageMarkerBase", &PanelTutorial::ShowImageMarkerBase);
}

void PanelTutorial::OnClickEnd() {
    if (auto* tutorial = firstTutorial.Get()) tutorial->EndTut();
}
void PanelTutorial::ShowCubeFile() {
    OpenSheetOf(firstTutorial, MarkerSheet::Cube);
}
void PanelTutorial::ShowImageMarkerBase() {
    OpenSheetOf(firstTutorial, MarkerSheet::Image);
}

void TutorialExtra::Describe(engine::Fields<TutorialExtra>& f) {
    f.Field("toggle", &TutorialExtra::toggle);
    f.Field("buttonEnd", &TutorialExtra::buttonEnd);
    f.Field("ShowFile", &TutorialExtra::ShowFile);
    f.Operation("ShowCubeFile", &TutorialExtra::ShowCubeFile);
    f.Operation("ShowImageMarkerBase", &TutorialExtra::ShowImageMarkerBase);
}

// Any name other than "Base" is treated as the cube panel. The tutPanel parameter is the owning
// FirstTutorial, not the panel object that FirstTutorial keeps under the same name.
void TutorialExtra::SetUp(FirstTutorial& tutPanel, const std::string& tutorial) {
    _firstTutorial = &tutPanel;
    const bool marker = tutorial == "Base";
    if (auto* end = buttonEnd.Get()) {
        end->onClick.RemoveAllListeners();
        end->onClick.AddListener([self = engine::Ref<TutorialExtra>(this), marker] {
            auto* extra = self.Get();
            if (extra == nullptr) return;
            auto* toggleOn = extra->toggle.Get();
            // The toggle is read at the click, and a missing toggle counts as off. With it off no
            // flag is written, so the panel can appear again at a later start, and the hidden
            // object stays in FirstTutorial until the next ShowTutorial or End destroys it.
            if (toggleOn != nullptr && toggleOn->isOn())
                if (auto* first = extra->_firstTutorial.Get())
                    marker ? first->EndTutBase() : first->EndTutCube();
            // Ending destroyed the panel; a panel closed with the toggle off is only hidden.
            if (auto* still = self.Get()) still->gameObject().SetActive(false);
        });
    }
    if (auto* file = ShowFile.Get()) {
        file->onClick.RemoveAllListeners();
        if (marker)
            file->onClick.AddListener(this, &TutorialExtra::ShowImageMarkerBase);
        else
            file->onClick.AddListener(this, &TutorialExtra::ShowCubeFile);
    }
}

void TutorialExtra::ShowCubeFile() {
    OpenSheetOf(_firstTutorial, MarkerSheet::Cube);
}
void TutorialExtra::ShowImageMarkerBase() {
    OpenSheetOf(_firstTutorial, MarkerSheet::Image);
}

void PanelVideoTutorial::Describe(engine::Fields<PanelVideoTutorial>& f) {
    f.Field("videoName", &PanelVideoTutorial::videoName);
    f.Field("button", &PanelVideoTutorial::button);
    f.Operation("OpenVideo", &PanelVideoTutorial::OpenVideo);
}

void PanelVideoTutorial::Start() {
    if (auto* b = button.Get()) b->onClick.AddListener(this, &PanelVideoTutorial::OpenVideo);
}

void PanelVideoTutorial::OpenVideo() {
    // Owns nothing of this component: the panel may close while the list is on its way.
    PlayTutorialVideo(videoName).Forget();
}

}  // namespace lab::framework
