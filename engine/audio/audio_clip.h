// AudioClip: a sound as the headless layer knows it: a name and a length in seconds (plus the format
// figures code may read). No samples are decoded or played.
#pragma once

#include <memory>
#include <string>

#include "engine/serial/data_asset.h"

namespace engine {

class AudioClip final : public DataAsset, public std::enable_shared_from_this<AudioClip> {
  public:
    AudioClip() = default;

    // A negative length is taken as 0.
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int channels = 1,
                                             int frequency = 44100);

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }
    float length() const { return _length < 0.0f ? 0.0f : _length; }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    int samples() const { return static_cast<int>(length() * static_cast<float>(_frequency)); }

    static void Describe(Fields<AudioClip>& f);

  private:
    std::string _name;
    float _length = 0.0f;
    int _channels = 1;
    int _frequency = 44100;
};

}  // namespace engine
