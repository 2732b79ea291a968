// Shared by the menu scene tests: the school menu scene built from its document against the
// stand-in, signed in as the seeded school student, with the popups other parts of the app own
// recorded instead of opened, and a bus listener that keeps every payload it hears.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/scene.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/service_locator.h"
#include "menus/experiment_panel/experiment_presenter.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"
#include "menus/school_home/experiment_info_page.h"
#include "services/layer/layer_one_services_installer.h"
#include "standin/experiment_catalog.h"
#include "testing/lab_test.h"

namespace lab::testing {

// Keeps the class names of the payloads raised on the bus, in order; and apart, the pages asked
// for and the avatars chosen.
class BusRecorder : public IEventListener {
  public:
    std::vector<std::string> heard;
    std::vector<int> coins;
    std::vector<int> pages;
    std::vector<std::string> avatars;

    void OnEvent(const IEvent& e) override {
        if (const auto* page = dynamic_cast<const PageChangeEvent*>(&e))
            pages.push_back(static_cast<int>(page->pageType));
        if (const auto* avatar = dynamic_cast<const AvatarChange*>(&e)) avatars.push_back(avatar->model.id);
        if (const auto* coin = dynamic_cast<const CoinEvent*>(&e)) coins.push_back(coin->amount);
        if (dynamic_cast<const CoinEvent*>(&e)) heard.emplace_back("CoinEvent");
        if (dynamic_cast<const FinishQuest*>(&e)) heard.emplace_back("FinishQuest");
        if (dynamic_cast<const CheckAward*>(&e)) heard.emplace_back("CheckAward");
        if (dynamic_cast<const BackToRoadMap*>(&e)) heard.emplace_back("BackToRoadMap");
    }
};

struct Launch {
    int totalTime;
    int coin;
    int diamond;
    std::string scene;
};

// The menu tests' common part: the popups other parts of the app own, recorded, and the bus listener.
class MenuTestBase : public LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
    }

    // After the variant's clients are installed.
    void RecordMenuPopups() {
        engine::SceneDocument::InstallSceneResolver();
        menu_popups::SetDownloadOfferOpener(
            [this](const RoadmapModel& model, std::int64_t size, std::function<void()> done, bool can) {
                offers.push_back(model.id + " " + std::to_string(size) + (can ? "" : " locked"));
                finishDownload = std::move(done);
            });
        menu_popups::SetLaunchOpener([this](int time, int coin, int diamond, const std::string& scene) {
            launches.push_back({time, coin, diamond, scene});
        });
        menu_popups::SetAwardOpener(
            [this](const std::vector<AwardedBadge>& list) { awards.push_back(list.size()); });
        ServiceLocator::FindService<IEventManager>()->Register(bus);
    }

    void TearDown() override {
        if (auto events = ServiceLocator::FindService<IEventManager>()) events->Unregister(bus);
        menu_popups::SetDownloadOfferOpener(nullptr);
        menu_popups::SetLaunchOpener(nullptr);
        menu_popups::SetAwardOpener(nullptr);
        LabTest::TearDown();
    }

    static bool LoadingShown() { return engine::UiDriver::FindByPath("Popup_LoadingPopup") != nullptr; }

    BusRecorder bus;
    std::vector<std::string> offers;
    std::function<void()> finishDownload;
    std::vector<Launch> launches;
    std::vector<std::size_t> awards;
};

class MenuSceneTest : public MenuTestBase {
  protected:
    static constexpr const char* kToken = "AT-menu";

    void SetUp() override {
        MenuTestBase::SetUp();
        LayerOneServicesInstaller().SetupLayer();
        server().AddToken(kToken, "u-school-1");
        ServiceLocator::FindService<IHttpRequestHandler>()->SetAccessToken(kToken);
        Data().SetValue<Degree>("هفتم");
        RecordMenuPopups();
    }

    static IDataManager& Data() { return *ServiceLocator::FindService<IDataManager>(); }

    // Loads the school menu scene and runs until its first road map is built and uncovered.
    void LoadMenu() {
        engine::SceneManager::LoadScene("ChooseExperience");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "ChooseExperience"; }));
        ASSERT_TRUE(RunUntil([this] { return !Home()._tabs.empty() && !LoadingShown(); }, 60.0));
    }

    static ExperimentInfoPage& Home() {
        return *engine::UiDriver::FindByPath("HomePage")->GetComponent<ExperimentInfoPage>();
    }
    static ExperimentPresenter& Panel() {
        return *engine::UiDriver::FindByPath("Canvas/ExperimentPanel")->GetComponent<ExperimentPresenter>();
    }

    // Serves `entries` as the experiments the stand-in knows (the defaults go while the table holds any).
    void PutExperiment(const std::string& id, const nlohmann::json& entry) {
        server().Store().PutJson(standin::ExperimentsTable, id, entry);
    }
    static nlohmann::json DefaultExperiment(const std::string& id) {
        return standin::DefaultExperiments()[id];
    }
};

}  // namespace lab::testing
