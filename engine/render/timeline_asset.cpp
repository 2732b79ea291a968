/*
 * Holds the data side of a timeline: tracks, the clips on them, and the total length derived from
 * both. Tracks and clips are stored by value in vectors, and the add methods return a reference to
 * the new element for the caller to fill in. The length is worked out again on each call, so edits
 * to clips take effect at once.
 */
#include "engine/render/timeline_asset.h"

#include <algorithm>

#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<TimelineTrackType>& e) {
    e.Value("Animation", TimelineTrackType::Animation)
        .Value("Activation", TimelineTrackType::Activation)
        .Value("Playable", TimelineTrackType::Playable);
}

void Describe(EnumValues<ActivationPostPlayback>& e) {
    e.Value("Active", ActivationPostPlayback::Active)
        .Value("Inactive", ActivationPostPlayback::Inactive)
        .Value("Revert", ActivationPostPlayback::Revert)
        .Value("LeaveAsIs", ActivationPostPlayback::LeaveAsIs);
}

void Describe(EnumValues<TimelineDurationMode>& e) {
    e.Value("BasedOnClips", TimelineDurationMode::BasedOnClips)
        .Value("FixedLength", TimelineDurationMode::FixedLength);
}

void TimelineClip::Describe(Fields<TimelineClip>& f) {
    f.Field("displayName", &TimelineClip::displayName)
        .Field("start", &TimelineClip::start)
        .Field("duration", &TimelineClip::duration)
        .Field("clipIn", &TimelineClip::clipIn)
        .Field("animationClip", &TimelineClip::animationClip)
        .Field("behaviour", &TimelineClip::behaviour);
}

// The reference points into the clips vector and may dangle after the next AddClip, so finish with
// one clip before adding another. Start and duration are stored unchecked.
TimelineClip& TimelineTrack::AddClip(double start, double duration) {
    auto& clip = clips.emplace_back();
    clip.start = start;
    clip.duration = duration;
    return clip;
}

void TimelineTrack::Describe(Fields<TimelineTrack>& f) {
    f.Field("name", &TimelineTrack::name)
        .Field("type", &TimelineTrack::type)
        .Field("muted", &TimelineTrack::muted)
        .Field("postPlaybackState", &TimelineTrack::postPlaybackState)
        .Field("clips", &TimelineTrack::clips);
}

// In FixedLength mode the clips are ignored and a negative length becomes 0. Otherwise the latest
// clip end wins: clips covering 0 to 2 and 1.5 to 4 give 4, and a timeline without clips gives 0.
// Muted tracks count too.
double TimelineAsset::duration() const {
    if (durationMode == TimelineDurationMode::FixedLength) return std::max(fixedDuration, 0.0);
    double end = 0.0;
    for (const auto& track : tracks)
        for (const auto& clip : track.clips) end = std::max(end, clip.end());
    return end;
}

// As with AddClip, the reference may dangle once another track is added. Names are not checked for
// duplicates.
TimelineTrack& TimelineAsset::AddTrack(std::string trackName, TimelineTrackType type) {
    auto& track = tracks.emplace_back();
    track.name = std::move(trackName);
    track.type = type;
    return track;
}

// With duplicate names the first track wins. The result is a position in tracks, so removing or
// reordering tracks makes it stale.
int TimelineAsset::FindTrack(std::string_view trackName) const {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].name == trackName) return static_cast<int>(i);
    return -1;
}

void TimelineAsset::Describe(Fields<TimelineAsset>& f) {
    f.Field("tracks", &TimelineAsset::tracks)
        .Field("durationMode", &TimelineAsset::durationMode)
        .Field("fixedDuration", &TimelineAsset::fixedDuration);
}

}  // namespace engine
