/*
 * Draws a bolt by filling a point list and handing it to the line renderer, by one of two routes
 * that Update picks from the number of PathPoints. The timed route runs Trigger,
 * GenerateLightningBolt and UpdateBoltLine, with startIndex telling the last step where the finest
 * level begins in segments. The path route rebuilds the points each frame from the path transforms
 * and travelProgress. Both routes end in ShowPoints and then SelectOffsetFromAnimationMode, which
 * does nothing until UpdateFromMaterialChange has filled offsets, so Start calls that before the
 * first redraw.
 */
#include "experiments/electricity_optics/lightning_bolt_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

// Upper bound for Rows and for Columns, which holds the offsets list to 64 * 64 = 4096 entries.
constexpr int kMaxCells = 64;

// With an object the position is an offset added to the object's own; the object's rotation and
// scale play no part. Without one it is taken as it stands.
Vector3 WorldPoint(const engine::Ref<engine::GameObject>& object, Vector3 position) {
    if (!object) return position;
    return position + object->transform().position();
}

}  // namespace

void Describe(engine::EnumValues<LightningBoltAnimationMode>& e) {
    using M = LightningBoltAnimationMode;
    e.Value("None", M::None).Value("Random", M::Random).Value("Loop", M::Loop).Value("PingPong", M::PingPong);
}

LightningBoltScript::LightningBoltScript() {
    // The largest bolt: 1 + 2 + ... + 256 segments and 257 points.
    segments.reserve((std::size_t{2} << kMaxGenerations) - 1);
    _points.reserve((std::size_t{1} << kMaxGenerations) + 1);
}

void LightningBoltScript::Describe(engine::Fields<LightningBoltScript>& f) {
    using B = LightningBoltScript;
    f.Field("StartObject", &B::StartObject);
    f.Field("StartPosition", &B::StartPosition);
    f.Field("EndObject", &B::EndObject);
    f.Field("EndPosition", &B::EndPosition);
    f.Field("lightingMaterial", &B::lightingMaterial);
    f.Field("PathPoints", &B::PathPoints);
    f.Field("Generations", &B::Generations);
    f.Field("Duration", &B::Duration);
    f.Field("timer", &B::timer);
    f.Field("ChaosFactor", &B::ChaosFactor);
    f.Field("ManualMode", &B::ManualMode);
    f.Field("Rows", &B::Rows);
    f.Field("Columns", &B::Columns);
    f.Field("AnimationMode", &B::AnimationMode);
    f.Field("travelProgress", &B::travelProgress);
    f.Operation("Trigger", &B::Trigger);
    f.Operation("UpdateFromMaterialChange", &B::UpdateFromMaterialChange);
}

void LightningBoltScript::Start() {
    RefreshOrthographic();
    boltLine = GetComponent<engine::LineRenderer>();
    if (!boltLine || !lightingMaterial) {
        engine::Log::Error("[LightningBoltScript] " + gameObject().name() + ": " +
                           (!boltLine ? "no line on the bolt's object" : "no lightingMaterial assigned") +
                           "; the bolt is switched off.");
        SetEnabled(false);
        return;
    }
    boltLine->SetPositionCount(0);
    UpdateFromMaterialChange();
}

// Having no main camera counts as perspective. Update calls this before drawing because
// GenerateLightningBolt reads the flag.
void LightningBoltScript::RefreshOrthographic() {
    const engine::Camera* camera = engine::Camera::main();
    orthographic = camera != nullptr && camera->orthographic();
}

void LightningBoltScript::Update() {
    if (!boltLine) return;
    RefreshOrthographic();
    // Path mode returns before the timer is touched, so Duration and ManualMode have no effect on
    // a path bolt.
    if (PathPoints.size() >= 2) {
        DrawLightningAlongPath();
        return;
    }
    if (timer <= 0.0f) {
        if (ManualMode) {
            // Setting the timer again makes the hiding repeat once per Duration instead of every
            // frame.
            timer = Duration;
            HideLine();
        } else {
            Trigger();
        }
    }
    timer -= engine::Time::deltaTime();
}

void LightningBoltScript::Trigger() {
    // The time by which the last interval was overrun is carried over: with a Duration of 0.05 and
    // a timer of -0.01 the next interval is 0.04, which keeps the average rate. Time still left
    // from an early call is dropped, so a manual bolt gets its full Duration.
    timer = Duration + std::min(timer, 0.0f);
    const Vector3 start = WorldPoint(StartObject, StartPosition);
    const Vector3 end = WorldPoint(EndObject, EndPosition);
    startIndex = 0;
    // Clamped here because GenerateLightningBolt adds nothing for a generation out of range, which
    // would leave the line empty. The offset of 0 asks it to derive one from the length.
    GenerateLightningBolt(start, end, std::clamp(Generations, 0, kMaxGenerations), 0, 0.0f);
    UpdateBoltLine();
}

