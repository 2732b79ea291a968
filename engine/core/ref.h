// Identity of scene objects and components, and the weak handle between them.
//
// Rules it keeps:
// - Every GameObject and Component has an id that is never reused in the process, and a slot in
//   one process-wide table. The slot stops answering to the id once the object is destroyed (its
//   destroy callbacks have run) and is released when the C++ object is deleted.
// - Ref<T> holds (slot, id, pointer). Get() checks the slot still carries the id before handing
//   out the pointer, so a reference to something destroyed reads null instead of dangling.
// - Ref<T> works for interfaces a component implements as well (T need not derive from Object).
// - Destroy is deferred to the end of the frame. DestroyImmediate inside a frame or a dispatch (a
//   delegate raise, a scene event, a lifecycle callback, a dispatcher pump, any DispatchScope) runs
//   the whole destroy at once (disable, routines stopped, destroy callbacks, out of the hierarchy,
//   Refs read null) but frees the memory only at the frame's deferred-destroy step (the next frame's,
//   when it happened between frames). So code further up the stack that still holds a raw pointer or
//   `this` of the destroyed object never touches freed memory. Outside both it frees at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;

namespace detail {

struct Lifecycle;

struct ObjectSlot {
    Object* object = nullptr;
    std::uint64_t id = 0;
};

struct ObjectTable {
    std::vector<ObjectSlot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::uint64_t nextId = 1;
};

inline ObjectTable& Objects() {
    static ObjectTable table;
    return table;
}

inline bool SlotHolds(std::uint32_t slot, std::uint64_t id) {
    const auto& slots = Objects().slots;
    return slot < slots.size() && slots[slot].id == id;
}

}  // namespace detail

// Thrown when code reaches through a Ref whose target is gone; caught and logged at the dispatch.
class MissingReferenceError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Base of GameObject and Component: identity, and the destroy operations every scene script uses.
class Object {
  public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    std::uint64_t id() const { return _id; }

    // Deferred to the end of the frame; idempotent. Null pointers are ignored.
    static void Destroy(GameObject& object);
    static void Destroy(GameObject* object);
    static void Destroy(Component& component);
    static void Destroy(Component* component);
    // At once: disable, destroy callbacks, out of the hierarchy; deletion at once too unless a frame
    // or a dispatch is running (see above). For the few places that cannot wait for the frame's end.
    static void DestroyImmediate(GameObject& object);
    static void DestroyImmediate(GameObject* object);
    static void DestroyImmediate(Component& component);
    static void DestroyImmediate(Component* component);

  protected:
    Object();
    // A copy is a new object: fresh id and slot.
    Object(const Object&);

  private:
    template <class>
    friend class Ref;
    friend struct detail::Lifecycle;
    std::uint64_t _id;
    std::uint32_t _slot;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(T& target) { Assign(&target); }
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : _ptr(other._ptr), _slot(other._slot), _id(other._id) {}

    Ref& operator=(T* target) {
        Assign(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    T* Get() const { return _id != 0 && detail::SlotHolds(_slot, _id) ? _ptr : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    void Reset() {
        _ptr = nullptr;
        _slot = 0;
        _id = 0;
    }
    // The id the handle was made for (kept after the target is gone); 0 for an empty handle.
    std::uint64_t targetId() const { return _id; }

    // A destroyed target compares equal to null and to every other dead handle.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(ObjectOf(Get())) == static_cast<const void*>(ObjectOf(other.Get()));
    }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    template <class>
    friend class Ref;

    template <class U>
    static const Object* ObjectOf(const U* p) {
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Object, U>)
            return static_cast<const Object*>(p);
        else
            return dynamic_cast<const Object*>(p);
    }

    void Assign(T* target) {
        const Object* object = ObjectOf(target);
        if (!object) {
            Reset();
            return;
        }
        _ptr = target;
        _slot = object->_slot;
        _id = object->_id;
    }

    T& Checked() const {
        T* p = Get();
        if (!p) throw MissingReferenceError("the referenced object has been destroyed or was never set");
        return *p;
    }

    T* _ptr = nullptr;
    std::uint32_t _slot = 0;
    std::uint64_t _id = 0;
};

}  // namespace engine
