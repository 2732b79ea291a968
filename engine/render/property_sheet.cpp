/*
 * Stores shader property values as a flat list of entries keyed by id and kind together, and fills
 * such a list from JSON. The setters go through FindOrAdd, so a value is overwritten in place or
 * appended with defaults. The JSON reader picks a kind from each value's shape and calls those
 * same setters, so documents follow the same array length and texture rules as code.
 */
#include "engine/render/property_sheet.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/render/shader.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

// Linear search; null when the id is absent or held only under another kind. The pointer lasts
// until an entry is added or the sheet is cleared, since the entries live in a vector.
const PropertySheet::Entry* PropertySheet::Find(int id, Kind kind) const {
    for (const auto& e : _entries)
        if (e.id == id && e.kind == kind) return &e;
    return nullptr;
}

// The returned reference is invalidated by the next entry added, so finish with it before another
// call that may append.
PropertySheet::Entry& PropertySheet::FindOrAdd(int id, Kind kind) {
    for (auto& e : _entries)
        if (e.id == id && e.kind == kind) return e;
    Entry& added = _entries.emplace_back();
    added.id = id;
    added.kind = kind;
    return added;
}

bool PropertySheet::Has(int id) const {
    return std::any_of(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
}

// Touches only z and w. Without a texture entry it creates one with a null texture and scale 1, so
// offset, scale and texture can be set in any order.
void PropertySheet::SetTextureOffset(int id, Vector2 offset) {
    Entry& e = FindOrAdd(id, Kind::Texture);
    e.scaleOffset.z = offset.x;
    e.scaleOffset.w = offset.y;
}

void PropertySheet::SetTextureScale(int id, Vector2 scale) {
    Entry& e = FindOrAdd(id, Kind::Texture);
    e.scaleOffset.x = scale.x;
    e.scaleOffset.y = scale.y;
}

namespace {
// With four values stored, six given log a warning and copy four, while two given replace the
// first two and leave the rest. The caller passes fresh because an empty target may also be an
// array whose length was fixed at zero.
template <class V>
void SetFixedArray(std::vector<V>& target, bool fresh, std::span<const V> values, int id) {
    if (fresh) {
        target.assign(values.begin(), values.end());
        return;
    }
    if (values.size() > target.size()) {
        Log::Warning("Property (" + Shader::IDToPropertyName(id) + ") exceeds previous array size (" +
                     std::to_string(values.size()) + " vs " + std::to_string(target.size()) +
                     "). Cap to previous size.");
    }
    std::copy_n(values.begin(), std::min(values.size(), target.size()), target.begin());
}
}  // namespace

void PropertySheet::SetFloatArray(int id, std::span<const float> values) {
    // Asked before FindOrAdd, which would create the entry and make every array look already
    // sized.
    const bool fresh = Find(id, Kind::FloatArray) == nullptr;
    SetFixedArray(FindOrAdd(id, Kind::FloatArray).floats, fresh, values, id);
}

void PropertySheet::SetVectorArray(int id, std::span<const Vector4> values) {
    const bool fresh = Find(id, Kind::VectorArray) == nullptr;
    SetFixedArray(FindOrAdd(id, Kind::VectorArray).vectors, fresh, values, id);
}

void PropertySheet::MergeFrom(const PropertySheet& other) {
    // Replaces the whole entry, including texture scale and offset and the array length, so the
    // length cap of the setters does not apply here.
    for (const auto& e : other._entries) FindOrAdd(e.id, e.kind) = e;
}

namespace {

bool IsNumberList(const Json& j) {
    return j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}

// JSON null gives a null texture, which clears the slot; a path that does not load as a Texture
// throws.
std::shared_ptr<Texture> ReadTexture(const Json& j, JsonReadContext& context) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) json_detail::ThrowMismatch("a texture path", j);
    const auto& path = j.get_ref<const std::string&>();
    auto texture = std::dynamic_pointer_cast<Texture>(context.LoadAsset(path));
    if (!texture) throw JsonParseError("the asset \"" + path + "\" is not a texture");
    return texture;
}

void ReadEntry(const Json& value, int id, PropertySheet& sheet, JsonReadContext& context) {
    if (value.is_number()) {
        sheet.SetFloat(id, static_cast<float>(value.get<double>()));
        return;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (!text.empty() && text[0] == '#') {
            Color c;
            JsonCodec<Color>::Read(value, c, context);
            sheet.SetVector(id, Vector4(c.r, c.g, c.b, c.a));
            return;
        }
        sheet.SetTexture(id, ReadTexture(value, context));
        return;
    }
    if (value.is_array()) {
        // The size check is also what rejects an empty list, which IsNumberList accepts.
        if (!IsNumberList(value) || value.size() < 3 || value.size() > 4)
            json_detail::ThrowMismatch("a vector of 3 or 4 numbers", value);
        Vector4 v;
        v.x = value[0].get<float>();
        v.y = value[1].get<float>();
        v.z = value[2].get<float>();
        // A list of three gets w = 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
        v.w = value.size() == 4 ? value[3].get<float>() : 1.0f;
        sheet.SetVector(id, v);
        return;
    }
    if (!value.is_object()) json_detail::ThrowMismatch("a property value", value);
    if (const Json* floats = json_detail::FindMember(value, "floats")) {
        std::vector<float> list;
        JsonCodec<std::vector<float>>::Read(*floats, list, context);
        sheet.SetFloatArray(id, list);
        return;
    }
    if (const Json* vectors = json_detail::FindMember(value, "vectors")) {
        std::vector<Vector4> list;
        JsonCodec<std::vector<Vector4>>::Read(*vectors, list, context);
        sheet.SetVectorArray(id, list);
        return;
    }
    const Json* texture = json_detail::FindMember(value, "texture");
    const Json* offset = json_detail::FindMember(value, "offset");
    const Json* scale = json_detail::FindMember(value, "scale");
    // Any one of the three members is enough, and the absent ones keep their stored values:
    // {"offset": [0.5, 0]} leaves texture and scale alone.
    if (texture || offset || scale) {
        if (texture)
            json_detail::AtMember("texture", [&] { sheet.SetTexture(id, ReadTexture(*texture, context)); });
        if (offset) {
            Vector2 o;
            json_detail::AtMember("offset", [&] { JsonCodec<Vector2>::Read(*offset, o, context); });
            sheet.SetTextureOffset(id, o);
        }
        if (scale) {
            Vector2 s{1.0f, 1.0f};
            json_detail::AtMember("scale", [&] { JsonCodec<Vector2>::Read(*scale, s, context); });
            sheet.SetTextureScale(id, s);
        }
        return;
    }
    // Must be tested before the fallback below, which reads any remaining object as a vector.
    if (json_detail::FindMember(value, "r")) {
        Color c;
        JsonCodec<Color>::Read(value, c, context);
        sheet.SetVector(id, Vector4(c.r, c.g, c.b, c.a));
        return;
    }
    Vector4 v;
    JsonCodec<Vector4>::Read(value, v, context);
    sheet.SetVector(id, v);
}

}  // namespace

// Merges into the sheet without clearing it: properties the document omits stay, and null changes
// nothing. Values are written as they are read, so those before a bad one remain set when it
// throws.
void JsonCodec<PropertySheet>::Read(const Json& j, PropertySheet& v, JsonReadContext& context) {
    if (j.is_null()) return;
    if (!j.is_object()) json_detail::ThrowMismatch("an object of property values", j);
    for (const auto& [name, value] : j.items()) {
        const int id = Shader::PropertyToID(name);
        json_detail::AtMember(name, [&] { ReadEntry(value, id, v, context); });
    }
}

}  // namespace engine
