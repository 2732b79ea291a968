/*
 * Turns a JSON scene or template document into game objects in three passes over one plan.
 * Planning expands templates and records objects, components and pointers to field values in the
 * JSON. Checking reads each value while nothing is built, and building creates the objects, sets
 * their fields and activates the roots. Errors found in the first two passes therefore leave no
 * objects behind. The passes share the list of planned objects, where a parent stands before its
 * children, and the id scopes in which references are looked up.
 */
#include "engine/serial/scene_document.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"

namespace engine {

namespace {

using json_detail::EqualsIgnoreAsciiCase;
using json_detail::FindMember;

// One field value a document sets, with where an error in it points and the scope its ids are read in.
struct FieldValue {
    const FieldInfo* field = nullptr;
    // Points into the JSON of the scene or of a template, so that JSON has to outlive the plan.
    const Json* value = nullptr;
    int scope = 0;
    std::string document;
    std::string label;
    // The path before the field's name: "Text." or "overrides.Content/Title.Text.".
    std::string prefix;
};

// One component to add to an object. `fields` holds at most one value per FieldInfo, because
// AddFieldValues overwrites an earlier one, and `built` is null until Create adds the component.
struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;
    Component* built = nullptr;
};

// One object of the hierarchy with its templates already expanded. Its index in the loader's list
// is its identity: parents and id tables store that index, since pointers would break when the
// list grows.
struct ObjectPlan {
    std::string id;
    // How errors name the object: its id, else the path of names from its root.
    std::string label;
    // The document that declares the object (a template's path for the objects of an instance).
    std::string document;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Tells a chosen layer 0 from one nobody set, so that a default fills only what is still open.
    // `tagSet` does the same for the tag.
    bool layerSet = false;
    bool tagSet = false;
    bool active = true;
    // Left empty, these three keep whatever the new object's Transform starts with.
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    std::optional<Vector3> scale;
    // Index of the parent, or -1 for a root. Parents are planned first, so it is lower than the
    // object's own index.
    int parent = -1;
    std::vector<ComponentPlan> components;
    GameObject* built = nullptr;
};

// A reference after parsing. The plain value "door" gives an id alone, while
// {"object":"door","type":"Text","index":1} also picks the second Text on that object. A null type
// means that no component was named.
struct ReferenceParts {
    std::string id;
    const TypeInfo* type = nullptr;
    int index = 0;
};

// What a document sets for every object of its own that does not set it (templates' objects included,
// unless the template or its object sets it).
struct DocumentDefaults {
    std::optional<int> layer;
    std::optional<std::string> tag;
};

// Where objects are being planned: the id scope (one per document and per template instance), the
// document, the prefix of error labels inside an instance, and the defaults in force.
struct PlanContext {
    int scope = 0;
    std::string document;
    std::string labelPrefix;
    DocumentDefaults defaults;
    // Planning the root object of a template instance.
    bool atTemplateRoot = false;
};

// Names match without regard to ASCII case. The first unknown key is thrown as the path of the
// error, which an enclosing At extends to the full path.
void RequireKnownMembers(const Json& object, std::initializer_list<const char*> names) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || EqualsIgnoreAsciiCase(it.key(), name);
        if (!known) throw JsonParseError("unknown member", it.key());
    }
}

// An integer becomes its digits, so 7 and "7" name the same object. A number written as 7.0, a
// bool or a list is a mismatch.
std::string IdText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    json_detail::ThrowMismatch("an object id", value);
}

// Serves one load of one document: Plan, then CheckFields, then Build. It is also the read context
// handed to the field readers, so a reference met deep inside a value comes back to the Resolve
// methods here. `checking` tells those whether built objects exist yet.
class DocumentLoader final : public DocumentReadContext {
  public:
    // Keeps a reference to the document and no copy, so the caller has to hold it until the loader
    // is done.
    DocumentLoader(const Json& document, std::string_view name) : _document(document), _name(name) {
        rejectUnknownMembers = true;
        // The document itself opens the chain, so a template that includes it again under the same
        // name is caught.
        _chain.push_back(_name);
    }

    // Reads the shape of the document: objects, their settings, component types and field names, with
    // every template instance expanded.
    void Plan() {
        PlanContext context;
        context.scope = NewScope();
        context.document = _name;
        // The range is evaluated once before the loop starts, so context.defaults is complete when
        // the first object is planned, wherever "defaults" stands in the document.
        for (const Json* objects : ReadDocumentShape(_document, _name, context.defaults)) {
            for (const Json& object : *objects) PlanObject(object, -1, "", context);
        }
    }

    // Every field value read into scratch values, every reference checked against the plan.
    void CheckFields() {
        // From here on the resolvers verify ids and type names and return null pointers.
        // field.check is used because there is no component yet that field.read could write to.
        checking = true;
        ForEachField(
            [this](const FieldInfo& field, const Json& value, ComponentPlan&) { field.check(value, *this); });
    }

