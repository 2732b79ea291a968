// The menus as the executables start them, against the stand-in on loopback with a busy demo: a
// first world of 30 experiments (the busiest consumer home) and a school road map of two courses of
// 20 entries. Shared by the benchmarks that time the menus' frames and what is sent of them.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_variant.h"
#include "app/register_app_types.h"
#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/startup/signed_in_student.h"
#include "app_shell/startup/startup_companions.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/net/network.h"
#include "engine/net/transfer_pump.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/http/http_client_request_container.h"
#include "menus/worlds/world_presenter.h"
#include "standin/course_routes.h"
#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace lab::bench::menus {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lab::AppVariant;

inline constexpr float kFrame = 1.0f / 60.0f;
// A frame of the runs with the deliberate waits taken out.
inline constexpr float kLongFrame = 0.1f;
inline constexpr int kWorldExperiments = 30;
// Two courses of 20 entries: the lesson pages of both and the all-lessons page of their 40 are
// built in the same frame.
inline constexpr int kLessons = 2;
inline constexpr int kCardsPerLesson = 20;

inline std::string CardTitle(int lesson, int card) {
    return "آزمایش " + std::to_string(lesson * kCardsPerLesson + card);
}

inline fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("lab-menu-bench-" + std::to_string(::getpid()) + "-" + name);
}

// The stand-in's demo data with a first world of 30 experiments (the busiest consumer home).
inline fs::path BenchDemoData() {
    const fs::path folder = Scratch("demo-data");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(standin::DemoDataFolder()))
        if (entry.path().extension() == ".json")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    std::ifstream in(folder / "worlds.json");
    nlohmann::json worlds = nlohmann::json::parse(in);
    in.close();
    auto& experiments = worlds["public"][0]["experiments"];
    const nlohmann::json model = experiments[1];
    for (int i = static_cast<int>(experiments.size()); i < kWorldExperiments; ++i) {
        nlohmann::json experiment = model;
        experiment["id"] = "exp-bench-" + std::to_string(i);
        experiment["slug"] = "bench-" + std::to_string(i);
        experiment["title"] = "آزمایش " + std::to_string(i);
        experiments.push_back(std::move(experiment));
    }
    std::ofstream(folder / "worlds.json") << worlds.dump(2);
    return folder;
}

inline standin::StandInServer& Server() {
    static std::unique_ptr<standin::StandInServer> server = [] {
        standin::SetDemoDataFolder(BenchDemoData());
        auto made = std::make_unique<standin::StandInServer>();
        made->Start();
        // The school road map: two courses of 20 entries each.
        auto& store = made->Store();
        const nlohmann::json courses = standin::DefaultCourses();
        const nlohmann::json entry = standin::DefaultRoadmap()[0];
        for (int lesson = 0; lesson < kLessons; ++lesson) {
            const nlohmann::json& course = courses[lesson];
            const std::string courseId = course.value("_id", course.value("id", ""));
            store.PutJson(standin::CoursesTable, courseId, course);
            for (int card = 0; card < kCardsPerLesson; ++card) {
                nlohmann::json item = entry;
                const std::string id = "rm-bench-" + std::to_string(lesson) + "-" + std::to_string(card);
                item["id"] = id;
                item["courseId"] = courseId;
                item["courseName"] = course.value("name", "");
                item["title"] = CardTitle(lesson, card);
                item["order"] = card;
                store.PutJson(standin::RoadmapTable, id, item);
            }
        }
        return made;
    }();
    return *server;
}

inline std::string_view MenuSceneName(AppVariant variant) {
    return variant == AppVariant::School ? "ChooseExperience" : "ChooseExperienceB2C";
}

// What the menu shows first once its first build is in: the first card of the first lesson page
// (the lessons come last first), the first world in the worlds panel.
inline std::string FirstScreenText(AppVariant variant) {
    return variant == AppVariant::School ? CardTitle(kLessons - 1, 0) : "دنیای حرکت";
}

inline bool OnFirstScreen(AppVariant variant) {
    if (engine::SceneManager::GetActiveScene().name() != MenuSceneName(variant)) return false;
    engine::GameObject* shown = engine::UiDriver::FindByText(FirstScreenText(variant));
    return shown && shown->activeInHierarchy() && engine::UiDriver::CanTap(*shown);
}

// One run of the app's process: a data folder holding the sign-in of an earlier session, then the
// start as the executables make it.
class Process {
  public:
    explicit Process(AppVariant variant) : _variant(variant), _dataFolder(Scratch("app")) {
        engine::ResetProcessState();
        engine::Log::SetConsoleEnabled(false);
        fs::remove_all(_dataFolder);
        fs::create_directories(_dataFolder);
        engine::DataFolder::SetDefaultRoot(_dataFolder);
        engine::AssetDatabase::Get().SetRoot(fs::path(LAB_SOURCE_DIR) / "assets");
        lab::HttpClientRequestContainer::UseBaseUrl(Server().BaseUrl());
        engine::ContentCatalog::SetBaseUrl(Server().BaseUrl());
        engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        lab::testing::SignedInStudent student;
        student.school = variant == AppVariant::School;
        student.userId = student.Subject();
        student.Put(Server());
    }
    ~Process() {
        engine::ResetProcessState();
        fs::remove_all(_dataFolder);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The process's own start, up to the first scene's load.
    void Start() {
        lab::RegisterAppTypes(engine::TypeRegistry::Get());
        engine::SceneDocument::InstallSceneResolver();
        lab::CustomResourceProviderSetup::RegisterCustomProvider();
        lab::AddressableBootStrap::Init();
        engine::SceneManager::LoadScene(std::string(lab::FirstSceneName(_variant)));
    }

    // Frames at the pace the app runs them, until the menu's first screen shows.
    bool RunToTheMenuInRealTime() {
        engine::Runtime::Get().RunRealTime([this] { return OnFirstScreen(_variant); }, 30.0);
        return OnFirstScreen(_variant);
    }
    // Frames of 0.1 s back to back, without the loop's idle wait (which would block a frame's
    // length while an answer is out): the deliberate waits cost only their frames, and answers are
    // taken as they come.
    bool RunToTheMenuWithoutWaits() {
        engine::Runtime& runtime = engine::Runtime::Get();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!OnFirstScreen(_variant)) {
            if (Clock::now() > deadline) return false;
            runtime.Step(kLongFrame);
            if (runtime.pendingInvokeCount() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // Frames until every transfer has ended and `seconds` of frame time passed: pictures landed,
    // slides and overlays done.
    static void Settle(double seconds) {
        auto& runtime = engine::Runtime::Get();
        runtime.RunUntil(
            [] {
                return !engine::detail::TransferPump::Exists() ||
                       engine::detail::TransferPump::Get().RunningCount() == 0;
            },
            30.0, kFrame);
        runtime.RunUntil([] { return false; }, seconds, kFrame);
    }

  private:
    AppVariant _variant;
    fs::path _dataFolder;
};

// The consumer home once the worlds panel that opens over it on the first menu has slid away,
// settled: the world's 30 cards, the status bar, the worlds panel off the screen. False when the
// menu's first screen did not show.
inline bool OpenTheSettledConsumerHome(Process& process) {
    process.Start();
    if (!process.RunToTheMenuWithoutWaits()) return false;
    for (auto* panel : engine::FindObjectsOfType<lab::WorldPresenter>()) panel->ClosePanel();
    Process::Settle(3.0);
    return true;
}

}  // namespace lab::bench::menus
