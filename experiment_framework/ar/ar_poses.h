// Poses of an experiment's content on the AR rig of the view mode, per experiment scene: the marker
// or markerless child of the content root when its target is found, and the cube's item (with an
// optional object made on the cube once) when the printed cube is found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

struct ARObjectInitialData {
    std::string sceneName;
    engine::Vector3 PositionOffset;
    engine::Vector3 RotationEulerAngles;
    engine::Vector3 ObjectScale = engine::Vector3::one();

    static void Describe(engine::Fields<ARObjectInitialData>& f) {
        f.Field("sceneName", &ARObjectInitialData::sceneName);
        f.Field("PositionOffset", &ARObjectInitialData::PositionOffset);
        f.Field("RotationEulerAngles", &ARObjectInitialData::RotationEulerAngles);
        f.Field("ObjectScale", &ARObjectInitialData::ObjectScale);
    }
};

class ARObjectTransformDataSO : public engine::DataAsset {
  public:
    std::vector<ARObjectInitialData> InitialDatas;

    static void Describe(engine::Fields<ARObjectTransformDataSO>& f) {
        f.Field("InitialDatas", &ARObjectTransformDataSO::InitialDatas);
    }
};

class ARObjectHandler : public engine::Component {
  public:
    std::shared_ptr<ARObjectTransformDataSO> ARObjectTransformData;
    std::optional<ARObjectInitialData> currentObjectData;

    void Start() override;
    // Bound to the target-found event of the marker and markerless observers.
    void OnObjectFound();
    // Child 0 in marker AR, child 2 in markerless AR, null otherwise (and for a child that is not there).
    engine::Transform* GetProperTransform(int viewMode);

    static void Describe(engine::Fields<ARObjectHandler>& f);
};

struct CubeDataInitialize {
    std::string sceneName;
    engine::Vector3 offsetPosition;
    engine::Vector3 rotationEulerAngles;
    engine::Vector3 scaleItem = engine::Vector3::one();
    std::shared_ptr<engine::Template> objectTemplate;

    static void Describe(engine::Fields<CubeDataInitialize>& f) {
        f.Field("sceneName", &CubeDataInitialize::sceneName);
        f.Field("offsetPosition", &CubeDataInitialize::offsetPosition);
        f.Field("rotationEulerAngles", &CubeDataInitialize::rotationEulerAngles);
        f.Field("scaleItem", &CubeDataInitialize::scaleItem);
        f.Field("objectTemplate", &CubeDataInitialize::objectTemplate);
    }
};

class SOCubeDataTransform : public engine::DataAsset {
  public:
    std::vector<CubeDataInitialize> cubeData;

    static void Describe(engine::Fields<SOCubeDataTransform>& f) {
        f.Field("cubeData", &SOCubeDataTransform::cubeData);
    }
};

class CubeRotation : public engine::Component {
  public:
    std::shared_ptr<SOCubeDataTransform> cubeDataTransform;
    std::optional<CubeDataInitialize> currentCubeData;
    engine::Ref<engine::GameObject> objCube;

    void Start() override;
    // Bound to the cube observer's target-found event.
    void FoundObject();

    static void Describe(engine::Fields<CubeRotation>& f);

  private:
    bool _objCubeMade = false;
};

// The first entry whose sceneName is the active scene's, or nullopt.
template <class Entry>
std::optional<Entry> EntryOfActiveScene(const std::vector<Entry>& entries, std::string_view sceneName) {
    for (const auto& entry : entries)
        if (entry.sceneName == sceneName) return entry;
    return std::nullopt;
}

}  // namespace lab::framework
