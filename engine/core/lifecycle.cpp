// Object and component lifecycle: creation, activation, enable and disable, destroy, reparenting.
#include <algorithm>
#include <unordered_map>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"
#include "engine/core/transform.h"

namespace engine::detail {

namespace {

// The frame loop calls only the per-frame callbacks a type overrides. Whether it does is read off
// the object itself: the function a virtual call would reach is compared with the base's. This
// sees overrides of any access level and in any intermediate class. It relies on GCC's bound
// member-function extraction; elsewhere every component is simply dispatched.
using Resolved = void (*)(Component*);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// The result is an address to compare, not a function to call: it equals the probe's when the
// component's type does not override the method.
template <class... Args>
Resolved Resolve(Component& c, void (Component::*method)(Args...)) {
    return (Resolved)(c.*method);
}
#pragma GCC diagnostic pop
#else
// Returns the object's own address, which differs from the probe's, so each comparison reads as an
// override: the component joins all three per-frame lists and counts as a contact listener.
template <class... Args>
Resolved Resolve(Component& c, void (Component::*)(Args...)) {
    return reinterpret_cast<Resolved>(&c);
}
#endif

// Overrides nothing, so what its methods resolve to are the base versions.
struct Probe final : Component {};

struct BaseCallbacks {
    Resolved update, lateUpdate, fixedUpdate;
    Resolved contacts[6];
};

// The order of the six slots is shared by the probe's table and a component's own, and
// ListensForContacts compares them slot by slot. A new contact callback needs its place here and a
// larger array in each user.
void ContactCallbacks(Component& c, Resolved (&out)[6]) {
    out[0] = Resolve(c, &Component::OnTriggerEnter);
    out[1] = Resolve(c, &Component::OnTriggerStay);
    out[2] = Resolve(c, &Component::OnTriggerExit);
    out[3] = Resolve(c, &Component::OnCollisionEnter);
    out[4] = Resolve(c, &Component::OnCollisionStay);
    out[5] = Resolve(c, &Component::OnCollisionExit);
}

const BaseCallbacks& Bases() {
    static const BaseCallbacks bases = [] {
        Probe probe;
        BaseCallbacks b{Resolve(probe, &Component::Update),
                        Resolve(probe, &Component::LateUpdate),
                        Resolve(probe, &Component::FixedUpdate),
                        {}};
        ContactCallbacks(probe, b.contacts);
        return b;
    }();
    return bases;
}

bool ListensForContacts(Component& c) {
    Resolved own[6];
    ContactCallbacks(c, own);
    for (int i = 0; i < 6; ++i)
        if (own[i] != Bases().contacts[i]) return true;
    return false;
}

// Runs one callback and logs what it throws instead of passing it on, so the caller's remaining
// steps still happen. The scope is declared outside the try block and therefore still covers the
// catch, where c is read for the log text after the callback may have destroyed it.
template <class F>
void Dispatch(Component& c, const char* callback, F&& call) {
    const DispatchScope scope;
    try {
        call();
    } catch (...) {
        // The component may be gone by now (destroyed at once, then threw).
        LogContainedException(Lifecycle::Where(c, callback), std::current_exception());
    }
}

// The component remembers its position, so ReleaseFromLists can reach its slot without a search.
void Register(std::vector<Component*>& list, std::int32_t& index, Component& c) {
    index = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
}

}  // namespace

std::string Lifecycle::Where(const Component& c, const char* callback) {
    std::string where = c._type ? c._type->name : std::string("Component");
    where += '.';
    where += callback;
    if (c._gameObject) where += " on '" + c._gameObject->name() + "'";
    return where;
}

// ---- creation ----

std::unique_ptr<GameObject> Lifecycle::NewObject(std::string name, Scene& scene) {
    return std::make_unique<GameObject>(GameObject::ConstructionKey{}, std::move(name), scene);
}

// Runs no callbacks. Under a parent the object takes over the parent's hierarchy state, so a
// component attached below an inactive parent is not woken by Attach.
GameObject& Lifecycle::CreateObject(std::string name, Scene& scene, GameObject* parent) {
    auto object = NewObject(std::move(name), scene);
    GameObject& result = *object;
    if (parent) {
        result._parent = parent;
        result._activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(std::move(object));
    } else {
        scene._roots.push_back(std::move(object));
    }
    return result;
}

void Lifecycle::CopyObjectState(const GameObject& original, GameObject& copy) {
    copy._tag = original._tag;
    copy._layer = original._layer;
    copy._activeSelf = original._activeSelf;
    // Whatever the original's state, the copy starts inactive in the hierarchy, so components
    // attached to it do not wake while it is being put together. Insert works out the real value.
    copy._activeInHierarchy = false;
    Transform& to = *copy._transform;
    const Transform& from = *original._transform;
    to._localPosition = from._localPosition;
    to._localRotation = from._localRotation;
    to._localScale = from._localScale;
}

void Lifecycle::AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
    child->_parent = &parent;
    parent._children.push_back(std::move(child));
}

