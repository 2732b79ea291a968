// The read context of a scene or template document: how object, component and binding-target
// references inside field values are resolved.
//
// Reference forms (a field's C++ type says which is expected):
//   object:    "door"  or  {"object": "door"}                 (ids are text; a number is read as text)
//   component: "door"  (the first component on door that fits the field's type)
//              {"object": "door", "type": "Cooldown", "index": 1}   (the second Cooldown on door)
//   binding target: an object form names the object itself, a component form names a component
//              ("type" required, since operations are looked up on it).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/serial/json_model.h"

namespace engine {

class Object;
class GameObject;
class Component;
struct TypeInfo;
struct ResolvedBinding;

struct BindingTarget {
    // Null while checking.
    Object* object = nullptr;
    // The registered type whose operations the binding may name (the GameObject entry for objects).
    const TypeInfo* type = nullptr;
};

class DocumentReadContext : public JsonReadContext {
  public:
    // True in the pass that checks the whole document before anything is built: references are
    // verified against the document and resolve to null, and nothing is bound.
    bool checking = false;
    // While set, a scene-event field read appends the bindings it resolved (an unset entry as one without
    // an operation), so the loader can keep them for copies of the component.
    std::vector<ResolvedBinding>* recordedBindings = nullptr;

    using ComponentFilter = bool (*)(Component& component);

    // Each throws JsonParseError naming what is wrong with the reference.
    virtual GameObject* ResolveObject(const Json& reference) = 0;
    virtual Component* ResolveComponent(const Json& reference, ComponentFilter fits) = 0;
    virtual BindingTarget ResolveTarget(const Json& reference) = 0;
};

namespace json_detail {
// The document behind `context`; throws JsonParseError when the read is not a document's.
DocumentReadContext& DocumentOf(JsonReadContext& context, std::string_view what);
}  // namespace json_detail

}  // namespace engine
