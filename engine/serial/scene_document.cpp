#include "engine/serial/scene_document.h"

#include <optional>
#include <unordered_map>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"

namespace engine {

namespace {

using json_detail::EqualsIgnoreAsciiCase;
using json_detail::FindMember;

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    const Json* fields = nullptr;
    Component* built = nullptr;
};

struct ObjectPlan {
    std::string id;
    // How errors name the object: its id, else the path of names from its root.
    std::string label;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    std::optional<Vector3> scale;
    int parent = -1;
    std::vector<ComponentPlan> components;
    GameObject* built = nullptr;
};

struct ReferenceParts {
    std::string id;
    const TypeInfo* type = nullptr;
    int index = 0;
};

void RequireKnownMembers(const Json& object, std::initializer_list<const char*> names) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || EqualsIgnoreAsciiCase(it.key(), name);
        if (!known) throw JsonParseError("unknown member", it.key());
    }
}

std::string IdText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    json_detail::ThrowMismatch("an object id", value);
}

class DocumentLoader final : public DocumentReadContext {
  public:
    DocumentLoader(const Json& document, std::string_view name) : _document(document), _name(name) {
        rejectUnknownMembers = true;
    }

    // Reads the shape of the document: objects, their settings and component types.
    void Plan() {
        if (!_document.is_object()) Fail("", "", "a document is a JSON object");
        for (auto it = _document.begin(); it != _document.end(); ++it) {
            if (!EqualsIgnoreAsciiCase(it.key(), "objects")) Fail("", it.key(), "unknown member");
        }
        const Json* objects = FindMember(_document, "objects");
        if (objects == nullptr || !objects->is_array())
            Fail("", "objects", "a document needs a list of objects");
        for (const Json& object : *objects) PlanObject(object, -1, "");
    }

    // Every field value read into scratch values, every reference checked against the plan.
    void CheckFields() {
        checking = true;
        ForEachField(
            [this](const FieldInfo& field, const Json& value, ComponentPlan&) { field.check(value, *this); });
    }

    std::size_t RootCount() const {
        std::size_t count = 0;
        for (const ObjectPlan& object : _objects) count += object.parent < 0 ? 1 : 0;
        return count;
    }

    // Creates everything, sets the fields, then activates the roots. On failure destroys what it built.
    std::vector<GameObject*> Build(Scene* scene, Transform* parent) {
        checking = false;
        std::vector<GameObject*> roots;
        try {
            for (ObjectPlan& plan : _objects) {
                GameObject& object = Create(plan, scene, parent);
                if (plan.parent < 0) roots.push_back(&object);
            }
            ForEachField([this](const FieldInfo& field, const Json& value, ComponentPlan& component) {
                SetField(field, value, component);
            });
        } catch (...) {
            for (auto it = roots.rbegin(); it != roots.rend(); ++it) Object::DestroyImmediate(*it);
            throw;
        }
        for (std::size_t i = 0, root = 0; i < _objects.size(); ++i) {
            if (_objects[i].parent < 0) roots[root++]->SetActive(_objects[i].active);
        }
        return roots;
    }

    GameObject* ResolveObject(const Json& reference) override {
        ReferenceParts parts = ParseReference(reference);
        if (parts.type != nullptr) throw JsonParseError("a component is named where an object is expected");
        ObjectPlan& plan = ObjectById(parts.id);
        return checking ? nullptr : plan.built;
    }

    Component* ResolveComponent(const Json& reference, ComponentFilter fits) override {
        ReferenceParts parts = ParseReference(reference);
        ObjectPlan& plan = ObjectById(parts.id);
        if (checking) return nullptr;
        Component* found = NthComponent(*plan.built, parts, fits);
        if (found == nullptr) {
            std::string what = parts.type != nullptr ? parts.type->name : "component of the field's type";
            std::string at = parts.index > 0 ? " at index " + std::to_string(parts.index) : "";
            throw JsonParseError("object \"" + parts.id + "\" has no " + what + at);
        }
        if (!fits(*found)) {
            throw JsonParseError("the " + parts.type->name + " on object \"" + parts.id +
                                 "\" is not of the field's type");
        }
        return found;
    }

    BindingTarget ResolveTarget(const Json& reference) override {
        ReferenceParts parts = ParseReference(reference);
        ObjectPlan& plan = ObjectById(parts.id);
        if (parts.type == nullptr) {
            return BindingTarget{checking ? nullptr : plan.built, &TypeRegistry::Get().GameObjectType()};
        }
        if (checking) return BindingTarget{nullptr, parts.type};
        Component* found = NthComponent(*plan.built, parts, nullptr);
        if (found == nullptr) {
            std::string at = parts.index > 0 ? " at index " + std::to_string(parts.index) : "";
            throw JsonParseError("object \"" + parts.id + "\" has no " + parts.type->name + at);
        }
        return BindingTarget{found, parts.type};
    }

