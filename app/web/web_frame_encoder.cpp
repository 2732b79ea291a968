/*
 * Turns one scan of the interface into the JSON text of a frame. EncodeInterface writes the screen
 * size and focus, then takes the scanned elements in order, drops those that Shown rejects and
 * passes the rest to WriteElement. World corners are computed once per element and serve both the
 * visibility test and the written rectangle. The Write helpers append keys to whatever object the
 * caller has open, so they work only between its BeginObject and End. Nothing is kept from one
 * frame to the next except the caller's string.
 */
#include "app/web/web_frame_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "app/web/web_json.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_scan.h"

namespace lab {

namespace {

using engine::ui_detail::ScannedElement;

// 180 / pi: atan2 answers in radians, the frame carries degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

void WriteColor(WebJson& json, engine::Color c) {
    json.Key("color").BeginArray().Number(c.r).Number(c.g).Number(c.b).Number(c.a).End();
}

// The rectangle as drawn: centre, size and turn from the world corners, so a rotated or scaled
// element keeps its own size instead of its bounding box.
void WriteRect(WebJson& json, const std::array<engine::Vector3, 4>& c) {
    // Corners 0 to 3 and 0 to 1 are two adjoining edges, and 0 and 2 are opposite, so their
    // midpoint is the centre. For a 300 x 40 box turned a quarter, across is (0, 300) and up is
    // (-40, 0), which still gives lengths 300 and 40.
    const engine::Vector3 across = c[3] - c[0];
    const engine::Vector3 up = c[1] - c[0];
    json.Key("rect")
        .BeginArray()
        .Number((c[0].x + c[2].x) * 0.5f)
        .Number((c[0].y + c[2].y) * 0.5f)
        .Number(std::hypot(across.x, across.y))
        .Number(std::hypot(up.x, up.y))
        .End();
    // The turn is the direction of the across edge, between -180 and 180: (0, 300) gives 90. A
    // zero-width element gives atan2(0, 0), which is 0.
    json.Field("rot", std::atan2(across.y, across.x) * kDegreesPerRadian);
}

// The widget an element is part of. Parents come before their children in the walk, so a parent's
// answer is known when its children ask; the walk up happens once per branch, not per element.
class Controls {
  public:
    // Answers with the nearest Selectable on the object or above it, so a widget nested in another
    // belongs to the inner one.
    const engine::Selectable* Of(const engine::GameObject& object) {
        // A stored null is an answer too: it means no widget encloses the object, and it stops the
        // walk just as a found one does.
        if (const auto found = _known.find(&object); found != _known.end()) return found->second;
        const engine::Selectable* control = object.GetComponent<engine::Selectable>();
        if (!control) {
            const engine::Transform* parent = object.transform().parent();
            control = parent ? Of(parent->gameObject()) : nullptr;
        }
        // Stored only after the recursion, which may itself add entries and rehash the map, so no
        // iterator is held across it.
        _known.emplace(&object, control);
        return control;
    }

