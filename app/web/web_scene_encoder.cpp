/*
 * Writes what the main camera shows as one JSON object. EncodeScene first walks the scene graph
 * with Visit, which sorts the visible components into the lists of Found, and then writes each
 * list as its own array; instanced draws come from the DrawLog instead of the walk. Renderers and
 * batches refer to meshes by an id from MeshId, which queues the geometry the first time a mesh is
 * met. The caller therefore encodes first, then takes the queued meshes and delivers them ahead of
 * the frame that names them.
 */
#include "app/web/web_scene_encoder.h"

#include "app/web/web_json.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"

namespace lab {

namespace {

// Writes the elements in storage order as an array of its own. Batches use WebJson::Numbers
// instead, as their matrices share one flat array.
void WriteMatrix(WebJson& json, const engine::Matrix4x4& m) {
    json.BeginArray();
    for (const float v : m.m) json.Number(v);
    json.End();
}

void WriteColor(WebJson& json, const char* key, engine::Color c) {
    json.Key(key).BeginArray().Number(c.r).Number(c.g).Number(c.b).Number(c.a).End();
}

// Writes three bare numbers without brackets, so the caller must have an array open; points end up
// as one flat x,y,z,x,y,z list.
void WritePoint(WebJson& json, engine::Vector3 p) {
    json.Number(p.x).Number(p.y).Number(p.z);
}

// What the renderer draws with: its property block over its first material.
struct Look {
    // These defaults stand when the renderer has neither a material nor a property block: plain
    // white, no glow, no texture.
    engine::Color color = engine::Color::white();
    engine::Color emission = engine::Color::black();
    std::string texture;
};

// Starts from the first material and lets the property block override it colour by colour; a
// colour the block does not set keeps the material's value. The texture comes from the material
// alone.
Look LookOf(const engine::Renderer& renderer) {
    Look look;
    const auto& materials = renderer.sharedMaterials();
    // The list can be empty and its first entry can be null; both leave the defaults in place.
    const engine::Material* material = materials.empty() ? nullptr : materials.front().get();
    if (material) {
        look.color = material->color();
        if (material->HasProperty("_EmissionColor")) look.emission = material->GetColor("_EmissionColor");
        if (const auto texture = material->mainTexture()) look.texture = texture->name();
    }
    if (renderer.HasPropertyBlock()) {
        engine::MaterialPropertyBlock block;
        renderer.GetPropertyBlock(block);
        if (block.HasColor("_Color")) look.color = block.GetColor("_Color");
        // Read after "_Color", so "_BaseColor" wins when a block sets both.
        if (block.HasColor("_BaseColor")) look.color = block.GetColor("_BaseColor");
        if (block.HasColor("_EmissionColor")) look.emission = block.GetColor("_EmissionColor");
    }
    return look;
}

// Everything the walk finds, kept apart so each list is written in one piece.
struct Found {
    // The mesh is held by shared pointer next to its renderer, because skinned and plain renderers
    // get it from different places and MeshId needs the shared pointer. The other entries are
    // plain pointers, good only while the scene stays as it was during the walk.
    std::vector<std::pair<const engine::Renderer*, std::shared_ptr<engine::Mesh>>> renderers;
    std::vector<const engine::LineRenderer*> lines;
    std::vector<const engine::TrailRenderer*> trails;
    std::vector<const engine::ParticleSystem*> particles;
    std::vector<const engine::ImageTargetObserver*> observers;
};

// Goes depth first through the object and its children, adding to found. An inactive object ends
// the walk for its whole subtree, while one outside the culling mask loses only its own renderers
// and particles, as its children may be on other layers.
void Visit(const engine::GameObject& object, int cullingMask, Found& found) {
    if (!object.activeInHierarchy()) return;
    // Layer 3 tests bit 8 of the mask, so a mask of ~(1 << 3) hides it.
    const bool inMask = (cullingMask & (1 << object.layer())) != 0;
    if (inMask) {
        for (const engine::Renderer* renderer : object.GetComponents<engine::Renderer>()) {
            if (!renderer->enabled()) continue;
            if (const auto* line = dynamic_cast<const engine::LineRenderer*>(renderer)) {
                found.lines.push_back(line);
            } else if (const auto* trail = dynamic_cast<const engine::TrailRenderer*>(renderer)) {
                found.trails.push_back(trail);
            } else if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(renderer)) {
                // A renderer without a mesh is left out here and below, since MeshId reads through
                // the pointer it is given.
                if (skinned->sharedMesh()) found.renderers.emplace_back(renderer, skinned->sharedMesh());
            } else if (dynamic_cast<const engine::MeshRenderer*>(renderer)) {
                const auto* filter = object.GetComponent<engine::MeshFilter>();
                if (filter && filter->sharedMesh())
                    found.renderers.emplace_back(renderer, filter->sharedMesh());
            }
        }
        for (const auto* system : object.GetComponents<engine::ParticleSystem>())
            if (system->enabled() && system->particleCount() > 0) found.particles.push_back(system);
    }
    // Outside the mask check on purpose of the marker list: a marker depends on its target being
    // shown, not on the layer of its object.
    for (const auto* observer : object.GetComponents<engine::ImageTargetObserver>())
        if (observer->enabled() && engine::ARSimulator::IsTargetShown(observer->targetName))
            found.observers.push_back(observer);
    for (int i = 0; i < object.transform().childCount(); ++i)
        Visit(object.transform().GetChild(i)->gameObject(), cullingMask, found);
}

// Builds the event as separate text, so the queue needs no hold on the mesh itself.
std::string MeshEvent(std::uint64_t id, const engine::Mesh& mesh) {
    std::string text;
    WebJson json(text);
    json.BeginObject();
    json.Field("id", id);
    json.Field("name", mesh.name());
    json.Key("vertices").BeginArray();
    for (const auto& v : mesh.vertices()) WritePoint(json, v);
    json.End();
    json.Key("normals").BeginArray();
    for (const auto& n : mesh.normals()) WritePoint(json, n);
    json.End();
    json.Key("triangles").BeginArray();
    // Submeshes are joined into one index list in order, so the page gets no boundary between
    // them.
    for (int submesh = 0; submesh < mesh.subMeshCount(); ++submesh)
        for (const int index : mesh.GetTriangles(submesh)) json.Integer(index);
    json.End();
    json.End();
    return text;
}

// Shared by lines and trails. The points must already be in world space, and there is one width
// for the whole length.
void WriteLine(WebJson& json, std::uint64_t id, const std::vector<engine::Vector3>& points, float width,
               engine::Color start, engine::Color end, bool loop) {
    json.BeginObject();
    json.Field("id", id);
    json.Key("points").BeginArray();
    for (const auto& p : points) WritePoint(json, p);
    json.End();
    json.Field("width", width);
    WriteColor(json, "color", start);
    WriteColor(json, "endColor", end);
    json.Field("loop", loop);
    json.End();
}

}  // namespace

