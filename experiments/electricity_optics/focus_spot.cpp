/*
 * Stateless helpers that turn an axis choice into a direction or a disc scale, and a disc radius
 * into a brightness for the renderer.
 */
#include "experiments/electricity_optics/focus_spot.h"

#include "engine/math/mathf.h"

namespace lab::electricity_optics {

namespace {

constexpr float kPointSpot = 1e-6f;

}  // namespace

void Describe(engine::EnumValues<FocusAxis>& e) {
    e.Value("X", FocusAxis::X).Value("Y", FocusAxis::Y).Value("Z", FocusAxis::Z);
}

engine::Vector3 AxisDirection(const engine::Transform& object, FocusAxis axis) {
    switch (axis) {
        case FocusAxis::X:
            return object.right();
        case FocusAxis::Y:
            return object.up();
        case FocusAxis::Z:
            break;
    }
    // Z shares this exit with an out-of-range value, so the function returns on every path.
    return object.forward();
}

engine::Vector3 ScaledAcross(engine::Vector3 scale, FocusAxis axis, engine::Vector3 across) {
    switch (axis) {
        case FocusAxis::X:
            return {scale.x, across.y, across.z};
        case FocusAxis::Y:
            return {across.x, scale.y, across.z};
        case FocusAxis::Z:
            break;
    }
    return {across.x, across.y, scale.z};
}

float SpotBrightness(float focusRadius, float radius, float baseIntensity, float minimumIntensity) {
    // Must come before the division: with both radii 0 the quotient would be 0/0, which is NaN.
    if (radius <= kPointSpot) return baseIntensity;
    // Inverse square of the radius: focus radius 0.05, radius 0.1 and base 1 give 0.0025 / 0.01 =
    // 0.25.
    return engine::Mathf::Clamp(focusRadius * focusRadius * baseIntensity / (radius * radius),
                                minimumIntensity, baseIntensity);
}

void WriteIntensity(engine::Renderer& spot, engine::MaterialPropertyBlock& block, float intensity) {
    block.SetFloat("_Intensity", intensity);
    spot.SetPropertyBlock(block);
}

}  // namespace lab::electricity_optics
