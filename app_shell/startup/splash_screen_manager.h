// The preload scenes between start-up (or sign-in) and the menu. One runner for both variants:
// it runs its variant's steps in order, shows after each success the fraction taken before that
// step (so the school run ends at 83 %, never 100 %), stops at the first failure with the failure
// panel and its try-again button, and loads the menu once every step succeeded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/world_models.h"

namespace lab {

class PreloadRunner : public engine::Component {
  public:
    using Step = std::function<engine::Task<void>()>;

    engine::Ref<engine::Button> tryAgainButton;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::GameObject> interAccessOk;
    engine::Ref<engine::GameObject> interAccessFailed;

    std::shared_ptr<IDataManager> _dataManager;
    std::vector<Step> _requests;
    // The step of the current run that failed; at most one, since a run stops there.
    std::vector<int> _Faildrequests;

    void Start() override;
    void OnDestroy() override;

    void StartPageFunction();
    engine::Task<void> StartSendRequests();

    // Shown after step i + 1 of n succeeded: the whole percent of i / n and a "%".
    static std::string ProgressText(int stepIndex, int stepCount);

    static void Describe(engine::Fields<PreloadRunner>& f);

  protected:
    struct Variant {
        std::string menuScene;
        // The consumer holds each shown percentage for half a second.
        float pauseAfterStep = 0.0f;
    };
    explicit PreloadRunner(Variant variant) : _variant(std::move(variant)) {}

    virtual void AddSteps() = 0;

    // Steps shared by both variants.
    engine::Task<void> DownloadAllAchevementImage();
    engine::Task<void> SendPermission();

  private:
    Variant _variant;
    engine::DelegateToken _tryAgain{};
};

// The school variant's "SplashScreen".
class SplashScreenManager : public PreloadRunner {
  public:
    SplashScreenManager() : PreloadRunner({"ChooseExperience", 0.0f}) {}

    engine::Task<void> RequestToGetCourse();
    engine::Task<void> GetUserProfile();
    engine::Task<void> GetAllStudyCloset();
    engine::Task<void> GetKarname();
    // Loads the school start-up scene again; a scene button may call it.
    void StartAppAgain();

    static void Describe(engine::Fields<SplashScreenManager>& f);

  protected:
    void AddSteps() override;
};

// The consumer variant's "SplashScreenB2C".
class SplashScreenManagerB2C : public PreloadRunner {
  public:
    static constexpr float kPauseSeconds = 0.5f;

    SplashScreenManagerB2C() : PreloadRunner({"ChooseExperienceB2C", kPauseSeconds}) {}

    engine::Task<void> RequestGetWorld();

    static void Describe(engine::Fields<SplashScreenManagerB2C>& f);

  protected:
    void AddSteps() override;
};

// The consumer list with every school world whose id it does not already have appended, in order
// and marked as a school world.
std::vector<ExperienceItem> MergeWorlds(std::vector<ExperienceItem> consumer,
                                        std::vector<ExperienceItem> school);

}  // namespace lab
