/*
 * Turns JSON values into rotations, colours, keys and curves, and back. The fixed-size forms end
 * in ReadComponents, which takes a list of names and float pointers, so each Read first picks a
 * form by kind and size and then hands over the matching list. A top-level null returns early and
 * leaves the value as it was. Rotation, colour and curve reads fill a local first and assign at
 * the end, so a JsonParseError on the way leaves the caller's value unchanged. Strictness about
 * unknown members comes from the context.
 */
#include "engine/serial/engine_codecs.h"

namespace engine {

namespace json_detail {

namespace {

// Does nothing unless the context is strict. The offending key is passed as the error's path, not
// as part of the reason.
void RejectUnknown(const Json& object, std::initializer_list<const char*> names,
                   const JsonReadContext& context) {
    if (!context.rejectUnknownMembers) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || EqualsIgnoreAsciiCase(it.key(), name);
        if (!known) throw JsonParseError("unknown field", it.key());
    }
}

// Going through ReadDouble means numeric text is accepted too: "1.5" reads as 1.5.
float ReadFloatAt(const Json& value) {
    return static_cast<float>(ReadDouble(value));
}

}  // namespace

// Writes each target as soon as its number is read, so a failure at the third component leaves the
// first two changed. Callers that need all or nothing pass pointers into a copy.
void ReadComponents(const Json& j, std::initializer_list<std::pair<const char*, float*>> components,
                    std::string_view expected, const JsonReadContext& context) {
    if (j.is_array()) {
        if (j.size() != components.size()) {
            throw JsonParseError("expected " + std::string(expected) + " of " +
                                 std::to_string(components.size()) + " numbers, got " +
                                 std::to_string(j.size()));
        }
        std::size_t i = 0;
        for (const auto& [name, target] : components) {
            // A null element in a list is an error, since ReadDouble rejects it; in the object
            // form below a null member counts as absent.
            AtIndex(i, [&, target = target] { *target = ReadFloatAt(j[i]); });
            ++i;
        }
        return;
    }
    if (!j.is_object()) ThrowMismatch(expected, j);
    // Checked ahead of the reads, so an unknown member is reported before any target changes.
    if (context.rejectUnknownMembers) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const auto& component : components)
                known = known || EqualsIgnoreAsciiCase(it.key(), component.first);
            if (!known) throw JsonParseError("unknown field", it.key());
        }
    }
    for (const auto& [name, target] : components) {
        const Json* member = FindMember(j, name);
        if (member == nullptr || member->is_null()) continue;
        AtMember(name, [&, target = target] { *target = ReadFloatAt(*member); });
    }
}

// The cast fails for a plain model read, and `what` then opens the message, as in "object
// references are read only from ...".
DocumentReadContext& DocumentOf(JsonReadContext& context, std::string_view what) {
    auto* document = dynamic_cast<DocumentReadContext*>(&context);
    if (document == nullptr)
        throw JsonParseError(std::string(what) + " are read only from scene and template documents");
    return *document;
}

}  // namespace json_detail

void JsonCodec<Quaternion>::Read(const Json& j, Quaternion& v, JsonReadContext& context) {
    if (j.is_null()) return;
    // The presence of "w" decides, even when its value is null: [0, 90, 0] is a turn of 90 degrees
    // about y, [0, 0, 0, 1] holds raw components.
    const bool raw =
        (j.is_array() && j.size() == 4) || (j.is_object() && json_detail::FindMember(j, "w") != nullptr);
    if (raw) {
        // Starting from the current value lets a raw object with some members missing keep the old
        // ones.
        Quaternion q = v;
        json_detail::ReadComponents(j, {{"x", &q.x}, {"y", &q.y}, {"z", &q.z}, {"w", &q.w}}, "a rotation",
                                    context);
        v = q;
        return;
    }
    // Partial Euler members start from zero: mixing them with a read-back of the old rotation would depend on
    // which of its equivalent Euler triples the read-back picks.
    Vector3 euler;
    // A list of any length other than 3 or 4 also ends here and is refused with the "of 3 numbers"
    // message.
    json_detail::ReadComponents(j, {{"x", &euler.x}, {"y", &euler.y}, {"z", &euler.z}}, "a rotation",
                                context);
    v = Quaternion::Euler(euler);
}

