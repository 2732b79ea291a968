/*
 * Fills a type registry by calling one registration function per engine module, serial types
 * first, so a new module's types reach documents once its call is added here.
 */
#include "engine/register_engine_types.h"

#include "engine/ar/register_ar_types.h"
#include "engine/audio/audio_types.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/render_types.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/ui_types.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterSerialTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterRenderTypes(registry);
    RegisterAudioTypes(registry);
    RegisterUiTypes(registry);
    RegisterArTypes(registry);
}

}  // namespace engine
