// The menus' speed, both editions against the stand-in on loopback.
//
// Cold start: from the process's start (type registration, the first scene) to the menu's first
// screen, for a student who signed in on this device earlier. Once as it runs, frames paced at 60 a
// second, the start's deliberate waits included (the consumer waits 1 s before its checks and
// 0.5 s after each of its two preload steps); once with those waits taken out: frames of 0.1 s run
// back to back, so a wait costs only its few frames and the figure is the start's own work and its
// requests. Beside them, the requests a start sends, replayed one after another with bare libcurl:
// the floor any start stands on.
//
// Frames: the busiest menu screen, the consumer home listing a world of 30 experiments with the
// status bar, and the worlds panel that opened over it slid away, once everything it asked for has
// landed (time and heap allocations per steady frame), beside an empty frame of the same loop. The school
// home's heaviest build frame: three lesson pages built in one frame (two courses of 20 cards and the
// all-lessons page of their 40), beside the same 80 cards made from their templates without being
// filled.
//
// Goals: the consumer cold start, waits out, within 300 ms; a steady menu frame allocates nothing.
// scripts/bench runs it (release build) and prints each figure over its baseline.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_variant.h"
#include "app/register_app_types.h"
#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/startup/signed_in_student.h"
#include "app_shell/startup/startup_companions.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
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
#include "infrastructure/event_manager.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/service_locator.h"
#include "menu_session.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/consumer_home/experiments_page.h"
#include "menus/navigation/menu_events.h"
#include "menus/school_home/experiment_info_page.h"
#include "menus/school_home/experiments_page.h"
#include "menus/worlds/world_presenter.h"
#include "standin/course_routes.h"
#include "standin/demo_data.h"
#include "standin/stand_in_server.h"
#include "steady_frames.h"

