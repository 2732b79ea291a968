// The consumer clients against the stand-in on loopback, installed as start-up installs them:
// the sign-in-to-profile sequence (phone check, code request, login, profile) and 1,000 mission
// completions. Each figure comes with the server's own time in the same requests ("server_us",
// from arrival to the handler's answer, as the stand-in's request log measures it) and the rest,
// the client side's share ("client_us": pipeline, tasks, frame loop, JSON), per operation. The
// baseline does the same requests with bare libcurl and a hand-written body.
// scripts/bench runs it (release build) and prints each figure over its baseline.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "app/register_app_types.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/device/system_info.h"
#include "engine/net/network.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/layer_infra_installer.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "services/missions/mission_service.h"
#include "standin/account_routes.h"
#include "standin/stand_in_server.h"
#include "standin/world_routes.h"

namespace {

using Clock = std::chrono::steady_clock;
// Runs two consumer flows, a full sign-in and a repeated mission completion, once through the
// app's services and once through bare libcurl, against one server living in this process. The
// server starts on first use and is shared by all the benchmarks. Its log callback adds up
// handling time in serverMicros, which each benchmark zeroes after its setup and later subtracts
// from its own wall time. The service runs need a live App, whose frame loop has to be pumped for
// their tasks to finish.
constexpr int kSignIns = 200;
constexpr int kCompletions = 1000;
const std::string kPhone(standin::SeededConsumerPhone);
const std::string kExperiment(standin::NewtonExperimentId);

// The server's own time, summed over every request it answered.
std::atomic<long long> serverMicros{0};

standin::StandInServer& Server() {
    static std::unique_ptr<standin::StandInServer> server = [] {
        standin::StandInServer::Options options;
        // Only the newest requests are kept: the run sends thousands.
        options.recordWindow = 100;
        // The total is atomic because the callback may run on a server thread while a benchmark
        // reads or resets it.
        options.requestLog = [](const standin::RequestLogLine& line) {
            serverMicros += line.elapsed.count();
        };
        auto made = std::make_unique<standin::StandInServer>(options);
        made->Start();
        return made;
    }();
    return *server;
}

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The app's start against the stand-in: a fresh data folder, the infrastructure root and layer,
// then the consumer client layer.
struct App {
    // The process id in the name keeps two runs at the same time out of each other's files.
    std::filesystem::path dataFolder;

    App() {
        // The order matters: old process state goes first, then the folder, types, device id and
        // base address are set, and only then are the layers installed that build on them. A frame
        // runs after the infrastructure root is created and another after the service layer,
        // before any request is made.
        engine::ResetProcessState();
        engine::Log::SetConsoleEnabled(false);
        dataFolder =
            std::filesystem::temp_directory_path() / ("lab-client-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        engine::DataFolder::SetDefaultRoot(dataFolder);
        engine::AssetDatabase::Get().SetRoot(std::filesystem::path(LAB_SOURCE_DIR) / "assets");
        lab::RegisterAppTypes(engine::TypeRegistry::Get());
        engine::SystemInfo::SetDeviceUniqueIdentifier("bench-device");
        // On first use this also starts the server, so its start-up falls outside the timed loops.
        lab::HttpClientRequestContainer::UseBaseUrl(Server().BaseUrl());
        engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        lab::InfrastructureRoot::Create();
        engine::Runtime::Get().Step();
        lab::LayerInfraInstaller().SetupLayer();
        lab::LayerOneServicesInstallerB2C().SetupLayer();
        engine::Runtime::Get().Step();
    }
    ~App() {
        // The process state is torn down before the folder is deleted, so the app's objects don't
        // outlive their files.
        engine::ResetProcessState();
        std::filesystem::remove_all(dataFolder);
    }

    // Pumps the frame loop on the calling thread until the task completes, with 30.0 as the limit.
    // Blocking on the task instead would stop the frames it may depend on. The time spent in these
    // frames is part of the client's share.
    template <class T>
    static T Await(const engine::Task<T>& task) {
        engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, 30.0);
        return task.Result();
    }
};

// The service must be installed, so this may be called only while an App exists.
lab::b2c::IAuthenticateUserService& Accounts() {
    return *lab::ServiceLocator::FindService<lab::b2c::IAuthenticateUserService>();
}

// Reads the code straight from the server's store, in place of the message a user would receive.
// It costs no request, and gives an empty string when no code has been issued, with which the
// login can't be expected to succeed.
std::string IssuedCode() {
    return standin::IssuedCode(Server().Store(), kPhone).value_or("");
}

// Call this after the timed loop, since it divides by the finished iterations. If 200 sign-ins
// take 400,000 microseconds and the server accounts for 100,000 of them, the split is 500 for the
// server and 1,500 for the client per operation.
void ReportSplit(benchmark::State& state, double totalMicros) {
    const double operations = static_cast<double>(state.iterations());
    const double server = static_cast<double>(serverMicros.load());
    state.counters["server_us"] = server / operations;
    state.counters["client_us"] = (totalMicros - server) / operations;
}

void Layer_ConsumerSignInToProfile(benchmark::State& state) {
    App app;
    // Zeroed after the App is built, so a request made during start-up wouldn't count.
    serverMicros = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        App::Await(Accounts().CheckPhoneNumber(kPhone));
        App::Await(Accounts().RequestOtpCode(lab::PhoneNumberDto{kPhone}));
        // The code is read only after the awaited request above has finished, because each login
        // needs the code issued for it.
        auto login = App::Await(Accounts().Login(kPhone, IssuedCode()));
        auto profile = App::Await(Accounts().GetUserInfo(kPhone));
        total += MicrosSince(start);
        if (!login || !profile || profile->name.empty()) state.SkipWithError("the sign-in failed");
    }
    ReportSplit(state, total);
    Server().ClearRequests();
}
// The fixed count gives this run and its baseline the same number of sign-ins. Real time is used
// because waiting for a reply takes no CPU time on this thread.
BENCHMARK(Layer_ConsumerSignInToProfile)->Iterations(kSignIns)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Bare libcurl: one easy handle, the same four requests with bodies written by hand.
struct Curl {
    // Keeping one handle lets libcurl reuse its connection from request to request.
    CURL* easy = curl_easy_init();
    curl_slist* json = curl_slist_append(curl_slist_append(nullptr, "content_type: application/json"),
                                         "Content-Type: application/json");
    std::string reply;

