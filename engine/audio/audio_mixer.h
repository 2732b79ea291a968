// AudioMixer: the scene's mixer asset: groups that sources send to, and exposed levels in decibels
// that code sets and reads by name.
//
// Rules it keeps:
// - Levels are decibels: 0 is the authored level, -80 (kSilentDb) and below is silent. They are kept
//   as set (no clamping) and read back exactly.
// - SetFloat / GetFloat on a name the mixer does not expose return false and change nothing.
// - An exposed level may name the group it controls; a group's level is the sum of its levels and
//   the "Master" group's.
// - A mixer made in code has only the "Master" group and exposes nothing: the fallback. The lab's
//   mixer, with its levels and groups, is a data asset like any other ("audio/LabMixer").
// - In documents a source names its group as {"mixer": "<asset path>", "group": "<group name>"}.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/data_asset.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup final {
  public:
    AudioMixerGroup(std::string name, std::weak_ptr<AudioMixer> mixer)
        : _name(std::move(name)), _mixer(std::move(mixer)) {}

    const std::string& name() const { return _name; }
    // Null once the mixer is gone (or when it was never held by a shared_ptr).
    std::shared_ptr<AudioMixer> audioMixer() const { return _mixer.lock(); }

  private:
    std::string _name;
    std::weak_ptr<AudioMixer> _mixer;
};

struct AudioMixerExposedParameter {
    std::string name;
    float defaultValue = 0.0f;
    // The group this level controls; empty for none.
    std::string group;

    static void Describe(Fields<AudioMixerExposedParameter>& f);
};

class AudioMixer final : public DataAsset, public std::enable_shared_from_this<AudioMixer> {
  public:
    static constexpr float kSilentDb = -80.0f;

    AudioMixer();

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the parameter's default; false for a name not exposed.
    bool ClearFloat(std::string_view name);
    bool HasParameter(std::string_view name) const;

    const std::vector<std::string>& groupNames() const { return _groupNames; }
    // Groups whose name contains `subPath` (all for an empty one), in declared order.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view groupName);
    // The group's level in decibels, Master included.
    float GetGroupLevel(const AudioMixerGroup& group) const;

    // 0 at kSilentDb and below, else 10^(dB / 20).
    static float DecibelToLinear(float decibels);
    // kSilentDb for 0 and below.
    static float LinearToDecibel(float linear);

    static void Describe(Fields<AudioMixer>& f);

  private:
    struct Value {
        std::string name;
        float value = 0.0f;
    };
    const AudioMixerExposedParameter* Find(std::string_view name) const;

    std::string _name;
    std::vector<AudioMixerExposedParameter> _exposed;
    std::vector<std::string> _groupNames;
    std::vector<Value> _values;
    std::vector<std::shared_ptr<AudioMixerGroup>> _groups;
};

template <>
struct JsonCodec<std::shared_ptr<AudioMixerGroup>> {
    static void Read(const Json& j, std::shared_ptr<AudioMixerGroup>& v, JsonReadContext& context);
};

}  // namespace engine
