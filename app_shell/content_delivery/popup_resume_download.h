// The download popup's pause dialog: each of its close buttons resumes (the download never stopped)
// and the stop button gives the download up. Either closes the dialog.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/delegate.h"
#include "engine/ui/button.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_ResumeDownload : public BasePopup {
  public:
    std::vector<engine::Ref<engine::Button>> closeButtons;
    engine::Ref<engine::Button> stopButton;

    void Setup(std::function<void()> stopDownload, std::function<void()> resumeDownload);
    // Runs the resume action, then closes.
    void OnResumeDownload();
    // Runs the stop action, then closes.
    void OnCloseButtonClick();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_ResumeDownload>& f);

  private:
    void Unbind();

    engine::Callback<> _stopDownload;
    engine::Callback<> _resumeDownload;
    std::vector<std::pair<engine::Ref<engine::Button>, engine::DelegateToken>> _onResume;
    engine::DelegateToken _onStop{};
};

}  // namespace lab