GameObject& Lifecycle::Insert(std::unique_ptr<GameObject> object, GameObject* parent, Scene& scene) {
    GameObject& result = *object;
    if (parent) {
        result._parent = parent;
        parent->_children.push_back(std::move(object));
    } else {
        result._parent = nullptr;
        scene._roots.push_back(std::move(object));
    }
    // Sets flags without calling anything; waking and enabling are left to ActivateComponents.
    // With an active parent, an object whose own flag is off becomes inactive and so does all
    // below it, even children whose own flag is on.
    std::function<void(GameObject&, bool)> settle = [&](GameObject& o, bool parentActive) {
        o._activeInHierarchy = parentActive && o._activeSelf;
        for (auto& child : o._children) settle(*child, o._activeInHierarchy);
    };
    settle(result, parent ? parent->_activeInHierarchy : true);
    return result;
}

// Each object stores its own scene pointer, so the whole subtree has to follow. sceneMoves goes up
// once per object: moving a parent with two leaf children adds 3.
void Lifecycle::SetSceneRecursive(GameObject& object, Scene& scene) {
    ++sceneMoves;
    object._scene = &scene;
    for (auto& child : object._children) SetSceneRecursive(*child, scene);
}

// Takes ownership and links the component before any callback runs, since callbacks and their
// error text use the object and the type. The per-frame lists are joined even when the object is
// inactive, so being listed does not mean being enabled.
void Lifecycle::Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type) {
    Component& c = *component;
    c._gameObject = &object;
    c._type = &type;
    object._components.push_back(std::move(component));

    auto& s = S();
    const BaseCallbacks& bases = Bases();
    if (Resolve(c, &Component::Update) != bases.update) Register(s.updateList, c._updateIndex, c);
    if (Resolve(c, &Component::LateUpdate) != bases.lateUpdate)
        Register(s.lateUpdateList, c._lateUpdateIndex, c);
    if (Resolve(c, &Component::FixedUpdate) != bases.fixedUpdate)
        Register(s.fixedUpdateList, c._fixedUpdateIndex, c);
    if (ListensForContacts(c)) {
        c._contactListener = true;
        ++s.contactListeners;
    }

    if (!object._activeInHierarchy || object._destroying) return;
    if (s.activationSuspended > 0) {
        // The object is queued, not the component. Resuming walks all of its components, so an
        // object queued twice does no harm.
        s.pendingActivation.emplace_back(object);
        return;
    }
    Ref<Component> alive(c);
    // Set before the call, so an activation started from inside Awake does not wake the component
    // a second time.
    c._awoken = true;
    Dispatch(c, "Awake", [&] { c.Awake(); });
    if (!alive) return;
    // Awake may have switched the component off, deactivated its object, begun a destroy or
    // already led to OnEnable, so all of it is checked afresh.
    if (c._enabled && !c._enabledState && !c._destroying && object._activeInHierarchy) EnableComponent(c);
}

// ---- activation ----

void Lifecycle::SuspendActivation() {
    ++S().activationSuspended;
}

void Lifecycle::ResumeActivation() {
    auto& s = S();
    // Suspensions nest: with two open, the first resume brings the count to 1 and leaves the work
    // to the second.
    if (--s.activationSuspended > 0) return;
    // A nested suspension ending inside this loop works through the same list; activation is
    // idempotent, so entries it already handled are passed over here.
    for (std::size_t i = 0; i < s.pendingActivation.size(); ++i) {
        GameObject* object = s.pendingActivation[i].Get();
        if (object && object->_activeInHierarchy && !object->_destroying) ActivateComponents(*object);
        // A callback has opened a suspension that is still in force. The list is left as it is,
        // and the matching resume goes through it again from the start.
        if (s.activationSuspended > 0) return;
    }
    s.pendingActivation.clear();
}

