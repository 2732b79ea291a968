#include "engine/net/web_request.h"

#include <gtest/gtest.h>

#include "engine/core/process_state.h"
#include "engine/testing/test_support.h"
#include "standin/infrastructure_routes.h"
#include "standin/silent_listener.h"
#include "testing/net_test.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using standin::RouteReply;
using standin::RouteRequest;
using standin::ScriptedReply;

using testing::ReadFile;

// Adds a large, slowly sent download and a temporary folder, so that tests can observe and
// interrupt a transfer halfway.
class WebRequestTest : public lab::testing::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        standin::RegisterInfrastructureRoutes(server);
        // The values step by 7 modulo 251, giving 0, 7, 14 and so on, and 1 at index 36. The
        // pattern repeats every 251 bytes, which does not divide the 32 KiB piece size, so a lost
        // or swapped piece changes the contents.
        for (std::size_t i = 0; i < bundle.size(); ++i) bundle[i] = static_cast<char>(i * 7 % 251);
        server.Get("/bundle",
                   [this](const RouteRequest&, RouteReply& reply) {
                       reply.SetBytes(bundle, "application/octet-stream");
                       // 512 KiB in pieces of 32 KiB makes 16 pieces, 10 ms apart. The download
                       // thus spans many frames instead of arriving in one.
                       reply.pacing = {32 * 1024, 10ms};
                   },
                   {.access = standin::Access::Public});
    }

    // Polls the way a routine does: one frame at a time until done.
    bool PollUntilDone(const WebRequest& request, double maxSeconds = 20.0) {
        return Runtime::Get().RunUntil([&] { return request.isDone(); }, maxSeconds);
    }

    std::string bundle = std::string(512 * 1024, '\0');
    engine::testing::TempDir folder;
};

TEST_F(WebRequestTest, HealthProbeSucceedsAndASilentPeerTimesOut) {
    auto probe = WebRequest::Head(Url("/health"), 2.0);
    EXPECT_EQ(probe.timeout(), 2.0);
    EXPECT_FALSE(probe.isDone());
    // The returned task is let go on purpose, because the outcome is read from the request object
    // by polling.
    probe.SendWebRequest().Forget();
    ASSERT_TRUE(PollUntilDone(probe));
    EXPECT_EQ(probe.result(), WebRequestResult::Success);
    EXPECT_EQ(probe.responseCode(), 200);
    EXPECT_EQ(probe.error(), "");
    EXPECT_EQ(server.LastRequest()->method, "HEAD");

    standin::SilentListener silent;
    auto hanging = WebRequest::Head(silent.BaseUrl() + "/health", 0.3);
    auto start = std::chrono::steady_clock::now();
    hanging.SendWebRequest().Forget();
    ASSERT_TRUE(PollUntilDone(hanging));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(hanging.result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(hanging.error().empty());
    // No status line ever arrived, so the code stays 0. That separates a failed connection from an
    // error status sent by a server.
    EXPECT_EQ(hanging.responseCode(), 0);
    // The 0.3 s limit is checked with 20 ms of tolerance below it, and the upper bound catches a
    // fallback to some longer time-out.
    EXPECT_GE(elapsed, 280ms);
    EXPECT_LT(elapsed, 1000ms);
}

TEST_F(WebRequestTest, PlainGetSendsOnlyItsOwnHeaders) {
    // The length is given explicitly because the text ends in two zero bytes, which a plain C
    // string would cut off at 8 of its 10 bytes.
    const std::string picture("\x89PNG\r\n\x1a\n\0\0", 10);
    server.Script("GET", "/static/a.png", ScriptedReply::Bytes(200, picture, "image/png"));
    auto request = WebRequest::Get(Url("/static/a.png"));
    request.SetRequestHeader("X-Trace", "1");
    // The same name in another case replaces the first value, so the server must see one X-Trace
    // header holding 2.
    request.SetRequestHeader("x-trace", "2");
    EXPECT_EQ(request.GetRequestHeader("X-TRACE"), "2");
    auto done = request.SendWebRequest();
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_EQ(request.result(), WebRequestResult::Success);
    EXPECT_EQ(request.data(), picture);
    EXPECT_EQ(request.GetResponseHeader("content-type"), "image/png");
    EXPECT_EQ(request.downloadProgress(), 1.0f);

    auto recorded = server.LastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->Header("X-Trace"), "2");
    EXPECT_EQ(recorded->headers.CountOf("X-Trace"), 1u);
    EXPECT_FALSE(recorded->HasHeader("Authorization"));
    EXPECT_FALSE(recorded->HasHeader("content_type"));
}