    // A template instance counts once at most: its root takes the parent of the entry, and its
    // other objects have a parent inside it.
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
            // All objects and components exist before the first field is set, so a reference may
            // point to something further down the document.
            for (ObjectPlan& plan : _objects) {
                GameObject& object = Create(plan, scene, parent);
                if (plan.parent < 0) roots.push_back(&object);
            }
            ForEachField([this](const FieldInfo& field, const Json& value, ComponentPlan& component) {
                SetField(field, value, component);
            });
        } catch (...) {
            // Only roots are listed, as the other objects hang below them. The last one created
            // goes first, and the original error is then passed on.
            for (auto it = roots.rbegin(); it != roots.rend(); ++it) Object::DestroyImmediate(*it);
            throw;
        }
        // `roots` follows the order of the plan, so one counter pairs the two lists: with parents
        // -1, 0, -1 the third object is roots[1]. Children received their own flag in Create.
        for (std::size_t i = 0, root = 0; i < _objects.size(); ++i) {
            if (_objects[i].parent < 0) roots[root++]->SetActive(_objects[i].active);
        }
        return roots;
    }

    // The id is looked up in both passes, so an unknown one fails before anything is built. Naming
    // a type is refused even when the object exists.
    GameObject* ResolveObject(const Json& reference) override {
        ReferenceParts parts = ParseReference(reference);
        if (parts.type != nullptr) throw JsonParseError("a component is named where an object is expected");
        ObjectPlan& plan = ObjectById(parts.id);
        return checking ? nullptr : plan.built;
    }

    Component* ResolveComponent(const Json& reference, ComponentFilter fits) override {
        ReferenceParts parts = ParseReference(reference);
        ObjectPlan& plan = ObjectById(parts.id);
        // While checking, the id and the type name have been verified, but no component exists to
        // be searched. Whether the object has the wanted component is decided in Build.
        if (checking) return nullptr;
        Component* found = NthComponent(*plan.built, parts, fits);
        if (found == nullptr) {
            std::string what = parts.type != nullptr ? parts.type->name : "component of the field's type";
            std::string at = parts.index > 0 ? " at index " + std::to_string(parts.index) : "";
            throw JsonParseError("object \"" + parts.id + "\" has no " + what + at);
        }
        // Without a named type NthComponent has already chosen by `fits`, so this fails only for a
        // named one, and parts.type can be used in the message.
        if (!fits(*found)) {
            throw JsonParseError("the " + parts.type->name + " on object \"" + parts.id +
                                 "\" is not of the field's type");
        }
        return found;
    }

    // Takes no filter, as the target carries its type next to the pointer. The type is thus filled
    // in during the checking pass, when the pointer is still null.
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
    // The ids of one document or of one template instance. Each instance gets its own, so two
    // copies of a template in one scene can repeat the same ids without a clash.
    struct Scope {
        std::unordered_map<std::string, std::size_t> ids;
        // An id naming a template instance: the scope of that template's own ids. Kept per id, not per
        // object, because a template whose root is itself an instance has one root object named by
        // two ids, each opening its own template's scope.
        std::unordered_map<std::string, int> instanceScopes;
    };

    [[noreturn]] void Fail(const std::string& object, const std::string& field,
                           const std::string& reason) const {
        throw DocumentError(_name, object, field, reason);
    }
    [[noreturn]] static void Fail(const std::string& document, const std::string& object,
                                  const std::string& field, const std::string& reason) {
        throw DocumentError(document, object, field, reason);
    }

    // Runs `read` inside the path of `field`, turning a parse error into a document error naming
    // `document` and `object`.
    template <class F>
    static void At(const std::string& document, const std::string& object, const std::string& field,
                   F&& read) {
        try {
            read();
        } catch (const JsonParseError& error) {
            // Joins the two paths: "transform" and "position" give "transform.position", while
            // "Text.items" and "[2]" give "Text.items[2]" without a dot. If one side is empty the
            // other stands alone.
            std::string path = error.path().empty()          ? field
                               : field.empty()               ? error.path()
                               : error.path().front() == '[' ? field + error.path()
                                                             : field + "." + error.path();
            Fail(document, object, path, error.reason());
        }
    }
    template <class F>
    static void At(const ObjectPlan& object, const std::string& field, F&& read) {
        At(object.document, object.label, field, std::forward<F>(read));
    }

    // Returns an index and no reference, because adding a scope may move the earlier ones.
    int NewScope() {
        _scopes.emplace_back();
        return static_cast<int>(_scopes.size()) - 1;
    }

    // The lists of root objects of a scene or template document (one list), after its "defaults" are read
    // over `defaults`.
    static std::vector<const Json*> ReadDocumentShape(const Json& document, const std::string& name,
                                                      DocumentDefaults& defaults) {
        if (!document.is_object()) Fail(name, "", "", "a document is a JSON object");
        for (auto it = document.begin(); it != document.end(); ++it) {
            if (!EqualsIgnoreAsciiCase(it.key(), "objects") && !EqualsIgnoreAsciiCase(it.key(), "defaults")) {
                Fail(name, "", it.key(), "unknown member");
            }
        }
        // `defaults` arrives with the values of the surrounding document. Only members that are
        // present and not null overwrite them, so the rest carry through.
        if (const Json* given = FindMember(document, "defaults"); given != nullptr && !given->is_null()) {
            At(name, "", "defaults", [&] {
                if (!given->is_object()) json_detail::ThrowMismatch("an object", *given);
                RequireKnownMembers(*given, {"layer", "tag"});
                if (const Json* layer = FindMember(*given, "layer"); layer != nullptr && !layer->is_null()) {
                    json_detail::AtMember("layer", [&] { defaults.layer = ReadLayer(*layer); });
                }
                if (const Json* tag = FindMember(*given, "tag"); tag != nullptr && !tag->is_null()) {
                    json_detail::AtMember("tag", [&] { defaults.tag = json_detail::ReadText(*tag); });
                }
            });
        }
        const Json* objects = FindMember(document, "objects");
        if (objects == nullptr || !objects->is_array())
            Fail(name, "", "objects", "a document needs a list of objects");
        // Points into `document`, which must stay alive and unchanged while the list is used.
        return {objects};
    }

    // Plans one object entry (and its subtree) and returns its index.
    int PlanObject(const Json& json, int parent, const std::string& parentPath, const PlanContext& context) {
        // Names the place in errors until the id and name are read: "objects" at the top,
        // "Canvas/children" below Canvas, with the instance's prefix in front inside a template.
        const std::string provisional =
            context.labelPrefix + (parentPath.empty() ? "objects" : parentPath + "/children");
        if (!json.is_object()) Fail(context.document, provisional, "", "an object entry is a JSON object");

        ObjectPlan plan;
        plan.parent = parent;
        plan.document = context.document;
        plan.label = provisional;
        // The presence of the member decides which kind of entry this is; its value is read in
        // PlanInstance.
        const bool instance = FindMember(json, "template") != nullptr;
        if (const Json* id = FindMember(json, "id"); id != nullptr && !id->is_null()) {
            At(plan, "id", [&] { plan.id = IdText(*id); });
            if (plan.id.empty()) Fail(context.document, provisional, "id", "an id is not empty");
            // Ids are unique within a scope only. An object enters its id before its children are
            // planned, so a child that repeats it is caught too.
            if (_scopes[static_cast<std::size_t>(context.scope)].ids.contains(plan.id)) {
                Fail(context.document, context.labelPrefix + plan.id, "id", "the id is used twice");
            }
        }
        // An id doubles as the name until a name is read.
        plan.name = plan.id.empty() ? "GameObject" : plan.id;
        const std::string path = parentPath.empty() ? std::string() : parentPath + "/";
        // An object with id "hp" is labelled "hp". One without an id and named Bar below Canvas
        // becomes "Canvas/Bar". Inside an instance labelled "hud" the first would be "hud/hp".
        plan.label = context.labelPrefix + (plan.id.empty() ? path + plan.name : plan.id);
        if (const Json* name = FindMember(json, "name"); name != nullptr && !name->is_null()) {
            At(plan, "name", [&] { plan.name = json_detail::ReadText(*name); });
            if (plan.id.empty()) plan.label = context.labelPrefix + path + plan.name;
        }

        // Comes before the check of member names, because an instance entry also allows "template"
        // and "overrides".
        if (instance) return PlanInstance(json, std::move(plan), path, context);

        At(plan, "", [&] {
            RequireKnownMembers(
                json, {"id", "name", "tag", "layer", "active", "transform", "components", "children"});
        });
        ReadObjectMembers(json, plan, plan.document, plan.label, "", context);
        // Runs after the object's own members, so a default never replaces a value the object
        // gave.
        ApplyDefaults(plan, context.defaults);

        // Fixed before the children are planned, which gives every child a higher index than its
        // parent. Create and FindByPath depend on that.
        const int index = static_cast<int>(_objects.size());
        if (!plan.id.empty()) {
            _scopes[static_cast<std::size_t>(context.scope)].ids.emplace(plan.id,
                                                                         static_cast<std::size_t>(index));
        }
        _objects.push_back(std::move(plan));
        if (context.atTemplateRoot) {
            // Objects inside an instance are named from the instance, which stands for the template's root.
            PlanContext below = context;
            // Only the direct children drop the root's name from their path. Below them the path
            // grows as usual, for example "hud/Panel/Title".
            below.atTemplateRoot = false;
            PlanChildren(json, index, "", below);
        } else {
            PlanChildren(json, index, path + _objects[static_cast<std::size_t>(index)].name, context);
        }
        return index;
    }

    void PlanChildren(const Json& json, int index, const std::string& childPath, const PlanContext& context) {
        if (const Json* children = FindMember(json, "children");
            children != nullptr && !children->is_null()) {
            if (!children->is_array()) {
                Fail(context.document, _objects[static_cast<std::size_t>(index)].label, "children",
                     "expected a list of objects");
            }
            // Each call may grow _objects, so the parent is passed as an index and no reference
            // into the list is kept across the loop.
            for (const Json& child : *children) PlanObject(child, index, childPath, context);
        }
    }

    // What it fills counts as set from then on. With a template default of layer 5 and a scene
    // default of 3, the template's root gets 5 and the scene's default no longer applies to it.
    static void ApplyDefaults(ObjectPlan& plan, const DocumentDefaults& defaults) {
        if (!plan.layerSet && defaults.layer) {
            plan.layer = *defaults.layer;
            plan.layerSet = true;
        }
        if (!plan.tagSet && defaults.tag) {
            plan.tag = *defaults.tag;
            plan.tagSet = true;
        }
    }

    // The members an object entry and an override share: tag, layer, active, transform, components (the
    // components are added to the object, their fields read in `context`). Errors name `document`,
    // `label` and the member under `prefix`.
    void ReadObjectMembers(const Json& json, ObjectPlan& plan, const std::string& document,
                           const std::string& label, const std::string& prefix, const PlanContext& context) {
        // Absent and null members leave the plan as it is. That allows an instance entry or an
        // override to run over a filled plan and change only what it names. Components differ:
        // each run appends its own to those already there.
        if (const Json* tag = FindMember(json, "tag"); tag != nullptr && !tag->is_null()) {
            At(document, label, prefix + "tag", [&] { plan.tag = json_detail::ReadText(*tag); });
            plan.tagSet = true;
        }
        if (const Json* layer = FindMember(json, "layer"); layer != nullptr && !layer->is_null()) {
            At(document, label, prefix + "layer", [&] { plan.layer = ReadLayer(*layer); });
            plan.layerSet = true;
        }
        if (const Json* active = FindMember(json, "active"); active != nullptr && !active->is_null()) {
            At(document, label, prefix + "active", [&] { plan.active = json_detail::ReadBool(*active); });
        }
        if (const Json* transform = FindMember(json, "transform");
            transform != nullptr && !transform->is_null()) {
            At(document, label, prefix + "transform", [&] { ReadTransform(*transform, plan); });
        }
        if (const Json* components = FindMember(json, "components");
            components != nullptr && !components->is_null()) {
            At(document, label, prefix + "components", [&] {
                if (!components->is_array()) json_detail::ThrowMismatch("a list of components", *components);
            });
            for (std::size_t i = 0; i < components->size(); ++i) {
                const std::string at = prefix + "components[" + std::to_string(i) + "]";
                ComponentPlan component;
                At(document, label, at, [&] { component = ReadComponent((*components)[i]); });
                // ReadComponent has made sure that this is an object. The values are recorded here
                // because they need the label and scope of the document that wrote them.
                if (const Json* fields = FindMember((*components)[i], "fields");
                    fields != nullptr && !fields->is_null()) {
                    AddFieldValues(component, *fields, document, label, "", context.scope);
                }
                plan.components.push_back(std::move(component));
            }
        }
    }

    // Records the values of `fields` for `component`; a later value of a field replaces an earlier one.
    static void AddFieldValues(ComponentPlan& component, const Json& fields, const std::string& document,
                               const std::string& label, const std::string& prefix, int scope) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldInfo* field = component.type->FindField(it.key());
            if (field == nullptr)
                Fail(document, label, prefix + component.type->name + "." + it.key(), "unknown field");
            FieldValue value{field, &it.value(), scope, document, label, prefix + component.type->name + "."};
            // Compared by FieldInfo and not by the key's text. The whole record is replaced in its
            // place, so an overriding value brings its own scope, document and label, while the
            // order of setting stays that of the first mention.
            auto same = std::find_if(component.fields.begin(), component.fields.end(),
                                     [&](const FieldValue& v) { return v.field == field; });
            if (same != component.fields.end()) {
                *same = std::move(value);
            } else {
                component.fields.push_back(std::move(value));
            }
        }
    }

    // An instance entry: the template's root planned in a scope of its own, then the entry's own name, id,
    // settings, added components, overrides and added children applied over it.
    int PlanInstance(const Json& json, ObjectPlan entry, const std::string& path,
                     const PlanContext& context) {
        const std::string& document = context.document;
        std::string label = entry.label;
        At(document, label, "", [&] {
            RequireKnownMembers(json, {"template", "id", "name", "tag", "layer", "active", "transform",
                                       "components", "children", "overrides"});
        });
        std::string templatePath;
        At(document, label, "template",
           [&] { templatePath = json_detail::ReadText(*FindMember(json, "template")); });
        std::shared_ptr<Template> asset;
        try {
            asset = AssetDatabase::Get().Load<Template>(templatePath);
        } catch (const DocumentError& error) {
            // An error about the template as a whole is reported at this entry, with the
            // template's path in the text. One that names an object or field, or comes from a
            // further document, is more exact and passes on unchanged.
            if (error.document() != templatePath || !error.object().empty() || !error.field().empty()) throw;
            Fail(document, label, "template", "\"" + templatePath + "\": " + error.reason());
        }
        // Named by neither id nor name, the instance is known by its template root's name.
        if (entry.id.empty() && FindMember(json, "name") == nullptr) {
            // Used for the label only. The planned object keeps the name from the template, as
            // that is replaced further down only when the entry has a name member.
            entry.name = TemplateRootName(asset->document());
            label = context.labelPrefix + path + entry.name;
        }
        // The chain holds just the documents being expanded at the moment, so using a template
        // twice side by side is no cycle. If a includes b and b includes a, the message ends in "a
        // -> b -> a". The test has to come before PlanObject, or the expansion would not end.
        if (std::find(_chain.begin(), _chain.end(), templatePath) != _chain.end()) {
            std::string chain;
            for (const std::string& step : _chain) chain += step + " -> ";
            Fail(document, label, "template", "templates include each other: " + chain + templatePath);
        }
        // The plan points into the template's JSON, so the loader shares ownership of it until the
        // last pass is over.
        _templates.push_back(asset);

        PlanContext inner;
        inner.scope = NewScope();
        inner.document = templatePath;
        inner.labelPrefix = label + "/";
        // Starts from the defaults in force outside, and ReadDocumentShape then overwrites those
        // the template sets itself. A value on the object comes first, then the template's
        // default, then the outer one.
        inner.defaults = context.defaults;
        inner.atTemplateRoot = true;
        const std::vector<const Json*> lists =
            ReadDocumentShape(asset->document(), templatePath, inner.defaults);
        // The entry stands for a single object and gives it a parent, an id and settings, which
        // would be ambiguous with two roots.
        if (lists.front()->size() != 1)
            Fail(templatePath, "", "objects", "a template has exactly one root object");
        _chain.push_back(templatePath);
        // The template's root takes the entry's parent directly; no extra object is made for the
        // instance.
        const int root = PlanObject(lists.front()->front(), entry.parent, "", inner);
        _chain.pop_back();

        {
            // The block ends the life of this reference before the added children are planned, as
            // they may move the elements of _objects.
            ObjectPlan& plan = _objects[static_cast<std::size_t>(root)];
            plan.label = label;
            // The id the root has inside the template remains in the inner scope, where the
            // template's own references find it.
            plan.id = entry.id;
            // An id alone does not rename the object, although PlanObject put it into entry.name.
            if (FindMember(json, "name") != nullptr) plan.name = entry.name;
            // Runs after the template was planned, so the entry's values win. Added components
            // come after the template's, and ids in their fields are read in the outer scope.
            ReadObjectMembers(json, plan, document, label, "", context);
            if (!plan.layerSet && context.defaults.layer) plan.layer = *context.defaults.layer;
            if (!plan.tagSet && context.defaults.tag) plan.tag = *context.defaults.tag;
        }
        if (!entry.id.empty()) {
            Scope& scope = _scopes[static_cast<std::size_t>(context.scope)];
            // The id is entered as an object and also as a way into the template: "hud" finds the
            // root, and "hud/title" looks for title in the inner scope.
            scope.ids.emplace(entry.id, static_cast<std::size_t>(root));
            scope.instanceScopes.emplace(entry.id, inner.scope);
        }
        if (const Json* overrides = FindMember(json, "overrides");
            overrides != nullptr && !overrides->is_null()) {
            // Stands after the entry's own components, so an override of "." reaches those too,
            // and before the added children, so a path meets only objects of the template.
            ApplyOverrides(*overrides, root, context, label);
        }
        // Reads the name again because the entry or an override may have changed it; labels of the
        // added children show the final one.
        PlanChildren(json, root, path + _objects[static_cast<std::size_t>(root)].name, context);
        return root;
    }

    // Runs before the shape of the template has been checked, so a malformed document gives the
    // fallback name here and its error comes from ReadDocumentShape afterwards.
    static std::string TemplateRootName(const Json& document) {
        const Json* objects = document.is_object() ? FindMember(document, "objects") : nullptr;
        if (objects == nullptr || !objects->is_array() || objects->empty() || !objects->front().is_object()) {
            return "GameObject";
        }
        const Json& root = objects->front();
        // A name goes before an id, the same precedence that PlanObject applies.
        for (const char* member : {"name", "id"}) {
            const Json* value = FindMember(root, member);
            if (value != nullptr && value->is_string()) return value->get<std::string>();
        }
        return "GameObject";
    }

    // "overrides": {"<path of names in the template>": {"name": ..., "active": ..., "<Type>": {fields}}};
    // "." is the instance's root. Paths are the template's names, before any override renames them.
    void ApplyOverrides(const Json& overrides, int root, const PlanContext& context,
                        const std::string& label) {
        if (!overrides.is_object()) {
            Fail(context.document, label, "overrides", "expected an object of object paths");
        }
        // All paths are resolved before any override is applied. Done one at a time, an override
        // that renames Panel to Menu would make a later key "Panel/Title" miss its object.
        std::vector<std::pair<int, Json::const_iterator>> targets;
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            const int target = FindByPath(root, it.key());
            if (target < 0)
                Fail(context.document, label, "overrides." + it.key(),
                     "no object at this path in the template");
            targets.emplace_back(target, it);
        }
        for (const auto& [target, it] : targets) {
            const std::string prefix = "overrides." + it.key() + ".";
            const Json& value = it.value();
            if (!value.is_object())
                Fail(context.document, label, "overrides." + it.key(), "expected an object");
            ObjectPlan& plan = _objects[static_cast<std::size_t>(target)];
            // Sorts the keys into three groups: the name is set at once, the members shared with
            // object entries are left to ReadObjectMembers below, and any other key has to be a
            // component type.
            for (auto member = value.begin(); member != value.end(); ++member) {
                const std::string& key = member.key();
                if (EqualsIgnoreAsciiCase(key, "name")) {
                    At(context.document, label, prefix + key,
                       [&] { plan.name = json_detail::ReadText(*member); });
                    continue;
                }
                bool objectMember = false;
                for (const char* known : {"tag", "layer", "active", "transform", "components"}) {
                    objectMember = objectMember || EqualsIgnoreAsciiCase(key, known);
                }
                if (objectMember) continue;
                OverrideComponent(plan, key, *member, context, label, prefix);
            }
            // Comes after the type keys, so those reach only components that were there before. A
            // component added by this override takes its fields from its own entry.
            ReadObjectMembers(value, plan, context.document, label, prefix, context);
        }
    }

    // Replaces field values of a component the object already has and never adds one. A bare type
    // means the first such component, so "Text" and "Text[0]" are the same.
    void OverrideComponent(ObjectPlan& plan, const std::string& key, const Json& fields,
                           const PlanContext& context, const std::string& label, const std::string& prefix) {
        std::string typeName = key;
        int index = 0;
        if (const auto open = key.find('['); open != std::string::npos && key.back() == ']') {
            typeName = key.substr(0, open);
            // For "Text[1]" the bracket is at 4 and the length is 7, which leaves one character
            // from position 5.
            const std::string digits = key.substr(open + 1, key.size() - open - 2);
            // At most four digits are let through, so the number stays at or below 9999 and stoi
            // cannot overflow.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
                digits.size() > 4) {
                Fail(context.document, label, prefix + key, "expected a component type, or Type[index]");
            }
            index = std::stoi(digits);
        }
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (type == nullptr || type->kind != TypeKind::Component) {
            Fail(context.document, label, prefix + key, "unknown member");
        }
        int seen = 0;
        ComponentPlan* component = nullptr;
        for (ComponentPlan& candidate : plan.components) {
            // `seen` advances only for a component of this type, because && stops before it
            // otherwise. With Text, Image, Text and index 1 the third component is chosen. The
            // type has to be the same one, whereas NthComponent goes by cast.
            if (candidate.type == type && seen++ == index) {
                component = &candidate;
                break;
            }
        }
        if (component == nullptr) {
            Fail(context.document, label, prefix + key,
                 "the object \"" + plan.name + "\" has no " + typeName +
                     (index > 0 ? " at index " + std::to_string(index) : ""));
        }
        if (!fields.is_object()) Fail(context.document, label, prefix + key, "expected an object of fields");
        // Passes the scope of the entry, so ids written in an override belong to the document that
        // contains it and not to the template.
        AddFieldValues(*component, fields, context.document, label, prefix, context.scope);
    }

    // The object at `path` (names joined by '/') below `root`, "." or "" for the root; -1 when none.
    int FindByPath(int root, std::string_view path) const {
        if (path.empty() || path == ".") return root;
        int current = root;
        std::size_t begin = 0;
        // The comparison admits a last empty part: "Panel/" asks for a child of Panel with an
        // empty name. After the final part `begin` is one past the length, which ends the loop.
        while (begin <= path.size()) {
            const std::size_t slash = std::min(path.find('/', begin), path.size());
            const std::string_view part = path.substr(begin, slash - begin);
            int next = -1;
            // Children stand after their parent in the list, so the search starts right behind it.
            // Among siblings of the same name the first one planned is taken.
            for (std::size_t i = static_cast<std::size_t>(current) + 1; i < _objects.size(); ++i) {
                if (_objects[i].parent == current && _objects[i].name == part) {
                    next = static_cast<int>(i);
                    break;
                }
            }
            if (next < 0) return -1;
            current = next;
            begin = slash + 1;
        }
        return current;
    }

    // Text is looked up as a layer name, and a negative answer means that there is none. Anything
    // else is read as an integer from 0 to kLayerCount - 1.
    static int ReadLayer(const Json& value) {
        if (value.is_string()) {
            const auto& name = value.get_ref<const std::string&>();
            int layer = LayerMask::NameToLayer(name);
            if (layer < 0) throw JsonParseError("unknown layer \"" + name + "\"");
            return layer;
        }
        return static_cast<int>(json_detail::ReadSigned(value, 0, LayerMask::kLayerCount - 1));
    }

    // Each part is read into a local and stored only after it was read in full. Parts that are
    // absent or null stay empty in the plan.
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
            // Begins at one, so a component that the codec leaves unwritten keeps 1 and does not
            // flatten the object.
            Vector3 value = Vector3::one();
            json_detail::AtMember("scale", [&] { JsonCodec<Vector3>::Read(*scale, value, *this); });
            plan.scale = value;
        }
    }

    // Settles what can be known without an object: that the type exists, is a component and can be
    // added. Error paths are relative to the component, and the caller's At turns "type" into
    // "components[0].type".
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
        // A type without addComponent cannot be created from a document. Transform gets a message
        // of its own, as its values are given through the "transform" member.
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
                // Thrown inside AtMember so that the error points at "fields" and not at the
                // component as a whole.
                json_detail::AtMember("fields", [&] { json_detail::ThrowMismatch("an object", *fields); });
            }
        }
        return plan;
    }

    void SetField(const FieldInfo& field, const Json& value, ComponentPlan& component) {
        // The reader takes a void pointer, so the address must come from the type's own cast; a
        // base class need not start where the whole object does.
        void* target = component.type->cast(*component.built);
        if (!field.rebind) {
            field.read(target, value, *this);
            return;
        }
        // What a scene event was bound to is kept, so a copy of this component can be bound to its own
        // subtree.
        std::vector<ResolvedBinding> bindings;
        // Points to a local list, so it is cleared on both ways out. Left set, it would have a
        // later field write through a dangling pointer.
        recordedBindings = &bindings;
        try {
            field.read(target, value, *this);
        } catch (...) {
            recordedBindings = nullptr;
            throw;
        }
        recordedBindings = nullptr;
        // Reached only after a complete read, so a field that failed leaves no record.
        TypeRegistry::Get().RecordBindings(*component.built, field.name, std::move(bindings));
    }

    // Calls `visit` for every field value of every component, in document order, with the document error
    // naming the document, the object and "Type.field...", and ids read in the value's scope.
    template <class F>
    void ForEachField(F visit) {
        for (ObjectPlan& object : _objects) {
            for (ComponentPlan& component : object.components) {
                for (const FieldValue& value : component.fields) {
                    // Set for each value, as one component can mix sources: values from the
                    // template use its ids, and those from an override use the ids of the outer
                    // document.
                    _scope = value.scope;
                    At(value.document, value.label, value.prefix + value.field->name,
                       [&] { visit(*value.field, *value.value, component); });
                }
            }
        }
    }

    GameObject& Create(ObjectPlan& plan, Scene* scene, Transform* parent) {
        GameObject* object = nullptr;
        if (plan.parent >= 0) {
            // The parent stands earlier in the plan, so its object exists by now. The child can
            // take its own flag at once, because its root is still inactive.
            object = &GameObject::Create(plan.name, *_objects[static_cast<std::size_t>(plan.parent)].built);
            object->SetActive(plan.active);
        } else {
            object =
                scene != nullptr ? &scene->CreateObject(plan.name) : &GameObject::Create(plan.name, parent);
            // Roots stay inactive until every field is set, so no callback sees a half-wired object.
            object->SetActive(false);
        }
        // Needed by children created later and by references resolved while the fields are set.
        plan.built = object;
        object->SetTag(plan.tag);
        object->SetLayer(plan.layer);
        Transform& transform = object->transform();
        if (plan.position) transform.SetLocalPosition(*plan.position);
        if (plan.rotation) transform.SetLocalRotation(*plan.rotation);
        if (plan.scale) transform.SetLocalScale(*plan.scale);
        for (ComponentPlan& component : plan.components) {
            // Fields are not set here, since they may refer to objects that do not exist yet.
            // SetField later writes through this pointer.
            component.built = &component.type->addComponent(*object);
            if (!component.enabled) component.built->SetEnabled(false);
        }
        return *object;
    }

    ReferenceParts ParseReference(const Json& reference) {
        ReferenceParts parts;
        // Anything that is not an object is the short form, an id alone.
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
                // Tested while parsing, so a wrong type name is already reported by the checking
                // pass.
                if (parts.type == nullptr || parts.type->kind != TypeKind::Component) {
                    throw JsonParseError("unknown component type \"" + typeName + "\"");
                }
            });
        }
        if (const Json* index = FindMember(reference, "index"); index != nullptr && !index->is_null()) {
            json_detail::AtMember("index", [&] {
                // The upper bound of 1048576 keeps the converted value well inside an int.
                parts.index = static_cast<int>(json_detail::ReadSigned(*index, 0, 1 << 20));
            });
            // An index counts components of a named type, so without one it has no meaning and is
            // refused.
            if (parts.type == nullptr) throw JsonParseError("an index needs the component's type", "index");
        }
        return parts;
    }

    // An id in the current scope; "instance/inner" reaches an id inside a template instance.
    ObjectPlan& ObjectById(const std::string& id) {
        const auto& ids = _scopes[static_cast<std::size_t>(_scope)].ids;
        // The whole text is tried first, so an id that itself contains a slash is still found.
        if (auto found = ids.find(id); found != ids.end()) return _objects[found->second];
        int scope = _scope;
        std::size_t begin = 0;
        // Follows "hud/bar/title" one part at a time: hud opens its template's scope, bar opens
        // another inside it, and title is looked up there. A part that names a plain object cannot
        // be entered, so anything after it ends as an unknown id.
        while (true) {
            const std::size_t slash = id.find('/', begin);
            const Scope& scoped = _scopes[static_cast<std::size_t>(scope)];
            const std::string part =
                id.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
            auto found = scoped.ids.find(part);
            if (found == scoped.ids.end()) break;
            if (slash == std::string::npos) return _objects[found->second];
            auto inner = scoped.instanceScopes.find(part);
            if (inner == scoped.instanceScopes.end()) break;
            scope = inner->second;
            begin = slash + 1;
        }
        throw JsonParseError("unknown object id \"" + id + "\"");
    }

    // The index-th component on `object` of the named type, or when none is named, of those `fits` accepts.
    static Component* NthComponent(GameObject& object, const ReferenceParts& parts, ComponentFilter fits) {
        // Counts in the order in which the object lists its components. Without a named type the
        // index is 0, as ParseReference allows no other, so the first one that `fits` accepts is
        // returned; a null filter accepts them all.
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
    // Grows during Plan only. The later passes keep references to its elements, so nothing may be
    // added after that.
    std::vector<ObjectPlan> _objects;
    std::vector<Scope> _scopes;
    // The scope references are read in while field values are visited.
    int _scope = 0;
    // The documents being expanded, outermost first: a template already on it is a cycle.
    std::vector<std::string> _chain;
    std::vector<std::shared_ptr<Template>> _templates;
};

}  // namespace

