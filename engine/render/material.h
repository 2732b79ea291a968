// Material: a shader and the values its properties hold. Shared materials are assets; a renderer
// makes its own instance (a copy) on first access to `material()` (see renderer.h).
//
// Rules it keeps:
// - HasProperty answers from the shader's declared table, never from what was set: a value set on a
//   property the shader does not declare is kept and read back, but HasProperty stays false.
// - A property never set reads the shader's declared default, else 0 / clear / null.
// - Colours may exceed 1 (HDR); nothing is clamped. A colour and a vector of the same name are the
//   same slot.
// - By name and by id (Shader::PropertyToID) are the same property.
// - The instance copy carries the shader, every value, the keywords and the flags, and its name
//   gains " (Instance)".
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/serial/data_asset.h"

namespace engine {

class Material final : public DataAsset, public std::enable_shared_from_this<Material> {
  public:
    // On the built-in lit shader.
    Material();
    // A null shader takes the built-in lit shader.
    explicit Material(std::shared_ptr<Shader> shader);
    // Copies shader, values, keywords, render queue and instancing flag (and the name).
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Never null: a material whose document names no shader is on the built-in lit shader.
    const std::shared_ptr<Shader>& shader() const;
    // Null is refused with an error line. Values already set are kept.
    void SetShader(std::shared_ptr<Shader> shader);

    bool HasProperty(std::string_view propertyName) const { return ShaderOrLit().HasProperty(propertyName); }
    bool HasProperty(int nameId) const { return ShaderOrLit().HasProperty(nameId); }

    float GetFloat(int nameId) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetFloat(int nameId, float value) { _values.SetFloat(nameId, value); }
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }

    int GetInt(int nameId) const { return static_cast<int>(GetFloat(nameId)); }
    int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
    void SetInt(int nameId, int value) { SetFloat(nameId, static_cast<float>(value)); }
    void SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }

    Color GetColor(int nameId) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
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
    Vector2 GetTextureOffset(int nameId) const;
    Vector2 GetTextureOffset(std::string_view name) const {
        return GetTextureOffset(Shader::PropertyToID(name));
    }
    void SetTextureOffset(int nameId, Vector2 offset) { _values.SetTextureOffset(nameId, offset); }
    void SetTextureOffset(std::string_view name, Vector2 offset) {
        SetTextureOffset(Shader::PropertyToID(name), offset);
    }
    Vector2 GetTextureScale(int nameId) const;
    Vector2 GetTextureScale(std::string_view name) const {
        return GetTextureScale(Shader::PropertyToID(name));
    }
    void SetTextureScale(int nameId, Vector2 scale) { _values.SetTextureScale(nameId, scale); }
    void SetTextureScale(std::string_view name, Vector2 scale) {
        SetTextureScale(Shader::PropertyToID(name), scale);
    }

    // The first array set fixes the length (see PropertySheet). Empty when never set.
    std::vector<float> GetFloatArray(int nameId) const;
    std::vector<float> GetFloatArray(std::string_view name) const {
        return GetFloatArray(Shader::PropertyToID(name));
    }
    void SetFloatArray(int nameId, std::span<const float> values) { _values.SetFloatArray(nameId, values); }
    void SetFloatArray(std::string_view name, std::span<const float> values) {
        SetFloatArray(Shader::PropertyToID(name), values);
    }
    std::vector<Vector4> GetVectorArray(int nameId) const;
    std::vector<Vector4> GetVectorArray(std::string_view name) const {
        return GetVectorArray(Shader::PropertyToID(name));
    }
    void SetVectorArray(int nameId, std::span<const Vector4> values) {
        _values.SetVectorArray(nameId, values);
    }
    void SetVectorArray(std::string_view name, std::span<const Vector4> values) {
        SetVectorArray(Shader::PropertyToID(name), values);
    }

    // The shader's main colour and texture (see Shader::mainColorId).
    Color color() const { return GetColor(ShaderOrLit().mainColorId()); }
    void SetColor(Color value) { SetColor(ShaderOrLit().mainColorId(), value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(ShaderOrLit().mainTextureId()); }
    void SetMainTexture(std::shared_ptr<Texture> texture) {
        SetTexture(ShaderOrLit().mainTextureId(), std::move(texture));
    }
    Vector2 mainTextureOffset() const { return GetTextureOffset(ShaderOrLit().mainTextureId()); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(ShaderOrLit().mainTextureId(), offset); }
    Vector2 mainTextureScale() const { return GetTextureScale(ShaderOrLit().mainTextureId()); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale(ShaderOrLit().mainTextureId(), scale); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return _keywords; }
    void SetShaderKeywords(std::vector<std::string> keywords);

    // -1 means the shader's queue.
    int renderQueue() const { return _renderQueue < 0 ? ShaderOrLit().renderQueue() : _renderQueue; }
    void SetRenderQueue(int queue) { _renderQueue = queue; }
    bool enableInstancing() const { return _enableInstancing; }
    void SetEnableInstancing(bool enable) { _enableInstancing = enable; }

    // Every value of `other` over this material's (shader and flags unchanged).
    void CopyPropertiesFromMaterial(const Material& other) { _values.MergeFrom(other._values); }
    const PropertySheet& values() const { return _values; }

    static void Describe(Fields<Material>& f);

  private:
    const Shader& ShaderOrLit() const { return *shader(); }

    std::string _name;
    std::shared_ptr<Shader> _shader;
    PropertySheet _values;
    std::vector<std::string> _keywords;
    int _renderQueue = -1;
    bool _enableInstancing = false;
};

}  // namespace engine