    Curl() {
        // A proxy set in the environment must not catch the loopback requests.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::Append);
        // libcurl keeps the address of reply, so a Curl object must stay where it was built and
        // not be copied or moved.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    }
    ~Curl() {
        curl_slist_free_all(json);
        curl_easy_cleanup(easy);
    }
    // May be called several times for one reply, so it appends. Returning any count other than the
    // bytes received would make libcurl abort the transfer.
    static size_t Append(char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    // A GET without a body, a POST with one; the reply body, or "" when the request failed.
    std::string Send(const std::string& path, const std::string& body, curl_slist* headers) {
        reply.clear();
        const std::string url = Server().BaseUrl() + path;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // The header list is not copied, so the caller may free it only after Send returns.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (body.empty()) {
            // Needed explicitly, since the handle would otherwise remember the POST of an earlier
            // call.
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            // libcurl keeps only the pointer to the body, which stays valid because the caller's
            // string outlives the transfer below.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        }
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK) return {};
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // A status of 300 or more counts as a failure. A successful reply with no body looks the
        // same to the caller.
        return status < 300 ? reply : std::string();
    }

    // Signs in as the seeded consumer and returns the access token ("" on a failure).
    std::string SignIn() {
        const std::string phone = nlohmann::json{{"phoneNumber", kPhone}}.dump();
        if (Send("/users/check", phone, json).empty()) return {};
        // The result is not checked here: without an issued code the login below yields no token.
        Send("/users/request-otp", phone, json);
        const std::string login =
            nlohmann::json{{"phoneNumber", kPhone}, {"otp", IssuedCode()}, {"deviceUuid", "bench-device"}}
                .dump();
        // With exceptions off, an empty or malformed reply parses to a discarded value, which the
        // object check turns into an empty token.
        auto tokens = nlohmann::json::parse(Send("/auth/login", login, json), nullptr, false);
        if (!tokens.is_object()) return {};
        return tokens.value("accessToken", "");
    }
};

void Bare_ConsumerSignInToProfile(benchmark::State& state) {
    Curl curl;
    serverMicros = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string token = curl.SignIn();
        // Each sign-in brings its own token, so this list is rebuilt, and its cost timed, in every
        // iteration.
        curl_slist* bearer = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
        auto profile = nlohmann::json::parse(curl.Send("/user-profile", "", bearer), nullptr, false);
        curl_slist_free_all(bearer);
        total += MicrosSince(start);
        if (token.empty() || !profile.is_object()) state.SkipWithError("the sign-in failed");
    }
    ReportSplit(state, total);
    Server().ClearRequests();
}
BENCHMARK(Bare_ConsumerSignInToProfile)->Iterations(kSignIns)->UseRealTime()->Unit(benchmark::kMicrosecond);

void Layer_MissionCompletions(benchmark::State& state) {
    App app;
    App::Await(Accounts().RequestOtpCode(lab::PhoneNumberDto{kPhone}));
    if (!App::Await(Accounts().Login(kPhone, IssuedCode()))) state.SkipWithError("the sign-in failed");
    auto& missions = *lab::ServiceLocator::FindService<lab::MissionService>();
    // The sign-in above is setup, and resetting the total here keeps its server time out of the
    // result.
    serverMicros = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The same experiment is completed each time, so from the second iteration on this
        // measures a repeated completion.
        auto done = App::Await(missions.MissionCompleted(kExperiment, "3d"));
        total += MicrosSince(start);
        if (!done || !done->iscomplete) state.SkipWithError("a completion failed");
    }
    ReportSplit(state, total);
    Server().ClearRequests();
}
BENCHMARK(Layer_MissionCompletions)->Iterations(kCompletions)->UseRealTime()->Unit(benchmark::kMicrosecond);

void Bare_MissionCompletions(benchmark::State& state) {
    Curl curl;
    const std::string token = curl.SignIn();
    if (token.empty()) state.SkipWithError("the sign-in failed");
    // The token holds for the whole run, so the headers, path and body are built once and only
    // sending and parsing are timed.
    curl_slist* headers = curl_slist_append(curl_slist_append(nullptr, "Content-Type: application/json"),
                                            ("Authorization: Bearer " + token).c_str());
    const std::string path = "/experiments-v2/" + kExperiment + "/1/mission/complete";
    const std::string body = nlohmann::json{{"itemType", "3d"}}.dump();
    serverMicros = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto reply = nlohmann::json::parse(curl.Send(path, body, headers), nullptr, false);
        total += MicrosSince(start);
        // Success is judged by the item in the reply, as an error reply comes back empty and
        // doesn't parse to an object.
        if (!reply.is_object() || !reply.contains("item")) state.SkipWithError("a completion failed");
    }
    curl_slist_free_all(headers);
    ReportSplit(state, total);
    Server().ClearRequests();
}
BENCHMARK(Bare_MissionCompletions)->Iterations(kCompletions)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