  private:
    [[noreturn]] void Fail(const std::string& object, const std::string& field,
                           const std::string& reason) const {
        throw DocumentError(_name, object, field, reason);
    }

    // Runs `read` inside the path of `field`, turning a parse error into a document error for `object`.
    template <class F>
    void At(const ObjectPlan& object, const std::string& field, F&& read) {
        try {
            read();
        } catch (const JsonParseError& error) {
            std::string path = error.path().empty()          ? field
                               : field.empty()               ? error.path()
                               : error.path().front() == '[' ? field + error.path()
                                                             : field + "." + error.path();
            Fail(object.label, path, error.reason());
        }
    }

    void PlanObject(const Json& json, int parent, const std::string& parentPath) {
        const std::string provisional = parentPath.empty() ? "objects" : parentPath + "/children";
        if (!json.is_object()) Fail(provisional, "", "an object entry is a JSON object");

        ObjectPlan plan;
        plan.parent = parent;
        if (const Json* id = FindMember(json, "id"); id != nullptr && !id->is_null()) {
            At(plan, "id", [&] { plan.id = IdText(*id); });
            if (plan.id.empty()) Fail(provisional, "id", "an id is not empty");
            if (_ids.contains(plan.id)) Fail(plan.id, "id", "the id is used twice");
        }
        plan.name = plan.id.empty() ? "GameObject" : plan.id;
        const std::string path = parentPath.empty() ? std::string() : parentPath + "/";
        plan.label = plan.id.empty() ? path + plan.name : plan.id;
        if (const Json* name = FindMember(json, "name"); name != nullptr && !name->is_null()) {
            At(plan, "name", [&] { plan.name = json_detail::ReadText(*name); });
            if (plan.id.empty()) plan.label = path + plan.name;
        }

        At(plan, "", [&] {
            RequireKnownMembers(
                json, {"id", "name", "tag", "layer", "active", "transform", "components", "children"});
        });
        if (const Json* tag = FindMember(json, "tag"); tag != nullptr && !tag->is_null()) {
            At(plan, "tag", [&] { plan.tag = json_detail::ReadText(*tag); });
        }
        if (const Json* layer = FindMember(json, "layer"); layer != nullptr && !layer->is_null()) {
            At(plan, "layer", [&] { plan.layer = ReadLayer(*layer); });
        }
        if (const Json* active = FindMember(json, "active"); active != nullptr && !active->is_null()) {
            At(plan, "active", [&] { plan.active = json_detail::ReadBool(*active); });
        }
        if (const Json* transform = FindMember(json, "transform");
            transform != nullptr && !transform->is_null()) {
            At(plan, "transform", [&] { ReadTransform(*transform, plan); });
        }
        if (const Json* components = FindMember(json, "components");
            components != nullptr && !components->is_null()) {
            At(plan, "components", [&] {
                if (!components->is_array()) json_detail::ThrowMismatch("a list of components", *components);
                for (std::size_t i = 0; i < components->size(); ++i) {
                    json_detail::AtIndex(i,
                                         [&] { plan.components.push_back(ReadComponent((*components)[i])); });
                }
            });
        }

        const int index = static_cast<int>(_objects.size());
        if (!plan.id.empty()) _ids.emplace(plan.id, static_cast<std::size_t>(index));
        const std::string childPath = path + plan.name;
        _objects.push_back(std::move(plan));

        if (const Json* children = FindMember(json, "children");
            children != nullptr && !children->is_null()) {
            if (!children->is_array()) {
                Fail(_objects[static_cast<std::size_t>(index)].label, "children",
                     "expected a list of objects");
            }
            for (const Json& child : *children) PlanObject(child, index, childPath);
        }
    }

    static int ReadLayer(const Json& value) {
        if (value.is_string()) {
            const auto& name = value.get_ref<const std::string&>();
            int layer = LayerMask::NameToLayer(name);
            if (layer < 0) throw JsonParseError("unknown layer \"" + name + "\"");
            return layer;
        }
        return static_cast<int>(json_detail::ReadSigned(value, 0, LayerMask::kLayerCount - 1));
    }

