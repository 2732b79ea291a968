// Keyframed curve with cubic Hermite segments. Each key has a time, a value and the slopes (value per
// unit time) arriving at it and leaving it; an infinite slope holds the earlier key's value across the
// segment (a step). Evaluate clamps outside the keys: before the first key the first value, after the
// last key the last value. An empty curve evaluates to 0, a single key to its value.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

class AnimationCurve {
  public:
    // The straight line (0, 0) -> (1, 1): what a curve field holds until a scene sets its keys.
    AnimationCurve();
    // Keys are kept sorted by time (equal times keep their given order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: slow in, slow out.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_.at(static_cast<std::size_t>(index)); }

    // Inserts a key with slopes taken from the curve at that time; returns its index, or -1 when a
    // key already sits at exactly that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces key `index` (re-sorting); returns its new index, or -1 for an index out of range.
    int MoveKey(int index, const Keyframe& key);
    // Ignores an index out of range.
    void RemoveKey(int index);
    void ClearKeys() { keys_.clear(); }

  private:
    void Sort();

    std::vector<Keyframe> keys_;
};

}  // namespace engine
