// GameObject: a named node of a scene, owning its components and its children.
//
// Rules it keeps:
// - A scene owns its root objects; an object owns its children and its components (unique_ptr).
//   Everything else holds Ref<T> or borrows a reference for the length of a call.
// - The Transform is always the first component and cannot be removed.
// - SetActive to the current value does nothing. A change runs OnEnable/OnDisable on the subtree
//   whose active-in-hierarchy state changed, and deactivation stops the routines hosted there.
// - AddComponent on an active object runs Awake and (when enabled) OnEnable before it returns,
//   except while a scene is built or a copy instantiated (see component.h).
// - Destroy is deferred to the end of the frame and idempotent; the subtree is disabled first,
//   then destroyed. Refs read null once the frame's deferred destroys ran.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Scene;
class SceneManager;

class GameObject final : public Object {
  public:
    // A new empty object in the active scene, at the root or under `parent` (local pose identity).
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    static GameObject& Create(std::string name, GameObject& parent);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    // 0-31; anything else is refused with an error line.
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }
    // Destroy was called on it or an ancestor and the frame has not ended yet.
    bool destroyQueued() const { return _destroyQueued; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        AttachComponent(std::move(component), ComponentTypeOf<T>());
        return result;
    }
    // For type registries that create components by type name.
    Component& AddComponent(std::unique_ptr<Component> component, const ComponentType& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* match = dynamic_cast<T*>(c.get())) return match;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : _components)
            if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        return found;
    }
    // Self first, then children depth-first; objects inactive in the hierarchy are passed over
    // unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* own = GetComponent<T>()) return own;
        for (const auto& child : _children)
            if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // Self first, then each ancestor.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (includeInactive || o->_activeInHierarchy)
                if (auto* found = o->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  private:
    friend class Object;
    friend class Component;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Runtime;
    friend struct detail::Lifecycle;

  public:
    // Objects are made by Create, Scene::CreateObject and Instantiate; the key keeps it that way.
    struct ConstructionKey {
      private:
        friend struct detail::Lifecycle;
        ConstructionKey() = default;
    };
    GameObject(ConstructionKey, std::string name, Scene& scene);

  private:
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        for (const auto& child : _children) child->CollectInChildren(found, includeInactive);
    }

    void AttachComponent(std::unique_ptr<Component> component, const ComponentType& type);

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyQueued = false;
    bool _destroying = false;
    // Destroyed by the end-of-frame pass, still in its parent's list until the pass unlinks them all.
    bool _unlinkPending = false;
    bool _changingActive = false;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
};

// Original -> copy, for everything one Instantiate copied.
class CloneMap {
  public:
    void Add(const Object& original, Object& copy) { _copies[&original] = &copy; }
    Object* Find(const Object& original) const {
        auto it = _copies.find(&original);
        return it == _copies.end() ? nullptr : it->second;
    }
    // The copy of `original` when it was inside the copied subtree, else `original` itself.
    template <class T>
    T* Remap(T* original) const {
        if (!original) return nullptr;
        const Object* key;
        if constexpr (std::is_base_of_v<Object, T>)
            key = original;
        else
            key = dynamic_cast<const Object*>(original);
        if (!key) return original;
        Object* copy = Find(*key);
        if (!copy) return original;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(copy);
        else
            return dynamic_cast<T*>(copy);
    }
    template <class T>
    void Remap(Ref<T>& ref) const {
        if (T* target = ref.Get()) ref = Remap(target);
    }
    std::size_t size() const { return _copies.size(); }

  private:
    std::unordered_map<const Object*, Object*> _copies;
};

// Runs for every copied component after the whole copy exists (before OnAfterInstantiate); the
// type registry installs one to remap the Ref fields it knows. Cleared by ResetProcessState.
using InstantiateRemapper = std::function<void(const CloneMap& map, Component& copy)>;
void AddInstantiateRemapper(InstantiateRemapper remapper);

// Copies `original` with its components and children, under `parent` (null: at the root of the
// active scene), keeping the original's local pose. Awake and OnEnable run once the copy is
// complete and remapped (when it is active); Start comes before its first Update.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
namespace detail {
GameObject& InstantiateWithMap(const GameObject& original, Transform* parent, CloneMap& map);
}
// Copies the component's object and returns the copy's matching component (a logic_error when
// that component's type cannot be copied).
template <class T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Transform* parent = nullptr) {
    CloneMap map;
    detail::InstantiateWithMap(original.gameObject(), parent, map);
    Object* copy = map.Find(original);
    if (!copy) throw std::logic_error("Instantiate: " + original.componentType().name + " cannot be copied");
    return static_cast<T&>(*copy);
}

namespace detail {
// Every object of the loaded scenes (the active one, then the one kept across loads), depth-first.
void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit);
}  // namespace detail

// The first component of type T on an object active in the hierarchy (or any, with includeInactive).
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* result = nullptr;
    detail::ForEachLoadedObject([&](GameObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return true;
        result = o.GetComponent<T>();
        return result == nullptr;
    });
    return result;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> result;
    detail::ForEachLoadedObject([&](GameObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return true;
        for (const auto& c : o.components())
            if (auto* match = dynamic_cast<T*>(c.get())) result.push_back(match);
        return true;
    });
    return result;
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/transform.h"
