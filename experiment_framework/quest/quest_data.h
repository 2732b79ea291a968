// The quest data assets every experiment scene shares: objective identifiers, objectives and the
// quest, plus the completion kind the runner raises.
//
// An objective identifier is compared by the identity of its asset, never by its text. The three
// run-state fields of an objective live in the shared asset, so the runner resets them whenever it
// is disabled and when the application quits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/serial/data_asset.h"

namespace lab::framework {

class ObjectiveID : public engine::DataAsset {
  public:
    std::string ID;

    static void Describe(engine::Fields<ObjectiveID>& f) { f.Field("ID", &ObjectiveID::ID); }
};

class QuestObjectiveSO : public engine::DataAsset {
  public:
    std::shared_ptr<ObjectiveID> ObjectiveId;
    std::string ObjectiveTitle;
    std::string DescriptionFor3D;
    std::string DescriptionForAR;
    std::shared_ptr<engine::AudioClip> DescriptionAudioFor3D;
    std::shared_ptr<engine::AudioClip> DescriptionAudioForAR;
    // 0 or less: a plain objective done by one report.
    int TotalSteps = 0;
    int CurrentStep = 0;
    bool IsCurrentObjective = false;
    bool IsDone = false;

    void ResetRunState() {
        CurrentStep = 0;
        IsCurrentObjective = false;
        IsDone = false;
    }

    static void Describe(engine::Fields<QuestObjectiveSO>& f) {
        f.Field("ObjectiveId", &QuestObjectiveSO::ObjectiveId);
        f.Field("ObjectiveTitle", &QuestObjectiveSO::ObjectiveTitle);
        f.Field("DescriptionFor3D", &QuestObjectiveSO::DescriptionFor3D);
        f.Field("DescriptionForAR", &QuestObjectiveSO::DescriptionForAR);
        f.Field("DescriptionAudioFor3D", &QuestObjectiveSO::DescriptionAudioFor3D);
        f.Field("DescriptionAudioForAR", &QuestObjectiveSO::DescriptionAudioForAR);
        f.Field("TotalSteps", &QuestObjectiveSO::TotalSteps);
        f.Field("CurrentStep", &QuestObjectiveSO::CurrentStep);
        f.Field("IsCurrentObjective", &QuestObjectiveSO::IsCurrentObjective);
        f.Field("IsDone", &QuestObjectiveSO::IsDone);
    }
};

class QuestSO : public engine::DataAsset {
  public:
    std::string QuestID;
    // List order is the required order.
    std::vector<std::shared_ptr<QuestObjectiveSO>> Objectives;
    bool IsComplete3D = false;
    bool IsCompleteAR = false;
    bool IsCompleteCube = false;
    int CompletedModesCount = 0;
    std::shared_ptr<engine::AudioClip> GoalAudioClip;

    static void Describe(engine::Fields<QuestSO>& f) {
        f.Field("QuestID", &QuestSO::QuestID);
        f.Field("Objectives", &QuestSO::Objectives);
        f.Field("IsComplete3D", &QuestSO::IsComplete3D);
        f.Field("IsCompleteAR", &QuestSO::IsCompleteAR);
        f.Field("IsCompleteCube", &QuestSO::IsCompleteCube);
        f.Field("CompletedModesCount", &QuestSO::CompletedModesCount);
        f.Field("GoalAudioClip", &QuestSO::GoalAudioClip);
    }
};

enum class QuestModeEnum : std::int32_t {
    ARMode = 0,
    Mode3D = 1,
    CubeMode = 2,
    ARModeRepeat = 3,
    Mode3DRepeat = 4,
    CubeModeRepeat = 5,
    FullyCompleteRepeat = 6,
    Ganjeh = 7,
};

std::string_view ToString(QuestModeEnum mode);

}  // namespace lab::framework
