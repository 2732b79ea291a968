/*
 * Simulates a particle effect as a list of remaining lifetimes, without positions. The asset
 * declares properties, spawn rate, capacity and event names; the component adds its own overrides
 * and running state. Events drive it: SendEvent switches continuous spawning on or off and fires
 * bursts, and Play, Stop and Reinit go through it. AdvanceFrame turns frame time into fixed steps,
 * and StepOnce ages particles and then spawns new ones. Enabling registers the effect with the
 * render loop and restarts it.
 */
#include "engine/render/visual_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_loop.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<VisualEffectPropertyType>& e) {
    e.Value("Float", VisualEffectPropertyType::Float)
        .Value("Int", VisualEffectPropertyType::Int)
        .Value("Bool", VisualEffectPropertyType::Bool)
        .Value("Vector2", VisualEffectPropertyType::Vector2)
        .Value("Vector3", VisualEffectPropertyType::Vector3)
        .Value("Vector4", VisualEffectPropertyType::Vector4)
        .Value("Color", VisualEffectPropertyType::Color);
}

void VisualEffectProperty::Describe(Fields<VisualEffectProperty>& f) {
    f.Field("name", &VisualEffectProperty::name)
        .Field("type", &VisualEffectProperty::type)
        .Field("defaultFloat", &VisualEffectProperty::defaultFloat)
        .Field("defaultInt", &VisualEffectProperty::defaultInt)
        .Field("defaultBool", &VisualEffectProperty::defaultBool)
        .Field("defaultVector", &VisualEffectProperty::defaultVector);
}

void VisualEffectBurstEvent::Describe(Fields<VisualEffectBurstEvent>& f) {
    f.Field("eventName", &VisualEffectBurstEvent::eventName).Field("count", &VisualEffectBurstEvent::count);
}

