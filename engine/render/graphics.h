// Instanced drawing, headless: every accepted call is recorded in the frame's draw log, which tests
// and benchmarks read.
//
// Rules it keeps:
// - One call draws at most Graphics::kMaxInstancesPerCall (1023) instances. A call with more, with a
//   negative count, without matrices, with a sub-mesh the mesh does not have, or with a material that
//   does not enable instancing is an error: it is logged and refused (the function returns false),
//   and nothing is recorded. A count of 0 records nothing.
// - The log keeps two frames: the one being filled (pending) and the last completed one. At the end
//   of every frame (frame step 12) the pending calls become the completed frame and the pending list
//   empties, so after Runtime::Step a test reads that frame's calls, and after the next Step they are
//   gone. Calls made outside a frame count towards the next frame.
// - Recording allocates nothing once the log has grown to a frame's size: both frames keep their
//   storage and swap. Matrices are copied (all of them, unless capture is switched off; the first and
//   last are always kept in the call).
// - Meshes and materials are kept as weak references plus an identity pointer that is never
//   dereferenced, so a log entry never keeps an asset alive nor dangles.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "engine/math/matrix4x4.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class Camera;

enum class LightProbeUsage { Off, BlendProbes, UseProxyVolume, CustomProvided };

struct DrawCall {
    std::weak_ptr<Mesh> mesh;
    const Mesh* meshId = nullptr;
    int submeshIndex = 0;
    std::weak_ptr<Material> material;
    const Material* materialId = nullptr;
    int count = 0;
    int layer = 0;
    ShadowCastingMode castShadows = ShadowCastingMode::On;
    bool receiveShadows = true;
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
    bool hasPropertyBlock = false;
    bool propertyBlockEmpty = true;
    // Null: every camera. Identity only.
    const Camera* camera = nullptr;
    Matrix4x4 firstMatrix;
    Matrix4x4 lastMatrix;
    // Where this call's matrices start in the frame's matrix store (when captured).
    std::size_t matrixOffset = 0;
};

class DrawLog {
  public:
    static DrawLog& Get();

    // The last completed frame.
    std::span<const DrawCall> calls() const { return _completed.calls; }
    int callCount() const { return static_cast<int>(_completed.calls.size()); }
    int instanceCount() const { return _completed.instances; }
    // The call's matrices in the completed frame; empty when capture was off.
    std::span<const Matrix4x4> Matrices(const DrawCall& call) const;

    // The frame being filled.
    std::span<const DrawCall> pendingCalls() const { return _pending.calls; }
    int pendingInstanceCount() const { return _pending.instances; }

    bool captureMatrices() const { return _captureMatrices; }
    void SetCaptureMatrices(bool capture) { _captureMatrices = capture; }

    // Called by Graphics and by the frame loop's end-of-frame step.
    void Record(DrawCall call, const Matrix4x4* matrices);
    void EndFrame();
    void Clear();

  private:
    struct Frame {
        std::vector<DrawCall> calls;
        std::vector<Matrix4x4> matrices;
        int instances = 0;
        bool captured = true;
        void Reset() {
            calls.clear();
            matrices.clear();
            instances = 0;
        }
    };
    Frame _pending;
    Frame _completed;
    bool _captureMatrices = true;
};

class Graphics {
  public:
    static constexpr int kMaxInstancesPerCall = 1023;

    static bool DrawMeshInstanced(Mesh& mesh, int submeshIndex, Material& material, const Matrix4x4* matrices,
                                  int count, const MaterialPropertyBlock* properties = nullptr,
                                  ShadowCastingMode castShadows = ShadowCastingMode::On,
                                  bool receiveShadows = true, int layer = 0, const Camera* camera = nullptr,
                                  LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes);
    static bool DrawMeshInstanced(Mesh& mesh, int submeshIndex, Material& material,
                                  std::span<const Matrix4x4> matrices,
                                  const MaterialPropertyBlock* properties = nullptr,
                                  ShadowCastingMode castShadows = ShadowCastingMode::On,
                                  bool receiveShadows = true, int layer = 0, const Camera* camera = nullptr,
                                  LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes) {
        return DrawMeshInstanced(mesh, submeshIndex, material, matrices.data(),
                                 static_cast<int>(matrices.size()), properties, castShadows, receiveShadows,
                                 layer, camera, lightProbeUsage);
    }
};

}  // namespace engine