TEST_F(WebRequestTest, ResultKinds) {
    server.Script("GET", "/missing.png", ScriptedReply::Bytes(404, "gone", "text/plain"));
    server.Script("GET", "/broken", ScriptedReply::Json(500, {{"message", "down"}}));
    struct Case {
        std::string url;
        WebRequestResult result;
        long code;
        // Null marks failures whose wording is not fixed. For those the test only asks that some
        // text is present.
        const char* error;
    };
    const Case cases[] = {
        {Url("/health"), WebRequestResult::Success, 200, ""},
        {Url("/missing.png"), WebRequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {Url("/broken"), WebRequestResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error"},
        {"http://127.0.0.1:" + std::to_string(standin::UnusedLoopbackPort()),
         WebRequestResult::ConnectionError, 0, nullptr},
        {"ftp://127.0.0.1/file", WebRequestResult::ConnectionError, 0, nullptr},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.url);
        request.SetTimeout(5);
        request.SendWebRequest().Forget();
        ASSERT_TRUE(PollUntilDone(request)) << c.url;
        EXPECT_EQ(request.result(), c.result) << c.url;
        EXPECT_EQ(request.responseCode(), c.code) << c.url;
        if (c.error != nullptr) {
            EXPECT_EQ(request.error(), c.error) << c.url;
        } else {
            EXPECT_FALSE(request.error().empty()) << c.url;
        }
    }
}

TEST_F(WebRequestTest, DownloadToFileReportsRisingProgress) {
    auto path = folder / "bundle.bin";
    auto request = WebRequest::GetToFile(Url("/bundle"), path);
    request.SendWebRequest().Forget();
    std::vector<float> seen;
    Runtime::Get().RunUntil(
        [&] {
            // Samples before asking whether the request is done, so the last value is recorded
            // too. The predicate serves as both the sampler and the stop condition.
            seen.push_back(request.downloadProgress());
            return request.isDone();
        },
        20.0);
    ASSERT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_EQ(request.downloadProgress(), 1.0f);
    EXPECT_EQ(request.downloadedBytes(), bundle.size());
    EXPECT_TRUE(request.data().empty()) << "the body went to the file";
    EXPECT_EQ(ReadFile(path), bundle);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never goes back";
    // At least one sample must lie strictly between 0 and 1. Without it, a progress that jumped
    // straight from 0 to 1 would pass the sorted check.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }))
        << "progress was seen between start and end";
}

TEST_F(WebRequestTest, AbortRemovesThePartialFile) {
    struct Case {
        const char* why;
        bool removeFileOnAbort;
        bool dispose;
    };
    const Case cases[] = {
        {"abort", true, false},
        {"dispose", true, true},
        {"abort keeping the partial file", false, false},
    };
    for (const auto& c : cases) {
        auto path = folder / "partial.bin";
        // The cases share one path, so a file left by an earlier case must not be taken for this
        // one's partial download.
        std::filesystem::remove(path);
        auto request = WebRequest::GetToFile(Url("/bundle"), path, c.removeFileOnAbort);
        auto done = request.SendWebRequest();
        // Stops at the first bytes received. The paced body still has pieces to come, so the
        // request is open and its file exists.
        Runtime::Get().RunUntil([&] { return request.downloadedBytes() > 0; }, 20.0);
        ASSERT_GT(request.downloadedBytes(), 0u) << c.why;
        ASSERT_FALSE(request.isDone()) << c.why;
        ASSERT_TRUE(std::filesystem::exists(path)) << c.why;

        if (c.dispose)
            request.Dispose();
        else
            request.Abort();
        // No frame runs between the abort and these checks: the request, its task and the file
        // must all be settled when the call returns.
        EXPECT_TRUE(request.isDone()) << c.why;
        EXPECT_TRUE(done.IsCompleted()) << c.why;
        EXPECT_EQ(request.result(), WebRequestResult::ConnectionError) << c.why;
        EXPECT_EQ(request.error(), "Request aborted") << c.why;
        EXPECT_EQ(std::filesystem::exists(path), !c.removeFileOnAbort) << c.why;
        if (!c.removeFileOnAbort) {
            EXPECT_LT(std::filesystem::file_size(path), bundle.size()) << c.why;
        }
    }
}

// The process-state reset drops transfers in flight: the request ends, and a coroutine awaiting it,
// which holds the request, is freed rather than left waiting (and leaking) for good.
TEST_F(WebRequestTest, ADroppedTransferEndsItsRequestAndFreesTheCoroutineAwaitingIt) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // The arguments are taken by value, so they live in the coroutine's frame and are released
    // together with it.
    auto fetch = [](std::string url, std::shared_ptr<int> keep) -> Task<void> {
        WebRequest request = WebRequest::Get(std::move(url));
        co_await request.SendWebRequest();
        ADD_FAILURE() << "a dropped request does not resume its awaiter as if it had finished";
        (void)keep;
    };
    standin::SilentListener silent;  // never answers: the request stays in flight
    // Moves the only strong reference into the coroutine. From here on the weak pointer expires
    // exactly when the frame is destroyed, even though the task object itself is still held.
    Task<void> task = fetch(silent.BaseUrl() + "/health", std::move(held));
    Runtime::Get().RunFrames(2);
    ASSERT_FALSE(task.IsCompleted());
    ResetProcessState();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_TRUE(watch.expired()) << "the awaiting frame is gone";
}

