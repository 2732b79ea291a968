// Markerless placement of an experiment's content: before it is placed the content rides the surface
// hit point and faces the camera; the surface finder's content-placed event fixes it; afterwards a
// one-finger drag in pan mode slides it along the floor and, in rotate mode, two fingers turn and
// size it (TouchHandler).
#pragma once

#include <cstdint>

#include "engine/ar/surface_finder.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class ProductPlacement : public engine::Component {
  public:
    static constexpr const char* GROUND_PLANE_NAME = "Emulator Ground Plane";
    static constexpr const char* FLOOR_NAME = "Floor";

    engine::Ref<engine::GameObject> planeFinderGO;
    engine::Ref<engine::GameObject> targetObject;
    engine::Ref<engine::GameObject> TranslationIndicator;
    engine::Ref<engine::GameObject> RotationIndicator;
    float ProductSize = 0.65f;

    int PanStatus = 0;
    bool GroundPlaneHitReceived = false;
    engine::Ref<engine::Camera> mMainCamera;
    std::string mFloorName;
    engine::Vector3 mOriginalChairScale = engine::Vector3::one();
    bool mIsPlaced = false;
    std::int64_t mAutomaticHitTestFrameCount = -1;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    void OnAutomaticHitTest(engine::HitTestResult result);
    // What a scene binds to the finder's hit event (bindings pass no hit): its last hit.
    void OnSurfaceFinderHit();
    void OnContentPlaced();
    void Reset();
    bool IsPlaced() const { return mIsPlaced; }
    engine::Vector3 ProductScale() const { return {ProductSize, ProductSize, ProductSize}; }
    void IsPanMode(int value) { PanStatus = value; }

    static void Describe(engine::Fields<ProductPlacement>& f);

  private:
    void SetupFloor();
    void RotateTowardsCamera();
    void SnapProductToMousePosition();
};

class TouchHandler : public engine::Component {
  public:
    static constexpr float SCALE_RANGE_MIN = 0.1f;
    static constexpr float SCALE_RANGE_MAX = 2.0f;
    // Touches seen when the count was last 0 or more than 1; process-wide.
    static inline int sLastTouchCount = 0;

    engine::Ref<engine::Transform> AugmentationObject;
    bool EnablePinchScaling = false;

    int PanStatus = 0;
    bool mEnableRotation = false;
    bool mIsFirstFrameWithTwoTouches = false;
    float mCachedTouchAngle = 0.0f;
    float mCachedTouchDistance = 0.0f;
    float mCachedAugmentationScale = 1.0f;
    engine::Vector3 mCachedAugmentationRotation;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void EnableRotation() { mEnableRotation = true; }
    void DisableRotation() { mEnableRotation = false; }
    void IsPanMode(int value) { PanStatus = value; }

    // One finger (finger id 0) down, and every finger of an earlier gesture lifted since.
    static bool IsSingleFingerDown();
    static bool sIsSingleFingerDragging();
    static bool sIsSingleFingerStationary();

    static void Describe(engine::Fields<TouchHandler>& f);

  private:
    void CacheAugmentation();
};

}  // namespace lab::framework
