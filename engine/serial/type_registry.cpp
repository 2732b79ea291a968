#include "engine/serial/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/process_state.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    const FieldInfo* caseless = nullptr;
    for (const FieldInfo& field : fields) {
        if (field.name == fieldName) return &field;
        if (caseless == nullptr && json_detail::EqualsIgnoreAsciiCase(field.name, fieldName))
            caseless = &field;
    }
    return caseless;
}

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
        if (byName->second->type == info->type) return *byName->second;
        throw std::logic_error("type name \"" + info->name + "\" is already registered for " +
                               NameOf(byName->second->type));
    }
    auto byType = _byType.find(info->type);
    if (byType != _byType.end()) {
        throw std::logic_error(NameOf(info->type) + " is already registered as \"" + byType->second->name +
                               "\", not \"" + info->name + "\"");
    }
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
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    std::free(demangled);
    return name;
}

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
    AddInstantiateRemapper([](const CloneMap& map, Component& copy) {
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(copy)));
        if (info == nullptr || info->kind != TypeKind::Component) return;
        void* object = info->cast(copy);
        if (object == nullptr) return;
        for (const FieldInfo& field : info->fields) {
            if (field.remap) field.remap(object, map);
        }
    });
}

void TypeRegistry::Clear() {
    _byName.clear();
    _byType.clear();
    _types.clear();
    _gameObjectType.reset();
    // The frame loop's remappers are cleared by the same reset, so the next registration installs ours again.
    _remapperInstalled = false;
}

void RegisterSerialTypes(TypeRegistry& registry) {
    registry.RegisterAsset<TextAsset>("TextAsset");
    registry.RegisterComponent<Transform>("Transform");
}

}  // namespace engine