// Grows segments level by level, each pass appending two halves for every segment of the level
// before. Generation 2 gives index 0, then 1 to 2, then 3 to 6, and leaves startIndex at 3. On
// entry startIndex must equal the size of segments, as it does after Trigger's reset on the
// emptied list.
void LightningBoltScript::GenerateLightningBolt(Vector3 start, Vector3 end, int generation,
                                                int totalGenerations, float offsetAmount) {
    static_cast<void>(totalGenerations);
    if (generation < 0 || generation > kMaxGenerations) return;
    // Flattening comes before the length is measured, so a difference in depth adds nothing to the
    // offset below.
    if (orthographic) {
        const float z = std::min(start.z, end.z);
        start.z = z;
        end.z = z;
    }
    segments.emplace_back(start, end);
    if (generation == 0) return;
    // A length of 4 with a ChaosFactor of 0.15 gives 0.6, and the following passes then use 0.3,
    // 0.15 and so on.
    if (offsetAmount <= 0.0f) offsetAmount = (end - start).magnitude() * ChaosFactor;
    for (int pass = 0; pass < generation; ++pass) {
        const std::size_t from = static_cast<std::size_t>(startIndex);
        // The end is fixed before the loop, so the halves appended in this pass are not split
        // until the next one.
        const std::size_t to = segments.size();
        startIndex = static_cast<int>(to);
        for (std::size_t i = from; i < to; ++i) {
            // Copied: the list grows while it is walked.
            const auto [a, b] = segments[i];
            const Vector3 mid = (a + b) * 0.5f + RandomVector(a, b, offsetAmount);
            segments.emplace_back(a, mid);
            segments.emplace_back(mid, b);
        }
        // The pieces are about half as long in the next pass, so half the offset keeps the bends
        // in proportion.
        offsetAmount *= 0.5f;
    }
}

Vector3 LightningBoltScript::RandomVector(Vector3 start, Vector3 end, float offsetAmount) {
    const Vector3 direction = (end - start).normalized();
    const Vector3 side = GetPerpendicularVector(direction);
    // The added 0.1 keeps the midpoint off the straight line: a draw of 0 still moves it by a
    // tenth of offsetAmount, and a draw of 0.5 by 0.6 of it.
    const float distance = (static_cast<float>(RandomGenerator.NextDouble()) + 0.1f) * offsetAmount;
    const float angle = static_cast<float>(RandomGenerator.NextDouble() * 360.0) * engine::Mathf::Deg2Rad;
    // side is at right angles to the unit direction, so turning it about the direction is a plain
    // blend with their cross product: the quaternion's result without its cost, once per midpoint.
    const Vector3 turned = side * std::cos(angle) + Vector3::Cross(direction, side) * std::sin(angle);
    return turned * distance;
}

// Sets two components to 1 and solves the third so that the dot product with v is 0. Dividing by
// the largest component keeps the quotient within 2 in size; (0, 4, 0) gives (1, 0, 1) before
// scaling. The argument need not be a unit vector, and one shorter than about 1e-5 gets the x
// axis.
Vector3 LightningBoltScript::GetPerpendicularVector(Vector3 v) {
    if (v.sqrMagnitude() < 1e-10f) return Vector3(1, 0, 0);
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    Vector3 side;
    if (ax >= ay && ax >= az)
        side = Vector3(-(v.y + v.z) / v.x, 1, 1);
    else if (az <= ay)
        side = Vector3(1, -(v.x + v.z) / v.y, 1);
    else
        side = Vector3(1, 1, -(v.x + v.y) / v.z);
    return side.normalized();
}

void LightningBoltScript::UpdateBoltLine() {
    _points.clear();
    // A negative index would wrap to a huge value in the unsigned cast.
    const auto first = static_cast<std::size_t>(std::max(startIndex, 0));
    if (first < segments.size()) {
        _points.push_back(segments[first].first);
        // Neighbouring segments share a point, so the first start and then every end suffice: four
        // segments give five points.
        for (std::size_t i = first; i < segments.size(); ++i) _points.push_back(segments[i].second);
    }
    ShowPoints();
    // The next Trigger sets startIndex to 0 and relies on finding this list empty.
    segments.clear();
    SelectOffsetFromAnimationMode();
}

