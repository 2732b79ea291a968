/*
 * Keeps a mixer's declared parameters and groups apart from the levels set at run time. A level
 * lookup starts from the declared default and lets a set value replace it, so clearing that value
 * restores the default. Group objects are made on first request and then shared, and a group's
 * level is added up from the parameters that control it. The JSON codec at the end turns a
 * document's mixer path and group name into one of those shared objects.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixerExposedParameter::Describe(Fields<AudioMixerExposedParameter>& f) {
    f.Field("name", &AudioMixerExposedParameter::name)
        .Field("defaultValue", &AudioMixerExposedParameter::defaultValue)
        .Field("group", &AudioMixerExposedParameter::group);
}

// "Master" is declared from the start, so FindGroup("Master") works on a mixer that no document
// has filled.
AudioMixer::AudioMixer() : _groupNames{"Master"} {}

const AudioMixerExposedParameter* AudioMixer::Find(std::string_view name) const {
    for (const auto& p : _exposed)
        if (p.name == name) return &p;
    return nullptr;
}

bool AudioMixer::HasParameter(std::string_view name) const {
    return Find(name) != nullptr;
}

// Only names in _exposed are accepted, so _values never gains an undeclared name here. An existing
// entry is overwritten, which keeps one entry per name.
bool AudioMixer::SetFloat(std::string_view name, float value) {
    if (Find(name) == nullptr) return false;
    for (auto& v : _values) {
        if (v.name == name) {
            v.value = value;
            return true;
        }
    }
    _values.push_back(Value{std::string(name), value});
    return true;
}

// `value` is written only after the name is found, so the caller's variable keeps its content on
// failure.
bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const auto* p = Find(name);
    if (p == nullptr) return false;
    value = p->defaultValue;
    for (const auto& v : _values)
        if (v.name == name) value = v.value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    if (Find(name) == nullptr) return false;
    std::erase_if(_values, [&](const Value& v) { return v.name == name; });
    return true;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    for (const auto& name : _groupNames)
        if (subPath.empty() || name.find(subPath) != std::string::npos) found.push_back(FindGroup(name));
    return found;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view groupName) {
    bool declared = false;
    for (const auto& name : _groupNames) declared = declared || name == groupName;
    if (!declared) return nullptr;
    for (const auto& g : _groups)
        if (g->name() == groupName) return g;
    // The mixer owns the group while the group holds only a weak reference back, so the two form
    // no ownership cycle. Storing it makes later calls return the same object.
    auto group = std::make_shared<AudioMixerGroup>(std::string(groupName), weak_from_this());
    _groups.push_back(group);
    return group;
}

float AudioMixer::GetGroupLevel(const AudioMixerGroup& group) const {
    float level = 0.0f;
    for (const auto& p : _exposed) {
        // Skips parameters that control neither this group nor "Master". With "Sfx" at -20 dB and
        // "Master" at -6 dB, "Sfx" gets -26 dB and "Master" itself -6 dB, counted once.
        if (p.group != group.name() && !(p.group == "Master" && group.name() != "Master")) continue;
        float value = 0.0f;
        GetFloat(p.name, value);
        level += value;
    }
    return level;
}

float AudioMixer::DecibelToLinear(float decibels) {
    // The formula alone would give 0.0001 at -80 dB, so silence needs its own case.
    if (decibels <= kSilentDb) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::LinearToDecibel(float linear) {
    if (linear <= 0.0f) return kSilentDb;
    // 0.1 gives -20 dB, while 0.00001 would give -100 dB and is raised to -80.
    return std::max(kSilentDb, 20.0f * std::log10(linear));
}

void AudioMixer::Describe(Fields<AudioMixer>& f) {
    f.Field("exposedParameters", &AudioMixer::_exposed).Field("groups", &AudioMixer::_groupNames);
}

void JsonCodec<std::shared_ptr<AudioMixerGroup>>::Read(const Json& j, std::shared_ptr<AudioMixerGroup>& v,
                                                       JsonReadContext& context) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) json_detail::ThrowMismatch("a mixer group {\"mixer\", \"group\"}", j);
    const Json* mixerPath = json_detail::FindMember(j, "mixer");
    const Json* groupName = json_detail::FindMember(j, "group");
    if (mixerPath == nullptr || !mixerPath->is_string())
        throw JsonParseError("a mixer group needs a \"mixer\" path");
    const std::string path = mixerPath->get<std::string>();
    std::shared_ptr<AudioMixer> mixer;
    json_detail::AtMember("mixer", [&] {
        mixer = std::dynamic_pointer_cast<AudioMixer>(context.LoadAsset(path));
        if (!mixer) throw JsonParseError("the asset \"" + path + "\" is not an audio mixer");
    });
    // A missing or non-string "group" selects "Master". A string that names no declared group is
    // an error below.
    const std::string name =
        groupName != nullptr && groupName->is_string() ? groupName->get<std::string>() : "Master";
    v = mixer->FindGroup(name);
    if (!v) throw JsonParseError("the mixer \"" + path + "\" has no group \"" + name + "\"");
}

}  // namespace engine
