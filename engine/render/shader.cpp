/*
 * Holds the table of known shaders and the process-wide numbering of property names. A lookup by
 * name tries the built-in shaders, then the added ones, then a document on disk, which joins the
 * added list once loaded. The JSON codec builds on that lookup and falls back to loading the text
 * as an asset path. The two tables live differently: a process-state reset empties the added
 * shaders, while property ids stay, because statics in this code cache them.
 */
#include "engine/render/shader.h"

#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<ShaderPropertyType>& e) {
    e.Value("Color", ShaderPropertyType::Color)
        .Value("Vector", ShaderPropertyType::Vector)
        .Value("Float", ShaderPropertyType::Float)
        .Value("Range", ShaderPropertyType::Range)
        .Value("Texture", ShaderPropertyType::Texture)
        .Value("Int", ShaderPropertyType::Int);
}

void ShaderProperty::Describe(Fields<ShaderProperty>& f) {
    f.Field("name", &ShaderProperty::name)
        .Field("type", &ShaderProperty::type)
        .Field("defaultValue", &ShaderProperty::defaultValue)
        .Field("defaultColor", &ShaderProperty::defaultColor)
        .Field("defaultVector", &ShaderProperty::defaultVector);
}

namespace {

// An id is the index of its name in names, and byName maps back, so entries may only be appended;
// removing or reordering one would change ids already handed out.
struct PropertyIds {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};

PropertyIds& PropertyIdTable() {
    // Never destroyed and never reset: ids live in app statics for the whole process.
    static PropertyIds* ids = new PropertyIds();
    return *ids;
}

ShaderProperty ColorProperty(std::string name, Color value = Color::white()) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Color;
    p.defaultColor = value;
    return p;
}

// Range properties share defaultValue with Float ones, so one helper serves both through the type
// argument.
ShaderProperty FloatProperty(std::string name, float value = 0.0f,
                             ShaderPropertyType type = ShaderPropertyType::Float) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = type;
    p.defaultValue = value;
    return p;
}

ShaderProperty TextureProperty(std::string name) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Texture;
    return p;
}

// The slots every built-in shader has, so code written against either naming finds its colour and map.
std::vector<ShaderProperty> Common(std::vector<ShaderProperty> extra) {
    // The common slots take indices 0 to 3 and the extra ones follow, so "_EmissionColor" has
    // index 4 in the lit shader.
    std::vector<ShaderProperty> all{ColorProperty("_BaseColor"), TextureProperty("_BaseMap"),
                                    ColorProperty("_Color"), TextureProperty("_MainTex")};
    for (auto& p : extra) all.push_back(std::move(p));
    return all;
}

std::vector<std::shared_ptr<Shader>> MakeBuiltIns() {
    using T = ShaderPropertyType;
    std::vector<std::shared_ptr<Shader>> s;
    // Sprites and particles pass queue 3000; the others keep 2000.
    auto add = [&](std::string_view name, std::vector<ShaderProperty> extra, int queue = 2000) {
        s.push_back(std::make_shared<Shader>(std::string(name), Common(std::move(extra)), queue));
    };
    add(Shader::kLitName, {ColorProperty("_EmissionColor", Color::black()), FloatProperty("_Metallic"),
                           FloatProperty("_Smoothness", 0.5f), FloatProperty("_Cutoff", 0.5f, T::Range)});
    add(Shader::kUnlitName, {FloatProperty("_Cutoff", 0.5f, T::Range)});
    add(Shader::kSpriteName, {}, 3000);
    add(Shader::kParticlesName, {ColorProperty("_EmissionColor", Color::black())}, 3000);
    add(Shader::kInstancedName, {FloatProperty("_Scale", 1.0f)});
    return s;
}

struct ShaderTable;
ShaderTable& Table();

}  // namespace

