/*
 * Gives objects their identity and turns the public calls on objects and components into work on
 * shared runtime state. Constructing an Object takes a slot and an id in one table, and destroying
 * it gives the slot back. Creation, attachment, activation and destruction are handed to Lifecycle
 * once arguments and state have been checked here. Instantiate suspends activation, copies the
 * tree while recording original-to-copy pairs, remaps the copies, and then resumes activation so
 * that Awake finds finished references.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

using detail::Lifecycle;

// ---- identity ----

Object::Object() {
    auto& table = detail::Objects();
    // The id counts up while slots are recycled, last freed first. If slot 3 is freed, the next
    // object gets slot 3 with a new id, so a handle that remembers the old id no longer matches.
    _id = table.nextId++;
    if (!table.freeSlots.empty()) {
        _slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        _slot = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    table.slots[_slot] = {this, _id};
}

// A copied component must not share its source's identity, so the copy registers under its own
// slot and id.
Object::Object(const Object&) : Object() {}

Object::~Object() {
    auto& table = detail::Objects();
    table.slots[_slot] = {};
    table.freeSlots.push_back(_slot);
}

void Object::Destroy(GameObject& object) {
    Lifecycle::QueueDestroy(object);
}
void Object::Destroy(GameObject* object) {
    if (object) Lifecycle::QueueDestroy(*object);
}
void Object::Destroy(Component& component) {
    Lifecycle::QueueDestroy(component);
}
void Object::Destroy(Component* component) {
    if (component) Lifecycle::QueueDestroy(*component);
}
void Object::DestroyImmediate(GameObject& object) {
    Lifecycle::DestroyObjectNow(object);
}
void Object::DestroyImmediate(GameObject* object) {
    if (object) Lifecycle::DestroyObjectNow(*object);
}
void Object::DestroyImmediate(Component& component) {
    Lifecycle::DestroyComponentNow(component);
}
void Object::DestroyImmediate(Component* component) {
    if (component) Lifecycle::DestroyComponentNow(*component);
}

std::string detail::DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The result is allocated with malloc and status 0 means success; otherwise the raw name is
    // used. The text is copied into a string before free, which accepts null.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Types of the layer and the app read better without their namespace.
    if (auto pos = name.rfind("::"); pos != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(pos + 2);
    // "engine::Marker" gives "Marker". A template name stays whole, since cutting
    // "engine::Box<engine::Marker>" at its last "::" would leave "Marker>".
    return name;
}

// ---- components ----

Component::~Component() {
    // Normally already done by the destroy path; this covers deletion without it (a scene
    // dropped at process reset, an object built under a parent that was being destroyed).
    if (detail::RuntimeState* s = Lifecycle::SIfExists()) {
        Lifecycle::ReleaseFromLists(*this);
        if (_routineCount) Lifecycle::StopRoutines(*this);
        if (_invokeCount) Lifecycle::CancelInvokes(*this);
        (void)s;
    }
}

Transform& Component::transform() const {
    return *_gameObject->_transform;
}
const std::string& Component::name() const {
    return _gameObject->name();
}
bool Component::CompareTag(std::string_view tag) const {
    return _gameObject->CompareTag(tag);
}
bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The flag is stored either way, but the enable or disable step runs only for an attached,
    // awoken component on an active object. Disabling a component before it is attached therefore
    // just records the state.
    if (!_gameObject || !_awoken || _destroying || !_gameObject->_activeInHierarchy) return;
    if (enabled)
        Lifecycle::EnableComponent(*this);
    else
        Lifecycle::DisableComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Lifecycle::StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (!handle) return;
    auto& s = Lifecycle::S();
    auto it = s.routineById.find(handle.id());
    if (it == s.routineById.end() || it->second->done) return;
    if (it->second->host != this) {
        Log::Warning("StopRoutine on '" + name() +
                     "': the routine belongs to another component and keeps running");
        return;
    }
    Lifecycle::StopRoutine(*it->second);
}

void Component::StopAllRoutines() {
    if (_routineCount) Lifecycle::StopRoutines(*this);
}

void Component::Invoke(std::function<void()> action, float seconds) {
    if (_destroying || !action) return;
    auto& s = Lifecycle::S();
    detail::InvokeEntry entry;
    entry.host = this;
    entry.action = std::move(action);
    // A call made at time 2.0 with 0.5 seconds is due at 2.5. The running order number tells
    // entries with the same due time apart.
    entry.due = s.time.time + seconds;
    entry.frame = s.time.frameCount;
    entry.order = s.nextOrder++;
    s.invokes.push_back(std::move(entry));
    // CancelInvoke and the destructor test _invokeCount first, so an uncounted entry would stay
    // queued after its host is gone.
    ++_invokeCount;
    ++s.pendingInvokes;
}

void Component::CancelInvoke() {
    if (_invokeCount) Lifecycle::CancelInvokes(*this);
}

// ---- objects ----

GameObject::GameObject(ConstructionKey, std::string name, Scene& scene)
    : _name(std::move(name)), _scene(&scene) {
    auto transform = std::make_unique<Transform>();
    // Taken before the move empties the unique_ptr. Attaching through Lifecycle passes by the
    // check in AddComponent and puts the Transform at index 0, where CopyTree expects it.
    _transform = transform.get();
    Lifecycle::Attach(*this, std::move(transform), ComponentTypeOf<Transform>());
}

// Popping from the back fixes the order, which the vector's own destructor does not promise: index
// 0, the Transform, goes last.
GameObject::~GameObject() {
    // Children before components, and the Transform last, so nothing outlives what it sits on.
    while (!_children.empty()) _children.pop_back();
    while (!_components.empty()) _components.pop_back();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    if (parent)
        return Lifecycle::CreateObject(std::move(name), parent->gameObject().scene(), &parent->gameObject());
    return Lifecycle::CreateObject(std::move(name), SceneManager::GetActiveScene(), nullptr);
}

GameObject& GameObject::Create(std::string name, GameObject& parent) {
    return Lifecycle::CreateObject(std::move(name), parent.scene(), &parent);
}

void GameObject::SetLayer(int layer) {
    // A layer serves as a bit position in a mask (layer 5 is 1u << 5), so 31 is the highest that
    // fits 32 bits. A refused value leaves the previous layer in place.
    if (layer < 0 || layer > 31) {
        Log::Error("SetLayer on '" + _name + "': layer " + std::to_string(layer) + " is outside 0-31");
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || _destroying) return;
    // Setting the current value has already returned above, so only a reversal from inside the
    // change gets here. It is refused before _activeSelf is touched.
    if (_changingActive) {
        Log::Error("SetActive on '" + _name + "' from inside its own activation change is refused");
        return;
    }
    _activeSelf = active;
    // Code run by the refresh may destroy this object. The flag is cleared only if the Ref still
    // resolves, since writing it otherwise would touch freed memory.
    Ref<GameObject> self(this);
    _changingActive = true;
    Lifecycle::RefreshActive(*this);
    if (self) _changingActive = false;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, const ComponentType& type) {
    if (!component) throw std::invalid_argument("AddComponent on '" + _name + "' needs a component");
    if (&type == &ComponentTypeOf<Transform>())
        throw std::logic_error("AddComponent on '" + _name + "': every object already has its Transform");
    Component& result = *component;
    AttachComponent(std::move(component), type);
    return result;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, const ComponentType& type) {
    Lifecycle::Attach(*this, std::move(component), type);
}

// ---- instantiate ----

void AddInstantiateRemapper(InstantiateRemapper remapper) {
    if (remapper) Lifecycle::S().remappers.push_back(std::move(remapper));
}

namespace {

// Copies an object and then its children depth-first, so `created` lists a parent before its
// children. The caller owns the result and has to place it in the hierarchy. Activation must be
// suspended, or AddComponent would run Awake on a half-built copy.
std::unique_ptr<GameObject> CopyTree(const GameObject& original, Scene& scene, CloneMap& map,
                                     std::vector<Ref<Component>>& copies, std::vector<GameObject*>& created) {
    auto copy = Lifecycle::NewObject(original.name(), scene);
    Lifecycle::CopyObjectState(original, *copy);
    created.push_back(copy.get());
    map.Add(original, *copy);
    map.Add(original.transform(), copy->transform());
    const auto& components = original.components();
    // Index 0 is the Transform, which the new object already has and the map already holds.
    for (std::size_t i = 1; i < components.size(); ++i) {
        const Component& source = *components[i];
        const ComponentType& type = source.componentType();
        // With no entry in the map, references to this component keep pointing at the original,
        // and Instantiate called on the component itself throws.
        if (!type.clone) {
            Log::Error("Instantiate of '" + original.name() + "': " + type.name +
                       " cannot be copied, the copy goes without it");
            continue;
        }
        std::unique_ptr<Component> clone = type.clone(source);
        Component& added = copy->AddComponent(std::move(clone), type);
        map.Add(source, added);
        copies.emplace_back(added);
    }
    for (std::size_t i = 0; i < Lifecycle::ChildCount(original); ++i) {
        auto child = CopyTree(Lifecycle::ChildAt(original, i), scene, map, copies, created);
        Lifecycle::AdoptChild(*copy, std::move(child));
    }
    return copy;
}

}  // namespace

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    CloneMap map;
    return detail::InstantiateWithMap(original, parent, map);
}

GameObject& detail::InstantiateWithMap(const GameObject& original, Transform* parent, CloneMap& map) {
    auto& s = Lifecycle::S();
    Scene& scene = parent ? parent->gameObject().scene() : *s.activeScene;
    Lifecycle::SuspendActivation();
    std::vector<Ref<Component>> copies;
    std::vector<GameObject*> created;
    GameObject& root = Lifecycle::Insert(CopyTree(original, scene, map, copies, created),
                                         parent ? &parent->gameObject() : nullptr, scene);
    // Queued before remappers and OnAfterInstantiate run, since those may destroy objects that
    // `created` holds by raw pointer.
    for (GameObject* o : created) s.pendingActivation.emplace_back(o);
    for (const Ref<Component>& ref : copies) {
        for (std::size_t i = 0; i < s.remappers.size(); ++i) {
            // Read again for each remapper, because an earlier one may have destroyed the
            // component.
            Component* copy = ref.Get();
            if (!copy) break;
            Contain("Instantiate remapper for " + copy->componentType().name,
                    [&] { s.remappers[i](map, *copy); });
        }
        if (Component* copy = ref.Get())
            Contain(Lifecycle::Where(*copy, "OnAfterInstantiate"), [&] { copy->OnAfterInstantiate(map); });
    }
    // Resuming activation can run Awake and OnEnable, which may destroy the copy. The Ref notices,
    // so the caller gets an exception instead of a dangling reference.
    Ref<GameObject> result(root);
    Lifecycle::ResumeActivation();
    if (!result)
        throw MissingReferenceError("Instantiate: the copy was destroyed while it was being created");
    return *result;
}

// ---- lookups ----

void detail::ForEachLoadedObject(const std::function<bool(GameObject&)>& visit) {
    auto& s = Lifecycle::S();
    bool go = true;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!go) return;
        if (!visit(o)) {
            go = false;
            return;
        }
        for (std::size_t i = 0; go && i < Lifecycle::ChildCount(o); ++i) walk(Lifecycle::ChildAt(o, i));
    };
    for (Scene* scene : {s.activeScene.get(), s.persistentScene.get()}) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            walk(*root);
            if (!go) return;
        }
    }
}

}  // namespace engine
