// MaterialPropertyBlock: values one renderer (or one instanced draw) uses over its material's,
// without touching the material. A plain value: a renderer keeps its own copy (see renderer.h).
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

// A thin layer over one PropertySheet, keyed by the ids of Shader::PropertyToID. The overloads by
// name look the id up and forward to the id versions, so code that sets the same property every
// frame can keep the id and skip the lookup. Holding no shader, the block accepts any name and
// cannot tell whether a material's shader declares it.
class MaterialPropertyBlock {
  public:
    bool isEmpty() const { return _values.empty(); }
    // Makes the block empty again, so one block can be filled afresh for the next renderer.
    void Clear() { _values.Clear(); }

    // Whether the block itself holds a value for the name (of any kind).
    bool HasProperty(int nameId) const { return _values.Has(nameId); }
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasFloat(std::string_view name) const {
        return _values.Has(Shader::PropertyToID(name), PropertySheet::Kind::Float);
    }
    // Colours are stored as vectors, so this is also true for a value written by SetVector.
    bool HasColor(std::string_view name) const {
        return _values.Has(Shader::PropertyToID(name), PropertySheet::Kind::Vector);
    }
    bool HasVector(std::string_view name) const { return HasColor(name); }
    bool HasTexture(std::string_view name) const {
        return _values.Has(Shader::PropertyToID(name), PropertySheet::Kind::Texture);
    }

    // Unset values read 0 / clear / null.
    float GetFloat(int nameId) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetFloat(int nameId, float value) { _values.SetFloat(nameId, value); }
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    // Integers are stored as floats: the cast drops any fraction, so 2.7 reads as 2, and whole
    // numbers beyond 16777216 may not come back exactly.
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }

    Color GetColor(int nameId) const {
        const Vector4 v = GetVector(nameId);
        return Color(v.x, v.y, v.z, v.w);
    }
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    // Packs r, g, b, a into x, y, z, w, the order GetColor unpacks. A later SetVector on the same
    // id replaces the colour.
    void SetColor(int nameId, Color value) {
        _values.SetVector(nameId, Vector4(value.r, value.g, value.b, value.a));
    }
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }

    Vector4 GetVector(int nameId) const;
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    void SetVector(int nameId, Vector4 value) { _values.SetVector(nameId, value); }
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }

    std::shared_ptr<Texture> GetTexture(int nameId) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(Shader::PropertyToID(name));
    }
    void SetTexture(int nameId, std::shared_ptr<Texture> texture) {
        _values.SetTexture(nameId, std::move(texture));
    }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        SetTexture(Shader::PropertyToID(name), std::move(texture));
    }

    // The span is only a view, so the caller's array has to stay alive for the length of this
    // call.
    void SetFloatArray(std::string_view name, std::span<const float> values) {
        _values.SetFloatArray(Shader::PropertyToID(name), values);
    }
    void SetVectorArray(std::string_view name, std::span<const Vector4> values) {
        _values.SetVectorArray(Shader::PropertyToID(name), values);
    }

    // Read-only view of the block's own sheet; it is valid only as long as the block is.
    const PropertySheet& values() const { return _values; }

  private:
    PropertySheet _values;
};

}  // namespace engine
