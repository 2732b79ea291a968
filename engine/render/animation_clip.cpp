/*
 * Evaluates a clip's curves at a given time and writes the results to the transforms and active
 * flags below a root object. SampleAnimation resolves each binding to a property and a target,
 * gathers the values in one Pose per target, and then hands each Pose to Write. SetCurve and the
 * sampler share FindProperty, so both accept the same property names.
 */
#include "engine/render/animation_clip.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

namespace {

enum class Channel { Position, Euler, Scale, Active };

struct PropertyName {
    std::string_view name;
    Channel channel;
    int axis;
};

// Each name gives the channel and the vector axis it drives. A property missing here is refused by
// SetCurve and skipped when sampling.
constexpr std::array<PropertyName, 10> kProperties{{
    {"localPosition.x", Channel::Position, 0},
    {"localPosition.y", Channel::Position, 1},
    {"localPosition.z", Channel::Position, 2},
    {"localEulerAngles.x", Channel::Euler, 0},
    {"localEulerAngles.y", Channel::Euler, 1},
    {"localEulerAngles.z", Channel::Euler, 2},
    {"localScale.x", Channel::Scale, 0},
    {"localScale.y", Channel::Scale, 1},
    {"localScale.z", Channel::Scale, 2},
    {"active", Channel::Active, 0},
}};

const PropertyName* FindProperty(std::string_view property) {
    for (const auto& p : kProperties)
        if (p.name == property) return &p;
    return nullptr;
}

// The animated values of one transform, gathered before a single write per channel.
struct Pose {
    Transform* target = nullptr;
    Vector3 position, euler, scale;
    bool positionSet[3] = {false, false, false};
    bool eulerSet[3] = {false, false, false};
    bool scaleSet[3] = {false, false, false};
    // -1 means that no curve drives the flag; 0 and 1 are values to set.
    int active = -1;
};

// Reads each animated vector from the transform, replaces the axes that have a curve and writes it
// back once. With only y set to 5, (1, 2, 3) becomes (1, 5, 3). A channel without curves is not
// written.
void Write(Pose& pose) {
    Transform& t = *pose.target;
    auto merge = [](Vector3 current, const Vector3& value, const bool* set) {
        for (int i = 0; i < 3; ++i)
            if (set[i]) current[i] = value[i];
        return current;
    };
    auto any = [](const bool* set) { return set[0] || set[1] || set[2]; };
    if (any(pose.positionSet)) t.SetLocalPosition(merge(t.localPosition(), pose.position, pose.positionSet));
    if (any(pose.eulerSet)) t.SetLocalEulerAngles(merge(t.localEulerAngles(), pose.euler, pose.eulerSet));
    if (any(pose.scaleSet)) t.SetLocalScale(merge(t.localScale(), pose.scale, pose.scaleSet));
    if (pose.active >= 0) t.gameObject().SetActive(pose.active == 1);
}

}  // namespace

void AnimationCurveBinding::Describe(Fields<AnimationCurveBinding>& f) {
    f.Field("path", &AnimationCurveBinding::path)
        .Field("property", &AnimationCurveBinding::property)
        .Field("curve", &AnimationCurveBinding::curve);
}

bool AnimationClip::IsAnimatableProperty(std::string_view property) {
    return FindProperty(property) != nullptr;
}

float AnimationClip::length() const {
    if (_length >= 0.0f) return _length;
    float last = 0.0f;
    for (const auto& c : _curves)
        if (c.curve.length() > 0) last = std::max(last, c.curve.keys().back().time);
    return last;
}

bool AnimationClip::SetCurve(std::string path, std::string property, AnimationCurve curve) {
    if (!IsAnimatableProperty(property)) {
        Log::Error("AnimationClip.SetCurve: " + name() + " cannot animate \"" + property + "\"");
        return false;
    }
    // Keeps one curve per path and property; with two, the later would overwrite the earlier's
    // value in every sample.
    for (auto& c : _curves) {
        if (c.path == path && c.property == property) {
            c.curve = std::move(curve);
            return true;
        }
    }
    _curves.push_back(AnimationCurveBinding{std::move(path), std::move(property), std::move(curve)});
    return true;
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
    // Few targets per clip: a small inline list, so sampling every frame allocates nothing.
    constexpr std::size_t kInline = 8;
    std::array<Pose, kInline> inlinePoses;
    std::size_t inlineCount = 0;
    std::vector<Pose> overflow;
    auto poseFor = [&](Transform* target) -> Pose& {
        for (std::size_t i = 0; i < inlineCount; ++i)
            if (inlinePoses[i].target == target) return inlinePoses[i];
        for (auto& p : overflow)
            if (p.target == target) return p;
        // Growing the overflow list can move its entries, so a returned reference holds only until
        // the next call. The loop below takes a new one for each binding.
        Pose& fresh = inlineCount < kInline ? inlinePoses[inlineCount++] : overflow.emplace_back();
        fresh.target = target;
        return fresh;
    };
    for (const auto& binding : _curves) {
        const PropertyName* property = FindProperty(binding.property);
        // Describe exposes the curves directly, so a binding read from a document has not been
        // through SetCurve's check.
        if (property == nullptr) continue;
        Transform* target = binding.path.empty() ? &root.transform() : root.transform().Find(binding.path);
        if (target == nullptr) continue;
        Pose& pose = poseFor(target);
        const float value = binding.curve.Evaluate(time);
        switch (property->channel) {
            case Channel::Position:
                pose.position[property->axis] = value;
                pose.positionSet[property->axis] = true;
                break;
            case Channel::Euler:
                pose.euler[property->axis] = value;
                pose.eulerSet[property->axis] = true;
                break;
            case Channel::Scale:
                pose.scale[property->axis] = value;
                pose.scaleSet[property->axis] = true;
                break;
            case Channel::Active:
                pose.active = value >= 0.5f ? 1 : 0;
                break;
        }
    }
    // Writing starts only after the last curve is evaluated, so path lookups are not affected by
    // this sample's own changes.
    for (std::size_t i = 0; i < inlineCount; ++i) Write(inlinePoses[i]);
    for (auto& pose : overflow) Write(pose);
}

void AnimationClip::Describe(Fields<AnimationClip>& f) {
    f.Field("length", &AnimationClip::_length)
        .Field("loop", &AnimationClip::_loop)
        .Field("frameRate", &AnimationClip::_frameRate)
        .Field("curves", &AnimationClip::_curves);
}

}  // namespace engine