// _enabled is what was asked for, while _enabledState records which of OnEnable and OnDisable was
// called last. It changes before the callback, so a disable from inside OnEnable is seen as a real
// change and gets its OnDisable.
void Lifecycle::EnableComponent(Component& c) {
    if (c._enabledState) return;
    c._enabledState = true;
    // Start is queued once: a component switched off and on again before its Start ran is still in
    // the queue and is not added a second time.
    if (!c._started && !c._inStartQueue) {
        c._inStartQueue = true;
        S().startQueue.emplace_back(c);
    }
    Dispatch(c, "OnEnable", [&] { c.OnEnable(); });
}

void Lifecycle::DisableComponent(Component& c) {
    if (!c._enabledState) return;
    // Cleared before the call, so a component that destroys itself from OnDisable does not get
    // OnDisable again.
    c._enabledState = false;
    Dispatch(c, "OnDisable", [&] { c.OnDisable(); });
}

void Lifecycle::ActivateComponents(GameObject& object) {
    auto& s = S();
    if (s.activationSuspended > 0) {
        s.pendingActivation.emplace_back(object);
        return;
    }
    Ref<GameObject> self(object);
    // Walked by index because Awake and OnEnable may add components. One that Attach has already
    // woken and enabled is passed over through its flags.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        if (!object._activeInHierarchy || object._destroying) return;
        Component& c = *object._components[i];
        if (c._destroying) continue;
        Ref<Component> alive(c);
        if (!c._awoken) {
            c._awoken = true;
            Dispatch(c, "Awake", [&] { c.Awake(); });
            // The object is checked before the component: if it is gone, the component list this
            // loop reads is no longer valid either.
            if (!self) return;
            if (!alive) continue;
        }
        if (c._enabled && !c._enabledState && object._activeInHierarchy && !c._destroying) EnableComponent(c);
        if (!self) return;
    }
}

void Lifecycle::RefreshActive(GameObject& object) {
    const bool active = object._activeSelf && !object._destroying &&
                        (object._parent ? object._parent->_activeInHierarchy : true);
    // The state of the children depends on this flag, so when it does not change the whole subtree
    // can be left alone.
    if (active == object._activeInHierarchy) return;
    object._activeInHierarchy = active;
    Ref<GameObject> self(object);
    if (active) {
        ActivateComponents(object);
    } else {
        for (std::size_t i = 0; i < object._components.size(); ++i) {
            Component& c = *object._components[i];
            // Routines stop before OnDisable runs, so that callback already finds them ended.
            if (c._routineCount) StopRoutines(c);
            DisableComponent(c);
            if (!self) return;
            if (object._activeInHierarchy) return;  // reactivated from a callback; that call finished the job
        }
    }
    if (!self) return;
    // Children follow after the object's own components. When the object goes inactive, a child
    // whose own flag is on changes and gets its callbacks; one whose own flag is off was inactive
    // before and returns at once.
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        RefreshActive(*object._children[i]);
        if (!self) return;
    }
}

// ---- destroy ----

void Lifecycle::QueueDestroy(GameObject& object) {
    if (object._destroyQueued || object._destroying) return;
    // The subtree is marked but the root alone is queued, so a later destroy of a child adds no
    // second entry. A child queued before its parent keeps its own entry and is handled first.
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o._destroyQueued = true;
        for (auto& child : o._children) mark(*child);
    };
    mark(object);
    S().destroyObjects.emplace_back(object);
}

void Lifecycle::QueueDestroy(Component& component) {
    if (component._type == &ComponentTypeOf<Transform>()) {
        Log::Error("Destroy of the Transform of '" + component.name() +
                   "' is refused; destroy the object instead");
        return;
    }
    if (component._destroyQueued || component._destroying) return;
    component._destroyQueued = true;
    // Held as a Ref because the component may be destroyed in some other way before its turn
    // comes.
    S().destroyComponents.emplace_back(component);
}

void Lifecycle::ReleaseFromLists(Component& c) {
    // Asks for the state without creating it; when there is none, there are no lists to leave.
    auto* s = SIfExists();
    if (!s) return;
    auto release = [&](std::vector<Component*>& list, std::int32_t& index) {
        if (index < 0) return;
        // The slot is emptied, not erased, so the stored positions of the other components stay
        // right. CompactLists closes the gaps later.
        if (static_cast<std::size_t>(index) < list.size() && list[index] == &c) list[index] = nullptr;
        index = -1;
        s->listsNeedCompaction = true;
    };
    release(s->updateList, c._updateIndex);
    release(s->lateUpdateList, c._lateUpdateIndex);
    release(s->fixedUpdateList, c._fixedUpdateIndex);
    if (c._contactListener) {
        c._contactListener = false;
        --s->contactListeners;
    }
}