namespace {

using namespace lab::bench::menus;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ColdStart(benchmark::State& state, AppVariant variant, bool waits) {
    for (auto _ : state) {
        Process process(variant);
        const auto start = Clock::now();
        process.Start();
        const bool shown = waits ? process.RunToTheMenuInRealTime() : process.RunToTheMenuWithoutWaits();
        state.SetIterationTime(SecondsSince(start));
        if (!shown) {
            state.SkipWithError("the menu's first screen did not show");
            break;
        }
    }
}

void Layer_SchoolColdStart(benchmark::State& state) {
    ColdStart(state, AppVariant::School, true);
}
void Layer_SchoolColdStartWaitsOut(benchmark::State& state) {
    ColdStart(state, AppVariant::School, false);
}
void Layer_ConsumerColdStart(benchmark::State& state) {
    ColdStart(state, AppVariant::Consumer, true);
}
void Layer_ConsumerColdStartWaitsOut(benchmark::State& state) {
    ColdStart(state, AppVariant::Consumer, false);
}

// Bare libcurl on one easy handle.
class Curl {
  public:
    Curl() {
        curl_easy_setopt(_easy, CURLOPT_NOPROXY, "127.0.0.1");
        curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Curl::Append);
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, &_reply);
    }
    ~Curl() { curl_easy_cleanup(_easy); }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    // Sends what the app sent; false when no answer came.
    bool Send(const standin::RecordedRequest& request) {
        _reply.clear();
        const std::string url = Server().BaseUrl() + request.target;
        curl_slist* headers = nullptr;
        for (const auto& name : {"Authorization", "Content-Type"})
            if (request.HasHeader(name))
                headers =
                    curl_slist_append(headers, (std::string(name) + ": " + request.Header(name)).c_str());
        curl_easy_setopt(_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(_easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(_easy, CURLOPT_HTTPGET, 1L);
        if (request.method == "HEAD") {
            curl_easy_setopt(_easy, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET") {
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, request.body.c_str());
            curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
            curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        const bool answered = curl_easy_perform(_easy) == CURLE_OK;
        curl_slist_free_all(headers);
        return answered;
    }

  private:
    static size_t Append(char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    CURL* _easy = curl_easy_init();
    std::string _reply;
};

// The requests one start (waits out) sent, in the order the server received them.
std::vector<standin::RecordedRequest> RequestsOfAStart(AppVariant variant) {
    Process process(variant);
    Server().ClearRequests();
    process.Start();
    process.RunToTheMenuWithoutWaits();
    Process::Settle(0.5);
    return Server().Requests();
}

void BareStart(benchmark::State& state, AppVariant variant) {
    const auto requests = RequestsOfAStart(variant);
    Curl curl;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& request : requests)
            if (!curl.Send(request)) state.SkipWithError("a request got no answer");
        state.SetIterationTime(SecondsSince(start));
    }
    state.counters["requests"] = static_cast<double>(requests.size());
}

void Bare_SchoolColdStartWaitsOut(benchmark::State& state) {
    BareStart(state, AppVariant::School);
}
void Bare_ConsumerColdStartWaitsOut(benchmark::State& state) {
    BareStart(state, AppVariant::Consumer);
}

// Steady frames of the loop: time, and heap allocations per frame.
void SteadyFrames(benchmark::State& state) {
    const lab::bench::SteadyFrames run = lab::bench::StepFrames(state, kFrame);
    state.counters["allocs_per_frame"] = run.AllocationsPerFrame();
    state.counters["objects"] =
        static_cast<double>(engine::FindObjectsOfType<engine::Transform>(true).size());
    state.SetItemsProcessed(run.frames);
}

// The consumer home once the worlds panel that opens over it on the first menu has slid away,
// settled: the world's 30 cards, the status bar, the worlds panel off the screen.
void Layer_ConsumerHomeFrame(benchmark::State& state) {
    Process process(AppVariant::Consumer);
    if (!OpenTheSettledConsumerHome(process)) {
        state.SkipWithError("the menu's first screen did not show");
        return;
    }
    const auto cards =
        engine::FindObjectsOfType<lab::B2C::Meta::ExperimentPage::SingleExperimentPresenter>().size();
    SteadyFrames(state);
    state.counters["cards"] = static_cast<double>(cards);
}

// The frame loop with nothing loaded.
void Bare_ConsumerHomeFrame(benchmark::State& state) {
    engine::ResetProcessState();
    engine::Log::SetConsoleEnabled(false);
    SteadyFrames(state);
    engine::ResetProcessState();
}

// Steps frames until `done`, timing each Step alone (the idle time waiting for answers is left
// out); the longest frame, or -1 when `done` did not come within `maxSeconds`.
double LongestFrameUntil(const std::function<bool()>& done, double maxSeconds) {
    engine::Runtime& runtime = engine::Runtime::Get();
    double longest = 0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
        if (Clock::now() > deadline) return -1;
        const auto start = Clock::now();
        runtime.Step(kFrame);
        longest = std::max(longest, SecondsSince(start));
        if (runtime.pendingInvokeCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

// Every card of every lesson page, the page templates' own included.
std::size_t Cards() {
    return engine::FindObjectsOfType<lab::meta::ChooseExperiment::SingleExperimentPresenter>(true).size();
}

lab::meta::ChooseExperiment::SingleExperimentPresenter* AShownCard() {
    auto shown = engine::FindObjectsOfType<lab::meta::ChooseExperiment::SingleExperimentPresenter>();
    return shown.empty() ? nullptr : shown.front();
}

lab::ExperimentsPage* LessonPageTemplate() {
    auto* home = engine::UiDriver::FindByPath("Canvas/Menu/Pages/HomePage");
    auto* page = home ? home->GetComponent<lab::ExperimentInfoPage>() : nullptr;
    return page ? page->experimentsPage.Get() : nullptr;
}

bool StartTheSchoolMenu(benchmark::State& state, Process& process) {
    process.Start();
    if (!process.RunToTheMenuWithoutWaits()) {
        state.SkipWithError("the menu's first screen did not show");
        return false;
    }
    Process::Settle(2.0);
    return true;
}

// The road map rebuilt, as after the detail panel closes: the old pages go, the road map is asked
// for again and the new pages are built, three a frame. The longest frame of the rebuild.
void Layer_SchoolHomeBuildFrame(benchmark::State& state) {
    Process process(AppVariant::School);
    if (!StartTheSchoolMenu(state, process)) return;
    const std::size_t built = Cards();
    auto events = lab::ServiceLocator::FindService<lab::IEventManager>();
    for (auto _ : state) {
        // The old pages go in the frame that builds the first three new ones.
        auto* card = AShownCard();
        if (!card) {
            state.SkipWithError("no card shown");
            break;
        }
        engine::Ref<lab::meta::ChooseExperiment::SingleExperimentPresenter> old(*card);
        events->Propagate(lab::BackToRoadMap{});
        const double longest = LongestFrameUntil([&] { return !old.Get() && Cards() == built; }, 10.0);
        if (longest < 0) {
            state.SkipWithError("the road map was not rebuilt");
            break;
        }
        state.SetIterationTime(longest);
        state.PauseTiming();
        Process::Settle(1.5);
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(built);
}

// The same 80 cards made from the lesson page's card templates in one go, without being filled.
void Bare_SchoolHomeBuildFrame(benchmark::State& state) {
    Process process(AppVariant::School);
    if (!StartTheSchoolMenu(state, process)) return;
    lab::ExperimentsPage* lessons = LessonPageTemplate();
    auto* left = lessons ? lessons->leftExperiment.Get() : nullptr;
    auto* right = lessons ? lessons->rightExperiment.Get() : nullptr;
    if (!left || !right) {
        state.SkipWithError("no card template");
        return;
    }
    auto& holder = engine::GameObject::Create("BenchCards");
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < 2 * kLessons * kCardsPerLesson; ++i)
            engine::Instantiate((i % 2 == 0 ? left : right)->gameObject(), &holder.transform())
                .SetActive(true);
        state.SetIterationTime(SecondsSince(start));
        state.PauseTiming();
        for (int i = holder.transform().childCount() - 1; i >= 0; --i)
            engine::Object::Destroy(holder.transform().GetChild(i)->gameObject());
        engine::Runtime::Get().Step(kFrame);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(Layer_SchoolColdStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_SchoolColdStartWaitsOut)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_SchoolColdStartWaitsOut)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_ConsumerColdStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_ConsumerColdStartWaitsOut)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_ConsumerColdStartWaitsOut)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_ConsumerHomeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_ConsumerHomeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Layer_SchoolHomeBuildFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_SchoolHomeBuildFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