    void ReadTransform(const Json& json, ObjectPlan& plan) {
        if (!json.is_object()) json_detail::ThrowMismatch("an object", json);
        RequireKnownMembers(json, {"position", "rotation", "scale"});
        if (const Json* position = FindMember(json, "position");
            position != nullptr && !position->is_null()) {
            Vector3 value;
            json_detail::AtMember("position", [&] { JsonCodec<Vector3>::Read(*position, value, *this); });
            plan.position = value;
        }
        if (const Json* rotation = FindMember(json, "rotation");
            rotation != nullptr && !rotation->is_null()) {
            Quaternion value;
            json_detail::AtMember("rotation", [&] { JsonCodec<Quaternion>::Read(*rotation, value, *this); });
            plan.rotation = value;
        }
        if (const Json* scale = FindMember(json, "scale"); scale != nullptr && !scale->is_null()) {
            Vector3 value = Vector3::one();
            json_detail::AtMember("scale", [&] { JsonCodec<Vector3>::Read(*scale, value, *this); });
            plan.scale = value;
        }
    }

    ComponentPlan ReadComponent(const Json& json) {
        if (!json.is_object()) json_detail::ThrowMismatch("a component", json);
        RequireKnownMembers(json, {"type", "enabled", "fields"});
        const Json* type = FindMember(json, "type");
        if (type == nullptr || !type->is_string()) throw JsonParseError("a component needs its type", "type");
        const auto& typeName = type->get_ref<const std::string&>();
        ComponentPlan plan;
        plan.type = TypeRegistry::Get().Find(typeName);
        if (plan.type == nullptr) throw JsonParseError("unknown type \"" + typeName + "\"", "type");
        if (plan.type->kind != TypeKind::Component) {
            throw JsonParseError("\"" + typeName + "\" is not a component type", "type");
        }
        if (plan.type->addComponent == nullptr) {
            throw JsonParseError(plan.type->type == typeid(Transform)
                                     ? "every object has its Transform; set it with \"transform\""
                                     : "\"" + typeName + "\" cannot be added to an object",
                                 "type");
        }
        if (const Json* enabled = FindMember(json, "enabled"); enabled != nullptr && !enabled->is_null()) {
            json_detail::AtMember("enabled", [&] { plan.enabled = json_detail::ReadBool(*enabled); });
        }
        if (const Json* fields = FindMember(json, "fields"); fields != nullptr && !fields->is_null()) {
            if (!fields->is_object()) {
                json_detail::AtMember("fields", [&] { json_detail::ThrowMismatch("an object", *fields); });
            }
            plan.fields = fields;
        }
        return plan;
    }

    void SetField(const FieldInfo& field, const Json& value, ComponentPlan& component) {
        void* target = component.type->cast(*component.built);
        if (!field.rebind) {
            field.read(target, value, *this);
            return;
        }
        // What a scene event was bound to is kept, so a copy of this component can be bound to its own
        // subtree.
        std::vector<ResolvedBinding> bindings;
        recordedBindings = &bindings;
        try {
            field.read(target, value, *this);
        } catch (...) {
            recordedBindings = nullptr;
            throw;
        }
        recordedBindings = nullptr;
        TypeRegistry::Get().RecordBindings(*component.built, field.name, std::move(bindings));
    }

    // Calls `visit` for every field value of every component, in document order, with the document error
    // naming the object and "Type.field...".
    template <class F>
    void ForEachField(F visit) {
        for (ObjectPlan& object : _objects) {
            for (ComponentPlan& component : object.components) {
                if (component.fields == nullptr) continue;
                for (auto it = component.fields->begin(); it != component.fields->end(); ++it) {
                    const std::string fieldPath = component.type->name + "." + it.key();
                    const FieldInfo* field = component.type->FindField(it.key());
                    if (field == nullptr) Fail(object.label, fieldPath, "unknown field");
                    At(object, component.type->name + "." + field->name,
                       [&] { visit(*field, it.value(), component); });
                }
            }
        }
    }

    GameObject& Create(ObjectPlan& plan, Scene* scene, Transform* parent) {
        GameObject* object = nullptr;
        if (plan.parent >= 0) {
            object = &GameObject::Create(plan.name, *_objects[static_cast<std::size_t>(plan.parent)].built);
            object->SetActive(plan.active);
        } else {
            object =
                scene != nullptr ? &scene->CreateObject(plan.name) : &GameObject::Create(plan.name, parent);
            // Roots stay inactive until every field is set, so no callback sees a half-wired object.
            object->SetActive(false);
        }
        plan.built = object;
        object->SetTag(plan.tag);
        object->SetLayer(plan.layer);
        Transform& transform = object->transform();
        if (plan.position) transform.SetLocalPosition(*plan.position);
        if (plan.rotation) transform.SetLocalRotation(*plan.rotation);
        if (plan.scale) transform.SetLocalScale(*plan.scale);
        for (ComponentPlan& component : plan.components) {
            component.built = &component.type->addComponent(*object);
            if (!component.enabled) component.built->SetEnabled(false);
        }
        return *object;
    }

