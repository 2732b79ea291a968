// The 3D part of the browser front end's frames: what the main camera shows.
//
//   {"camera": {"projection":[16], "view":[16]} | null,
//    "renderers": [{"id", "mesh", "matrix":[16], "color":[4], "emission":[4], "texture"}],
//    "batches": [{"mesh", "color":[4], "count", "matrices":[16 * count]}],
//    "lines": [{"id", "points":[x,y,z,...], "width", "color":[4], "endColor":[4], "loop"}],
//    "trails": [the same, oldest point first],
//    "particles": [{"id", "size", "color":[4], "points":[x,y,z,...]}],
//    "markers": [{"name", "matrix":[16]}]}
// Matrices are column-major, in the app's world (left-handed, metres); "view" is the camera's
// world-to-camera matrix and "projection" its projection, both in the usual render convention, so the
// page draws with them as they are. "mesh" is the id of a mesh sent once, before the first frame that
// uses it, as its own event (TakeNewMeshes):
//   {"id", "name", "vertices":[x,y,z,...], "normals":[...], "triangles":[i,...]}
// Shown: renderers that are enabled on active objects in the main camera's culling mask; the batches
// are the instanced draws of the last completed frame (engine/render/graphics.h); particles are the
// live particles of playing or paused systems, in world space; a marker is an image target the AR
// simulation shows, where its observer stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
}

namespace lab {

class WebSceneEncoder {
  public:
    // Replaces `out` with the 3D part; meshes seen for the first time wait in TakeNewMeshes.
    void EncodeScene(std::string& out);
    // Mesh events (JSON objects as above) for meshes the last EncodeScene used for the first time.
    std::vector<std::pair<std::uint64_t, std::string>> TakeNewMeshes();

  private:
    struct KnownMesh {
        std::weak_ptr<engine::Mesh> mesh;
        std::uint64_t id = 0;
    };
    // The id of `mesh`, queued for sending when new.
    std::uint64_t MeshId(const std::shared_ptr<engine::Mesh>& mesh);

    std::unordered_map<const engine::Mesh*, KnownMesh> _meshes;
    std::uint64_t _nextMeshId = 1;
    std::vector<std::pair<std::uint64_t, std::string>> _newMeshes;
};

}  // namespace lab
