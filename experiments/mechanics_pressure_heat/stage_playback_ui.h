// The student's stage player of the engine cycle: play/pause, a speed button alternating 2x and 3x,
// and a step button that plays exactly to the end of the next stage, slowing down before it, then
// pauses there with the stage's title, explanation and narration. In normal play one marker shows
// the stroke being played.
//
// Rules it keeps:
// - Stages follow one another in list order from time 0; a stage ends at the larger of its endTime
//   and its start, so an end before its start makes an empty stage.
// - Normal mode shows the short canvas and the current stage's marker; fast mode neither canvas and
//   freezes the markers; step mode the long canvas with the pinned stage's texts, or the current
//   stage's when none is pinned.
// - The first step press after another mode seeks to 0 and starts a series; a press while a step
//   still runs only selects step mode. Play/pause and speed end the series, unpin the texts and stop
//   the narration.
// - Markers and icons the scene left unset are skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"

namespace lab::mechanics_pressure_heat {

enum class StageMode { Enter = 0, Firing = 1, Compress = 2, Exit = 3 };
void Describe(engine::EnumValues<StageMode>& e);

class StagePlaybackUI : public engine::Component {
  public:
    enum class Mode { Normal = 0, Fast = 1, Step = 2 };

    struct Stage {
        float endTime = 1;
        StageMode stageMode = StageMode::Enter;
        std::string shortText;
        std::string longText;
        std::shared_ptr<engine::AudioClip> audioClip;

        static void Describe(engine::Fields<Stage>& f);
    };

    engine::Ref<PlaybackController> playback;
    engine::Ref<engine::Canvas> shortCanvas;
    engine::Ref<engine::Canvas> longCanvas;
    engine::Ref<engine::Text> longTextTitle;
    engine::Ref<engine::Text> longTextUI;
    std::vector<Stage> stages;
    float normalPlaySpeed = 1;
    float stepBaseSpeed = 0.9f;
    float slowDownDuration = 0.6f;
    bool loopStages = true;
    float endSnapEpsilon = 0.01f;
    engine::Ref<engine::GameObject> playIconObject;
    engine::Ref<engine::GameObject> pauseIconObject;
    engine::Ref<engine::GameObject> speed2IconObject;
    engine::Ref<engine::GameObject> speed3IconObject;
    engine::Ref<engine::GameObject> enterFlagObject;
    engine::Ref<engine::GameObject> compressFlagObject;
    engine::Ref<engine::GameObject> firingFlagObject;
    engine::Ref<engine::GameObject> exitFlagObject;

    Mode _mode = Mode::Normal;
    bool _stepRunning = false;
    float _targetEnd = -1;
    int _pinnedStepTextIndex = -1;
    bool _pinStepText = false;
    float _lastCompletedEnd = -1;
    bool _stepSessionStarted = false;

    void OnPlayPauseClicked();
    void OnSpeedClicked();
    void OnStepClicked();

    // The stage lookups, in list order: -1 where the list has no answer.
    int StageIndexAt(float t) const;
    float NextEndAfter(float a) const;
    float FirstEnd() const;
    float LastEnd() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<StagePlaybackUI>& f);

  private:
    void ApplyModeVisuals();
    void ShowStage();
    void ShowTexts(const Stage& stage);
    void ShowMarker(StageMode mode);
    void RefreshIcons();
    void StopStepSeries();
    void ControlStep();
};

}  // namespace lab::mechanics_pressure_heat
