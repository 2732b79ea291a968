// AspectRatioFitter: keeps its rectangle at width / height = aspectRatio, by deriving one side from
// the other or by fitting inside (or around) the parent's rectangle. Applied at once when a setting
// changes and again in every layout pass.
#pragma once

#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/ui/layout_element.h"

namespace engine {

class AspectRatioFitter final : public Component, public ILayoutSelfController {
  public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return _aspectMode; }
    void SetAspectMode(AspectMode mode);
    float aspectRatio() const { return _aspectRatio; }
    // Kept within [0.001, 1000].
    void SetAspectRatio(float ratio);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Awake() override;
    void OnEnable() override;

    static void Describe(Fields<AspectRatioFitter>& f);

  private:
    void UpdateRect();

    AspectMode _aspectMode = AspectMode::None;
    float _aspectRatio = 1.0f;
};

void Describe(EnumValues<AspectRatioFitter::AspectMode>& values);

}  // namespace engine
