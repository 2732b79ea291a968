// The download offer: what an experiment's (or a study-closet item's) content is, how many
// megabytes it weighs, and a download button, or the cannot-download mark instead of it. Its
// button opens Popup_DownloadExperiment and closes the offer; one offer starts one download.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/delegate.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/models/course_models.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_ExperimentDownloadInfo : public BasePopup {
  public:
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> downloadInfoText;
    engine::Ref<engine::Button> downloadButton;
    engine::Ref<engine::Image> cannotDownload;
    // Carries an aspect-ratio fitter on its object.
    engine::Ref<engine::RawImage> image;
    // The built-in picture of study-closet items.
    std::shared_ptr<engine::Texture2D> textureDownload;

    // The experiment-list form; size 0 with canDownload false says the content cannot be had.
    void Setup(RoadmapModel _model, std::int64_t exprimentSize, std::function<void()> onComplete,
               bool canDownload);
    // The study-closet form: always downloadable, with the built-in picture.
    void Setup(StudyClosetItemModel _model, std::int64_t exprimentSize, std::function<void()> onComplete);

    // Opens the download popup for the kept entry, then closes this one. Only the first call does.
    void StartDownloadButton(bool isGanjeh);

    // The whole megabytes of `bytes`, then "مگابایت ": 5,767,168 -> "5مگابایت ".
    static std::string SizeText(std::int64_t bytes);

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_ExperimentDownloadInfo>& f);

  private:
    void BindDownload(bool isGanjeh, std::function<void()> onComplete);

    std::optional<RoadmapModel> _roadmap;
    std::optional<StudyClosetItemModel> _item;
    std::function<void()> _onComplete;
    engine::DelegateToken _onDownload{};
    bool _downloadOpened = false;
};

}  // namespace lab
