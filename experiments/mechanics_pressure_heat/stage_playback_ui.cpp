/*
 * Shows which stage of a playback is running and lets the user play, speed up or step through it.
 * Normal mode shows a flag for the stage, Step mode shows its title and long text, and Fast mode
 * hides both canvases. The click handlers set the mode and command the PlaybackController; Update
 * then refreshes stage and icons from the controller's state and lets ControlStep brake a running
 * step. Leaving Step mode through another button clears the step series, so the next step click
 * starts from time 0.
 */
#include "experiments/mechanics_pressure_heat/stage_playback_ui.h"

#include <algorithm>
#include <cmath>

#include "experiment_framework/hubs/audio_event_manager.h"

namespace lab::mechanics_pressure_heat {

namespace {

bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Every frame writes the shown stage again: an unchanged text is left alone.
void Write(const engine::Ref<engine::Text>& label, const std::string& text) {
    engine::Text* t = label.Get();
    if (t != nullptr && t->text() != text) t->SetText(text);
}

void Enable(const engine::Ref<engine::Canvas>& canvas, bool enabled) {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(enabled);
}

}  // namespace

void Describe(engine::EnumValues<StageMode>& e) {
    e.Value("Enter", StageMode::Enter)
        .Value("Firing", StageMode::Firing)
        .Value("Compress", StageMode::Compress)
        .Value("Exit", StageMode::Exit);
}

void StagePlaybackUI::Stage::Describe(engine::Fields<Stage>& f) {
    f.Field("endTime", &Stage::endTime);
    f.Field("stageMode", &Stage::stageMode);
    f.Field("shortText", &Stage::shortText);
    f.Field("longText", &Stage::longText);
    f.Field("audioClip", &Stage::audioClip);
}

void StagePlaybackUI::Describe(engine::Fields<StagePlaybackUI>& f) {
    f.Field("playback", &StagePlaybackUI::playback);
    f.Field("shortCanvas", &StagePlaybackUI::shortCanvas);
    f.Field("longCanvas", &StagePlaybackUI::longCanvas);
    f.Field("longTextTitle", &StagePlaybackUI::longTextTitle);
    f.Field("longTextUI", &StagePlaybackUI::longTextUI);
    f.Field("stages", &StagePlaybackUI::stages);
    f.Field("normalPlaySpeed", &StagePlaybackUI::normalPlaySpeed);
    f.Field("stepBaseSpeed", &StagePlaybackUI::stepBaseSpeed);
    f.Field("slowDownDuration", &StagePlaybackUI::slowDownDuration);
    f.Field("loopStages", &StagePlaybackUI::loopStages);
    f.Field("endSnapEpsilon", &StagePlaybackUI::endSnapEpsilon);
    f.Field("playIconObject", &StagePlaybackUI::playIconObject);
    f.Field("pauseIconObject", &StagePlaybackUI::pauseIconObject);
    f.Field("speed2IconObject", &StagePlaybackUI::speed2IconObject);
    f.Field("speed3IconObject", &StagePlaybackUI::speed3IconObject);
    f.Field("enterFlagObject", &StagePlaybackUI::enterFlagObject);
    f.Field("compressFlagObject", &StagePlaybackUI::compressFlagObject);
    f.Field("firingFlagObject", &StagePlaybackUI::firingFlagObject);
    f.Field("exitFlagObject", &StagePlaybackUI::exitFlagObject);
    f.Operation("OnPlayPauseClicked", &StagePlaybackUI::OnPlayPauseClicked);
    f.Operation("OnSpeedClicked", &StagePlaybackUI::OnSpeedClicked);
    f.Operation("OnStepClicked", &StagePlaybackUI::OnStepClicked);
}

// Stages are half-open: with ends 2, 5 and 9, time 2 is already stage 1. Times at or past the last
// end, and negative ones, fall through to the last stage; -1 means there are no stages.
int StagePlaybackUI::StageIndexAt(float t) const {
    if (stages.empty()) return -1;
    float start = 0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // An end that lies before the previous one makes an empty stage that is never chosen: with
        // ends 5, 3 and 8, time 6 gives index 2.
        const float end = std::max(stages[i].endTime, start);
        if (start <= t && t < end) return static_cast<int>(i);
        start = end;
    }
    return static_cast<int>(stages.size()) - 1;
}

