// Component: the base of everything attached to a GameObject, Transform included.
//
// Lifecycle, as the frame loop delivers it (see runtime.h for the frame order):
// - Awake: once, when the object is first active in the hierarchy (whether or not the component
//   is enabled). While a scene is being built or a copy instantiated, Awake and OnEnable wait until
//   the whole content exists and is wired, then run object by object in creation order.
// - OnEnable / OnDisable: each time the component becomes enabled-and-active / stops being so.
//   OnDisable always comes before OnDestroy.
// - Start: once, at frame step 5, before the component's first Update.
// - Update, LateUpdate, FixedUpdate: only while enabled and active, and only after Start. The
//   frame loop calls only the ones a type overrides.
// - OnDestroy: when the component, its object or its scene is destroyed, if Awake ran.
// - OnApplicationQuit, OnApplicationPause: to every live component that had Awake.
// Every callback is contained: an exception is logged at error level and the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class CloneMap;
class Collider;
class Collision;
class Runtime;
namespace detail {
struct Lifecycle;
}

// What the core knows of a component type, recorded once per type when it is first added.
struct ComponentType {
    std::string name;
    // Null when the type cannot be copied (Instantiate then leaves that component out, with an error).
    std::unique_ptr<Component> (*clone)(const Component& original) = nullptr;
    // Null when the type has no default constructor.
    std::unique_ptr<Component> (*create)() = nullptr;
};

namespace detail {
std::string DemangledTypeName(const std::type_info& type);

template <class T>
ComponentType MakeComponentType() {
    ComponentType type;
    type.name = DemangledTypeName(typeid(T));
    if constexpr (std::is_copy_constructible_v<T>)
        type.clone = [](const Component& original) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(original));
        };
    if constexpr (std::is_default_constructible_v<T>)
        type.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    return type;
}
}  // namespace detail

template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType type = detail::MakeComponentType<T>();
    return type;
}

class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;
    const ComponentType& componentType() const { return *_type; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

    // Delivered by the physics module (fixed step 3) and the pointer stage (step 4).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    // Live components whose type overrides one of the six above. With none, and no trigger volume,
    // the physics step has no one to tell of a contact and tracks none.
    static std::size_t ContactListenerCount();
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseUpAsButton() {}

    // After Instantiate copied this component (this is the copy), once every copy of the subtree
    // exists and the registered remappers ran; fix hand-kept references with `map`.
    virtual void OnAfterInstantiate(const CloneMap& map) { (void)map; }

    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine started on this component; an empty or finished handle is ignored.
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Calls `action` after `seconds` of scaled time (0 or less: next frame). Pending calls survive
    // disable and deactivation; they are dropped when the component is destroyed or by CancelInvoke.
    void Invoke(std::function<void()> action, float seconds);
    template <class C>
    void Invoke(void (C::*method)(), float seconds) {
        C* self = static_cast<C*>(this);
        Invoke([self, method] { (self->*method)(); }, seconds);
    }
    void CancelInvoke();
    bool IsInvoking() const { return _invokeCount > 0; }

  protected:
    Component() = default;
    // The copy belongs to no object yet and has run no callback; Instantiate attaches it.
    Component(const Component& other) : Object(other), _enabled(other._enabled) {}

  private:
    friend class GameObject;
    friend class Runtime;
    friend class Transform;
    friend struct detail::Lifecycle;

    GameObject* _gameObject = nullptr;
    const ComponentType* _type = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false;  // OnEnable delivered and OnDisable not yet
    bool _started = false;
    bool _inStartQueue = false;
    bool _destroyQueued = false;
    bool _destroying = false;
    bool _contactListener = false;  // counted in ContactListenerCount
    std::uint32_t _routineCount = 0;
    std::uint32_t _invokeCount = 0;
    // Positions in the frame loop's dispatch lists; -1 when the type does not override the callback.
    std::int32_t _updateIndex = -1;
    std::int32_t _lateUpdateIndex = -1;
    std::int32_t _fixedUpdateIndex = -1;
};

}  // namespace engine

#include "engine/core/object.h"
