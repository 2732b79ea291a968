// Wire forms of the engine's own value types in documents and models.
//
//   Vector2/3/4   [x, y, z]  or  {"x": .., "y": .., "z": ..}   (written as the object form)
//   Quaternion    Euler angles in degrees, [x, y, z] or {"x", "y", "z"}; {"x","y","z","w"} is taken as the
//                 quaternion itself. Written as Euler angles.
//   Color         {"r", "g", "b", "a"}, [r, g, b(, a)] or HTML text "#RRGGBB(AA)". Written as the object.
//   AnimationCurve {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]} or the bare list of keys;
//                 a key may also be [time, value(, inTangent, outTangent)].
//   Ref<T>        an object or component reference (document_context.h); documents only. An
//                 instantiated copy's references into the copied subtree point at the copies.
// Members of the object forms match in any ASCII case; an absent member keeps the default.
#pragma once

#include "engine/core/object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/serial/document_context.h"
#include "engine/serial/json_model.h"

namespace engine {

namespace json_detail {
// Reads numbered components from an array of exactly `count` numbers or an object with the `names`.
void ReadComponents(const Json& j, std::initializer_list<std::pair<const char*, float*>> components,
                    std::string_view expected, const JsonReadContext& context);
}  // namespace json_detail

template <>
struct JsonCodec<Vector2> {
    static void Read(const Json& j, Vector2& v, JsonReadContext& context) {
        if (!j.is_null()) json_detail::ReadComponents(j, {{"x", &v.x}, {"y", &v.y}}, "a 2D vector", context);
    }
    static void Write(const Vector2& v, Json& out) {
        out = Json::object();
        out["x"] = json_detail::FloatToJson(v.x);
        out["y"] = json_detail::FloatToJson(v.y);
    }
};

template <>
struct JsonCodec<Vector3> {
    static void Read(const Json& j, Vector3& v, JsonReadContext& context) {
        if (!j.is_null()) {
            json_detail::ReadComponents(j, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}}, "a 3D vector", context);
        }
    }
    static void Write(const Vector3& v, Json& out) {
        out = Json::object();
        out["x"] = json_detail::FloatToJson(v.x);
        out["y"] = json_detail::FloatToJson(v.y);
        out["z"] = json_detail::FloatToJson(v.z);
    }
};

template <>
struct JsonCodec<Vector4> {
    static void Read(const Json& j, Vector4& v, JsonReadContext& context) {
        if (!j.is_null()) {
            json_detail::ReadComponents(j, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}},
                                        "a 4D vector", context);
        }
    }
    static void Write(const Vector4& v, Json& out) {
        out = Json::object();
        out["x"] = json_detail::FloatToJson(v.x);
        out["y"] = json_detail::FloatToJson(v.y);
        out["z"] = json_detail::FloatToJson(v.z);
        out["w"] = json_detail::FloatToJson(v.w);
    }
};

template <>
struct JsonCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& v, JsonReadContext& context);
    static void Write(const Quaternion& v, Json& out);
};

template <>
struct JsonCodec<Color> {
    static void Read(const Json& j, Color& v, JsonReadContext& context);
    static void Write(const Color& v, Json& out);
};

template <>
struct JsonCodec<Keyframe> {
    static void Read(const Json& j, Keyframe& v, JsonReadContext& context);
    static void Write(const Keyframe& v, Json& out);
};

template <>
struct JsonCodec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& v, JsonReadContext& context);
    static void Write(const AnimationCurve& v, Json& out);
};

template <class T>
struct JsonCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, JsonReadContext& context) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        DocumentReadContext& document = json_detail::DocumentOf(context, "object references");
        if constexpr (std::is_same_v<T, GameObject>) {
            v = document.ResolveObject(j);
        } else {
            Component* component = document.ResolveComponent(j, [](Component& c) {
                // A reference to a Component cast to Component is never null, and compilers say so.
                if constexpr (std::is_same_v<T, Component>) {
                    static_cast<void>(c);
                    return true;
                } else {
                    return dynamic_cast<T*>(&c) != nullptr;
                }
            });
            v = component == nullptr ? nullptr : dynamic_cast<T*>(component);
        }
    }
    static void Remap(Ref<T>& v, const CloneMap& map) { map.Remap(v); }
};

}  // namespace engine