// Strictly later than a and independent of the list's order; -1 means none. With ends 2, 5 and 9,
// a = 2.1 gives 5.
float StagePlaybackUI::NextEndAfter(float a) const {
    float next = -1;
    for (const Stage& stage : stages)
        if (stage.endTime > a && (next < 0 || stage.endTime < next)) next = stage.endTime;
    return next;
}

float StagePlaybackUI::FirstEnd() const {
    if (stages.empty()) return -1;
    // Seeded from a real stage, because a seed of -1 would win every min.
    float first = stages.front().endTime;
    for (const Stage& stage : stages) first = std::min(first, stage.endTime);
    return first;
}

float StagePlaybackUI::LastEnd() const {
    float last = -1;
    for (const Stage& stage : stages) last = std::max(last, stage.endTime);
    return last;
}

void StagePlaybackUI::Start() {
    // An assigned controller takes precedence over the search.
    if (!playback) playback = engine::FindObjectOfType<PlaybackController>();
    ApplyModeVisuals();
    ShowStage();
    RefreshIcons();
}

void StagePlaybackUI::Update() {
    if (!playback) return;
    // Fast mode has both canvases off, so the stage display is left as it was.
    if (_mode != Mode::Fast) ShowStage();
    RefreshIcons();
    ControlStep();
}

void StagePlaybackUI::OnPlayPauseClicked() {
    PlaybackController* controller = playback.Get();
    if (controller == nullptr) return;
    _mode = Mode::Normal;
    StopStepSeries();
    ApplyModeVisuals();
    ShowStage();
    // Pauses only from normal speed. A click during fast play or a step returns to normal speed
    // instead, unless that speed already matches.
    if (!controller->IsPaused() && Near(controller->playbackSpeed, normalPlaySpeed, 0.01f)) {
        controller->SetSpeed(0);
        controller->Pause();
    } else {
        controller->SetSpeed(normalPlaySpeed);
        controller->Play();
    }
    RefreshIcons();
    framework::AudioEventManager::InvokeStopNarrationAudio();
}

void StagePlaybackUI::OnSpeedClicked() {
    PlaybackController* controller = playback.Get();
    if (controller == nullptr) return;
    _mode = Mode::Fast;
    StopStepSeries();
    ApplyModeVisuals();
    // Goes from 2 to 3 and back; every other speed leads to 2.
    controller->SetSpeed(Near(controller->playbackSpeed, 2, 0.05f) ? 3.0f : 2.0f);
    controller->Play();
    RefreshIcons();
    framework::AudioEventManager::InvokeStopNarrationAudio();
}

void StagePlaybackUI::OnStepClicked() {
    PlaybackController* controller = playback.Get();
    if (controller == nullptr || stages.empty()) return;
    _mode = Mode::Step;
    ApplyModeVisuals();
    // A click during a running step is ignored, so the target does not jump ahead and the
    // narration does not restart. A step that was paused from elsewhere gets past this.
    if (_stepRunning && !controller->IsPaused()) return;
    if (!_stepSessionStarted) {
        controller->Seek(0);
        _lastCompletedEnd = -1;
        _stepSessionStarted = true;
    }
    // The epsilon keeps the end just completed from being found again; before the first step the
    // search starts from 0, not from -1.
    float target = NextEndAfter(endSnapEpsilon + std::max(_lastCompletedEnd, 0.0f));
    if (target < 0) {
        if (loopStages) {
            controller->Seek(0);
            _lastCompletedEnd = -1;
            target = FirstEnd();
        } else {
            // Past the last stage without looping, the last end is targeted again, which brings
            // back its text and asks for its narration once more.
            target = LastEnd();
        }
    }
    if (target < 0) return;
    _targetEnd = target;
    // Looks just before the target, because the end itself belongs to the next stage: with ends 2,
    // 5 and 9, target 5 must give index 1, not 2.
    _pinnedStepTextIndex = StageIndexAt(std::max(target - 0.0001f, 0.0f));
    // Pinning holds the text to this stage even when playback time slips past its end, and it
    // stays after the step has paused.
    _pinStepText = true;
    ShowStage();
    controller->SetSpeed(stepBaseSpeed);
    controller->Play();
    _stepRunning = true;
    RefreshIcons();
    if (_pinnedStepTextIndex >= 0 && _pinnedStepTextIndex < static_cast<int>(stages.size()))
        framework::AudioEventManager::InvokeStartNarrationAudio(stages[_pinnedStepTextIndex].audioClip);
}

