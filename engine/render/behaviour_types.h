// Registries of the script types a controller or a timeline may attach by name: state-machine
// behaviours (animator_controller.h) and clip behaviours (timeline_asset.h).
//
// In a document an attached behaviour is {"type": "<registered name>", "fields": {...}}; the fields
// are read into a prototype when the asset loads (so a fault is reported against the document), and
// every animator or timeline player gets its own copy of the prototype. Process-wide, cleared by
// ResetProcessState.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/process_state.h"
#include "engine/serial/json_model.h"

namespace engine {

// A behaviour as an asset holds it: a prototype and how to copy it for each user.
template <class Base>
struct BehaviourPrototype {
    std::string type;
    std::shared_ptr<const Base> prototype;
    std::unique_ptr<Base> (*clone)(const Base& prototype) = nullptr;

    std::unique_ptr<Base> Create() const { return prototype && clone ? clone(*prototype) : nullptr; }

    template <class T>
    static BehaviourPrototype Of(T prototype, std::string typeName = {}) {
        static_assert(std::is_base_of_v<Base, T> && std::is_copy_constructible_v<T>,
                      "a behaviour type derives from its base and is copyable (each user gets a copy)");
        BehaviourPrototype made;
        made.type = std::move(typeName);
        made.prototype = std::make_shared<const T>(std::move(prototype));
        made.clone = [](const Base& p) -> std::unique_ptr<Base> {
            return std::make_unique<T>(static_cast<const T&>(p));
        };
        return made;
    }
};

template <class Base>
class BehaviourTypes {
  public:
    using Reader = std::function<BehaviourPrototype<Base>(const Json& fields, JsonReadContext& context)>;

    static BehaviourTypes& Get() {
        static BehaviourTypes* types = [] {
            AddProcessStateReset(std::string("engine.render.behaviours.") + typeid(Base).name(),
                                 [] { Get()._readers.clear(); });
            return new BehaviourTypes();
        }();
        return *types;
    }

    template <class T>
    void Register(std::string name) {
        _readers[name] = [name](const Json& fields, JsonReadContext& context) {
            T prototype{};
            if constexpr (DescribedModel<T>) {
                JsonCodec<T>::Read(fields, prototype, context);
            } else {
                if (!fields.is_null() && !fields.empty())
                    throw JsonParseError("the behaviour type \"" + name + "\" has no fields");
            }
            return BehaviourPrototype<Base>::Of(std::move(prototype), name);
        };
    }

    const Reader* Find(std::string_view name) const {
        auto it = _readers.find(std::string(name));
        return it == _readers.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<std::string, Reader> _readers;
};

template <class Base>
struct JsonCodec<BehaviourPrototype<Base>> {
    static void Read(const Json& j, BehaviourPrototype<Base>& v, JsonReadContext& context) {
        if (j.is_null()) return;
        if (!j.is_object()) json_detail::ThrowMismatch("a behaviour {\"type\", \"fields\"}", j);
        const Json* type = json_detail::FindMember(j, "type");
        if (type == nullptr || !type->is_string()) throw JsonParseError("a behaviour needs a \"type\"");
        const auto& name = type->template get_ref<const std::string&>();
        const auto* reader = BehaviourTypes<Base>::Get().Find(name);
        if (reader == nullptr) throw JsonParseError("unknown behaviour type \"" + name + "\"");
        const Json* fields = json_detail::FindMember(j, "fields");
        static const Json none = Json::object();
        json_detail::AtMember("fields", [&] { v = (*reader)(fields ? *fields : none, context); });
    }
};

}  // namespace engine