void LightningBoltScript::DrawLightningAlongPath() {
    const float p = engine::Mathf::Clamp01(travelProgress);
    const int k = static_cast<int>(PathPoints.size()) - 1;
    // Three path points and a progress of 0.75 give 1.5: points 0 and 1 in full, then half of the
    // piece from 1 to 2.
    const float pos = p * static_cast<float>(k);
    const int i = std::min(static_cast<int>(std::floor(pos)), k);

    // A path point the scene lost stands where the previous one is.
    Vector3 last = PathPoints.front() ? PathPoints.front()->position() : transform().position();
    // Remembers the last position found, so it has to be called in rising index order.
    const auto at = [&](int index) {
        const auto& point = PathPoints[static_cast<std::size_t>(index)];
        if (point) last = point->position();
        return last;
    };
    _visible.clear();
    for (int j = 0; j <= i; ++j) _visible.push_back(at(j));
    // At progress 0 the tip falls on path point 0 again, so the line still gets three points, all
    // in one place.
    if (i < k) {
        const Vector3 from = _visible.back();
        _visible.push_back(
            Vector3::Lerp(from, at(i + 1), engine::Mathf::Clamp01(pos - static_cast<float>(i))));
    }

    HideLine();
    segments.clear();
    _points.clear();
    _points.push_back(_visible.front());
    for (std::size_t j = 1; j < _visible.size(); ++j) {
        const Vector3 a = _visible[j - 1];
        const Vector3 b = _visible[j];
        const Vector3 d = b - a;
        const Vector3 side = GetPerpendicularVector(d);
        const float r = engine::Random::Range(-ChaosFactor, ChaosFactor);
        // Only the midpoint is shifted, by at most ChaosFactor times the piece's length; the path
        // points go in unchanged.
        _points.push_back((a + b) * 0.5f + side * (r * d.magnitude()));
        _points.push_back(b);
    }
    ShowPoints();
    SelectOffsetFromAnimationMode();
}

void LightningBoltScript::HideLine() {
    if (boltLine) boltLine->SetPositionCount(0);
}

void LightningBoltScript::ShowPoints() {
    if (boltLine) boltLine->SetPositions(_points);
}

// Has to run again after Rows, Columns or lightingMaterial change. Cells are stored row by row, so
// in a 2 x 2 atlas index 2 is (0, 0.5). The animation index is left alone and may lie beyond a
// shorter list.
void LightningBoltScript::UpdateFromMaterialChange() {
    const int columns = std::clamp(Columns, 1, kMaxCells);
    const int rows = std::clamp(Rows, 1, kMaxCells);
    size = engine::Vector2(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
    if (lightingMaterial) lightingMaterial->SetMainTextureScale(size);
    offsets.assign(static_cast<std::size_t>(rows * columns), engine::Vector2());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            offsets[static_cast<std::size_t>(x + y * columns)] =
                engine::Vector2(static_cast<float>(x) / static_cast<float>(columns),
                                static_cast<float>(y) / static_cast<float>(rows));
}

// Returns the stored index and then moves it on for the next redraw, except in Random, which keeps
// no position.
int LightningBoltScript::NextCellIndex() {
    const int count = static_cast<int>(offsets.size());
    switch (AnimationMode) {
        case LightningBoltAnimationMode::PingPong: {
            // One cell has nowhere to turn: the walk would run off without bound.
            if (count < 2) {
                animationOffsetIndex = 0;
                return 0;
            }
            const int index = animationOffsetIndex;
            animationOffsetIndex += animationPingPongDirection;
            if (animationOffsetIndex >= count) {
                // Turning to the last cell but one avoids showing the end cell twice: four cells
                // run 0 1 2 3 2 1 0 1.
                animationOffsetIndex = count - 2;
                animationPingPongDirection = -1;
            } else if (animationOffsetIndex < 0) {
                animationOffsetIndex = 1;
                animationPingPongDirection = 1;
            }
            return index;
        }
        case LightningBoltAnimationMode::Loop: {
            const int index = animationOffsetIndex;
            animationOffsetIndex = count > 0 ? (animationOffsetIndex + 1) % count : 0;
            return index;
        }
        case LightningBoltAnimationMode::Random:
            return RandomGenerator.Next(count);
        case LightningBoltAnimationMode::None:
            break;
    }
    return 0;
}

void LightningBoltScript::SelectOffsetFromAnimationMode() {
    if (offsets.empty()) return;
    if (AnimationMode == LightningBoltAnimationMode::None) {
        if (!boltLine) return;
        if (const auto own = boltLine->material()) own->SetMainTextureOffset(offsets.front());
        return;
    }
    const int index = NextCellIndex();
    if (!lightingMaterial) return;
    // An index left over from a larger atlas shows cell 0 for this redraw.
    const bool inside = index >= 0 && index < static_cast<int>(offsets.size());
    lightingMaterial->SetMainTextureOffset(offsets[inside ? static_cast<std::size_t>(index) : 0]);
}

}  // namespace lab::electricity_optics
