/*
 * Keeps the type entries that documents look up by name or by C++ type, and carries references and
 * scene-event bindings over to instantiated copies. An entry is owned by one list, and two indexes
 * point into it, so the three are filled and cleared together. After an instantiate, the installed
 * hook remaps the copy's reference fields, then looks up the bindings recorded for its original,
 * redirects them and records them for the copy. A process-state reset empties the registry, after
 * which types must be registered again.
 */
#include "engine/serial/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/process_state.h"

namespace engine {

// An exact match wins even when a case-insensitive one came earlier. With fields "Level" and
// "level", the name "level" finds the second, while "LEVEL" finds the first.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    const FieldInfo* caseless = nullptr;
    for (const FieldInfo& field : fields) {
        if (field.name == fieldName) return &field;
        if (caseless == nullptr && json_detail::EqualsIgnoreAsciiCase(field.name, fieldName))
            caseless = &field;
    }
    return caseless;
}

// Matches as FindField does. The result points at the shared_ptr inside the list, so a caller that
// keeps the operation should copy the shared_ptr and not the pointer to it.
const std::shared_ptr<const OperationInfo>* TypeInfo::FindOperation(std::string_view operationName) const {
    const std::shared_ptr<const OperationInfo>* caseless = nullptr;
    for (const auto& operation : operations) {
        if (operation->name == operationName) return &operation;
        if (caseless == nullptr && json_detail::EqualsIgnoreAsciiCase(operation->name, operationName)) {
            caseless = &operation;
        }
    }
    return caseless;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    // A function-local static runs its initialiser once, so the reset hook is added on the first
    // call and not on later ones.
    static const bool resettable = [] {
        AddProcessStateReset("engine.serial.TypeRegistry", [] { registry.Clear(); });
        return true;
    }();
    (void)resettable;
    return registry;
}

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto byName = _byName.find(info->name);
    if (byName != _byName.end()) {
        // A repeated registration returns the entry already stored and discards the new one, so
        // earlier references stay good.
        if (byName->second->type == info->type) return *byName->second;
        throw std::logic_error("type name \"" + info->name + "\" is already registered for " +
                               NameOf(byName->second->type));
    }
    // Both conflict checks come before any insertion, so a throw leaves the list and the indexes
    // as they were.
    auto byType = _byType.find(info->type);
    if (byType != _byType.end()) {
        throw std::logic_error(NameOf(info->type) + " is already registered as \"" + byType->second->name +
                               "\", not \"" + info->name + "\"");
    }
    // The raw pointer is taken before the move. The entry lives on the heap, so growth of the list
    // does not move it and the indexed pointers hold until Clear.
    const TypeInfo* stored = info.get();
    _types.push_back(std::move(info));
    _byName.emplace(stored->name, stored);
    _byType.emplace(stored->type, stored);
    return *stored;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto found = _byName.find(std::string(name));
    return found == _byName.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto found = _byType.find(type);
    return found == _byType.end() ? nullptr : found->second;
}

