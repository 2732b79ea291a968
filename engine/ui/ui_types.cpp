/*
 * Ties the interface component classes to the names that scene and template documents use for
 * them. One function makes one registry call per class, passing the class as the template argument
 * and its name as a string, and keeps no state of its own.
 */
#include "engine/ui/ui_types.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/popup_layer.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace engine {

// The strings are what a document writes as a component's "type", so changing one here breaks the
// documents that use it, even though the C++ still builds. A new widget needs its header included
// above and a call here before a document can name it.
void RegisterUiTypes(TypeRegistry& registry) {
    registry.RegisterComponent<RectTransform>("RectTransform");
    registry.RegisterComponent<Canvas>("Canvas");
    registry.RegisterComponent<CanvasGroup>("CanvasGroup");
    registry.RegisterComponent<Graphic>("Graphic");
    registry.RegisterComponent<Image>("Image");
    registry.RegisterComponent<RawImage>("RawImage");
    registry.RegisterComponent<Text>("Text");
    // TextMesh comes in through one of the headers above, none of which bears its name.
    registry.RegisterComponent<TextMesh>("TextMesh");
    registry.RegisterComponent<Selectable>("Selectable");
    registry.RegisterComponent<Button>("Button");
    registry.RegisterComponent<Toggle>("Toggle");
    registry.RegisterComponent<ToggleGroup>("ToggleGroup");
    registry.RegisterComponent<Slider>("Slider");
    registry.RegisterComponent<InputField>("InputField");
    registry.RegisterComponent<Dropdown>("Dropdown");
    registry.RegisterComponent<ScrollRect>("ScrollRect");
    registry.RegisterComponent<EventTrigger>("EventTrigger");
    registry.RegisterComponent<LayoutElement>("LayoutElement");
    registry.RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registry.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
    registry.RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
    registry.RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
    registry.RegisterComponent<AspectRatioFitter>("AspectRatioFitter");
    registry.RegisterComponent<PopupLayer>("PopupLayer");
}

}  // namespace engine
