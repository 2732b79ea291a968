// Scene-event bindings: the operations a document binds to a button's click, a slider's value or an
// event channel, and the constant arguments it gives them.
//
// In a document a SceneEvent field holds a list of bindings:
//     "onClick": [{"target": {"object": "panel", "type": "PanelController"}, "operation": "Show", "argument":
//     3},
//                 {"target": "door", "operation": "SetActive", "argument": false},
//                 {"target": {"object": "hud", "type": "Hud"}, "operation": "SetProgress"},
//                 null]
// - The target is an object (its operations: "SetActive") or a component of a registered type (the
//   operations its Describe lists, and "SetEnabled").
// - "argument" is the constant the operation is called with, read as its parameter's kind: bool, int,
//   float, text, a 2D vector, an object or component reference, or an asset path. Without "argument",
//   an operation taking one value gets the event's own value when the event carries exactly that type
//   (a slider's float); an operation taking nothing ignores what the event carries.
// - null is an unset entry: counted, passed over.
// - A binding whose target has been destroyed is passed over.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/document_context.h"
#include "engine/serial/engine_codecs.h"
#include "engine/serial/json_model.h"

namespace engine {

class BindingArgument {
  public:
    using Value = std::variant<std::monostate, bool, int, float, std::string, Vector2, Ref<Object>,
                               std::shared_ptr<DataAsset>>;
    Value value;

    template <class V>
    const V& As() const {
        if (const V* v = std::get_if<V>(&value)) return *v;
        static const V fallback{};
        return fallback;
    }
};

// What an event carries that a binding may pass on without a constant argument.
template <class A>
concept PassableEventValue = std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
    std::is_same_v<A, std::string> || std::is_same_v<A, Vector2>;

template <class A>
requires PassableEventValue<A>
struct OperationParameter<A> {
    static constexpr ArgumentKind kKind = std::is_same_v<A, bool>          ? ArgumentKind::Bool
                                          : std::is_same_v<A, int>         ? ArgumentKind::Int
                                          : std::is_same_v<A, float>       ? ArgumentKind::Float
                                          : std::is_same_v<A, std::string> ? ArgumentKind::Text
                                                                           : ArgumentKind::Vector2;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        A value{};
        JsonCodec<A>::Read(j, value, context);
        out.value = std::move(value);
    }
    static const A& Get(const BindingArgument& argument) { return argument.As<A>(); }
};

template <>
struct OperationParameter<std::string_view> {
    static constexpr ArgumentKind kKind = ArgumentKind::Text;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        OperationParameter<std::string>::Read(j, context, out);
    }
    static std::string_view Get(const BindingArgument& argument) { return argument.As<std::string>(); }
};

template <>
struct OperationParameter<GameObject*> {
    static constexpr ArgumentKind kKind = ArgumentKind::Object;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        if (j.is_null()) return;
        out.value = Ref<Object>(json_detail::DocumentOf(context, "object arguments").ResolveObject(j));
    }
    static GameObject* Get(const BindingArgument& argument) {
        return dynamic_cast<GameObject*>(argument.As<Ref<Object>>().Get());
    }
};

template <class C>
requires std::derived_from<C, Component>
struct OperationParameter<C*> {
    static constexpr ArgumentKind kKind = ArgumentKind::Object;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        if (j.is_null()) return;
        Component* component =
            json_detail::DocumentOf(context, "component arguments").ResolveComponent(j, [](Component& c) {
                return dynamic_cast<C*>(&c) != nullptr;
            });
        out.value = Ref<Object>(component);
    }
    static C* Get(const BindingArgument& argument) {
        return dynamic_cast<C*>(argument.As<Ref<Object>>().Get());
    }
};

template <DataAssetType A>
struct OperationParameter<std::shared_ptr<A>> {
    static constexpr ArgumentKind kKind = ArgumentKind::Object;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        std::shared_ptr<A> asset;
        JsonCodec<std::shared_ptr<A>>::Read(j, asset, context);
        out.value = std::shared_ptr<DataAsset>(std::move(asset));
    }
    static std::shared_ptr<A> Get(const BindingArgument& argument) {
        return std::dynamic_pointer_cast<A>(argument.As<std::shared_ptr<DataAsset>>());
    }
};

