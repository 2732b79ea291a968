// engine/ui: the headless interface toolkit the screens, popups and heads-up displays are made of.
//
// What it holds:
// - Geometry: RectTransform beside every interface object's Transform; Canvas roots spanning the
//   screen (1 unit = 1 pixel, layer "UI").
// - Layout: layout groups (horizontal, vertical, grid), LayoutElement, ContentSizeFitter,
//   AspectRatioFitter, run by LayoutRebuilder at the end of the frame or on demand.
// - Widgets: Image, RawImage, Text (logical right-to-left text), TextMesh, Button, Toggle and
//   ToggleGroup, Slider, InputField, Dropdown, ScrollRect, CanvasGroup, EventTrigger.
// - EventSystem: pointer routing to the top-most element, selection, the interface hit test the
//   input module asks first, the back key; PopupLayer marks where popups open.
// - RtlText: display form (ICU shaping and bidi) and digit conversion.
// - UiDriver: find, tap, type, select, drag, fling, back; Snapshot of what is on screen.
//
// Rules kept throughout:
// - Widget events are SceneEvents: document-bound operations and code-added listeners stay apart.
// - Widget values raise their value-changed events only on a real change; the "WithoutNotify"
//   setters never raise.
// - Everything is main-thread; every event delivery is contained (an exception is logged, the rest
//   goes on).
// - RegisterUiTypes (ui_types.h) makes every widget available to documents.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/popup_layer.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rtl_text.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_types.h"