TEST_F(WebRequestTest, ErrorAnswersNeverReachTheFile) {
    // The scripted answer takes the place of the fixture's /bundle route for this request.
    server.Script("GET", "/bundle", ScriptedReply::Bytes(404, "not here", "text/plain"));
    auto path = folder / "never.bin";
    // Removal on abort is switched off, so a missing file at the end means it was never created,
    // not that it was cleaned up.
    auto request = WebRequest::GetToFile(Url("/bundle"), path, false);
    request.SendWebRequest().Forget();
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(request.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request.data(), "not here");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WebRequestTest, UnwritableFileIsADataError) {
    // The parent folder does not exist and is not created for the caller. The server would answer
    // normally, so the failure is one of storing the data, not of the connection.
    auto request = WebRequest::GetToFile(Url("/bundle"), folder / "no-such-folder" / "x.bin");
    request.SendWebRequest().Forget();
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
    EXPECT_FALSE(request.error().empty());
}

TEST_F(WebRequestTest, OfflineFailsAtOnce) {
    Network::SetReachability(NetworkReachability::NotReachable);
    auto request = WebRequest::Head(Url("/health"), 2.0);
    auto done = request.SendWebRequest();
    // Already done before any frame runs, so code that polls must be ready for a request that ends
    // inside the send call.
    EXPECT_TRUE(request.isDone());
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    Runtime::Get().RunFrames(3);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebRequestTest, UrlCanChangeUntilSentAndSendingIsOnce) {
    auto request = WebRequest::Get(Url("/nowhere"));
    request.SetUrl(Url("/health"));
    request.SendWebRequest().Forget();
    // The URL is fixed from the moment of sending, even though no frame has run and nothing has
    // been exchanged yet.
    EXPECT_THROW(request.SetUrl(Url("/other")), std::logic_error);
    EXPECT_THROW(request.SendWebRequest().Forget(), std::logic_error);
    // The two refused calls must leave the first send untouched: it still completes, and with the
    // URL set before it.
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(request.result(), WebRequestResult::Success);
    EXPECT_EQ(server.LastRequest()->path, "/health");
}

}  // namespace
}  // namespace engine