std::string TypeRegistry::NameOf(std::type_index type) const {
    if (const TypeInfo* info = Find(type)) return info->name;
    int status = 0;
    // The demangled text is allocated with malloc and must be freed here; free accepts the null
    // that a failure returns. In that case the raw type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Built on first use and kept out of both indexes, so Find does not return this entry.
const TypeInfo& TypeRegistry::GameObjectType() {
    if (!_gameObjectType) {
        auto info = std::make_unique<TypeInfo>();
        info->name = "GameObject";
        info->kind = TypeKind::Object;
        info->type = typeid(GameObject);
        info->cast = [](Object& object) -> void* { return dynamic_cast<GameObject*>(&object); };
        Fields<GameObject> operations;
        operations.Operation("SetActive", &GameObject::SetActive);
        for (OperationInfo& operation : operations.TakeOperations()) {
            info->operations.push_back(std::make_shared<const OperationInfo>(std::move(operation)));
        }
        _gameObjectType = std::move(info);
    }
    return *_gameObjectType;
}

void TypeRegistry::InstallInstantiateRemapper() {
    if (_remapperInstalled) return;
    _remapperInstalled = true;
    AddInstantiateRemapper(
        [](const CloneMap& map, Component& copy) { TypeRegistry::Get().RemapCopy(map, copy); });
}

void TypeRegistry::RemapCopy(const CloneMap& map, Component& copy) {
    // Looks up the copy's dynamic type, so a class derived from a registered one needs its own
    // registration to be remapped.
    const TypeInfo* info = Find(std::type_index(typeid(copy)));
    if (info == nullptr || info->kind != TypeKind::Component) return;
    void* object = info->cast(copy);
    if (object == nullptr) return;
    bool rebinds = false;
    for (const FieldInfo& field : info->fields) {
        if (field.remap) field.remap(object, map);
        rebinds = rebinds || static_cast<bool>(field.rebind);
    }
    if (rebinds) RebindCopy(map, copy, *info, object);
}

void TypeRegistry::RebindCopy(const CloneMap& map, Component& copy, const TypeInfo& info, void* object) {
    // The map knows copies by original only, so the original is the bound component whose copy this is.
    const BoundFields* original = nullptr;
    // A linear search over the recorded components, which is why RemapCopy comes here only for
    // types with a rebindable field. Owners that no longer exist are skipped.
    for (const auto& [id, entry] : _bindings) {
        Component* owner = entry.owner.Get();
        if (owner != nullptr && map.Find(*owner) == &copy) {
            original = &entry;
            break;
        }
    }
    if (original == nullptr) return;
    // Works on its own list, so redirecting targets below leaves the original's bindings
    // unchanged.
    auto fields = original->fields;
    for (auto& [name, bindings] : fields) {
        for (ResolvedBinding& binding : bindings) {
            map.Remap(binding.target);
            // An argument can be an object reference too, and one into the copied subtree has to
            // follow the copy just as the target does.
            if (auto* argument = std::get_if<Ref<Object>>(&binding.argument.value)) map.Remap(*argument);
        }
        if (const FieldInfo* field = info.FindField(name); field != nullptr && field->rebind) {
            field->rebind(object, bindings);
        }
    }
    // Recording the result lets a copy of this copy be rebound in turn. It comes last because it
    // moves the bindings away.
    for (auto& [name, bindings] : fields) RecordBindings(copy, name, std::move(bindings));
}

void TypeRegistry::RecordBindings(Component& component, const std::string& field,
                                  std::vector<ResolvedBinding> bindings) {
    BoundFields& entry = _bindings[component.id()];
    entry.owner = &component;
    // Binding the same field again replaces its earlier list and does not add to it.
    for (auto& [name, kept] : entry.fields) {
        if (name == field) {
            kept = std::move(bindings);
            return;
        }
    }
    entry.fields.emplace_back(field, std::move(bindings));
    // Prunes when the table has more than doubled, plus 64, since the last prune. The first
    // happens at 65 entries; if 40 survive, the next waits for 145. This spreads the cost of the
    // full scan over many insertions.
    if (_bindings.size() > 2 * _bindingsAfterPrune + 64) {
        std::erase_if(_bindings, [](const auto& item) { return !item.second.owner.IsAlive(); });
        _bindingsAfterPrune = _bindings.size();
    }
}

void TypeRegistry::Clear() {
    // The indexes point into the entries, so they are emptied before the entries are destroyed.
    // Pointers and references handed out earlier end here.
    _byName.clear();
    _byType.clear();
    _types.clear();
    _gameObjectType.reset();
    _bindings.clear();
    _bindingsAfterPrune = 0;
    // The frame loop's remappers are cleared by the same reset, so the next registration installs ours again.
    _remapperInstalled = false;
}

void RegisterSerialTypes(TypeRegistry& registry) {
    registry.RegisterAsset<TextAsset>("TextAsset");
    registry.RegisterComponent<Transform>("Transform");
}

}  // namespace engine