// A "Lab/<Name>" shader that is not built in is the shader document "shaders/<Name>" of the asset
// folders (the effect shaders ship as data); once loaded it is found like an added one.
std::shared_ptr<Shader> Shader::FromAssets(std::string_view shaderName) {
    constexpr std::string_view kPrefix = "Lab/";
    // The prefix alone is refused because it would leave an empty document name.
    if (!shaderName.starts_with(kPrefix) || shaderName.size() == kPrefix.size()) return nullptr;
    const std::string path = "shaders/" + std::string(shaderName.substr(kPrefix.size()));
    auto& database = AssetDatabase::Get();
    // Testing for the file first keeps an unknown name a quiet null, so that Find's caller can try
    // a fallback. Only a document that exists but fails to load is logged.
    if (!AssetDatabase::IsPlainPath(path) || !database.Locate(path, {".json"})) return nullptr;
    std::shared_ptr<Shader> shader;
    try {
        shader = database.Load<Shader>(path);
    } catch (const DocumentError& error) {
        Log::Error(error.what());
        return nullptr;
    }
    // "Lab/Liquid" is read from "shaders/Liquid" and must carry the full name "Lab/Liquid". Under
    // another name it would be added where a search for the requested one can't match it.
    if (shader->name() != shaderName) {
        Log::Error("the shader document \"" + path + "\" is named \"" + shader->name() + "\", not \"" +
                   std::string(shaderName) + "\"");
        return nullptr;
    }
    // From here on Find meets the shader in the added list and doesn't come back to the disk.
    Add(shader);
    return shader;
}

namespace {

struct ShaderTable {
    std::vector<std::shared_ptr<Shader>> builtIn = MakeBuiltIns();
    std::vector<std::shared_ptr<Shader>> added;
};

ShaderTable& Table() {
    static ShaderTable* table = [] {
        // Only added shaders are dropped; a "Lab/" document is located again by the next Find. The
        // callback calls Table() itself, so it must not run while the table is still being
        // initialised.
        AddProcessStateReset("engine.render.shaders", [] { Table().added.clear(); });
        return new ShaderTable();
    }();
    return *table;
}

}  // namespace

Shader::Shader(std::string shaderName, std::vector<ShaderProperty> properties, int renderQueue)
    : _shaderName(std::move(shaderName)), _properties(std::move(properties)), _renderQueue(renderQueue) {}

const std::vector<int>& Shader::Ids() const {
    // The cache is keyed on the property count. It starts at the largest size_t, which no real
    // table reaches, so the first call builds it.
    if (_idsFor != _properties.size()) {
        _ids.clear();
        for (const auto& p : _properties) _ids.push_back(PropertyToID(p.name));
        _idsFor = _properties.size();
    }
    return _ids;
}

int Shader::FindPropertyIndex(std::string_view propertyName) const {
    for (std::size_t i = 0; i < _properties.size(); ++i)
        if (_properties[i].name == propertyName) return static_cast<int>(i);
    return -1;
}

// Compares integers from the cached ids instead of strings. If a name were declared twice, the
// first entry would win, as in the lookup by name.
int Shader::FindPropertyIndex(int nameId) const {
    const auto& ids = Ids();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == nameId) return static_cast<int>(i);
    return -1;
}

const ShaderProperty* Shader::GetProperty(int index) const {
    if (index < 0 || index >= GetPropertyCount()) return nullptr;
    return &_properties[static_cast<std::size_t>(index)];
}

// A missing property arrives as index -1, which GetProperty turns into null.
const ShaderProperty* Shader::FindProperty(int nameId) const {
    return GetProperty(FindPropertyIndex(nameId));
}

// Caching the ids in statics relies on ids never being reset. When the shader declares neither
// name the result is still the "_Color" id, so a valid id here doesn't prove that the property
// exists.
int Shader::mainColorId() const {
    static const int base = PropertyToID("_BaseColor");
    static const int legacy = PropertyToID("_Color");
    return HasProperty(base) ? base : legacy;
}

int Shader::mainTextureId() const {
    static const int base = PropertyToID("_BaseMap");
    static const int legacy = PropertyToID("_MainTex");
    return HasProperty(base) ? base : legacy;
}

// Built-in shaders come first, so no document can shadow them.
std::shared_ptr<Shader> Shader::Find(std::string_view shaderName) {
    auto& table = Table();
    for (const auto& s : table.builtIn)
        if (s->name() == shaderName) return s;
    for (const auto& s : table.added)
        if (s->name() == shaderName) return s;
    return FromAssets(shaderName);
}

