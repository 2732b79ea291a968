// Dropdown: a choice among text options.
//
// Rules it keeps:
// - value is an option index, or -1 for "nothing chosen"; it is kept within [-1, options - 1].
//   Setting it to another value raises onValueChanged once with the new index; the same value raises
//   nothing; SetValueWithoutNotify never raises. Adding options leaves value as it is; ClearOptions
//   puts it back to 0 without raising (the first option once options are added again).
// - The caption text shows options[value].text (empty for -1); the placeholder, when set, is shown
//   only while value is -1.
// - A click opens the list (isExpanded) or closes it; choosing an option closes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"
#include "engine/ui/selectable.h"

namespace engine {

class Sprite;
class Text;

class Dropdown final : public Selectable, public IPointerClickHandler {
  public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
        static void Describe(Fields<OptionData>& f);
    };

    Dropdown() = default;
    Dropdown(const Dropdown& other);

    const std::vector<OptionData>& options() const { return _options; }
    void SetOptions(std::vector<OptionData> options);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);

    int value() const { return _value; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    void RefreshShownValue();
    // The caption as shown: the chosen option's text, or empty.
    std::string shownText() const;

    Text* captionText() const { return _captionText.Get(); }
    void SetCaptionText(Text* text);
    Graphic* placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool isExpanded() const { return _expanded; }
    void Show();
    void Hide();

    SceneEvent<int> onValueChanged;

    void OnPointerClick(PointerEventData& eventData) override;
    void Awake() override;
    void OnDisable() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<Dropdown>& f);

  private:
    void Set(int value, bool sendCallback);
    int ClampValue(int value) const;

    std::vector<OptionData> _options;
    int _value = 0;
    Ref<Text> _captionText;
    Ref<Graphic> _placeholder;
    bool _expanded = false;
};

}  // namespace engine
