// The narration buttons: the guide's play/pause for the current objective's clip, and the
// description's mirror of whatever narration plays, each with a progress ring.
//
// A clip that is missing or has no length ends its ring at once and plays nothing.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class NarrationButtonBase : public engine::Component {
  public:
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Image> sliderImage;
    bool isPlaying = false;
    std::shared_ptr<engine::AudioClip> currentAudioClip;
    float currentAudioClipLength = 0;

    static void Describe(engine::Fields<NarrationButtonBase>& f);

  protected:
    void ShowButtons(bool playShown);
    void EmptyRing();
    void StopFill();
    void StartFill(float length);

  private:
    engine::RoutineHandle _fill;
    engine::Routine Fill(float length);
    virtual void OnFillEnded() {}
};

class GuideSoundButton : public NarrationButtonBase {
  public:
    void Start() override;

    void Initialize(const std::shared_ptr<QuestObjectiveSO>& objectiveSO);
    void Play();
    void Pause();

    static void Describe(engine::Fields<GuideSoundButton>& f);

  private:
    void Reset();
    void OnFillEnded() override;
};

class DescriptionSoundButton : public NarrationButtonBase {
  public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<DescriptionSoundButton>& f);

  private:
    void OnStartNarration(std::shared_ptr<engine::AudioClip> clip);
    void OnStopNarration();
    engine::Routine MirrorLater(std::shared_ptr<engine::AudioClip> clip);
};

}  // namespace lab::framework
