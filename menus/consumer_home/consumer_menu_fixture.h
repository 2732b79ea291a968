// Shared by the consumer menu tests: the consumer menu scene built from its document against the
// stand-in, signed in as the seeded consumer (world "world-matter" closed to them), with the worlds
// the preload would store, the popups other parts of the app own recorded instead of opened, and a
// bus listener that keeps every payload it hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/startup/splash_screen_manager.h"
#include "infrastructure/data_fields.h"
#include "menus/consumer_home/experiment_info_page.h"
#include "menus/menu_scene_fixture.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "services/world/i_world_service.h"
#include "standin/world_routes.h"

namespace lab::testing {

class ConsumerMenuTest : public MenuTestBase {
  protected:
    static constexpr const char* kToken = "AT-consumer-menu";
    static constexpr const char* kUser = "u-consumer-1";
    static constexpr const char* kPhone = "09122222222";
    // Where the preload's merge puts each world.
    static constexpr int kMotion = 0;
    static constexpr int kMatter = 1;
    static constexpr int kGases = 2;
    static constexpr int kMachines = 3;
    static constexpr int kLab = 4;
    static constexpr int kSchool = 5;

    void SetUp() override {
        MenuTestBase::SetUp();
        LayerOneServicesInstallerB2C().SetupLayer();
        server().AddToken(kToken, kUser);
        ServiceLocator::FindService<IHttpRequestHandler>()->SetAccessToken(kToken);
        Data().SetValue<PhoneNumber>(kPhone);
        StoreWorlds();
        RecordMenuPopups();
    }

    static IDataManager& Data() { return *ServiceLocator::FindService<IDataManager>(); }

    // The worlds as the preload stores them: the consumer list, then the school one.
    void StoreWorlds() {
        auto service = ServiceLocator::FindService<IWorldService>();
        auto consumer = service->GetWorld();
        auto school = service->GetWorldSchool();
        ASSERT_TRUE(RunUntil([&] { return consumer.IsCompleted() && school.IsCompleted(); }));
        Data().SetValue<WorldData>(std::make_shared<std::vector<ExperienceItem>>(
            MergeWorlds(consumer.Result()->Worlds, school.Result()->Worlds)));
    }
    static std::vector<ExperienceItem> Worlds() { return *Data().GetValue<WorldData>().Value; }

    // Loads the consumer menu scene and runs until its first build is in and uncovered.
    void LoadMenu() {
        const std::size_t builds = log().Count(engine::LogLevel::Info, "Load all file");
        engine::SceneManager::LoadScene("ChooseExperienceB2C");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "ChooseExperienceB2C"; }));
        ASSERT_TRUE(RunUntil(
            [&] { return log().Count(engine::LogLevel::Info, "Load all file") > builds && !LoadingShown(); },
            30.0));
    }

    static B2C::Navigation::Page::ExperimentInfoPage& Home() {
        return *engine::UiDriver::FindByPath("Canvas/Menu/Pages/HomePage")
                    ->GetComponent<B2C::Navigation::Page::ExperimentInfoPage>();
    }
    static WorldPresenter& Panel() {
        return *engine::UiDriver::FindByPath("Canvas/WorldsPanel")->GetComponent<WorldPresenter>();
    }
    static ExperimentPresenter& DetailPanel() {
        return *engine::UiDriver::FindByPath("Canvas/ExperimentPanel")->GetComponent<ExperimentPresenter>();
    }
    static B2C::Meta::ExperimentPage::ExperimentsPage& List() { return *Home().experimentsPage.Get(); }

    // The consumer cards shown, in order.
    static std::vector<B2C::Meta::ExperimentPage::SingleExperimentPresenter*> ShownCards() {
        std::vector<B2C::Meta::ExperimentPage::SingleExperimentPresenter*> shown;
        for (const auto& card : List().listObj)
            if (card && card->gameObject().activeSelf()) shown.push_back(card.Get());
        return shown;
    }
    static std::vector<meta::ChooseExperiment::SingleExperimentPresenter*> ShownSchoolCards() {
        std::vector<meta::ChooseExperiment::SingleExperimentPresenter*> shown;
        for (const auto& card : List().listObjB2B)
            if (card && card->gameObject().activeSelf()) shown.push_back(card.Get());
        return shown;
    }
};

}  // namespace lab::testing
