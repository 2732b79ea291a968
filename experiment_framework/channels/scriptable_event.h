// Event channels: data assets that scene objects share without knowing each other. A raiser raises
// the channel (optionally with a value) and every listener component registered with it at that
// moment runs its response, a scene event the scene data fills.
//
// Rules it keeps (they differ from the static hubs on purpose):
// - A listener registers when enabled and unregisters when disabled; it is never registered twice.
// - A raise walks the list by position from the last to the first, reading the count once: the
//   listener registered last answers first; one that unregisters itself during the raise leaves the
//   lower positions undisturbed; one registered during the raise is behind the walk and waits for
//   the next raise; a position no longer inside the list ends the raise.
// - A response that throws ends the raise at that listener: the ones not yet visited do not run.
// - Listeners are held by weak handle, so a channel that outlives its scene never reaches a listener
//   that is gone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

namespace detail {

// The walk and the registration shared by both channel forms.
template <class Listener>
class ListenerList {
  public:
    void Register(Listener& listener) {
        Prune();
        for (const auto& held : _listeners)
            if (held.Get() == &listener) return;
        _listeners.emplace_back(&listener);
    }
    void Unregister(Listener& listener) {
        auto found = std::find_if(_listeners.begin(), _listeners.end(),
                                  [&](const engine::Ref<Listener>& held) { return held.Get() == &listener; });
        if (found != _listeners.end()) _listeners.erase(found);
    }
    template <class Visit>
    void Walk(Visit&& visit) {
        const std::size_t n = _listeners.size();
        for (std::size_t i = n; i-- > 0;) {
            if (i >= _listeners.size()) return;
            // Copied: the response may change the list under this entry.
            engine::Ref<Listener> held = _listeners[i];
            if (auto* listener = held.Get()) visit(*listener);
        }
    }
    std::size_t Count() const { return _listeners.size(); }

  private:
    void Prune() {
        std::erase_if(_listeners, [](const engine::Ref<Listener>& held) { return !held.IsAlive(); });
    }
    std::vector<engine::Ref<Listener>> _listeners;
};

}  // namespace detail

class ScriptableEventListener;

class ScriptableEvent : public engine::DataAsset {
  public:
    void Raise();
    void RegisterListener(ScriptableEventListener& listener) { _listeners.Register(listener); }
    void UnregisterListener(ScriptableEventListener& listener) { _listeners.Unregister(listener); }
    std::size_t ListenerCount() const { return _listeners.Count(); }

    static void Describe(engine::Fields<ScriptableEvent>& f) { (void)f; }

  private:
    detail::ListenerList<ScriptableEventListener> _listeners;
};

class ScriptableEventListener : public engine::Component {
  public:
    std::shared_ptr<ScriptableEvent> scriptableEvent;
    engine::SceneEvent<> response;

    void OnEnable() override {
        if (scriptableEvent) scriptableEvent->RegisterListener(*this);
    }
    void OnDisable() override {
        if (scriptableEvent) scriptableEvent->UnregisterListener(*this);
    }
    void OnEventRaised() { response.Invoke(); }

    static void Describe(engine::Fields<ScriptableEventListener>& f) {
        f.Field("scriptableEvent", &ScriptableEventListener::scriptableEvent);
        f.Field("response", &ScriptableEventListener::response);
        f.Operation("OnEventRaised", &ScriptableEventListener::OnEventRaised);
    }
};

inline void ScriptableEvent::Raise() {
    _listeners.Walk([](ScriptableEventListener& listener) { listener.OnEventRaised(); });
}

template <class T>
class GenericScriptableEventListener;

template <class T>
class GenericScriptableEvent : public engine::DataAsset {
  public:
    void Raise(T param) {
        _listeners.Walk([&](GenericScriptableEventListener<T>& listener) { listener.OnEventRaised(param); });
    }
    void RegisterListener(GenericScriptableEventListener<T>& listener) { _listeners.Register(listener); }
    void UnregisterListener(GenericScriptableEventListener<T>& listener) { _listeners.Unregister(listener); }
    std::size_t ListenerCount() const { return _listeners.Count(); }

    static void Describe(engine::Fields<GenericScriptableEvent>& f) { (void)f; }

