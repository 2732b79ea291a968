// Highlighters: what points the student at the current objective. A highlighter comes on 0.2 s after
// its objective becomes current and goes off as soon as another one does or the quest completes. A
// highlight already scheduled still comes on after its 0.2 s, whatever became current meanwhile.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class Highlighter : public engine::Component {
  public:
    std::shared_ptr<ObjectiveID> QuestObjectiveID;

    static constexpr float kHighlightDelay = 0.2f;

    void OnEnable() override;
    void OnDisable() override;

    virtual void DoHighlight() = 0;
    virtual void UndoHighlight() = 0;

    static void Describe(engine::Fields<Highlighter>& f);

  private:
    void OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);
    void OnQuestIsComplete(QuestModeEnum mode, int completedModesCount, float time,
                           std::shared_ptr<engine::AudioClip> goalAudio);
    engine::Routine HighlightAfterDelay();
};

class Object3DHighlighter : public Highlighter {
  public:
    std::vector<engine::Ref<engine::GameObject>> highlightedObjects;
    std::vector<engine::Ref<engine::GameObject>> ExcludeInARObjects;
    bool isARMode = false;

    void OnEnable() override;
    void OnDisable() override;

    void DoHighlight() override;
    void UndoHighlight() override;

    static void Describe(engine::Fields<Object3DHighlighter>& f);

  private:
    void OnARMode(bool state) { isARMode = state; }
};

// Blinks its images between alpha 0 and 0.4 until undone.
class UiHighlighter : public Highlighter {
  public:
    std::vector<engine::Ref<engine::Image>> highLightImages;

    static constexpr float kBlinkAlpha = 0.4f;
    static constexpr float kBlinkHalfPeriod = 0.4f;

    void DoHighlight() override;
    void UndoHighlight() override;

    static void Describe(engine::Fields<UiHighlighter>& f);
};

}  // namespace lab::framework