// The pointer leads into the properties vector, so adding a property may invalidate it. The first
// of several equal names wins.
const VisualEffectProperty* VisualEffectAsset::FindProperty(std::string_view name) const {
    for (const auto& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

VisualEffectProperty& VisualEffectAsset::AddProperty(std::string name, VisualEffectPropertyType type) {
    auto& p = properties.emplace_back();
    p.name = std::move(name);
    p.type = type;
    return p;
}

void VisualEffectAsset::Describe(Fields<VisualEffectAsset>& f) {
    f.Field("properties", &VisualEffectAsset::properties)
        .Field("spawnRate", &VisualEffectAsset::spawnRate)
        .Field("spawnRateProperty", &VisualEffectAsset::spawnRateProperty)
        .Field("lifetime", &VisualEffectAsset::lifetime)
        .Field("capacity", &VisualEffectAsset::capacity)
        .Field("burstEvents", &VisualEffectAsset::burstEvents)
        .Field("playEventName", &VisualEffectAsset::playEventName)
        .Field("stopEventName", &VisualEffectAsset::stopEventName);
}

// Shares the asset and copies the settings and overrides. Live particles, the spawning flag, the
// time carried over and the event record are not copied, so the copy starts idle.
VisualEffect::VisualEffect(const VisualEffect& other)
    : Component(other),
      pause(other.pause),
      playRate(other.playRate),
      initialEventName(other.initialEventName),
      _asset(other._asset),
      _overrides(other._overrides) {}

VisualEffect::~VisualEffect() {
    detail::RenderLoop::Get().visualEffects.Remove(this);
}

void VisualEffect::SetVisualEffectAsset(std::shared_ptr<VisualEffectAsset> asset) {
    _asset = std::move(asset);
    // Overrides were seeded from the old asset's declarations, so they go with it.
    _overrides.clear();
    _lives.clear();
    _spawning = false;
    // An inactive effect gets its Reinit from OnEnable instead.
    if (isActiveAndEnabled()) Reinit();
}

// The type must match exactly: an Int property is not found as a Float.
bool VisualEffect::Has(std::string_view name, VisualEffectPropertyType type) const {
    if (!_asset) return false;
    const auto* p = _asset->FindProperty(name);
    return p != nullptr && p->type == type;
}

// Colours are stored in the same four components, so a Color property also passes as a Vector4.
bool VisualEffect::HasVector4(std::string_view name) const {
    return Has(name, VisualEffectPropertyType::Vector4) || Has(name, VisualEffectPropertyType::Color);
}

const VisualEffect::Override* VisualEffect::FindOverride(std::string_view name) const {
    for (const auto& o : _overrides)
        if (o.name == name) return &o;
    return nullptr;
}

// Finds or creates the override a setter writes to. Returns null for a name the asset does not
// declare with this type, which makes setters ignore such calls. The pointer is good until
// _overrides next changes.
VisualEffect::Override* VisualEffect::Writable(std::string_view name, VisualEffectPropertyType type) {
    if (!Has(name, type)) return nullptr;
    for (auto& o : _overrides)
        if (o.name == name) return &o;
    const auto* declared = _asset->FindProperty(name);
    Override& o = _overrides.emplace_back();
    o.name = std::string(name);
    // Copies all the defaults, not just the one about to be set. The getters look up overrides by
    // name without checking the type, so the other fields must still read as declared.
    o.vector = declared->defaultVector;
    o.value = declared->defaultFloat;
    o.integer = declared->defaultInt;
    o.flag = declared->defaultBool;
    return &o;
}

// Override first, then the asset's default, then 0 for an unknown name or a missing asset. The
// other getters follow the same order.
float VisualEffect::GetFloat(std::string_view name) const {
    if (const auto* o = FindOverride(name)) return o->value;
    const auto* p = _asset ? _asset->FindProperty(name) : nullptr;
    return p ? p->defaultFloat : 0.0f;
}
void VisualEffect::SetFloat(std::string_view name, float value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Float)) o->value = value;
}
int VisualEffect::GetInt(std::string_view name) const {
    if (const auto* o = FindOverride(name)) return o->integer;
    const auto* p = _asset ? _asset->FindProperty(name) : nullptr;
    return p ? p->defaultInt : 0;
}
void VisualEffect::SetInt(std::string_view name, int value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Int)) o->integer = value;
}
bool VisualEffect::GetBool(std::string_view name) const {
    if (const auto* o = FindOverride(name)) return o->flag;
    const auto* p = _asset ? _asset->FindProperty(name) : nullptr;
    return p != nullptr && p->defaultBool;
}
void VisualEffect::SetBool(std::string_view name, bool value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Bool)) o->flag = value;
}
Vector4 VisualEffect::GetVector4(std::string_view name) const {
    if (const auto* o = FindOverride(name)) return o->vector;
    const auto* p = _asset ? _asset->FindProperty(name) : nullptr;
    return p ? p->defaultVector : Vector4();
}
void VisualEffect::SetVector4(std::string_view name, Vector4 value) {
    auto* o = Writable(name, VisualEffectPropertyType::Vector4);
    if (o == nullptr) o = Writable(name, VisualEffectPropertyType::Color);
    if (o != nullptr) o->vector = value;
}
// The vector and colour getters all read the one stored Vector4 and drop the components they do
// not need.
Vector2 VisualEffect::GetVector2(std::string_view name) const {
    const Vector4 v = GetVector4(name);
    return {v.x, v.y};
}
void VisualEffect::SetVector2(std::string_view name, Vector2 value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Vector2))
        o->vector = Vector4(value.x, value.y, 0.0f, 0.0f);
}
Vector3 VisualEffect::GetVector3(std::string_view name) const {
    const Vector4 v = GetVector4(name);
    return {v.x, v.y, v.z};
}
void VisualEffect::SetVector3(std::string_view name, Vector3 value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Vector3))
        o->vector = Vector4(value.x, value.y, value.z, 0.0f);
}
Color VisualEffect::GetColor(std::string_view name) const {
    const Vector4 v = GetVector4(name);
    return {v.x, v.y, v.z, v.w};
}
void VisualEffect::SetColor(std::string_view name, Color value) {
    if (auto* o = Writable(name, VisualEffectPropertyType::Color))
        o->vector = Vector4(value.r, value.g, value.b, value.a);
}

// Removing the entry makes the getters fall back to the asset's default.
void VisualEffect::ResetOverride(std::string_view name) {
    std::erase_if(_overrides, [&](const Override& o) { return o.name == name; });
}