  private:
    std::unordered_map<const engine::GameObject*, const engine::Selectable*> _known;
};

// Writes no key at all for an element outside any widget.
void WriteControl(WebJson& json, const ScannedElement& e, Controls& controls) {
    const engine::Selectable* control = controls.Of(*e.object);
    if (!control) return;
    json.Key("control").BeginObject();
    json.Field("id", control->gameObject().id());
    json.Field("name", control->gameObject().name());
    // The control's own state is joined with the group flags of this element, not of the control's
    // object, so a part under a further group can answer differently from its siblings.
    json.Field("interactable", control->IsInteractable() && e.groupsInteractable && e.groupsBlockRaycasts);
    // Other widgets leave both keys out, so a reader must take absence as false.
    if (const auto* input = dynamic_cast<const engine::InputField*>(control)) {
        json.Field("input", true);
        json.Field("focused", input->isFocused());
    }
    json.End();
}

// Tests the inherited canvas state first, then the graphic, and the geometry last.
bool Shown(const ScannedElement& e, const engine::Graphic& graphic, const std::array<engine::Vector3, 4>& c) {
    if (!e.canvasEnabled || !e.screenSpace || e.clipEmpty) return false;
    if (!graphic.enabled() || graphic.visibleAlpha() <= 0.0f) return false;
    // A turned element can have any corner leftmost or lowest, so the extremes are taken over all
    // four. The resulting bounding box is wider than a turned element, which may therefore pass
    // when only its box touches the clip.
    const auto [xMin, xMax] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [yMin, yMax] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    return engine::ui_detail::Overlaps(e.clip, engine::Rect::MinMaxRect(xMin, yMin, xMax, yMax));
}

void WriteElement(WebJson& json, const ScannedElement& e, const engine::Graphic& graphic,
                  const std::array<engine::Vector3, 4>& corners, Controls& controls) {
    json.BeginObject();
    json.Field("id", e.object->id());
    json.Field("name", e.object->name());
    WriteRect(json, corners);
    WriteColor(json, graphic.color());
    // The colour's own alpha is not included here; it travels as the fourth number of "color", so
    // both must be multiplied to get the final opacity.
    json.Field("alpha", e.groupAlpha * graphic.rendererAlpha());
    json.Field("hit", graphic.raycastTarget() && e.groupsBlockRaycasts);
    json.Key("clip")
        .BeginArray()
        .Number(e.clip.xMin())
        .Number(e.clip.yMin())
        .Number(e.clip.xMax())
        .Number(e.clip.yMax());
    json.End();
    // The graphic's concrete type picks the keys that follow. A graphic that is none of the three
    // is still written, but without a "kind".
    if (const auto* text = dynamic_cast<const engine::Text*>(&graphic)) {
        json.Field("kind", "text");
        json.Field("text", text->text());
        json.Field("dir", text->isRightToLeft() ? "rtl" : "ltr");
        json.Field("size", text->fontSize());
        json.Key("align")
            .BeginArray()
            .Number(engine::HorizontalAlignment(text->alignment()))
            .Number(engine::VerticalAlignment(text->alignment()))
            .End();
    } else if (const auto* image = dynamic_cast<const engine::Image*>(&graphic)) {
        json.Field("kind", "image");
        if (image->sprite()) json.Field("sprite", image->sprite()->name());
        if (image->type() == engine::Image::Type::Filled)
            json.Key("fill")
                .BeginArray()
                .Integer(static_cast<int>(image->fillMethod()))
                .Number(image->fillAmount())
                .End();
    } else if (const auto* raw = dynamic_cast<const engine::RawImage*>(&graphic)) {
        json.Field("kind", "raw");
        if (raw->texture()) json.Field("texture", raw->texture()->name());
    }
    WriteControl(json, e, controls);
    json.End();
}

}  // namespace

void WebFrameEncoder::EncodeInterface(std::string& out) const {
    // Clearing keeps the capacity, and the writer below appends to this same string.
    out.clear();
    WebJson json(out);
    const std::vector<ScannedElement> scan = engine::ui_detail::ScanInterface();
    json.BeginObject();
    json.Key("screen").BeginArray().Integer(engine::Screen::width()).Integer(engine::Screen::height()).End();
    // There may be no event system yet; focus is then null, as it is when nothing is selected.
    const engine::EventSystem* events = engine::EventSystem::existing();
    const engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    json.Key("focus");
    if (selected) {
        const auto* input = selected->GetComponent<engine::InputField>();
        json.BeginObject();
        json.Field("id", selected->id());
        // A text input may take the keyboard without drawing anything itself (a code typed into
        // boxes drawn beside it).
        json.Field("input", input != nullptr && input->isFocused());
        json.End();
    } else {
        json.Null();
    }
    json.Key("elements").BeginArray();
    // Lives for this call only, since it is keyed by object addresses that may be reused once
    // objects are destroyed.
    Controls controls;
    for (const ScannedElement& e : scan) {
        const auto* graphic = e.object->GetComponent<engine::Graphic>();
        if (!graphic) continue;
        const auto corners = e.rect->GetWorldCorners();
        if (!Shown(e, *graphic, corners)) continue;
        WriteElement(json, e, *graphic, corners, controls);
    }
    json.End();
    json.End();
}

}  // namespace lab
