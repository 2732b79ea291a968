// Keeps the focused input of a vertical scroll list above the on-screen keyboard: a spacer at the
// end of the list makes room, and the list scrolls until the input's lower edge clears the
// viewport's lower edge by extraPadding (or the list reaches its end).
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace lab {

class KeyboardScrollManager : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::RectTransform> viewport;
    engine::Ref<engine::GameObject> fakeKeyboardTemplate;
    engine::Ref<engine::GameObject> fakeKeyboard;
    float extraPadding = 500.0f;
    engine::Ref<engine::RectTransform> currentTarget;

    void Focus(engine::RectTransform* target);
    void Unfocus();
    void Update() override;

    static void Describe(engine::Fields<KeyboardScrollManager>& f);

  private:
    void AdjustScroll();
};

// On an input row: selecting its input focuses the manager on the row, ending the edit releases it.
class KeyboardAwareInput : public engine::Component {
  public:
    engine::Ref<KeyboardScrollManager> manager;
    engine::Ref<engine::InputField> input;

    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<KeyboardAwareInput>& f);

  private:
    engine::DelegateToken _onSelect{};
    engine::DelegateToken _onEndEdit{};
};

}  // namespace lab
