// Layout inputs: what an interface object asks of the layout group that places it.
//
// Rules it keeps:
// - Every ILayoutElement on an object reports min, preferred and flexible sizes per axis; a value
//   below 0 means "no opinion". LayoutUtility combines them: among the elements with an opinion, the
//   highest layoutPriority wins, and among equals the largest value. Preferred is never below min.
// - Widgets report their content (a label its glyph box, an image its sprite) at priority 0; a
//   LayoutElement overrides them at priority 1.
// - A LayoutElement with ignoreLayout takes its object out of its parent's layout group.
#pragma once

#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    // Called bottom-up before the sizes are read: children are measured before their parents.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

// Controllers set rectangles top-down, width first, then height.
class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// A controller of its own rectangle (fitters); runs before the controllers of children on its object.
class ILayoutSelfController : public ILayoutController {};
// A controller of its children's rectangles (layout groups).
class ILayoutGroup : public ILayoutController {};
// Keeps its object out of its parent's layout group while it says so.
class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

class LayoutElement final : public Component, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool ignoreLayout() const override { return _ignoreLayout; }
    void SetIgnoreLayout(bool ignore);
    float minWidth() const override { return _minWidth; }
    void SetMinWidth(float value);
    float minHeight() const override { return _minHeight; }
    void SetMinHeight(float value);
    float preferredWidth() const override { return _preferredWidth; }
    void SetPreferredWidth(float value);
    float preferredHeight() const override { return _preferredHeight; }
    void SetPreferredHeight(float value);
    float flexibleWidth() const override { return _flexibleWidth; }
    void SetFlexibleWidth(float value);
    float flexibleHeight() const override { return _flexibleHeight; }
    void SetFlexibleHeight(float value);
    int layoutPriority() const override { return _layoutPriority; }
    void SetLayoutPriority(int priority);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<LayoutElement>& f);

  private:
    void SetDirty();

    bool _ignoreLayout = false;
    float _minWidth = -1.0f;
    float _minHeight = -1.0f;
    float _preferredWidth = -1.0f;
    float _preferredHeight = -1.0f;
    float _flexibleWidth = -1.0f;
    float _flexibleHeight = -1.0f;
    int _layoutPriority = 1;
};

struct LayoutUtility {
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
};

}  // namespace engine
