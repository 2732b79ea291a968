/*
 * Asks whether to go on with a download and runs one of two actions given to Setup. Every close
 * button leads to OnResumeDownload and the stop button to OnCloseButtonClick; each runs its action
 * before it closes the dialog.
 */
#include "app_shell/content_delivery/popup_resume_download.h"

#include "engine/serial/type_registry.h"

namespace lab {

void Popup_ResumeDownload::Setup(std::function<void()> stopDownload, std::function<void()> resumeDownload) {
    _stopDownload = std::move(stopDownload);
    _resumeDownload = std::move(resumeDownload);
    // Clears the bindings of an earlier Setup, so no button ends up with two listeners.
    Unbind();
    for (const auto& ref : closeButtons) {
        if (auto* button = ref.Get())
            _onResume.emplace_back(
                ref, button->onClick.AddListener(this, &Popup_ResumeDownload::OnResumeDownload));
    }
    if (auto* button = stopButton.Get())
        _onStop = button->onClick.AddListener(this, &Popup_ResumeDownload::OnCloseButtonClick);
}

void Popup_ResumeDownload::OnResumeDownload() {
    // One answer per dialog: a second tap during the closing slide must not act again.
    if (isClosing()) return;
    _resumeDownload();
    ClosePopup();
}

void Popup_ResumeDownload::OnCloseButtonClick() {
    if (isClosing()) return;
    _stopDownload();
    ClosePopup();
}

// Shared by Setup and OnDestroy. Each token is kept beside its button because a listener can only
// be removed from the button that issued it; buttons already destroyed are skipped.
void Popup_ResumeDownload::Unbind() {
    for (const auto& [ref, token] : _onResume) {
        if (auto* button = ref.Get()) button->onClick.RemoveListener(token);
    }
    _onResume.clear();
    if (auto* button = stopButton.Get()) button->onClick.RemoveListener(_onStop);
}

void Popup_ResumeDownload::OnDestroy() {
    Unbind();
}

void Popup_ResumeDownload::Describe(engine::Fields<Popup_ResumeDownload>& f) {
    f.Base<BasePopup>();
    f.Field("closeButtons", &Popup_ResumeDownload::closeButtons);
    f.Field("stopButton", &Popup_ResumeDownload::stopButton);
    f.Operation("OnResumeDownload", &Popup_ResumeDownload::OnResumeDownload);
    f.Operation("OnCloseButtonClick", &Popup_ResumeDownload::OnCloseButtonClick);
}

}  // namespace lab
