// The HTTP pipeline against the stand-in on loopback: requests per second and p50/p99 latency of
// sequential and 100-concurrent GETs, each beside bare libcurl doing the same in the same run, so
// the difference is the pipeline's own cost (tasks, frame loop, header snapshot, result copy).
// scripts/bench runs it (release build) and prints each figure over its bare-curl baseline.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/net/http_client.h"
#include "engine/net/network.h"
#include "standin/stand_in_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both kinds of run take 10,000 samples: the sequential ones a request per iteration, the
// concurrent ones 10,000 / 100 = 100 rounds. The percentiles therefore compare like with like, and
// a latency vector reserved for kSequential does not grow inside a timed loop.
constexpr int kSequential = 10000;
constexpr int kConcurrent = 100;
constexpr int kConcurrentRounds = kSequential / kConcurrent;

// One server for the whole run: every benchmark talks to the same loopback peer.
standin::StandInServer& Server() {
    // Built on the first call, which Prepare makes before a timed loop begins, so the server's
    // start is not in the figures. It then lives until the process exits.
    static std::unique_ptr<standin::StandInServer> server = [] {
        standin::StandInServer::Options options;
        options.appRoutes = false;
        auto made = std::make_unique<standin::StandInServer>(options);
        made->Get("/ping",
                  [](const standin::RouteRequest&, standin::RouteReply& reply) {
                      reply.SetJson({{"ok", true}});
                  },
                  {.access = standin::Access::Public});
        made->Start();
        return made;
    }();
    return *server;
}

std::string PingUrl() {
    return Server().BaseUrl() + "/ping";
}

// Call it after the timed loop: it sorts the caller's samples in place, which loses their order.
// Without samples it adds no counters, and the early return also keeps size() - 1 from wrapping
// around.
void ReportLatency(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        // The rank is cut down to an index and held to the last sample: of 10,000 samples, p50
        // reads index 5000 and p99 index 9900.
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    // kIsRate divides the count by the run's time, which is wall time here because the benchmarks
    // are registered with UseRealTime.
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(micros.size()), benchmark::Counter::kIsRate);
}

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// libcurl takes a return value other than the size it offered as a write error and aborts the
// transfer, so the whole size is reported as taken while the body is dropped.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Runs first in each benchmark, before a client exists: the reset clears what the previous
// benchmark left, and the settings follow it so that it cannot undo them.
void Prepare() {
    engine::ResetProcessState();
    engine::Log::SetConsoleEnabled(false);
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    Server().ClearRequests();
}

void Layer_HttpSequentialGet(benchmark::State& state) {
    Prepare();
    engine::HttpClient client;
    // The bare runs send this same header, so both sides make the same request.
    client.AddDefaultHeader("content_type", "application/json");
    const std::string url = PingUrl();
    std::vector<double> micros;
    micros.reserve(kSequential);
    for (auto _ : state) {
        auto start = Clock::now();
        auto task = client.Get(url);
        // The request advances through the frame loop, so the sample includes any wait for the
        // frame in which the task completes.
        engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, 30.0);
        micros.push_back(MicrosSince(start));
        // A missing result and a status other than 200 both fail the run. The check comes after
        // the sample is taken, so it adds nothing to the latency.
        if (!task.Result() || task.Result()->status != 200) state.SkipWithError("a request failed");
    }
    ReportLatency(state, micros);
    Server().ClearRequests();
}
// Wall time is what counts, since much of a request is spent waiting and would not show as CPU
// time.
BENCHMARK(Layer_HttpSequentialGet)->Iterations(kSequential)->UseRealTime()->Unit(benchmark::kMicrosecond);