// Looks the mesh up by address, but trusts the entry only while its weak pointer is alive. Ids
// count up from 1 and are not reused, so a mesh that takes over a freed address gets a new id and
// is sent again.
std::uint64_t WebSceneEncoder::MeshId(const std::shared_ptr<engine::Mesh>& mesh) {
    // Creates an entry with id 0 when the address is new, which is why 0 can mean "not sent yet".
    auto& known = _meshes[mesh.get()];
    // A mesh freed and another made at the same address is a new mesh.
    if (known.id != 0 && !known.mesh.expired()) return known.id;
    known.mesh = mesh;
    known.id = _nextMeshId++;
    _newMeshes.emplace_back(known.id, MeshEvent(known.id, *mesh));
    return known.id;
}

std::vector<std::pair<std::uint64_t, std::string>> WebSceneEncoder::TakeNewMeshes() {
    // Leaves the queue empty, so each mesh is handed out once. Until this is called, meshes from
    // several EncodeScene calls gather here.
    return std::exchange(_newMeshes, {});
}

void WebSceneEncoder::EncodeScene(std::string& out) {
    out.clear();
    WebJson json(out);
    json.BeginObject();
    const engine::Camera* camera = engine::Camera::main();
    json.Key("camera");
    if (camera) {
        json.BeginObject();
        json.Key("projection");
        WriteMatrix(json, camera->projectionMatrix());
        json.Key("view");
        WriteMatrix(json, camera->worldToCameraMatrix());
        json.End();
    } else {
        json.Null();
    }
    Found found;
    // Without a camera every layer counts as visible, so the scene is still sent beside a null
    // camera.
    const int mask = camera ? camera->cullingMask() : ~0;
    // Objects kept across scene loads live in a scene of their own and would be missed by walking
    // the active one alone.
    for (engine::Scene* scene :
         {&engine::SceneManager::GetActiveScene(), &engine::SceneManager::dontDestroyOnLoadScene()})
        for (const engine::GameObject* root : scene->GetRootGameObjects()) Visit(*root, mask, found);

    json.Key("renderers").BeginArray();
    for (const auto& [renderer, mesh] : found.renderers) {
        const Look look = LookOf(*renderer);
        json.BeginObject();
        json.Field("id", renderer->gameObject().id());
        json.Field("mesh", MeshId(mesh));
        json.Key("matrix");
        WriteMatrix(json, renderer->transform().localToWorldMatrix());
        WriteColor(json, "color", look.color);
        WriteColor(json, "emission", look.emission);
        if (!look.texture.empty()) json.Field("texture", look.texture);
        json.End();
    }
    json.End();

    json.Key("batches").BeginArray();
    const engine::DrawLog& log = engine::DrawLog::Get();
    for (const engine::DrawCall& call : log.calls()) {
        // The log holds meshes and materials weakly. A draw whose mesh is gone by now is skipped,
        // while a lost material only turns the batch white.
        const auto mesh = call.mesh.lock();
        const auto material = call.material.lock();
        // A draw that names no camera is meant for all of them; one that names another camera is
        // left out.
        if (!mesh || (camera && call.camera && call.camera != camera)) continue;
        if ((mask & (1 << call.layer)) == 0) continue;
        const auto matrices = log.Matrices(call);
        json.BeginObject();
        json.Field("mesh", MeshId(mesh));
        WriteColor(json, "color", material ? material->color() : engine::Color::white());
        json.Field("count", static_cast<int>(matrices.size()));
        json.Key("matrices").BeginArray();
        // Appends 16 numbers per matrix to the same array, so the page splits it by "count".
        for (const auto& m : matrices) json.Numbers(m.m);
        json.End();
        json.End();
    }
    json.End();

    json.Key("lines").BeginArray();
    // One buffer for all lines and trails, cleared before each, so its storage is reused.
    std::vector<engine::Vector3> points;
    for (const auto* line : found.lines) {
        points.clear();
        // Gives world positions even for a line whose own points are local to its object.
        for (int i = 0; i < line->positionCount(); ++i) points.push_back(line->GetWorldPosition(i));
        WriteLine(json, line->gameObject().id(), points, line->startWidth * line->widthMultiplier,
                  line->startColor, line->endColor, line->loop);
    }
    json.End();
    json.Key("trails").BeginArray();
    for (const auto* trail : found.trails) {
        points.clear();
        for (int i = 0; i < trail->positionCount(); ++i) points.push_back(trail->GetPosition(i));
        WriteLine(json, trail->gameObject().id(), points, trail->startWidth * trail->widthMultiplier,
                  trail->startColor, trail->endColor, false);
    }
    json.End();

    json.Key("particles").BeginArray();
    for (const auto* system : found.particles) {
        // Local particles move with their system and need its matrix; for the others the position
        // is sent as it is.
        const bool local = system->main().simulationSpace == engine::ParticleSystemSimulationSpace::Local;
        const engine::Matrix4x4 toWorld = system->transform().localToWorldMatrix();
        const auto& particles = system->particles();
        json.BeginObject();
        json.Field("id", system->gameObject().id());
        // One size and colour stand for the whole system, taken from its first particle. Visit
        // keeps only systems that have particles, so front() has something to return.
        json.Field("size", particles.front().startSize);
        WriteColor(json, "color", particles.front().startColor);
        json.Key("points").BeginArray();
        for (const auto& p : particles)
            WritePoint(json, local ? toWorld.MultiplyPoint3x4(p.position) : p.position);
        json.End();
        json.End();
    }
    json.End();

    json.Key("markers").BeginArray();
    for (const auto* observer : found.observers) {
        json.BeginObject();
        json.Field("name", observer->targetName);
        json.Key("matrix");
        WriteMatrix(json, observer->transform().localToWorldMatrix());
        json.End();
    }
    json.End();
    json.End();
}

}  // namespace lab
