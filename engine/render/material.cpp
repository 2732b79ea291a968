/*
 * Resolves what a material reads: a value set on it comes first, then the default its shader
 * declares, then a neutral value. Floats and vectors go through all three steps, while textures
 * and arrays skip the shader and read null, the identity offset and scale, or an empty list. A
 * missing shader is replaced by the built-in lit one, so lookups have a shader to ask. Keywords
 * are kept as a list in the order they were enabled.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

namespace {
const std::shared_ptr<Shader>& LitShader() {
    // Built-in shaders survive process-state resets, so one lookup serves the process.
    static const std::shared_ptr<Shader> lit = Shader::Find(Shader::kLitName);
    return lit;
}
}  // namespace

Material::Material() : _shader(LitShader()) {}

Material::Material(std::shared_ptr<Shader> shader) : _shader(shader ? std::move(shader) : LitShader()) {}

// The bases start fresh instead of being copied, so the new material has its own asset identity
// and its own shared ownership. That is why the name is taken through name(): a source named only
// by its DataAsset would otherwise lose its name in the copy.
Material::Material(const Material& source)
    : DataAsset(),
      std::enable_shared_from_this<Material>(),
      _name(source.name()),
      _shader(source._shader),
      _values(source._values),
      _keywords(source._keywords),
      _renderQueue(source._renderQueue),
      _enableInstancing(source._enableInstancing) {}

const std::shared_ptr<Shader>& Material::shader() const {
    // _shader can be null after loading, because Describe exposes the field directly and bypasses
    // SetShader's check. Both branches refer to lasting objects, which lets this return a
    // reference.
    return _shader ? _shader : LitShader();
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) {
        Log::Error("Material.shader: a material needs a shader; the null shader was refused on " + name());
        return;
    }
    _shader = std::move(shader);
}

float Material::GetFloat(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::Float)) return e->value;
    if (const auto* p = ShaderOrLit().FindProperty(nameId)) return p->defaultValue;
    return 0.0f;
}

Vector4 Material::GetVector(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::Vector)) return e->vector;
    if (const auto* p = ShaderOrLit().FindProperty(nameId)) {
        // A colour default lives in its own field and is repacked as r, g, b, a into x, y, z, w,
        // the same order SetColor stores and GetColor unpacks.
        if (p->type == ShaderPropertyType::Color)
            return Vector4(p->defaultColor.r, p->defaultColor.g, p->defaultColor.b, p->defaultColor.a);
        return p->defaultVector;
    }
    return Vector4();
}

Color Material::GetColor(int nameId) const {
    const Vector4 v = GetVector(nameId);
    return Color(v.x, v.y, v.z, v.w);
}

std::shared_ptr<Texture> Material::GetTexture(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::Texture)) return e->texture;
    return nullptr;
}

Vector2 Material::GetTextureOffset(int nameId) const {
    // One vector holds both parts: scale in x and y, offset in z and w.
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::Texture))
        return {e->scaleOffset.z, e->scaleOffset.w};
    return Vector2::zero();
}

Vector2 Material::GetTextureScale(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::Texture))
        return {e->scaleOffset.x, e->scaleOffset.y};
    return Vector2::one();
}

std::vector<float> Material::GetFloatArray(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::FloatArray)) return e->floats;
    return {};
}

std::vector<Vector4> Material::GetVectorArray(int nameId) const {
    if (const auto* e = _values.Find(nameId, PropertySheet::Kind::VectorArray)) return e->vectors;
    return {};
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) _keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(_keywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

void Material::SetShaderKeywords(std::vector<std::string> keywords) {
    _keywords.clear();
    // Added one by one so that duplicates drop out: A, B, A becomes A, B. The parameter is a copy,
    // so passing this material's own shaderKeywords() survives the clear above.
    for (auto& k : keywords) EnableKeyword(k);
}

void Material::Describe(Fields<Material>& f) {
    f.Field("shader", &Material::_shader)
        .Field("properties", &Material::_values)
        .Field("keywords", &Material::_keywords)
        .Field("renderQueue", &Material::_renderQueue)
        .Field("enableInstancing", &Material::_enableInstancing);
}

}  // namespace engine