// The fallback goes through the same full lookup and may be null too.
std::shared_ptr<Shader> Shader::Find(std::string_view shaderName, std::string_view fallbackName) {
    if (auto found = Find(shaderName)) return found;
    return Find(fallbackName);
}

// Keeps names unique across both lists. A null shader is refused without a log line.
bool Shader::Add(std::shared_ptr<Shader> shader) {
    if (!shader) return false;
    auto& table = Table();
    for (const auto& s : table.builtIn) {
        if (s->name() == shader->name()) {
            Log::Error("Shader::Add: \"" + shader->name() + "\" is a built-in shader and cannot be replaced");
            return false;
        }
    }
    for (auto& s : table.added) {
        if (s->name() == shader->name()) {
            // Replaces the entry in place, so its position in All() stays. Holders of the old
            // shader keep it alive through their own pointers.
            s = std::move(shader);
            return true;
        }
    }
    table.added.push_back(std::move(shader));
    return true;
}

// Returns a copy, so later additions don't show up in it. A shader document appears only once Find
// has loaded it or Add was called with it.
std::vector<std::shared_ptr<Shader>> Shader::All() {
    auto& table = Table();
    std::vector<std::shared_ptr<Shader>> all = table.builtIn;
    all.insert(all.end(), table.added.begin(), table.added.end());
    return all;
}

int Shader::PropertyToID(std::string_view propertyName) {
    auto& ids = PropertyIdTable();
    std::string key(propertyName);
    if (auto it = ids.byName.find(key); it != ids.byName.end()) return it->second;
    // The next id is the current count: the first name gets 0, the second 1. The key is copied
    // into names before it is moved into the map; the other way round, names would receive a
    // moved-from string.
    int id = static_cast<int>(ids.names.size());
    ids.names.push_back(key);
    ids.byName.emplace(std::move(key), id);
    return id;
}

const std::string& Shader::IDToPropertyName(int nameId) {
    static const std::string none;
    auto& ids = PropertyIdTable();
    if (nameId < 0 || static_cast<std::size_t>(nameId) >= ids.names.size()) return none;
    return ids.names[static_cast<std::size_t>(nameId)];
}

void Shader::Describe(Fields<Shader>& f) {
    f.Field("name", &Shader::_shaderName)
        .Field("properties", &Shader::_properties)
        .Field("renderQueue", &Shader::_renderQueue);
}

// Tries the text as a shader name first and as an asset path second. A shader loaded by path is
// not added to the table, so "shaders/Molecule" works here while its own name "Scene/Molecule"
// stays unknown to Find. The target is assigned only on success, so a throw leaves it as it was.
void JsonCodec<std::shared_ptr<Shader>>::Read(const Json& j, std::shared_ptr<Shader>& v,
                                              JsonReadContext& context) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) json_detail::ThrowMismatch("a shader name or path", j);
    const auto& text = j.get_ref<const std::string&>();
    if (auto found = Shader::Find(text)) {
        v = std::move(found);
        return;
    }
    std::shared_ptr<DataAsset> asset;
    try {
        asset = context.LoadAsset(text);
    } catch (const JsonParseError& error) {
        // By now both readings have failed, so the message gives the name and also the reason the
        // asset load gave.
        throw JsonParseError("no shader named \"" + text + "\" (" + error.reason() + ")");
    }
    // The path may lead to an asset of another kind, such as a material, which is an error and not
    // a null shader.
    auto shader = std::dynamic_pointer_cast<Shader>(asset);
    if (!shader) throw JsonParseError("the asset \"" + text + "\" is not a shader");
    v = std::move(shader);
}

void JsonCodec<std::shared_ptr<Shader>>::Write(const std::shared_ptr<Shader>& v, Json& out) {
    if (!v) {
        out = nullptr;
        return;
    }
    // The path is preferred because it can be read back even when the shader's name can't be
    // looked up. Built-in shaders are made in code without a path, so they are written by name.
    out = v->path().empty() ? v->name() : v->path();
}

}  // namespace engine
