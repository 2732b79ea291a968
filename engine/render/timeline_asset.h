// TimelineAsset: tracks of clips over time, played by a PlayableDirector.
//
// Track kinds:
// - Animation: clips of an AnimationClip, sampled on the object bound to the track (its curves'
//   paths are relative to that object). Between and around clips the nearest clip holds its pose.
// - Activation: the bound object is active while the time is inside one of the track's clips,
//   inactive otherwise; when the graph stops, postPlaybackState decides what it is left as.
// - Playable: clips carrying a PlayableBehaviour (see playable_behaviour.h).
// A clip covers [start, start + duration); the clips ending at the timeline's end also cover the end
// itself, so a timeline held at its end keeps its last clips.
// duration: the end of the last clip, or fixedDuration in FixedLength mode (code may give infinity).
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/animation_clip.h"
#include "engine/render/playable_behaviour.h"
#include "engine/serial/data_asset.h"

namespace engine {

enum class TimelineTrackType { Animation, Activation, Playable };
enum class ActivationPostPlayback { Active, Inactive, Revert, LeaveAsIs };
enum class TimelineDurationMode { BasedOnClips, FixedLength };

void Describe(EnumValues<TimelineTrackType>& e);
void Describe(EnumValues<ActivationPostPlayback>& e);
void Describe(EnumValues<TimelineDurationMode>& e);

struct TimelineClip {
    std::string displayName;
    double start = 0.0;
    double duration = 1.0;
    // Seconds into the animation clip at the clip's start.
    double clipIn = 0.0;
    std::shared_ptr<AnimationClip> animationClip;
    PlayableBehaviourPrototype behaviour;

    double end() const { return start + duration; }
    static void Describe(Fields<TimelineClip>& f);
};

struct TimelineTrack {
    std::string name;
    TimelineTrackType type = TimelineTrackType::Animation;
    bool muted = false;
    ActivationPostPlayback postPlaybackState = ActivationPostPlayback::Revert;
    std::vector<TimelineClip> clips;

    TimelineClip& AddClip(double start, double duration);
    static void Describe(Fields<TimelineTrack>& f);
};

class TimelineAsset final : public DataAsset, public std::enable_shared_from_this<TimelineAsset> {
  public:
    TimelineAsset() = default;

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    std::vector<TimelineTrack> tracks;
    TimelineDurationMode durationMode = TimelineDurationMode::BasedOnClips;
    double fixedDuration = 0.0;

    double duration() const;
    TimelineTrack& AddTrack(std::string trackName, TimelineTrackType type);
    // -1 when absent.
    int FindTrack(std::string_view trackName) const;

    static void Describe(Fields<TimelineAsset>& f);

  private:
    std::string _name;
};

}  // namespace engine
