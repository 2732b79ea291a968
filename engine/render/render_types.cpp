/*
 * Fills a type registry with the names by which documents refer to render assets and components. A
 * document's "type" string picks the class to build, so these strings are part of the file format
 * and outlive any renaming of the C++ classes.
 */
#include "engine/render/render_types.h"

#include "engine/render/animation.h"
#include "engine/render/animation_clip.h"
#include "engine/render/animator.h"
#include "engine/render/animator_controller.h"
#include "engine/render/camera.h"
#include "engine/render/fsm.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/timeline_asset.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/visual_effect.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

// One call is enough to make scene documents readable, since the serial types come in through it
// too; the document tests register nothing else except their own state machine behaviour.
void RegisterRenderTypes(TypeRegistry& registry) {
    RegisterSerialTypes(registry);

    // Asset names stand at the top of a document of their own, which others refer to by path, such
    // as "materials/Glass".
    registry.RegisterAsset<Shader>("Shader");
    registry.RegisterAsset<Material>("Material");
    registry.RegisterAsset<Mesh>("Mesh");
    registry.RegisterAsset<Texture2D>("Texture2D");
    registry.RegisterAsset<Sprite>("Sprite");
    registry.RegisterAsset<AnimationClip>("AnimationClip");
    registry.RegisterAsset<AnimatorController>("AnimatorController");
    registry.RegisterAsset<TimelineAsset>("TimelineAsset");
    registry.RegisterAsset<VisualEffectAsset>("VisualEffectAsset");

    RegisterCameraTypes(registry);
    // Component names stand in an object's "components" list. Some pairs are close:
    // VisualEffectAsset is the document, VisualEffect the component on an object.
    registry.RegisterComponent<MeshFilter>("MeshFilter");
    registry.RegisterComponent<MeshRenderer>("MeshRenderer");
    registry.RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.RegisterComponent<SpriteRenderer>("SpriteRenderer");
    registry.RegisterComponent<LineRenderer>("LineRenderer");
    registry.RegisterComponent<TrailRenderer>("TrailRenderer");
    registry.RegisterComponent<Animator>("Animator");
    registry.RegisterComponent<Animation>("Animation");
    registry.RegisterComponent<PlayableDirector>("PlayableDirector");
    registry.RegisterComponent<Fsm>("Fsm");
    registry.RegisterComponent<ParticleSystem>("ParticleSystem");
    registry.RegisterComponent<VisualEffect>("VisualEffect");
}

}  // namespace engine
