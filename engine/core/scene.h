// Scenes: the set of root objects loaded together, and the manager that swaps them.
//
// Rules it keeps:
// - One scene is active at a time; objects marked DontDestroyOnLoad live in a second scene
//   ("DontDestroyOnLoad") that no load replaces. Before any load the active scene is an empty one
//   with no name.
// - LoadScene only records the request; the swap happens at the end of the frame (step 12), after
//   the deferred destroys: the old scene is disabled and destroyed completely, then the new one is
//   built by its builder, then its objects get Awake and OnEnable, then sceneLoaded is raised, and
//   Start comes at the next frame's step 5. The last request of a frame wins.
// - Builders are C++ functions; scenes described by documents come through the resolver hook
//   (consulted for a name no builder was registered for) or LoadScene(name, builder).
// - A scene's extensions (per-module state such as a physics world) outlive its objects, so
//   components can still reach them in OnDestroy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

class Runtime;

class SceneExtension {
  public:
    virtual ~SceneExtension() = default;
};

class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    // -1 for a scene that was not registered by index (the initial one, content scenes).
    int buildIndex() const { return _buildIndex; }
    GameObject& CreateObject(std::string name);
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t rootCount() const { return _roots.size(); }

    template <class T>
    T* GetExtension() const {
        for (const auto& [type, extension] : _extensions)
            if (*type == typeid(T)) return static_cast<T*>(extension.get());
        return nullptr;
    }
    template <class T>
    T& GetOrAddExtension() {
        static_assert(std::is_base_of_v<SceneExtension, T>, "scene extensions derive from SceneExtension");
        if (T* found = GetExtension<T>()) return *found;
        auto extension = std::make_unique<T>();
        T& result = *extension;
        _extensions.emplace_back(&typeid(T), std::move(extension));
        return result;
    }

  private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class Runtime;
    friend struct detail::Lifecycle;

    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _roots;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<SceneExtension>>> _extensions;
};

using SceneBuilder = std::function<void(Scene&)>;
// Returns a builder for a scene name no builder was registered for, or an empty function.
using SceneResolver = std::function<SceneBuilder(std::string_view name)>;

class SceneManager {
  public:
    // Registers (or replaces) a builder; returns the scene's build index (registration order).
    static int RegisterScene(std::string name, SceneBuilder builder);
    static bool IsSceneRegistered(std::string_view name);
    static int sceneCountInBuildSettings();
    static void SetSceneResolver(SceneResolver resolver);

    // False, with an error line, when the name resolves to no builder.
    static bool LoadScene(std::string_view name);
    // Loads a scene by name with this builder, registered or not (downloaded content).
    static bool LoadScene(std::string name, SceneBuilder builder);
    static bool LoadSceneByIndex(int buildIndex);
    static bool isLoadPending();

    static Scene& GetActiveScene();
    static const std::string& activeSceneName();
    // The scene of objects that survive loads.
    static Scene& dontDestroyOnLoadScene();
    // Moves the object's root (and with it the object) to the scene that survives loads.
    static void DontDestroyOnLoad(GameObject& object);
    // Moves on whenever an object goes from one scene to another: a cache of which scene holds what
    // is current while it stands.
    static std::uint64_t moveCount();

    // Raised after a loaded scene's Awake and OnEnable, before its Start.
    static MulticastDelegate<Scene&>& sceneLoaded();
};

}  // namespace engine