template <DataAssetType A>
struct OperationParameter<A*> {
    static constexpr ArgumentKind kKind = ArgumentKind::Object;
    static void Read(const Json& j, JsonReadContext& context, BindingArgument& out) {
        OperationParameter<std::shared_ptr<A>>::Read(j, context, out);
    }
    // The database keeps the asset alive for the process, so the borrowed pointer stays good.
    static A* Get(const BindingArgument& argument) {
        return OperationParameter<std::shared_ptr<A>>::Get(argument).get();
    }
};

// One binding as a document resolved it; without an operation it is an unset entry.
struct ResolvedBinding {
    Ref<Object> target;
    std::shared_ptr<const OperationInfo> operation;
    void* (*cast)(Object&) = nullptr;
    BindingArgument argument;
    bool passEventValue = false;
};

namespace json_detail {
// Reads one binding object. `eventValue` is the type the event carries when it carries exactly one
// passable value, else void. Returns false for a null (unset) entry, leaving `out` without an operation.
bool ReadBinding(const Json& entry, DocumentReadContext& document, std::type_index eventValue,
                 ResolvedBinding& out);
void WarnTargetGone(const OperationInfo& operation);
}  // namespace json_detail

// The callable a document binding adds to a SceneEvent's persistent list.
template <class... Args>
class BoundOperation {
  public:
    explicit BoundOperation(ResolvedBinding binding) : _binding(std::move(binding)) {}

    void operator()(Args... args) const {
        Object* object = _binding.target.Get();
        if (object == nullptr) {
            json_detail::WarnTargetGone(*_binding.operation);
            return;
        }
        void* self = _binding.cast(*object);
        if (self == nullptr) return;
        if constexpr (sizeof...(Args) == 1) {
            if (_binding.passEventValue) {
                BindingArgument argument;
                PassEventValue(argument, args...);
                _binding.operation->call(self, argument);
                return;
            }
        }
        _binding.operation->call(self, _binding.argument);
    }

    void Remap(const CloneMap& map) {
        map.Remap(_binding.target);
        if (auto* ref = std::get_if<Ref<Object>>(&_binding.argument.value)) map.Remap(*ref);
    }

  private:
    template <class A>
    static void PassEventValue(BindingArgument& argument, const A& value) {
        if constexpr (PassableEventValue<std::remove_cvref_t<A>>) argument.value = value;
    }

    ResolvedBinding _binding;
};

template <class... Args>
struct JsonCodec<SceneEvent<Args...>> {
    static void Read(const Json& j, SceneEvent<Args...>& v, JsonReadContext& context) {
        if (j.is_null()) return;
        DocumentReadContext& document = json_detail::DocumentOf(context, "scene events");
        if (!j.is_array()) json_detail::ThrowMismatch("a list of bindings", j);
        SceneEvent<Args...> bound;
        for (std::size_t i = 0; i < j.size(); ++i) {
            json_detail::AtIndex(i, [&] {
                ResolvedBinding binding;
                json_detail::ReadBinding(j[i], document, EventValueType(), binding);
                if (document.checking) return;
                if (document.recordedBindings != nullptr) document.recordedBindings->push_back(binding);
                Add(bound, std::move(binding));
            });
        }
        // Assignment takes the bindings and keeps listeners code may already have added.
        if (!document.checking) v = bound;
    }

    // Replaces the document bindings; listeners code added stay.
    static void Rebind(SceneEvent<Args...>& v, const std::vector<ResolvedBinding>& bindings) {
        SceneEvent<Args...> bound;
        for (const ResolvedBinding& binding : bindings) Add(bound, binding);
        v = bound;
    }

    // A scene event held directly by a component is rebound by the registry's remapper from what its
    // document bound. One nested in a list or a model can only be reached when the event hands out its
    // persistent entries.
    static void Remap(SceneEvent<Args...>& v, const CloneMap& map) {
        if constexpr (requires { v.ForEachPersistent([](std::function<void(Args...)>&) {}); }) {
            v.ForEachPersistent([&](std::function<void(Args...)>& entry) {
                if (auto* bound = entry.template target<BoundOperation<Args...>>()) bound->Remap(map);
            });
        } else {
            (void)v;
            (void)map;
        }
    }

  private:
    static void Add(SceneEvent<Args...>& event, ResolvedBinding binding) {
        if (!binding.operation) {
            event.AddPersistent(std::function<void()>());
            return;
        }
        event.AddPersistent(BoundOperation<Args...>(std::move(binding)));
    }

    static std::type_index EventValueType() {
        if constexpr (sizeof...(Args) == 1) {
            using A = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            if constexpr (PassableEventValue<A>) return typeid(A);
        }
        return typeid(void);
    }
};

}  // namespace engine