  private:
    detail::ListenerList<GenericScriptableEventListener<T>> _listeners;
};

template <class T>
class GenericScriptableEventListener : public engine::Component {
  public:
    std::shared_ptr<GenericScriptableEvent<T>> scriptableEvent;
    engine::SceneEvent<T> response;

    void OnEnable() override {
        if (scriptableEvent) scriptableEvent->RegisterListener(*this);
    }
    void OnDisable() override {
        if (scriptableEvent) scriptableEvent->UnregisterListener(*this);
    }
    void OnEventRaised(T param) { response.Invoke(param); }

    static void Describe(engine::Fields<GenericScriptableEventListener>& f) {
        f.Field("scriptableEvent", &GenericScriptableEventListener::scriptableEvent);
        f.Field("response", &GenericScriptableEventListener::response);
    }
};

using SpriteRef = std::shared_ptr<engine::Sprite>;

class BoolScriptableEvent final : public GenericScriptableEvent<bool> {
  public:
    static void Describe(engine::Fields<BoolScriptableEvent>& f) { (void)f; }
};
class IntScriptableEvent final : public GenericScriptableEvent<int> {
  public:
    static void Describe(engine::Fields<IntScriptableEvent>& f) { (void)f; }
};
class FloatScriptableEvent final : public GenericScriptableEvent<float> {
  public:
    static void Describe(engine::Fields<FloatScriptableEvent>& f) { (void)f; }
};
class StringScriptableEvent final : public GenericScriptableEvent<std::string> {
  public:
    static void Describe(engine::Fields<StringScriptableEvent>& f) { (void)f; }
};
class SpriteScriptableEvent final : public GenericScriptableEvent<SpriteRef> {
  public:
    static void Describe(engine::Fields<SpriteScriptableEvent>& f) { (void)f; }
};
class Vector2ScriptableEvent final : public GenericScriptableEvent<engine::Vector2> {
  public:
    static void Describe(engine::Fields<Vector2ScriptableEvent>& f) { (void)f; }
};

class BoolScriptableEventListener final : public GenericScriptableEventListener<bool> {
  public:
    engine::SceneEvent<> OnTrueValueResponse;
    engine::SceneEvent<> OnFalseValueResponse;

    // Added once for the component's life: before the first frame only the bound response runs.
    void Start() override { response.AddListener(this, &BoolScriptableEventListener::SplitByValue); }

    static void Describe(engine::Fields<BoolScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<bool>>();
        f.Field("OnTrueValueResponse", &BoolScriptableEventListener::OnTrueValueResponse);
        f.Field("OnFalseValueResponse", &BoolScriptableEventListener::OnFalseValueResponse);
    }

  private:
    void SplitByValue(bool value) {
        if (value)
            OnTrueValueResponse.Invoke();
        else
            OnFalseValueResponse.Invoke();
    }
};

// Keeps the last value received (0 until one arrives) for the listener's life.
template <class T>
class ValueKeepingListener : public GenericScriptableEventListener<T> {
  public:
    T currentValue{};

    T GetValue() const { return currentValue; }

    void Awake() override {
        _keep = this->response.AddListener([this](T value) { currentValue = value; });
    }
    void OnDestroy() override { this->response.RemoveListener(_keep); }

  private:
    engine::DelegateToken _keep;
};

class IntScriptableEventListener final : public ValueKeepingListener<int> {
  public:
    static void Describe(engine::Fields<IntScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<int>>();
    }
};
class FloatScriptableEventListener final : public ValueKeepingListener<float> {
  public:
    static void Describe(engine::Fields<FloatScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<float>>();
    }
};
class StringScriptableEventListener final : public GenericScriptableEventListener<std::string> {
  public:
    static void Describe(engine::Fields<StringScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<std::string>>();
    }
};
class SpriteScriptableEventListener final : public GenericScriptableEventListener<SpriteRef> {
  public:
    static void Describe(engine::Fields<SpriteScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<SpriteRef>>();
    }
};
class Vector2ScriptableEventListener final : public GenericScriptableEventListener<engine::Vector2> {
  public:
    static void Describe(engine::Fields<Vector2ScriptableEventListener>& f) {
        f.Base<GenericScriptableEventListener<engine::Vector2>>();
    }
};

}  // namespace lab::framework
