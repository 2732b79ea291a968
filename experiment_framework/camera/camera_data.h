// The per-scene limits of the experiment camera: where the rig starts, how far it may slide, how
// near and far the camera may dolly and how steeply it may look. One entry per experiment scene,
// matched by the scene's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/json_model.h"

namespace lab::framework {

struct CameraDataInitialize {
    std::string sceneName;
    engine::Vector3 initializePos;
    engine::Vector3 movementMinOffset{-0.1f, -0.1f, -0.1f};
    engine::Vector3 movementMaxOffset{0.1f, 0.1f, 0.1f};
    // Camera local z values: negative, behind the rig.
    float initializeZoom = -1.0f;
    float maxZoom = -1.0f;
    float minZoom = -5.0f;
    engine::Vector3 initializeRotation;
    float minVerticalAngle = -80.0f;
    float maxVerticalAngle = 80.0f;

    static void Describe(engine::Fields<CameraDataInitialize>& f) {
        f.Field("sceneName", &CameraDataInitialize::sceneName);
        f.Field("initializePos", &CameraDataInitialize::initializePos);
        f.Field("movementMinOffset", &CameraDataInitialize::movementMinOffset);
        f.Field("movementMaxOffset", &CameraDataInitialize::movementMaxOffset);
        f.Field("initializeZoom", &CameraDataInitialize::initializeZoom);
        f.Field("maxZoom", &CameraDataInitialize::maxZoom);
        f.Field("minZoom", &CameraDataInitialize::minZoom);
        f.Field("initializeRotation", &CameraDataInitialize::initializeRotation);
        f.Field("minVerticalAngle", &CameraDataInitialize::minVerticalAngle);
        f.Field("maxVerticalAngle", &CameraDataInitialize::maxVerticalAngle);
    }
};

class SOCameraData : public engine::DataAsset {
  public:
    std::vector<CameraDataInitialize> cameraData;

    // The first entry of `sceneName`, or null.
    const CameraDataInitialize* Find(std::string_view sceneName) const {
        for (const auto& entry : cameraData)
            if (entry.sceneName == sceneName) return &entry;
        return nullptr;
    }

    static void Describe(engine::Fields<SOCameraData>& f) {
        f.Field("cameraData", &SOCameraData::cameraData);
    }
};

}  // namespace lab::framework