void Lifecycle::CompactLists() {
    auto& s = S();
    if (!s.listsNeedCompaction) return;
    s.listsNeedCompaction = false;
    // Keeps the order and rewrites the stored positions: from A, empty, B the list becomes A, B,
    // and B's index goes from 2 to 1. Entries move down, so a position held by a loop over the
    // list does not survive this.
    auto compact = [](std::vector<Component*>& list, std::int32_t Component::*index) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c) continue;
            c->*index = static_cast<std::int32_t>(out);
            list[out++] = c;
        }
        list.resize(out);
    };
    compact(s.updateList, &Component::_updateIndex);
    compact(s.lateUpdateList, &Component::_lateUpdateIndex);
    compact(s.fixedUpdateList, &Component::_fixedUpdateIndex);
}

// The returned list owns the object. It is chosen by the current parent, so it has to be fetched
// before that link is changed.
std::vector<std::unique_ptr<GameObject>>& Lifecycle::SiblingsOf(GameObject& object) {
    return object._parent ? object._parent->_children : object._scene->_roots;
}

void Lifecycle::ForEachObject(GameObject& root, const std::function<void(GameObject&)>& visit) {
    visit(root);
    for (std::size_t i = 0; i < root._children.size(); ++i) ForEachObject(*root._children[i], visit);
}

// Disable every component of the trees, then destroy them, then delete the trees. Callbacks may
// create or destroy things meanwhile: everything is walked by index and re-checked.
void Lifecycle::ForEachStaying(GameObject& root, const std::function<void(GameObject&)>& visit) {
    // Children with _unlinkPending have had their destroy callbacks and are still linked just
    // until the round's sweep, so they are passed over. The root itself is not tested.
    visit(root);
    for (std::size_t i = 0; i < root._children.size(); ++i)
        if (!root._children[i]->_unlinkPending) ForEachStaying(*root._children[i], visit);
}

void Lifecycle::DestroyTrees(std::vector<Ref<GameObject>>& roots) {
    RunDestroyCallbacks(roots);
    UnlinkAndRelease(roots);
}

// Four passes, each finished over all roots before the next begins: mark, disable, OnDestroy, then
// leave the runtime's lists. The trees stay linked throughout, so callbacks can still look at
// their parents and children.
void Lifecycle::RunDestroyCallbacks(std::vector<Ref<GameObject>>& roots) {
    for (auto& ref : roots)
        if (GameObject* root = ref.Get())
            Lifecycle::ForEachStaying(*root, [](GameObject& o) {
                // Marked before any callback runs, so a destroy of one of these objects from
                // inside a callback returns at once and RefreshActive cannot bring it back.
                o._destroying = true;
                o._destroyQueued = true;
                o._activeInHierarchy = false;
            });
    for (auto& ref : roots)
        if (GameObject* root = ref.Get())
            Lifecycle::ForEachStaying(*root, [](GameObject& o) {
                for (std::size_t i = 0; i < o._components.size(); ++i) {
                    Component& c = *o._components[i];
                    c._destroying = true;
                    if (c._routineCount) Lifecycle::StopRoutines(c);
                    Lifecycle::DisableComponent(c);
                }
            });
    for (auto& ref : roots)
        if (GameObject* root = ref.Get())
            Lifecycle::ForEachStaying(*root, [](GameObject& o) {
                for (std::size_t i = 0; i < o._components.size(); ++i) {
                    Component& c = *o._components[i];
                    // Set again for components that an OnDisable added since the last pass. Attach
                    // does not wake those on a dying object, so the _awoken test keeps them from
                    // getting OnDestroy without Awake.
                    c._destroying = true;
                    if (c._awoken) Dispatch(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            });
    for (auto& ref : roots)
        if (GameObject* root = ref.Get())
            Lifecycle::ForEachStaying(*root, [](GameObject& o) {
                for (std::size_t i = 0; i < o._components.size(); ++i) {
                    Component& c = *o._components[i];
                    // OnDisable and OnDestroy may have started new routines or delayed calls, so
                    // these are stopped once more after the last callback.
                    if (c._routineCount) Lifecycle::StopRoutines(c);
                    if (c._invokeCount) Lifecycle::CancelInvokes(c);
                    Lifecycle::ReleaseFromLists(c);
                }
            });
}

void Lifecycle::UnlinkAndRelease(std::vector<Ref<GameObject>>& roots) {
    // One sweep per sibling list: erasing the roots one at a time is quadratic when thousands of
    // siblings go together (a spawner clearing its particles). Released in the order given.
    if (roots.size() == 1) {
        GameObject* root = roots.front().Get();
        if (!root) return;
        auto& siblings = Lifecycle::SiblingsOf(*root);
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == root; });
        if (it == siblings.end()) return;
        // Moved out before the erase, so the object's destructor does not run while the sibling
        // list is being changed.
        std::unique_ptr<GameObject> owned = std::move(*it);
        siblings.erase(it);
        Release(std::move(owned));
        return;
    }
    // Maps each root to its place in the given order; a root listed twice is taken once. For roots
    // B, A among siblings A, B, C, the sweep puts A in owned[1] and B in owned[0], leaves C, and
    // releases B before A.
    std::unordered_map<const GameObject*, std::size_t> position;
    std::vector<std::vector<std::unique_ptr<GameObject>>*> lists;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        GameObject* root = roots[i].Get();
        if (!root || !position.emplace(root, i).second) continue;
        auto* siblings = &Lifecycle::SiblingsOf(*root);
        if (std::find(lists.begin(), lists.end(), siblings) == lists.end()) lists.push_back(siblings);
    }
    std::vector<std::unique_ptr<GameObject>> owned(roots.size());
    // A root that lies below another root is taken out of its parent's child list as well.
    // Pointers to these lists stay valid, because moving a unique_ptr does not move the object
    // that holds the list.
    for (auto* siblings : lists) {
        for (auto& sibling : *siblings)
            if (auto found = position.find(sibling.get()); found != position.end())
                owned[found->second] = std::move(sibling);
        std::erase_if(*siblings, [](const std::unique_ptr<GameObject>& p) { return !p; });
    }
    // Releasing waits until all lists are whole again, since it may run destructors.
    for (auto& object : owned)
        if (object) Release(std::move(object));
}