// _lastCompletedEnd is not cleared here; clearing _stepSessionStarted makes the next step click
// reset it along with the seek to 0.
void StagePlaybackUI::StopStepSeries() {
    _stepRunning = false;
    _targetEnd = -1;
    _pinnedStepTextIndex = -1;
    _stepSessionStarted = false;
    _pinStepText = false;
}

void StagePlaybackUI::ControlStep() {
    PlaybackController* controller = playback.Get();
    if (_mode != Mode::Step || !_stepRunning || controller == nullptr || controller->IsPaused() ||
        _targetEnd < 0)
        return;
    const auto t = static_cast<float>(controller->PlaybackTime());
    // With target 5 and a slow-down of 1, full step speed lasts until time 4.
    if (t < std::max(_targetEnd - slowDownDuration, 0.0f)) {
        controller->SetSpeed(stepBaseSpeed);
        return;
    }
    // Falls in a straight line from 1 to 0 over the slow-down: in that example time 4.75 gives
    // 0.25. A duration near zero skips the division and stops at the target.
    const float k = slowDownDuration <= 0.0001f
                        ? 0.0f
                        : std::clamp(std::max(_targetEnd - t, 0.0f) / slowDownDuration, 0.0f, 1.0f);
    controller->SetSpeed(k * stepBaseSpeed);
    // The speed shrinks with the distance left, so playback might creep without coming within the
    // epsilon; the second condition ends that.
    if (t >= _targetEnd - endSnapEpsilon || k * stepBaseSpeed <= 0.001f) {
        controller->SetSpeed(0);
        controller->Pause();
        _stepRunning = false;
        // Stores the target rather than the time reached, so the next search starts from the exact
        // stage boundary.
        _lastCompletedEnd = _targetEnd;
    }
}

void StagePlaybackUI::ApplyModeVisuals() {
    Enable(shortCanvas, _mode == Mode::Normal);
    Enable(longCanvas, _mode == Mode::Step);
}

void StagePlaybackUI::ShowStage() {
    if (stages.empty()) return;
    const int count = static_cast<int>(stages.size());
    // The pinned stage takes precedence over the playback time.
    if (_mode == Mode::Step && _pinStepText && _pinnedStepTextIndex >= 0 && _pinnedStepTextIndex < count) {
        ShowTexts(stages[_pinnedStepTextIndex]);
        return;
    }
    const PlaybackController* controller = playback.Get();
    const float t = controller ? static_cast<float>(controller->PlaybackTime()) : 0.0f;
    // The early return for an empty list keeps the upper bound from being -1, which clamp does not
    // allow.
    const int i = std::clamp(StageIndexAt(t), 0, count - 1);
    if (_mode == Mode::Normal) ShowMarker(stages[i].stageMode);
    // A step series with nothing pinned still tells what is playing.
    if (_mode == Mode::Step) ShowTexts(stages[i]);
}

void StagePlaybackUI::ShowTexts(const Stage& stage) {
    Write(longTextTitle, stage.shortText);
    Write(longTextUI, stage.longText);
}

void StagePlaybackUI::ShowMarker(StageMode mode) {
    Show(enterFlagObject, mode == StageMode::Enter);
    Show(compressFlagObject, mode == StageMode::Compress);
    Show(firingFlagObject, mode == StageMode::Firing);
    Show(exitFlagObject, mode == StageMode::Exit);
}

void StagePlaybackUI::RefreshIcons() {
    const PlaybackController* controller = playback.Get();
    if (controller == nullptr) return;
    const float speed = controller->playbackSpeed;
    const bool playsNormally =
        _mode == Mode::Normal && !controller->IsPaused() && Near(speed, normalPlaySpeed, 0.01f);
    Show(pauseIconObject, playsNormally);
    Show(playIconObject, !playsNormally);
    const bool twice = Near(speed, 2, 0.05f);
    const bool thrice = Near(speed, 3, 0.05f);
    // The first icon also stands for every speed that is neither 2 nor 3, so exactly one of the
    // two is shown.
    Show(speed2IconObject, twice || !thrice);
    Show(speed3IconObject, thrice);
}

}  // namespace lab::mechanics_pressure_heat
