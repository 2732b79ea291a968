/*
 * Turns one JSON binding into a target, an operation and the source of its argument. ReadBinding
 * checks the keys first, resolves the target through the document, looks the operation up on the
 * target's type and then settles the argument, since each step needs the result of the one before.
 * Input that does not fit is thrown as an error; a null entry just returns false.
 */
#include "engine/serial/binding.h"

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"

namespace engine {

namespace json_detail {

namespace {

// The words carry their own article to fit "needs ... argument". A kind outside the list falls
// through to "an", giving "needs an argument".
std::string_view KindText(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None:
            return "no";
        case ArgumentKind::Bool:
            return "a bool";
        case ArgumentKind::Int:
            return "an integer";
        case ArgumentKind::Float:
            return "a float";
        case ArgumentKind::Text:
            return "a text";
        case ArgumentKind::Vector2:
            return "a 2D vector";
        case ArgumentKind::Object:
            return "an object";
    }
    return "an";
}

}  // namespace

bool ReadBinding(const Json& entry, DocumentReadContext& document, std::type_index eventValue,
                 ResolvedBinding& out) {
    if (entry.is_null()) return false;
    if (!entry.is_object()) ThrowMismatch("a binding", entry);
    // Refuses unknown keys before resolving anything, so a misspelt "argument" is an error and not
    // a binding that quietly lacks its constant.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (!EqualsIgnoreAsciiCase(key, "target") && !EqualsIgnoreAsciiCase(key, "operation") &&
            !EqualsIgnoreAsciiCase(key, "argument")) {
            throw JsonParseError("unknown field", key);
        }
    }

    const Json* target = FindMember(entry, "target");
    if (target == nullptr || target->is_null()) throw JsonParseError("a binding needs a target");
    BindingTarget resolved;
    AtMember("target", [&] { resolved = document.ResolveTarget(*target); });

    const Json* operationName = FindMember(entry, "operation");
    if (operationName == nullptr || !operationName->is_string()) {
        throw JsonParseError("a binding needs the name of an operation", "operation");
    }
    const auto& name = operationName->get_ref<const std::string&>();
    const std::shared_ptr<const OperationInfo>* operation = resolved.type->FindOperation(name);
    if (operation == nullptr) {
        throw JsonParseError(resolved.type->name + " has no operation \"" + name + "\"", "operation");
    }
    const OperationInfo& info = **operation;

    const Json* argument = FindMember(entry, "argument");
    // A null argument counts as given only for an object parameter, where it means "no object".
    // For an int or a float it is the same as leaving the argument out.
    const bool given =
        argument != nullptr && (!argument->is_null() || info.parameter == ArgumentKind::Object);
    if (given) {
        if (info.parameter == ArgumentKind::None) {
            throw JsonParseError("operation \"" + info.name + "\" takes no argument", "argument");
        }
        AtMember("argument", [&] { info.readArgument(*argument, document, out.argument); });
    } else if (info.parameter != ArgumentKind::None) {
        // The types must match exactly: a float event can feed a float parameter but not an int
        // one. An event with no single passable value arrives here as void and so matches none.
        if (eventValue != info.parameterType) {
            throw JsonParseError("operation \"" + info.name + "\" needs " +
                                     std::string(KindText(info.parameter)) + " argument",
                                 "argument");
        }
        out.passEventValue = true;
    }

    // Set after every check has passed, so a throw leaves `out` without an operation, though its
    // argument may already be filled.
    out.target = Ref<Object>(resolved.object);
    out.operation = *operation;
    out.cast = resolved.type->cast;
    return true;
}

void WarnTargetGone(const OperationInfo& operation) {
    Log::Warning("scene event operation \"" + operation.name +
                 "\" not called: its target has been destroyed");
}

}  // namespace json_detail

}  // namespace engine
