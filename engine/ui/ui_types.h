// Registration of the interface types with the type registry, so scene and template documents can
// build screens and popups: every widget with its scene-settable fields and bindable operations.
#pragma once

namespace engine {

class TypeRegistry;

// Registers RectTransform, Canvas, CanvasGroup, Graphic, Image, RawImage, Text, TextMesh, Selectable,
// Button, Toggle, ToggleGroup, Slider, InputField, Dropdown, ScrollRect, EventTrigger, LayoutElement,
// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter, AspectRatioFitter
// and PopupLayer under those names. Registering twice is harmless.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
