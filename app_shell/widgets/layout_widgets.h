// Small layout components the screens place on their objects: a text bent onto an arc, the
// landscape or portrait canvas, an element kept inside the view, and a list row as wide as its
// list. No code calls them; templates set them up.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace lab {

// Moves (does not rotate) each visible character onto an ellipse, from startAngle through the
// bottom of the ellipse (or its top when flipped) in half a turn.
class TextOnCircle : public engine::Component {
  public:
    float radiusX = 300.0f;
    float radiusY = 150.0f;
    float startAngle = 180.0f;
    bool flip = false;
    engine::Ref<engine::Text> text;

    void Awake() override;
    void Update() override;

    // The angle, in degrees, of character `index` of `count`; a lone character sits at startAngle.
    float AngleOf(int index, int count) const;

    static void Describe(engine::Fields<TextOnCircle>& f);
};

class CanvasLayoutManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> landscapeCanvas;
    engine::Ref<engine::GameObject> portraitCanvas;
    bool isTV = false;
    bool isMobile = false;

    void Awake() override;
    // The landscape layout for a television, or off a phone or tablet unless told it is mobile.
    static bool ChoosesLandscape(bool isTV, bool isMobile, bool mobilePlatform, bool handheld);

    static void Describe(engine::Fields<CanvasLayoutManager>& f);
};

// Keeps its rectangle inside the camera's view by moving it back in from an edge it crosses.
class ViewAdjustment : public engine::Component {
  public:
    static constexpr float kRecordDelay = 0.1f;

    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::RectTransform> uiElement;
    engine::Vector3 startPos;

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<ViewAdjustment>& f);

  private:
    void RecordStart();
    // The per-frame step waits for the recorded position: before it, there is nothing to keep.
    bool _recorded = false;
};

class MatchViewportWidth : public engine::Component {
  public:
    void OnEnable() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<MatchViewportWidth>& f);

  private:
    void Apply();

    engine::Ref<engine::RectTransform> _viewport;
    engine::Ref<engine::LayoutElement> _element;
};

}  // namespace lab