    ReferenceParts ParseReference(const Json& reference) {
        ReferenceParts parts;
        if (!reference.is_object()) {
            parts.id = IdText(reference);
            return parts;
        }
        RequireKnownMembers(reference, {"object", "type", "index"});
        const Json* object = FindMember(reference, "object");
        if (object == nullptr) throw JsonParseError("a reference needs the object's id", "object");
        json_detail::AtMember("object", [&] { parts.id = IdText(*object); });
        if (const Json* type = FindMember(reference, "type"); type != nullptr && !type->is_null()) {
            json_detail::AtMember("type", [&] {
                const std::string typeName = json_detail::ReadText(*type);
                parts.type = TypeRegistry::Get().Find(typeName);
                if (parts.type == nullptr || parts.type->kind != TypeKind::Component) {
                    throw JsonParseError("unknown component type \"" + typeName + "\"");
                }
            });
        }
        if (const Json* index = FindMember(reference, "index"); index != nullptr && !index->is_null()) {
            json_detail::AtMember("index", [&] {
                parts.index = static_cast<int>(json_detail::ReadSigned(*index, 0, 1 << 20));
            });
            if (parts.type == nullptr) throw JsonParseError("an index needs the component's type", "index");
        }
        return parts;
    }

    ObjectPlan& ObjectById(const std::string& id) {
        auto found = _ids.find(id);
        if (found == _ids.end()) throw JsonParseError("unknown object id \"" + id + "\"");
        return _objects[found->second];
    }

    // The index-th component on `object` of the named type, or when none is named, of those `fits` accepts.
    static Component* NthComponent(GameObject& object, const ReferenceParts& parts, ComponentFilter fits) {
        int seen = 0;
        for (const auto& component : object.components()) {
            const bool candidate = parts.type != nullptr ? parts.type->cast(*component) != nullptr
                                                         : fits == nullptr || fits(*component);
            if (!candidate) continue;
            if (seen++ == parts.index) return component.get();
        }
        return nullptr;
    }

    const Json& _document;
    std::string _name;
    std::vector<ObjectPlan> _objects;
    std::unordered_map<std::string, std::size_t> _ids;
};

}  // namespace

void SceneDocument::Check(const Json& document, std::string_view name) {
    DocumentLoader loader(document, name);
    loader.Plan();
    loader.CheckFields();
}

std::vector<GameObject*> SceneDocument::Build(const Json& document, std::string_view name, Scene& scene) {
    DocumentLoader loader(document, name);
    loader.Plan();
    loader.CheckFields();
    return loader.Build(&scene, nullptr);
}

GameObject& SceneDocument::Instantiate(const Json& document, std::string_view name, Transform* parent) {
    DocumentLoader loader(document, name);
    loader.Plan();
    if (loader.RootCount() != 1) {
        throw DocumentError(std::string(name), "", "objects", "a template has exactly one root object");
    }
    loader.CheckFields();
    return *loader.Build(nullptr, parent).front();
}

SceneBuilder SceneDocument::MakeBuilder(Json document, std::string name) {
    Check(document, name);
    auto shared = std::make_shared<const Json>(std::move(document));
    return [shared, name = std::move(name)](Scene& scene) {
        try {
            Build(*shared, name, scene);
        } catch (const DocumentError& error) {
            Log::Error(error.what());
        }
    };
}

void SceneDocument::InstallSceneResolver() {
    SceneManager::SetSceneResolver([](std::string_view sceneName) -> SceneBuilder {
        const std::string path = "scenes/" + std::string(sceneName);
        auto& database = AssetDatabase::Get();
        if (!database.Locate(path, {".json"})) return {};
        try {
            return MakeBuilder(database.ReadDocument(path), path);
        } catch (const DocumentError& error) {
            Log::Error(error.what());
            return {};
        }
    });
}

GameObject& Templates::Instantiate(std::string_view path, Transform* parent) {
    return AssetDatabase::Get().Load<Template>(path)->Instantiate(parent);
}

GameObject& Template::Instantiate(Transform* parent) const {
    return SceneDocument::Instantiate(document(), path(), parent);
}

}  // namespace engine
