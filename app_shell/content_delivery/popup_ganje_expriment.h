// One study-closet item: its description with a video button or a picture, and, for items of type
// "experiment", a start button that loads the item's scene from its content. Starting remembers the
// item in SelectedGanjehID, so the menu reopens this popup when the student comes back; the back
// button forgets it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_GanjeExpriment : public BasePopup {
  public:
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Button> startExperiment;
    engine::Ref<engine::Button> startVideo;
    // Shown only for items of type "experiment".
    engine::Ref<engine::GameObject> experimentButtons;
    // Carries an aspect-ratio fitter on its object.
    engine::Ref<engine::RawImage> imagePic;
    std::vector<engine::Ref<engine::GameObject>> videoObjects;

    // Fills the popup; the start button is bound before the picture is awaited, so an item whose
    // picture cannot be had can still be started.
    engine::Task<void> Setup(StudyClosetItemModel model);
    // Hands the item's video to the video hand-off service.
    void PlayVideo();
    // Loads the item's scene behind the loading dialog, then remembers the item and closes.
    engine::Task<void> StartExperiment();
    void BackFromIt();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_GanjeExpriment>& f);

  private:
    StudyClosetItemModel _model;
    engine::DelegateToken _onVideo{};
    engine::DelegateToken _onStart{};
};

}  // namespace lab
