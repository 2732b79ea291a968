/*
 * Implements scenes and the manager that chooses which one is loaded next. The manager has no
 * state of its own: the registry, resolver, pending request and both scenes sit in the shared
 * RuntimeState. The load functions find a builder and store it with a name and index in
 * pendingLoad, overwriting an earlier request; the swap is done elsewhere in the core.
 * DontDestroyOnLoad acts at once, moving a whole tree between the two scenes' root lists.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"

namespace engine {

using detail::Lifecycle;

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

// Roots go before extensions so that objects can still reach them while being destroyed. Left to
// the language, the order would be the opposite, because _extensions is declared after _roots.
Scene::~Scene() {
    // Normally empty by now (torn down with callbacks); at process reset it may not be.
    while (!_roots.empty()) _roots.pop_back();
    while (!_extensions.empty()) _extensions.pop_back();
}

GameObject& Scene::CreateObject(std::string name) {
    return Lifecycle::CreateObject(std::move(name), *this, nullptr);
}

// A snapshot of non-owning pointers: it does not follow later changes to the scene, and the
// pointers end with their objects.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(_roots.size());
    for (const auto& root : _roots) roots.push_back(root.get());
    return roots;
}

int SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    auto& registry = Lifecycle::S().registry;
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (registry[i].name == name) {
            // Replacing keeps the index: after "Menu" and "Lab", registering "Menu" again returns
            // 0. A load already pending holds its own copy of the builder and is not affected.
            registry[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    registry.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(registry.size() - 1);
}

bool SceneManager::IsSceneRegistered(std::string_view name) {
    const auto& registry = Lifecycle::S().registry;
    return std::any_of(registry.begin(), registry.end(), [&](const auto& r) { return r.name == name; });
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(Lifecycle::S().registry.size());
}

void SceneManager::SetSceneResolver(SceneResolver resolver) {
    Lifecycle::S().resolver = std::move(resolver);
}

bool SceneManager::LoadScene(std::string_view name) {
    auto& s = Lifecycle::S();
    for (std::size_t i = 0; i < s.registry.size(); ++i)
        if (s.registry[i].name == name) {
            s.pendingLoad =
                detail::PendingLoad{s.registry[i].name, static_cast<int>(i), s.registry[i].builder};
            return true;
        }
    if (s.resolver) {
        // The resolver runs now, during the request, and only the builder it returns waits for the
        // swap. Such scenes get index -1.
        if (SceneBuilder builder = s.resolver(name)) {
            s.pendingLoad = detail::PendingLoad{std::string(name), -1, std::move(builder)};
            return true;
        }
    }
    // A failed request leaves an earlier pending load in place.
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
    return false;
}

bool SceneManager::LoadScene(std::string name, SceneBuilder builder) {
    if (!builder) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no builder");
        return false;
    }
    auto& s = Lifecycle::S();
    // A registered name lends its index to this load, but the registry keeps its own builder; the
    // one passed in serves this request alone.
    int index = -1;
    for (std::size_t i = 0; i < s.registry.size(); ++i)
        if (s.registry[i].name == name) index = static_cast<int>(i);
    s.pendingLoad = detail::PendingLoad{std::move(name), index, std::move(builder)};
    return true;
}

bool SceneManager::LoadSceneByIndex(int buildIndex) {
    auto& s = Lifecycle::S();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= s.registry.size()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been registered");
        return false;
    }
    const auto& entry = s.registry[buildIndex];
    s.pendingLoad = detail::PendingLoad{entry.name, buildIndex, entry.builder};
    return true;
}

bool SceneManager::isLoadPending() {
    return Lifecycle::S().pendingLoad.has_value();
}

// The reference lasts until a load replaces the scene, so fetch it again after a frame that may
// have swapped scenes.
Scene& SceneManager::GetActiveScene() {
    return *Lifecycle::S().activeScene;
}

const std::string& SceneManager::activeSceneName() {
    return Lifecycle::S().activeScene->name();
}

Scene& SceneManager::dontDestroyOnLoadScene() {
    return *Lifecycle::S().persistentScene;
}

std::uint64_t SceneManager::moveCount() {
    return Lifecycle::sceneMoves;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    auto& s = Lifecycle::S();
    GameObject* root = &object;
    while (root->_parent) root = root->_parent;
    if (root != &object)
        Log::Warning("DontDestroyOnLoad applies to root objects; '" + object.name() +
                     "' is kept with its root '" + root->name() + "'");
    // Already kept, so a repeated call moves nothing.
    if (root->_scene == s.persistentScene.get()) return;
    auto& from = root->_scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == root; });
    // A root missing from its scene's list is left where it is.
    if (it == from.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy the object. The
    // object keeps its address, so pointers and references to it stay valid.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    Lifecycle::SetSceneRecursive(*owned, *s.persistentScene);
    s.persistentScene->_roots.push_back(std::move(owned));
}

MulticastDelegate<Scene&>& SceneManager::sceneLoaded() {
    return Lifecycle::S().sceneLoaded;
}

}  // namespace engine
