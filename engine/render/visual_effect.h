// Visual-effect graphs, headless: the exposed properties a scene or script sets and reads, the events
// it sends, and a simple spawn model so the alive particle count behaves like the effect's.
//
// Rules it keeps:
// - Properties are the ones the asset exposes, by name (names may contain spaces) and type. Has*
//   answers from that table; Set* on a name the asset does not expose, or of another type, changes
//   nothing; Get* reads the override, else the asset's default, else 0. A colour property also reads
//   and writes as a Vector4.
// - Events: SendEvent records the name. The asset's play event starts spawning, its stop event stops
//   spawning (live particles finish), and an event listed with a burst count spawns that many at once.
//   Play() and Stop() send the play and stop events.
// - Enabling the component restarts it and sends its initial event (the asset's play event unless
//   changed; empty sends none). Disabling clears it.
// - Spawning and ageing run at frame step 10 (Animators) in fixed steps of 0.01 s times playRate,
//   unless paused. Particles live `lifetime` seconds; at most `capacity` are alive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/serial/data_asset.h"

namespace engine {

enum class VisualEffectPropertyType { Float, Int, Bool, Vector2, Vector3, Vector4, Color };

void Describe(EnumValues<VisualEffectPropertyType>& e);

struct VisualEffectProperty {
    std::string name;
    VisualEffectPropertyType type = VisualEffectPropertyType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    // Vector2/3/4 use the leading components; colours are r, g, b, a.
    Vector4 defaultVector;

    static void Describe(Fields<VisualEffectProperty>& f);
};

struct VisualEffectBurstEvent {
    std::string eventName;
    int count = 0;
    static void Describe(Fields<VisualEffectBurstEvent>& f);
};

class VisualEffectAsset final : public DataAsset, public std::enable_shared_from_this<VisualEffectAsset> {
  public:
    std::vector<VisualEffectProperty> properties;
    // Particles per second while spawning; when spawnRateProperty names an exposed float, its value.
    float spawnRate = 0.0f;
    std::string spawnRateProperty;
    float lifetime = 1.0f;
    int capacity = 1000;
    std::vector<VisualEffectBurstEvent> burstEvents;
    std::string playEventName = "OnPlay";
    std::string stopEventName = "OnStop";

    const VisualEffectProperty* FindProperty(std::string_view name) const;
    VisualEffectProperty& AddProperty(std::string name, VisualEffectPropertyType type);

    static void Describe(Fields<VisualEffectAsset>& f);
};

class VisualEffect final : public Component {
  public:
    static constexpr float kSimulationStep = 0.01f;

    VisualEffect() = default;
    VisualEffect(const VisualEffect& other);
    ~VisualEffect() override;

    const std::shared_ptr<VisualEffectAsset>& visualEffectAsset() const { return _asset; }
    // Drops the overrides and particles; an enabled effect restarts (initial event again).
    void SetVisualEffectAsset(std::shared_ptr<VisualEffectAsset> asset);

    bool HasFloat(std::string_view name) const { return Has(name, VisualEffectPropertyType::Float); }
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasInt(std::string_view name) const { return Has(name, VisualEffectPropertyType::Int); }
    int GetInt(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    bool HasBool(std::string_view name) const { return Has(name, VisualEffectPropertyType::Bool); }
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool HasVector2(std::string_view name) const { return Has(name, VisualEffectPropertyType::Vector2); }
    Vector2 GetVector2(std::string_view name) const;
    void SetVector2(std::string_view name, Vector2 value);
    bool HasVector3(std::string_view name) const { return Has(name, VisualEffectPropertyType::Vector3); }
    Vector3 GetVector3(std::string_view name) const;
    void SetVector3(std::string_view name, Vector3 value);
    bool HasVector4(std::string_view name) const;
    Vector4 GetVector4(std::string_view name) const;
    void SetVector4(std::string_view name, Vector4 value);
    bool HasColor(std::string_view name) const { return Has(name, VisualEffectPropertyType::Color); }
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    // Back to the asset's default.
    void ResetOverride(std::string_view name);

    void SendEvent(std::string_view eventName);
    void Play();
    void Stop();
    // Clears every particle and sends the initial event again.
    void Reinit();

    bool pause = false;
    float playRate = 1.0f;
    std::string initialEventName = "OnPlay";

    int aliveParticleCount() const { return static_cast<int>(_lives.size()); }
    bool isSpawning() const { return _spawning; }
    const std::vector<std::string>& sentEvents() const { return _sentEvents; }

    void OnEnable() override;
    void OnDisable() override;
    void AdvanceFrame(float deltaTime);

    static void Describe(Fields<VisualEffect>& f);

  private:
    struct Override {
        std::string name;
        Vector4 vector;
        float value = 0.0f;
        int integer = 0;
        bool flag = false;
    };
    bool Has(std::string_view name, VisualEffectPropertyType type) const;
    const Override* FindOverride(std::string_view name) const;
    Override* Writable(std::string_view name, VisualEffectPropertyType type);
    void Spawn(int count);
    void StepOnce();

    std::shared_ptr<VisualEffectAsset> _asset;
    std::vector<Override> _overrides;
    std::vector<std::string> _sentEvents;
    bool _spawning = false;
    double _accumulator = 0.0;
    double _spawnCarry = 0.0;
    std::vector<float> _lives;
};

}  // namespace engine
