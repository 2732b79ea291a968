// The type registry: every component, data-asset and model type a document may name, registered once by
// name with what its Describe lists: the fields a document may set and, for components, the operations a
// scene event may bind.
//
//     class Cooldown : public engine::Component {
//       public:
//         float duration = 1.0f;
//         engine::Ref<engine::GameObject> target;
//         engine::SceneEvent<> onDone;
//         void Restart(int times);
//         static void Describe(engine::Fields<Cooldown>& f) {
//             f.Field("duration", &Cooldown::duration);
//             f.Field("target", &Cooldown::target);
//             f.Field("onDone", &Cooldown::onDone);
//             f.Operation("Restart", &Cooldown::Restart);
//         }
//     };
//     void RegisterExperimentTypes(engine::TypeRegistry& registry) {
//         registry.RegisterComponent<Cooldown>("Cooldown");
//     }
//
// Rules it keeps:
// - Registration is explicit: each library has a Register...Types(TypeRegistry&) function that the app
//   (and each test) calls; static-initialiser registration would be dropped by the linker.
// - Registering the same type under the same name again is a no-op, so libraries may register their
//   dependencies' types too. One name for two types, or two names for one type, is a programming error.
// - Instantiate: once a component type is registered, every copy Instantiate makes of a registered
//   component has its registered references into the copied subtree pointed at the copies; references
//   outside the subtree keep their targets.
// - Process-wide; cleared by ResetProcessState.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/serial/binding.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/engine_codecs.h"
#include "engine/serial/json_model.h"

namespace engine {

// Object: the entry for GameObject itself, which documents bind operations on but never create by type.
enum class TypeKind { Component, DataAsset, Model, Object };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Model;
    std::type_index type{typeid(void)};
    std::vector<FieldInfo> fields;
    // Shared so bindings keep theirs alive whatever happens to the registry.
    std::vector<std::shared_ptr<const OperationInfo>> operations;

    // Components and objects: the typed object (as void*) an Object is, or null when it is not one.
    void* (*cast)(Object& object) = nullptr;
    // Components: adds a new default one; null for a type that cannot be created (abstract).
    Component& (*addComponent)(GameObject& object) = nullptr;

    // Data assets: a fresh default-constructed asset, and the typed object (as void*) inside one.
    std::shared_ptr<DataAsset> (*createAsset)() = nullptr;
    void* (*assetObject)(DataAsset& asset) = nullptr;

    // Exact name first, then ASCII case-insensitive, as JSON members are matched.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const std::shared_ptr<const OperationInfo>* FindOperation(std::string_view operationName) const;
};

class TypeRegistry {
  public:
    static TypeRegistry& Get();

    template <class T>
    requires std::derived_from<T, Component>
    const TypeInfo& RegisterComponent(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->kind = TypeKind::Component;
        info->type = typeid(T);
        if constexpr (DescribedModel<T>) {
            info->fields = FieldsOf<T>();
            for (const OperationInfo& operation : DescriptionOf<T>().operations) {
                info->operations.push_back(std::make_shared<const OperationInfo>(operation));
            }
        }
        info->cast = [](Object& object) -> void* {
            auto* component = dynamic_cast<Component*>(&object);
            return component == nullptr ? nullptr : dynamic_cast<T*>(component);
        };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                      !std::is_same_v<T, Transform>) {
            info->addComponent = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
        }
        AddCommonComponentOperations<T>(*info);
        const TypeInfo& stored = Add(std::move(info));
        InstallInstantiateRemapper();
        return stored;
    }

    template <DataAssetType T>
    requires DescribedModel<T>
    const TypeInfo& RegisterAsset(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->kind = TypeKind::DataAsset;
        info->type = typeid(T);
        info->fields = FieldsOf<T>();
        info->createAsset = []() -> std::shared_ptr<DataAsset> { return std::make_shared<T>(); };
        info->assetObject = [](DataAsset& asset) -> void* { return dynamic_cast<T*>(&asset); };
        return Add(std::move(info));
    }

    template <DescribedModel T>
    const TypeInfo& RegisterModel(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->kind = TypeKind::Model;
        info->type = typeid(T);
        info->fields = FieldsOf<T>();
        return Add(std::move(info));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    // The entry documents bind GameObject operations through ("SetActive").
    const TypeInfo& GameObjectType();
    // The registered name, or the compiler's name for an unregistered type (for error texts).
    std::string NameOf(std::type_index type) const;

    // Keeps what a document bound to one of the component's scene-event fields: a copy Instantiate makes
    // of it is bound the same way, with targets inside the copied subtree replaced by their copies.
    void RecordBindings(Component& component, const std::string& field,
                        std::vector<ResolvedBinding> bindings);

    void Clear();

  private:
    template <class T>
    static void AddCommonComponentOperations(TypeInfo& info) {
        if (info.FindOperation("SetEnabled") != nullptr) return;
        Fields<T> common;
        common.Operation("SetEnabled", static_cast<void (T::*)(bool)>(&Component::SetEnabled));
        for (OperationInfo& operation : common.TakeOperations()) {
            info.operations.push_back(std::make_shared<const OperationInfo>(std::move(operation)));
        }
    }

    struct BoundFields {
        Ref<Component> owner;
        std::vector<std::pair<std::string, std::vector<ResolvedBinding>>> fields;
    };

    const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    void InstallInstantiateRemapper();
    void RemapCopy(const CloneMap& map, Component& copy);
    void RebindCopy(const CloneMap& map, Component& copy, const TypeInfo& info, void* object);

    std::vector<std::unique_ptr<TypeInfo>> _types;
    std::unordered_map<std::string, const TypeInfo*> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
    std::unique_ptr<TypeInfo> _gameObjectType;
    bool _remapperInstalled = false;
    // By component id; entries of destroyed components are dropped as the table grows.
    std::unordered_map<std::uint64_t, BoundFields> _bindings;
    std::size_t _bindingsAfterPrune = 0;
};

// The serial library's own types: TextAsset, Transform (for references by type).
void RegisterSerialTypes(TypeRegistry& registry);

}  // namespace engine
