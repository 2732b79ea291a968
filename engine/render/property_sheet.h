// The values a material or a property block holds, by property id. Colours and vectors share one
// slot kind (a colour is its r, g, b, a as a vector); ints are kept as floats.
//
// In documents a sheet is an object from property name to value; the value's shape says its kind:
//   0.5                                   float
//   "#FF8800", {"r":..}                   colour
//   [x, y, z, w], {"x":..}                vector (a colour as a list reads the same; [r, g, b] has w = 1)
//   "textures/Sand"                       texture by asset path
//   {"texture": path|null, "offset": [x, y], "scale": [x, y]}   texture with offset and scale
//   {"floats": [..]}, {"vectors": [[..], ..]}                   arrays
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"
#include "engine/serial/json_model.h"

namespace engine {

class PropertySheet {
  public:
    enum class Kind : std::uint8_t { Float, Vector, Texture, FloatArray, VectorArray };

    struct Entry {
        int id = 0;
        Kind kind = Kind::Float;
        float value = 0.0f;
        Vector4 vector;
        std::shared_ptr<Texture> texture;
        // Texture scale (x, y) and offset (z, w).
        Vector4 scaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
        std::vector<float> floats;
        std::vector<Vector4> vectors;
    };

    const Entry* Find(int id, Kind kind) const;
    Entry& FindOrAdd(int id, Kind kind);
    bool Has(int id) const;
    bool Has(int id, Kind kind) const { return Find(id, kind) != nullptr; }

    void SetFloat(int id, float value) { FindOrAdd(id, Kind::Float).value = value; }
    void SetVector(int id, Vector4 value) { FindOrAdd(id, Kind::Vector).vector = value; }
    void SetTexture(int id, std::shared_ptr<Texture> texture) {
        FindOrAdd(id, Kind::Texture).texture = std::move(texture);
    }
    void SetTextureOffset(int id, Vector2 offset);
    void SetTextureScale(int id, Vector2 scale);
    // The first array set under an id fixes its length: later arrays are cut to it (warning line),
    // shorter ones fill the front, as GPU buffers of a fixed size behave.
    void SetFloatArray(int id, std::span<const float> values);
    void SetVectorArray(int id, std::span<const Vector4> values);

    bool empty() const { return _entries.empty(); }
    void Clear() { _entries.clear(); }
    const std::vector<Entry>& entries() const { return _entries; }
    // Copies every entry of `other` over this sheet's values.
    void MergeFrom(const PropertySheet& other);

  private:
    std::vector<Entry> _entries;
};

template <>
struct JsonCodec<PropertySheet> {
    static void Read(const Json& j, PropertySheet& v, JsonReadContext& context);
};

}  // namespace engine
