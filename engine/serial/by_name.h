// Reaching components by name at run time, as experiment scripts do: calling an operation on every
// component of an object that has it, and setting a public member, over what the type registry already
// holds (each type's Describe: its operations and settable fields).
//
// Rules they keep:
// - An unknown operation or member, or an argument or value that does not fit, is a warning line naming
//   the object, never an exception: a misspelt name in an experiment must not end the frame.
// - A member is what the type's Describe lists as a field: the one settable form a component has
//   here, so "a writable property, else a field" is that field.
// - Only registered component types take part; "SetEnabled" is every component's operation, and
//   "SetActive" the object's own.
// - Values are read as documents write them (JSON: numbers, text, lists, asset paths).
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serial/json_model.h"

namespace engine {

// Calls `operation` on every component of `object` whose type has it, in component order, with
// `argument` (null for none) read as each operation's parameter. Returns how many took it.
int InvokeOperation(GameObject& object, std::string_view operation, const Json& argument = nullptr);

// Sends a message: calls the operation `operation`, taking no argument, on every component of `object`
// whose registered type has it, enabled or not, in component order. Unlike InvokeOperation, a name no
// component answers to is no warning: a message needs no receiver. Returns how many took it.
int SendMessage(GameObject& object, std::string_view operation);

// Sets the member `field` of `component` (exact name first, then any case) from `value`. Whether it was set.
bool SetMember(Component& component, std::string_view field, const Json& value);
// As SetMember, for a member the component may well not have (a message-like write to whatever is
// listed): a type without it is passed over without a word, while a value that does not fit is still
// a warning. Allocates nothing when the value fits.
bool TrySetMember(Component& component, std::string_view field, const Json& value);
// As above, on the first component of `object` whose type has the member.
bool SetMember(GameObject& object, std::string_view field, const Json& value);

}  // namespace engine
