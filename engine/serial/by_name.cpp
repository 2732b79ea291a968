/*
 * Finds operations and fields by name in the type registry and applies them to live components.
 * InvokeOperation and SendMessage share one walk that survives components, or the object itself,
 * being destroyed by the operations it runs. The SetMember functions end in SetFound, which tests
 * a value before writing it. Values that do not fit are caught here and become warnings.
 */
#include "engine/serial/by_name.h"

#include <string>

#include "engine/core/log.h"
#include "engine/serial/binding.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

const TypeInfo* TypeOf(const Component& component) {
    // typeid on a reference gives the component's dynamic type, so a derived class is looked up as
    // itself. An unregistered type gives null.
    return TypeRegistry::Get().Find(std::type_index(typeid(component)));
}

// Calls one operation; false (with the reason logged) when the argument does not fit.
bool Call(const OperationInfo& operation, void* target, const Json& argument, const GameObject& object) {
    // Stays empty when the argument is null. BindingArgument::As then answers with a default
    // value, such as 0.0f for a float, so a missing argument does not stop the call.
    BindingArgument value;
    try {
        // An unset readArgument is what marks an operation that takes no argument.
        if (operation.readArgument) {
            JsonReadContext context;
            if (!argument.is_null()) operation.readArgument(argument, context, value);
        } else if (!argument.is_null()) {
            throw JsonParseError("the operation takes no argument");
        }
    } catch (const JsonParseError& error) {
        Log::Warning("InvokeOperation: \"" + operation.name + "\" on \"" + object.name() +
                     "\" cannot take the argument " + argument.dump() + ": " + error.reason());
        return false;
    }
    // Outside the try block, so an exception thrown by the operation itself is not reported as a
    // bad argument.
    operation.call(target, value);
    return true;
}

// Visits each registered component of `object` with its type, while the object lives. They are
// gathered first: an operation may add or destroy components as it runs.
template <class Visit>
void ForEachRegistered(GameObject& object, Visit visit) {
    Ref<GameObject> alive(&object);
    // Handles rather than raw pointers: a component destroyed by an earlier call reads as null and
    // is skipped.
    std::vector<Ref<Component>> components;
    for (const auto& component : object.components()) components.emplace_back(component.get());
    for (const Ref<Component>& handle : components) {
        // Once the object is gone the whole walk ends. With two components whose operation
        // destroys the object, the first runs and the second is not visited.
        if (!alive) return;
        Component* component = handle.Get();
        const TypeInfo* type = component != nullptr ? TypeOf(*component) : nullptr;
        if (type != nullptr) visit(*component, *type);
    }
}

// Sets a member the type has; false (with the reason logged) when the value does not fit.
bool SetFound(Component& component, const TypeInfo& type, const FieldInfo& info, const Json& value) {
    JsonReadContext context;
    try {
        // Checked on a scratch value first, so a value that does not fit leaves the member as it was.
        info.check(value, context);
        info.read(type.cast(component), value, context);
    } catch (const JsonParseError& error) {
        Log::Warning("SetMember: " + type.name + "." + info.name + " of \"" + component.gameObject().name() +
                     "\" cannot be set to " + value.dump() + ": " + error.reason());
        return false;
    }
    return true;
}

}  // namespace

int InvokeOperation(GameObject& object, std::string_view operation, const Json& argument) {
    int calls = 0;
    // Kept apart from the count: an operation that was found but refused its argument has already
    // logged a warning, and must not also be reported as unknown.
    bool known = false;
    const TypeInfo& objectType = TypeRegistry::Get().GameObjectType();
    // The object's own operations, such as "SetActive", come before those of its components.
    if (const auto* found = objectType.FindOperation(operation)) {
        known = true;
        calls += Call(**found, objectType.cast(object), argument, object) ? 1 : 0;
    }
    ForEachRegistered(object, [&](Component& component, const TypeInfo& type) {
        const auto* found = type.FindOperation(operation);
        if (found == nullptr) return;
        known = true;
        calls += Call(**found, type.cast(component), argument, object) ? 1 : 0;
    });
    if (!known) {
        // Reading the object's name is sound here because an unknown name means no operation ran,
        // so nothing called above can have destroyed the object.
        Log::Warning("InvokeOperation: no component of \"" + object.name() + "\" has the operation \"" +
                     std::string(operation) + "\"");
    }
    return calls;
}

int SendMessage(GameObject& object, std::string_view operation) {
    int calls = 0;
    ForEachRegistered(object, [&](Component& component, const TypeInfo& type) {
        const auto* found = type.FindOperation(operation);
        // An operation that wants an argument is passed over, not called with a default value. The
        // object's own operations are not looked up at all.
        if (found == nullptr || (*found)->readArgument) return;
        (*found)->call(type.cast(component), BindingArgument{});
        ++calls;
    });
    return calls;
}

bool SetMember(Component& component, std::string_view field, const Json& value) {
    const TypeInfo* type = TypeOf(component);
    const FieldInfo* info = type != nullptr ? type->FindField(field) : nullptr;
    if (info == nullptr) {
        Log::Warning("SetMember: \"" + component.gameObject().name() + "\" has no member \"" +
                     std::string(field) + "\" on " +
                     (type != nullptr ? type->name : TypeRegistry::Get().NameOf(typeid(component))));
        return false;
    }
    return SetFound(component, *type, *info, value);
}

bool TrySetMember(Component& component, std::string_view field, const Json& value) {
    const TypeInfo* type = TypeOf(component);
    const FieldInfo* info = type != nullptr ? type->FindField(field) : nullptr;
    if (info == nullptr) return false;
    return SetFound(component, *type, *info, value);
}

bool SetMember(GameObject& object, std::string_view field, const Json& value) {
    for (const auto& component : object.components()) {
        const TypeInfo* type = TypeOf(*component);
        // Returns with the first match whatever the outcome, so a value refused there is not tried
        // on later components.
        if (type != nullptr && type->FindField(field) != nullptr) return SetMember(*component, field, value);
    }
    Log::Warning("SetMember: no component of \"" + object.name() + "\" has the member \"" +
                 std::string(field) + "\"");
    return false;
}

}  // namespace engine