// Adds up to count particles, each with the full lifetime. Without a positive lifetime nothing is
// added.
void VisualEffect::Spawn(int count) {
    if (!_asset || count <= 0 || !(_asset->lifetime > 0.0f)) return;
    // With capacity 100 and 95 alive, a request for 10 adds 5. If the capacity was lowered below
    // the live count, room is negative and the loop does not run.
    const int room = std::max(_asset->capacity, 0) - aliveParticleCount();
    for (int i = 0; i < std::min(count, room); ++i) _lives.push_back(_asset->lifetime);
}

void VisualEffect::SendEvent(std::string_view eventName) {
    // A record for tests and tools, not a history: an effect told something every frame stays small.
    if (_sentEvents.size() >= 1024) _sentEvents.erase(_sentEvents.begin(), _sentEvents.begin() + 512);
    // Recorded before the asset check, so events sent without an asset are kept as well.
    _sentEvents.emplace_back(eventName);
    if (!_asset) return;
    if (eventName == _asset->playEventName) _spawning = true;
    // Checked after the play name, so if both names are equal the event leaves spawning off.
    if (eventName == _asset->stopEventName) _spawning = false;
    for (const auto& burst : _asset->burstEvents)
        if (burst.eventName == eventName) Spawn(burst.count);
}

void VisualEffect::Play() {
    // Without an asset the fixed name is only recorded; nothing starts.
    SendEvent(_asset ? std::string_view(_asset->playEventName) : std::string_view("OnPlay"));
}

void VisualEffect::Stop() {
    SendEvent(_asset ? std::string_view(_asset->stopEventName) : std::string_view("OnStop"));
}

// Restarts the simulation but keeps the property overrides and the event record.
void VisualEffect::Reinit() {
    _lives.clear();
    _spawning = false;
    _accumulator = 0.0;
    _spawnCarry = 0.0;
    // Must come last: the event may start spawning or fire a burst, which the resets above would
    // undo.
    if (!initialEventName.empty()) SendEvent(initialEventName);
}

void VisualEffect::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.visualEffects.Add(this);
    Reinit();
}

// Leaves the accumulator and the spawn carry alone, since Reinit clears them on the next enable.
void VisualEffect::OnDisable() {
    detail::RenderLoop::Get().visualEffects.Remove(this);
    _lives.clear();
    _spawning = false;
}

void VisualEffect::StepOnce() {
    // Ageing comes before spawning, so particles born in this step keep their full lifetime until
    // the next one.
    for (float& life : _lives) life -= kSimulationStep;
    std::erase_if(_lives, [](float life) { return life <= 0.0f; });
    if (!_spawning || !_asset) return;
    float rate = _asset->spawnRate;
    // The property named by the asset replaces the fixed rate, which lets SetFloat control
    // spawning per effect.
    if (!_asset->spawnRateProperty.empty() && HasFloat(_asset->spawnRateProperty))
        rate = GetFloat(_asset->spawnRateProperty);
    // Keeps the fraction between steps. At 0.4 particles a step the carry runs 0.4, 0.8, 1.2; the
    // third step spawns one and keeps 0.2. Negative rates count as 0.
    _spawnCarry += std::max(0.0f, rate) * kSimulationStep;
    // The small addend stops rounding error from delaying a particle when the carry lands just
    // under a whole number.
    const auto count = static_cast<int>(std::floor(_spawnCarry + 1e-9));
    _spawnCarry -= count;
    // Particles that do not fit the capacity are lost, as the carry has already been reduced.
    Spawn(count);
}

// Pausing or a zero, negative or NaN delta leaves the accumulator untouched, so no time builds up
// to be caught up later.
void VisualEffect::AdvanceFrame(float deltaTime) {
    if (pause || !(deltaTime > 0.0f)) return;
    _accumulator += static_cast<double>(deltaTime) * playRate;
    // Runs as many whole steps as fit: 2.5 steps' worth of time runs two and keeps half a step for
    // the next frame. The tolerance lets a sum just short of a step count as one, leaving a tiny
    // negative remainder.
    while (_accumulator >= kSimulationStep - 1e-6) {
        _accumulator -= kSimulationStep;
        StepOnce();
    }
}

// Covers the asset and the settings; overrides and running state are not among the fields.
void VisualEffect::Describe(Fields<VisualEffect>& f) {
    f.Field("visualEffectAsset", &VisualEffect::_asset)
        .Field("pause", &VisualEffect::pause)
        .Field("playRate", &VisualEffect::playRate)
        .Field("initialEventName", &VisualEffect::initialEventName);
}

}  // namespace engine
