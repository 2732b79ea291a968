/*
 * Turns an object's name into a screen point, or into a sentence saying why the pointer can't get
 * there. ResolvePointerTarget finds the object and hands it to InterfaceElement or SceneObject,
 * which work out the point and, for a press, test what lies on top. The first failed check returns
 * through Refused, so a result carries either a point or a reason. Nothing is kept between calls.
 */
#include "app/pointer_target.h"

#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_driver.h"

namespace lab {

namespace {

// Leaves ok false and the name and point at their defaults, so only the refusal is meaningful.
PointerTarget Refused(std::string why) {
    PointerTarget target;
    target.refusal = std::move(why);
    return target;
}

// The far edges are exclusive: on a 1920-wide screen x = 1919.5 passes and x = 1920 fails.
bool OnScreen(engine::Vector2 point) {
    return point.x >= 0 && point.y >= 0 && point.x < static_cast<float>(engine::Screen::width()) &&
           point.y < static_cast<float>(engine::Screen::height());
}

std::string PointText(engine::Vector2 point) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%.0f, %.0f)", point.x, point.y);
    return text;
}

// Callers rely on an object counting as within itself; otherwise an element hit directly would be
// reported as covered by itself.
bool Within(const engine::GameObject& inner, const engine::GameObject& outer) {
    return inner.transform().IsChildOf(outer.transform());
}

// A press on a control's picture is a press on the control: a card's title under the card's own
// picture is still the card.
bool OnTheSameControl(const engine::GameObject& top, const engine::GameObject& element) {
    const auto* control = element.GetComponentInParent<engine::Selectable>(true);
    return control && Within(top, control->gameObject());
}

// The interface element the event system finds on top at the point, if any.
engine::GameObject* InterfaceAt(engine::Vector2 point) {
    engine::EventSystem* system = engine::EventSystem::existing();
    // With no event system, a pressable interface element is refused, while a scene object counts
    // as uncovered.
    return system ? system->RaycastTop(point) : nullptr;
}

PointerTarget InterfaceElement(engine::GameObject& element, const std::string& name, bool pressable) {
    // The rect's world centre is used directly as a screen point, with no camera conversion.
    const engine::Vector2 point = engine::RectTransform::Of(element)->WorldRect().center();
    if (!OnScreen(point)) return Refused(name + " is off screen at " + PointText(point));
    if (pressable) {
        engine::GameObject* top = InterfaceAt(point);
        if (!top) return Refused(name + " takes no pointer (nothing there receives it)");
        // The top object may be a part of the element, such as a button's label, an ancestor of
        // it, or another part of the same control.
        if (!Within(*top, element) && !Within(element, *top) && !OnTheSameControl(*top, element))
            return Refused(name + " is covered by " + engine::UiDriver::PathOf(*top));
    }
    PointerTarget target;
    target.ok = true;
    target.screenPoint = point;
    target.name = name;
    return target;
}

PointerTarget SceneObject(engine::GameObject& object, const std::string& name, bool pressable) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return Refused("no main camera shows " + name);
    const engine::Vector3 screen = camera->WorldToScreenPoint(object.transform().position());
    const engine::Vector2 point{screen.x, screen.y};
    // Depth is tested before the screen bounds, since a point behind the camera can still project
    // to x and y within them.
    if (screen.z <= 0) return Refused(name + " is behind the main camera");
    if (!OnScreen(point)) return Refused(name + " is off screen at " + PointText(point));
    if (pressable) {
        if (engine::GameObject* over = InterfaceAt(point))
            return Refused(name + " is covered by " + engine::UiDriver::PathOf(*over));
        engine::RaycastHit hit;
        // The ray stops at the far clip distance, so a collider beyond it counts as none.
        if (!engine::Physics::Raycast(camera->ScreenPointToRay(engine::Vector3(point.x, point.y, 0)), hit,
                                      camera->farClipPlane()))
            return Refused(name + " has no collider under the pointer at " + PointText(point));
        engine::Transform* hitTransform = hit.transform();
        // Unlike the interface check, this works one way: hitting a parent's collider doesn't
        // reach the child.
        if (!hitTransform || !Within(hitTransform->gameObject(), object))
            return Refused(
                name + " is behind " +
                (hitTransform ? engine::UiDriver::PathOf(hitTransform->gameObject()) : "something"));
    }
    PointerTarget target;
    target.ok = true;
    target.screenPoint = point;
    target.name = name;
    return target;
}

}  // namespace

PointerTarget ResolvePointerTarget(std::string_view target, bool pressable) {
    engine::GameObject* object = engine::UiDriver::Find(target);
    if (!object) return Refused("nothing called \"" + std::string(target) + "\"");
    // Later messages use the found object's path, not the text asked for.
    const std::string name = engine::UiDriver::PathOf(*object);
    if (!object->activeInHierarchy()) return Refused(name + " is not active");
    if (engine::RectTransform::Of(*object)) return InterfaceElement(*object, name, pressable);
    return SceneObject(*object, name, pressable);
}

}  // namespace lab
