// The type registry: every component, data-asset and model type a document may name, registered once by
// name with the fields its Describe lists (and, for components, the operations a scene event may bind).
//
// Rules it keeps:
// - Registration is explicit: each library has a Register...Types(TypeRegistry&) function that the app
//   (and each test) calls; static-initialiser registration would be dropped by the linker.
// - Registering the same type under the same name again is a no-op, so libraries may register their
//   dependencies' types too. One name for two types, or two names for one type, is a programming error.
// - Process-wide; cleared by ResetProcessState.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/serial/data_asset.h"
#include "engine/serial/json_model.h"

namespace engine {

enum class TypeKind { Component, DataAsset, Model };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Model;
    std::type_index type{typeid(void)};
    std::vector<FieldInfo> fields;

    // Data assets: a fresh default-constructed asset, and the typed object (as void*) inside one.
    std::function<std::shared_ptr<DataAsset>()> createAsset;
    std::function<void*(DataAsset&)> assetObject;

    // Exact name first, then ASCII case-insensitive, as JSON members are matched.
    const FieldInfo* FindField(std::string_view fieldName) const;
};

class TypeRegistry {
  public:
    static TypeRegistry& Get();

    template <DataAssetType T>
    requires DescribedModel<T>
    const TypeInfo& RegisterAsset(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->kind = TypeKind::DataAsset;
        info->type = typeid(T);
        info->fields = FieldsOf<T>();
        info->createAsset = [] { return std::make_shared<T>(); };
        info->assetObject = [](DataAsset& asset) -> void* { return &dynamic_cast<T&>(asset); };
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
    // The registered name, or the compiler's name for an unregistered type (for error texts).
    std::string NameOf(std::type_index type) const;

    void Clear();

  private:
    const TypeInfo& Add(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> _types;
    std::unordered_map<std::string, const TypeInfo*> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
};

// The serial library's own types: TextAsset and Template.
void RegisterSerialTypes(TypeRegistry& registry);

}  // namespace engine