void Bare_HttpSequentialGet(benchmark::State& state) {
    Prepare();
    // One handle serves all the requests, which lets libcurl keep its connection open between
    // them.
    CURL* easy = curl_easy_init();
    const std::string url = PingUrl();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps a proxy set in the environment out of the path to loopback.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    // libcurl keeps the pointer to this list and does not copy it, so it is freed only after the
    // last transfer.
    curl_slist* headers = curl_slist_append(nullptr, "content_type: application/json");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    std::vector<double> micros;
    micros.reserve(kSequential);
    for (auto _ : state) {
        auto start = Clock::now();
        CURLcode code = curl_easy_perform(easy);
        micros.push_back(MicrosSince(start));
        if (code != CURLE_OK) state.SkipWithError("a request failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    ReportLatency(state, micros);
    Server().ClearRequests();
}
BENCHMARK(Bare_HttpSequentialGet)->Iterations(kSequential)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The coroutine takes the URL by value so that its own frame holds it, but it only refers to the
// client and the samples, which must outlive the task. A failed request adds -1 in place of a
// latency, for the caller to find once the rounds are over.
engine::Task<void> TimedGet(const engine::HttpClient& client, std::string url, std::vector<double>& micros) {
    auto start = Clock::now();
    auto result = co_await client.Get(std::move(url));
    micros.push_back(result && result->status == 200 ? MicrosSince(start) : -1.0);
}

// Each iteration is one round of 100 GETs in flight at once; latency is per request.
void Layer_HttpConcurrentGet(benchmark::State& state) {
    Prepare();
    engine::HttpClient client;
    client.AddDefaultHeader("content_type", "application/json");
    const std::string url = PingUrl();
    std::vector<double> micros;
    micros.reserve(kSequential);
    std::vector<engine::Task<void>> round;
    for (auto _ : state) {
        round.clear();
        // The whole round is requested before the frame loop is run, so each latency includes the
        // time a request spends competing with the other 99.
        for (int i = 0; i < kConcurrent; ++i) round.push_back(TimedGet(client, url, micros));
        auto all = engine::WhenAll(round);
        engine::Runtime::Get().RunUntil([&] { return all.IsCompleted(); }, 60.0);
        if (!all.IsCompleted()) state.SkipWithError("a round did not finish");
    }
    // Looks for the -1 marks of TimedGet outside the timed loop; a single one fails the run.
    if (std::any_of(micros.begin(), micros.end(), [](double m) { return m < 0; }))
        state.SkipWithError("a request failed");
    ReportLatency(state, micros);
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    Server().ClearRequests();
}
BENCHMARK(Layer_HttpConcurrentGet)
    ->Iterations(kConcurrentRounds)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void Bare_HttpConcurrentGet(benchmark::State& state) {
    Prepare();
    const std::string url = PingUrl();
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easies(kConcurrent);
    std::vector<Clock::time_point> starts(kConcurrent);
    curl_slist* headers = curl_slist_append(nullptr, "content_type: application/json");
    for (auto& easy : easies) {
        easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    std::vector<double> micros;
    micros.reserve(kSequential);
    for (auto _ : state) {
        for (int i = 0; i < kConcurrent; ++i) {
            // starts[i] belongs to easies[i]; the pairing is what lets a finished handle find its
            // own start time.
            starts[i] = Clock::now();
            curl_multi_add_handle(multi, easies[i]);
        }
        int running = kConcurrent;
        while (running > 0) {
            curl_multi_perform(multi, &running);
            int queued = 0;
            // Drained after every perform, before the outer loop tests `running`: the pass that
            // brings it to 0 also delivers the last messages, which would otherwise be left for
            // the next round.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto index = std::find(easies.begin(), easies.end(), message->easy_handle) - easies.begin();
                micros.push_back(message->data.result == CURLE_OK ? MicrosSince(starts[index]) : -1.0);
                // The handle must leave the multi before the next round can add it again. The
                // message does not survive the removal, so its result is read first.
                curl_multi_remove_handle(multi, message->easy_handle);
            }
            // Sleeps until a socket has news, for 100 ms at most. It is skipped once nothing runs,
            // as the wait would then only lengthen the round.
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    // The handles have all left the multi by now, and the header list goes last because they refer
    // to it.
    for (auto* easy : easies) curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    if (std::any_of(micros.begin(), micros.end(), [](double m) { return m < 0; }))
        state.SkipWithError("a request failed");
    ReportLatency(state, micros);
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    Server().ClearRequests();
}
BENCHMARK(Bare_HttpConcurrentGet)
    ->Iterations(kConcurrentRounds)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
