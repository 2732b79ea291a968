/*
 * Ties the type names used in documents to the audio assets and components. The serial types are
 * registered first, then clips, mixers, audio sources and video players.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/video_player.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    RegisterSerialTypes(registry);
    registry.RegisterAsset<AudioClip>("AudioClip");
    registry.RegisterAsset<AudioMixer>("AudioMixer");
    registry.RegisterComponent<AudioSource>("AudioSource");
    registry.RegisterComponent<VideoPlayer>("VideoPlayer");
}

}  // namespace engine
