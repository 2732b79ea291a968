// ContentSizeFitter: sizes its own rectangle to the min or preferred size of what is on its object
// (a layout group's content, a label's text), per axis.
#pragma once

#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/ui/layout_element.h"

namespace engine {

class ContentSizeFitter final : public Component, public ILayoutSelfController {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit() const { return _horizontalFit; }
    void SetHorizontalFit(FitMode mode);
    FitMode verticalFit() const { return _verticalFit; }
    void SetVerticalFit(FitMode mode);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<ContentSizeFitter>& f);

  private:
    void HandleSelfFitting(int axis);
    void SetDirty();

    FitMode _horizontalFit = FitMode::Unconstrained;
    FitMode _verticalFit = FitMode::Unconstrained;
};

void Describe(EnumValues<ContentSizeFitter::FitMode>& values);

}  // namespace engine
