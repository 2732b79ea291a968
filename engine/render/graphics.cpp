/*
 * Checks instanced draw calls and records the accepted ones. Graphics validates the arguments,
 * makes sure the render loop is hooked and passes a filled DrawCall to the shared log, which
 * appends it to the pending frame; EndFrame then makes that frame the readable one.
 */
#include "engine/render/graphics.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/render/render_loop.h"

namespace engine {

// Built on first use and never deleted, so it stays usable during shutdown. The reset callback
// calls Get only when it runs later, not while the static is still being initialised.
DrawLog& DrawLog::Get() {
    static DrawLog* log = [] {
        AddProcessStateReset("engine.render.drawlog", [] { Get().Clear(); });
        return new DrawLog();
    }();
    return *log;
}

std::span<const Matrix4x4> DrawLog::Matrices(const DrawCall& call) const {
    // The offset is a plain index into the completed frame's store, so pass calls taken from that
    // frame. Offset 5 with count 3 needs at least 8 matrices.
    if (!_completed.captured ||
        call.matrixOffset + static_cast<std::size_t>(call.count) > _completed.matrices.size())
        return {};
    return std::span<const Matrix4x4>(_completed.matrices)
        .subspan(call.matrixOffset, static_cast<std::size_t>(call.count));
}

void DrawLog::Record(DrawCall call, const Matrix4x4* matrices) {
    // Reset leaves `captured` alone, so the first call of each frame sets it here.
    if (_pending.calls.empty()) _pending.captured = _captureMatrices;
    // A capture switch in mid-frame would leave some calls without matrices; keep the frame's choice.
    if (_pending.captured) {
        // Taken before the insert: calls of 3 and 2 instances get offsets 0 and 3.
        call.matrixOffset = _pending.matrices.size();
        _pending.matrices.insert(_pending.matrices.end(), matrices, matrices + call.count);
    }
    _pending.instances += call.count;
    _pending.calls.push_back(std::move(call));
}

void DrawLog::EndFrame() {
    // Swap first, since resetting first would discard the frame just filled.
    std::swap(_pending, _completed);
    _pending.Reset();
}

void DrawLog::Clear() {
    _pending = Frame();
    _completed = Frame();
    _captureMatrices = true;
}

bool Graphics::DrawMeshInstanced(Mesh& mesh, int submeshIndex, Material& material, const Matrix4x4* matrices,
                                 int count, const MaterialPropertyBlock* properties,
                                 ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                 const Camera* camera, LightProbeUsage lightProbeUsage) {
    constexpr const char* kWhere = "Graphics.DrawMeshInstanced: ";
    if (count > kMaxInstancesPerCall) {
        Log::Error(std::string(kWhere) + std::to_string(count) + " instances exceed the limit of " +
                   std::to_string(kMaxInstancesPerCall) + " per call; the call was refused");
        return false;
    }
    if (count < 0) {
        Log::Error(std::string(kWhere) + "the instance count cannot be negative");
        return false;
    }
    // Returns before the checks below, so an empty draw succeeds even with null matrices.
    if (count == 0) return true;
    if (matrices == nullptr) {
        Log::Error(std::string(kWhere) + "no matrices for " + std::to_string(count) + " instances");
        return false;
    }
    // A mesh with no sub-meshes still accepts index 0.
    if (submeshIndex < 0 ||
        (submeshIndex >= mesh.subMeshCount() && !(submeshIndex == 0 && mesh.subMeshCount() == 0))) {
        Log::Error(std::string(kWhere) + "sub-mesh " + std::to_string(submeshIndex) +
                   " is out of range for " + mesh.name());
        return false;
    }
    if (!material.enableInstancing()) {
        Log::Error(std::string(kWhere) + "the material " + material.name() + " needs to enable instancing");
        return false;
    }
    detail::RenderLoop::Get().EnsureHooked();
    DrawCall call;
    call.mesh = mesh.weak_from_this();
    call.meshId = &mesh;
    call.submeshIndex = submeshIndex;
    call.material = material.weak_from_this();
    call.materialId = &material;
    call.count = count;
    call.layer = layer;
    call.castShadows = castShadows;
    call.receiveShadows = receiveShadows;
    call.lightProbeUsage = lightProbeUsage;
    call.hasPropertyBlock = properties != nullptr;
    call.propertyBlockEmpty = properties == nullptr || properties->isEmpty();
    call.camera = camera;
    call.firstMatrix = matrices[0];
    // The count is at least 1 here, so both ends exist.
    call.lastMatrix = matrices[count - 1];
    DrawLog::Get().Record(std::move(call), matrices);
    return true;
}

}  // namespace engine