void Lifecycle::DestroyObjectNow(GameObject& object) {
    // Stops a second run when the object is destroyed again from its own callbacks.
    if (object._destroying) return;
    std::vector<Ref<GameObject>> roots{Ref<GameObject>(object)};
    DestroyTrees(roots);
}

void Lifecycle::DestroyComponentNow(Component& c) {
    if (c._type == &ComponentTypeOf<Transform>()) {
        Log::Error("DestroyImmediate of the Transform of '" + c.name() +
                   "' is refused; destroy the object instead");
        return;
    }
    // A dying object takes its components through the same steps itself, so a separate destroy
    // would repeat their callbacks.
    if (c._destroying || c._gameObject->_destroying) return;
    c._destroying = true;
    c._destroyQueued = true;
    // OnDisable or OnDestroy may destroy the whole object at once. That run gives the component
    // whatever callbacks are left and takes it out of the object, so nothing remains to be done
    // here.
    Ref<Component> alive(c);
    if (c._routineCount) StopRoutines(c);
    DisableComponent(c);
    if (alive && c._awoken) Dispatch(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (!alive) return;
    if (c._routineCount) StopRoutines(c);
    if (c._invokeCount) CancelInvokes(c);
    ReleaseFromLists(c);
    auto& components = c._gameObject->_components;
    auto it =
        std::find_if(components.begin(), components.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == components.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    components.erase(it);
    Release(std::move(owned));
}

namespace {

// A destroy between frames with no dispatch running frees at once. The same call from an OnEnable
// outside a frame finds a depth of at least 1 and keeps the memory. During teardown nothing is
// kept.
bool MustKeepMemory(const RuntimeState& s) {
    return !s.tearingDown && (s.inFrame || DispatchDepth() > 0);
}

void Unanswer(const Object& object, std::uint32_t slot) {
    auto& slots = Objects().slots;
    // Zeroing the id makes Refs read as gone while the object still exists. The slot is checked
    // first, so an entry that now belongs to another object is left alone.
    if (slot < slots.size() && slots[slot].object == &object) slots[slot].id = 0;
}

}  // namespace

void Lifecycle::Release(std::unique_ptr<GameObject> object) {
    auto& s = S();
    // Returning here frees the tree: the parameter owns it and its destructor deletes it.
    if (!MustKeepMemory(s)) return;
    // Objects and components each have their own slot, so clearing the root's alone would leave
    // Refs into the rest of the tree working.
    ForEachObject(*object, [](GameObject& o) {
        Unanswer(o, o._slot);
        for (const auto& c : o._components) Unanswer(*c, c->_slot);
    });
    s.destroyedObjects.push_back(std::move(object));
}

void Lifecycle::Release(std::unique_ptr<Component> component) {
    auto& s = S();
    if (!MustKeepMemory(s)) return;
    Unanswer(*component, component->_slot);
    s.destroyedComponents.push_back(std::move(component));
}

void Lifecycle::FreeDestroyed(RuntimeState& s) {
    // Components first: a kept component may still point at an object kept beside it. Destructors
    // may release more, so repeat until both are empty.
    while (!s.destroyedComponents.empty() || !s.destroyedObjects.empty()) {
        // Emptied into a local first, so a destructor that releases something else adds to a fresh
        // list and not to the one being cleared.
        auto components = std::move(s.destroyedComponents);
        s.destroyedComponents.clear();
        components.clear();
        auto objects = std::move(s.destroyedObjects);
        s.destroyedObjects.clear();
        objects.clear();
    }
}

void Lifecycle::RunDeferredDestroys() {
    auto& s = S();
    // Callbacks and releases may queue more destroys, so rounds repeat until both queues are
    // empty. Within a round the index loops also pick up entries added while they run.
    while (!s.destroyObjects.empty() || !s.destroyComponents.empty()) {
        // Each object's callbacks run as if it were destroyed alone; the unlinking waits for the
        // round's end so that clearing thousands of siblings stays linear. Until then a destroyed
        // object stays in its parent's list, inactive, and no later destroy walks into it.
        std::vector<Ref<GameObject>> destroyed;
        for (std::size_t i = 0; i < s.destroyObjects.size(); ++i) {
            // Copied, because a callback that queues another destroy can make the vector
            // reallocate.
            Ref<GameObject> ref = s.destroyObjects[i];
            GameObject* o = ref.Get();
            // Skips an object that was destroyed in the meantime, for example as a child of an
            // earlier entry.
            if (!o || o->_destroying) continue;
            std::vector<Ref<GameObject>> one{ref};
            RunDestroyCallbacks(one);
            if (GameObject* still = ref.Get()) {
                still->_unlinkPending = true;
                destroyed.push_back(std::move(ref));
            }
        }
        s.destroyObjects.clear();
        // Comes before the component queue, so components of the objects just released read as
        // gone there and are not destroyed twice.
        UnlinkAndRelease(destroyed);
        for (std::size_t i = 0; i < s.destroyComponents.size(); ++i) {
            Ref<Component> ref = s.destroyComponents[i];
            if (Component* c = ref.Get()) DestroyComponentNow(*c);
        }
        s.destroyComponents.clear();
    }
    // Frees what this call released and also what destroys at once have left behind since the last
    // time.
    FreeDestroyed(s);
}

void Lifecycle::TearDownScene(Scene& scene) {
    // Destroy callbacks may create objects in the dying scene; those go too.
    for (int round = 0; round < 16 && !scene._roots.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& root : scene._roots) roots.emplace_back(*root);
        DestroyTrees(roots);
    }
    scene._roots.clear();
}

// ---- hierarchy ----

void Lifecycle::Reparent(GameObject& object, GameObject* newParent, int siblingIndex) {
    auto& from = SiblingsOf(object);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    object._parent = newParent;
    // Without a new parent the object becomes a root of the scene it is already in.
    Scene& target = newParent ? *newParent->_scene : *object._scene;
    if (&target != object._scene) SetSceneRecursive(object, target);
    auto& to = newParent ? newParent->_children : target._roots;
    // The index counts positions after the object has left its old list. Moving A to 1 within A,
    // B, C gives B, A, C; moving it to 2 finds two siblings left and appends, giving B, C, A. A
    // negative index appends too.
    if (siblingIndex < 0 || static_cast<std::size_t>(siblingIndex) >= to.size())
        to.push_back(std::move(owned));
    else
        to.insert(to.begin() + siblingIndex, std::move(owned));
    // Comes last because it reads the new parent's state and may run callbacks, which should find
    // the object in its new place.
    RefreshActive(object);
}

}  // namespace engine::detail

namespace engine {

// Counts attached components that override a contact callback, enabled or not. Asking does not
// create the runtime state; without one the answer is 0.
std::size_t Component::ContactListenerCount() {
    const detail::RuntimeState* s = detail::Lifecycle::SIfExists();
    return s ? s->contactListeners : 0;
}

}  // namespace engine