// The output has no "w", which is what makes Read take it as Euler angles again.
void JsonCodec<Quaternion>::Write(const Quaternion& v, Json& out) {
    JsonCodec<Vector3>::Write(v.eulerAngles(), out);
}

void JsonCodec<Color>::Read(const Json& j, Color& v, JsonReadContext& context) {
    if (j.is_null()) return;
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        auto parsed = ColorUtility::TryParseHtmlString(text);
        if (!parsed) throw JsonParseError("\"" + text + "\" is not a colour");
        v = *parsed;
        return;
    }
    // Three numbers mean an opaque colour: [1, 0, 0] read over alpha 0.5 gives alpha 1, whereas
    // {"r": 1} keeps the 0.5.
    if (j.is_array() && j.size() == 3) {
        Color c = v;
        json_detail::ReadComponents(j, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}}, "a colour", context);
        c.a = 1.0f;
        v = c;
        return;
    }
    // Takes lists of four and objects; any other kind or length throws in ReadComponents.
    Color c = v;
    json_detail::ReadComponents(j, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}}, "a colour", context);
    v = c;
}

// A channel that is not finite is written as null, which Read skips, so it comes back as the
// default.
void JsonCodec<Color>::Write(const Color& v, Json& out) {
    out = Json::object();
    out["r"] = json_detail::FloatToJson(v.r);
    out["g"] = json_detail::FloatToJson(v.g);
    out["b"] = json_detail::FloatToJson(v.b);
    out["a"] = json_detail::FloatToJson(v.a);
}

// The two-number form leaves both tangents as they were.
void JsonCodec<Keyframe>::Read(const Json& j, Keyframe& v, JsonReadContext& context) {
    if (j.is_null()) return;
    if (j.is_array() && j.size() == 2) {
        json_detail::ReadComponents(j, {{"time", &v.time}, {"value", &v.value}}, "a key", context);
        return;
    }
    json_detail::ReadComponents(
        j,
        {{"time", &v.time}, {"value", &v.value}, {"inTangent", &v.inTangent}, {"outTangent", &v.outTangent}},
        "a key", context);
}

void JsonCodec<Keyframe>::Write(const Keyframe& v, Json& out) {
    out = Json::object();
    out["time"] = json_detail::FloatToJson(v.time);
    out["value"] = json_detail::FloatToJson(v.value);
    out["inTangent"] = json_detail::FloatToJson(v.inTangent);
    out["outTangent"] = json_detail::FloatToJson(v.outTangent);
}

void JsonCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, JsonReadContext& context) {
    if (j.is_null()) return;
    const Json* keys = &j;
    if (j.is_object()) {
        json_detail::RejectUnknown(j, {"keys"}, context);
        keys = json_detail::FindMember(j, "keys");
        // An object without "keys" leaves the curve as it is instead of emptying it.
        if (keys == nullptr) return;
        std::vector<Keyframe> read;
        json_detail::AtMember("keys", [&] { JsonCodec<std::vector<Keyframe>>::Read(*keys, read, context); });
        v.SetKeys(std::move(read));
        return;
    }
    // The bare list has no "keys" step in its error paths, unlike the object form.
    std::vector<Keyframe> read;
    JsonCodec<std::vector<Keyframe>>::Read(*keys, read, context);
    v.SetKeys(std::move(read));
}

void JsonCodec<AnimationCurve>::Write(const AnimationCurve& v, Json& out) {
    out = Json::object();
    JsonCodec<std::vector<Keyframe>>::Write(v.keys(), out["keys"]);
}

}  // namespace engine
