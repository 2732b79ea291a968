// AnimationClip: keyframed curves on the transforms and active flags of an object's hierarchy.
//
// A curve is bound by a path relative to the animated object ("" is the object itself, "Arm/Hand" a
// descendant, as Transform::Find reads it) and a property:
//   "localPosition.x|y|z", "localEulerAngles.x|y|z" (degrees), "localScale.x|y|z", and "active"
//   (the object's own active flag: on at 0.5 and above).
// Sampling writes the animated properties only; the other components of a vector keep their values.
// A path that names no object is passed over.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/serial/data_asset.h"

namespace engine {

class GameObject;

struct AnimationCurveBinding {
    std::string path;
    std::string property;
    AnimationCurve curve;

    static void Describe(Fields<AnimationCurveBinding>& f);
};

class AnimationClip final : public DataAsset, public std::enable_shared_from_this<AnimationClip> {
  public:
    AnimationClip() = default;

    static bool IsAnimatableProperty(std::string_view property);

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // The set length, else the time of the last key of any curve (0 without keys).
    float length() const;
    void SetLength(float seconds) { _length = seconds; }
    bool isLooping() const { return _loop; }
    void SetLooping(bool loop) { _loop = loop; }
    float frameRate() const { return _frameRate; }

    const std::vector<AnimationCurveBinding>& curves() const { return _curves; }
    // Replaces the curve bound to the same path and property. An unknown property is refused (error
    // line).
    bool SetCurve(std::string path, std::string property, AnimationCurve curve);
    void ClearCurves() { _curves.clear(); }

    // Applies the pose at `time` seconds (curves hold their end values outside their keys).
    void SampleAnimation(GameObject& root, float time) const;

    static void Describe(Fields<AnimationClip>& f);

  private:
    std::string _name;
    float _length = -1.0f;
    bool _loop = false;
    float _frameRate = 60.0f;
    std::vector<AnimationCurveBinding> _curves;
};

}  // namespace engine
