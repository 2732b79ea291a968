/*
 * Creates clips from figures given in code and lists the fields a document can fill.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int channels,
                                             int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->_name = std::move(name);
    clip->_length = lengthSeconds < 0.0f ? 0.0f : lengthSeconds;
    clip->_channels = channels;
    clip->_frequency = frequency;
    return clip;
}

// These fields are bound directly and skip the clamp in Create, so length() clamps a negative
// value again when it is read.
void AudioClip::Describe(Fields<AudioClip>& f) {
    f.Field("length", &AudioClip::_length)
        .Field("channels", &AudioClip::_channels)
        .Field("frequency", &AudioClip::_frequency);
}

}  // namespace engine
