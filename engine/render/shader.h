// Shaders, headless: a shader is the table of properties its materials may carry, by name and type,
// with their defaults. Nothing is compiled; the table is what HasProperty answers from.
//
// Rules it keeps:
// - Shader::Find looks up by shader name: the built-in table first, then shaders added with
//   Shader::Add, then, for "Lab/<Name>", the shader document "shaders/<Name>" of the asset folders
//   (the effect shaders of the experiment scenes ship there as data). Unknown names give null (the
//   two-name form falls back to the second name).
// - Property ids (Shader::PropertyToID) are small integers handed out per distinct name, stable for
//   the life of the process. They are never reset: code caches them in statics, and a name maps to
//   the same id before and after a test's process-state reset.
// - The built-in shaders (lit, unlit, sprite, particles, instanced: the fallback a material always
//   has) declare the common slots ("_Color", "_MainTex", "_BaseColor", "_BaseMap"); effect and scene
//   shaders are documents.
// - In documents a shader is named by its shader name ("Lab/Lit") or by the asset path of a
//   shader document.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/serial/data_asset.h"

namespace engine {

// Range is a float with limits; Int is kept as a float, as materials store it.
enum class ShaderPropertyType { Color, Vector, Float, Range, Texture, Int };

void Describe(EnumValues<ShaderPropertyType>& e);

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    // Float, Range and Int properties.
    float defaultValue = 0.0f;
    // Color properties.
    Color defaultColor = Color::white();
    // Vector properties.
    Vector4 defaultVector;

    static void Describe(Fields<ShaderProperty>& f);
};

class Shader : public DataAsset, public std::enable_shared_from_this<Shader> {
  public:
    static constexpr std::string_view kLitName = "Lab/Lit";
    static constexpr std::string_view kUnlitName = "Lab/Unlit";
    static constexpr std::string_view kSpriteName = "Lab/Sprite";
    static constexpr std::string_view kParticlesName = "Lab/Particles";
    static constexpr std::string_view kInstancedName = "Lab/Instanced";

    Shader() = default;
    Shader(std::string shaderName, std::vector<ShaderProperty> properties, int renderQueue = 2000);

    // The shader's own name ("Lab/Lit"); for a shader document without one, its asset name.
    const std::string& name() const { return _shaderName.empty() ? DataAsset::name() : _shaderName; }
    int renderQueue() const { return _renderQueue; }

    int GetPropertyCount() const { return static_cast<int>(_properties.size()); }
    // -1 when the shader declares no such property.
    int FindPropertyIndex(std::string_view propertyName) const;
    int FindPropertyIndex(int nameId) const;
    // Null for an index out of range.
    const ShaderProperty* GetProperty(int index) const;
    const ShaderProperty* FindProperty(int nameId) const;
    bool HasProperty(std::string_view propertyName) const { return FindPropertyIndex(propertyName) >= 0; }
    bool HasProperty(int nameId) const { return FindPropertyIndex(nameId) >= 0; }

    // The colour and texture a material's `color` and `mainTexture` stand for: "_BaseColor" and
    // "_BaseMap" when declared, else "_Color" and "_MainTex".
    int mainColorId() const;
    int mainTextureId() const;

    static std::shared_ptr<Shader> Find(std::string_view shaderName);
    static std::shared_ptr<Shader> Find(std::string_view shaderName, std::string_view fallbackName);
    // Makes `shader` findable by its name (replacing one added under that name). Built-in names cannot
    // be replaced: refused with an error line.
    static bool Add(std::shared_ptr<Shader> shader);
    // Every shader Find can see, built-in ones first.
    static std::vector<std::shared_ptr<Shader>> All();

    static int PropertyToID(std::string_view propertyName);
    // The name an id was made for; empty for an id never handed out.
    static const std::string& IDToPropertyName(int nameId);

    static void Describe(Fields<Shader>& f);

  private:
    static std::shared_ptr<Shader> FromAssets(std::string_view shaderName);

    std::string _shaderName;
    std::vector<ShaderProperty> _properties;
    int _renderQueue = 2000;
    // Ids of _properties, rebuilt when the table changes (documents fill _properties directly).
    mutable std::vector<int> _ids;
    mutable std::size_t _idsFor = static_cast<std::size_t>(-1);
    const std::vector<int>& Ids() const;
};

// A shader member is written as a shader name or the asset path of a shader document.
template <>
struct JsonCodec<std::shared_ptr<Shader>> {
    static void Read(const Json& j, std::shared_ptr<Shader>& v, JsonReadContext& context);
    static void Write(const std::shared_ptr<Shader>& v, Json& out);
};

}  // namespace engine