// Runs the first two passes only, so no object is created whether it returns or throws.
void SceneDocument::Check(const Json& document, std::string_view name) {
    DocumentLoader loader(document, name);
    loader.Plan();
    loader.CheckFields();
}

// Plans the document anew at each call, so calls do not share any planned or built state.
std::vector<GameObject*> SceneDocument::Build(const Json& document, std::string_view name, Scene& scene) {
    DocumentLoader loader(document, name);
    loader.Plan();
    loader.CheckFields();
    return loader.Build(&scene, nullptr);
}

GameObject& SceneDocument::Instantiate(const Json& document, std::string_view name, Transform* parent) {
    DocumentLoader loader(document, name);
    loader.Plan();
    // Tested before anything is built, and it guarantees that the list returned by Build has a
    // front element.
    if (loader.RootCount() != 1) {
        throw DocumentError(std::string(name), "", "objects", "a template has exactly one root object");
    }
    loader.CheckFields();
    return *loader.Build(nullptr, parent).front();
}

SceneBuilder SceneDocument::MakeBuilder(Json document, std::string name) {
    // Checks at once, so a faulty document throws here and not when the builder is called later.
    Check(document, name);
    // Copies of the builder share this one document. It also keeps the JSON alive while Build
    // holds pointers into it.
    auto shared = std::make_shared<const Json>(std::move(document));
    return [shared, name = std::move(name)](Scene& scene) {
        try {
            Build(*shared, name, scene);
        } catch (const DocumentError& error) {
            // Some errors appear only while building, such as a reference to a component that its
            // object does not have. Such an error is logged here and does not reach the caller of
            // the builder.
            Log::Error(error.what());
        }
    };
}

void SceneDocument::InstallSceneResolver() {
    SceneManager::SetSceneResolver([](std::string_view sceneName) -> SceneBuilder {
        const std::string path = "scenes/" + std::string(sceneName);
        auto& database = AssetDatabase::Get();
        // A missing scene file gives an empty builder without a message. A faulty document gives
        // one too, but its error is logged first.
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
    // The pointer returned by Load is a temporary that lasts until the end of this expression, so
    // the template's JSON stays alive during the whole call.
    return AssetDatabase::Get().Load<Template>(path)->Instantiate(parent);
}

GameObject& Template::Instantiate(Transform* parent) const {
    return SceneDocument::Instantiate(document(), path(), parent);
}

}  // namespace engine
