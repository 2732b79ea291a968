#include "engine/net/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/delay.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/net/transfer_pump.h"
#include "standin/silent_listener.h"
#include "testing/net_test.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using standin::RouteReply;
using standin::RouteRequest;
using standin::ScriptedReply;

// The client's time-out in the no-answer cases, and what a "small slack" above it may add
// (sanitizer builds included).
constexpr auto kShortTimeout = 300ms;
constexpr auto kSlack = 700ms;

// Gives each test a client beside the server of the base fixture. The one default header set here
// is part of what later tests count and look for.
class HttpClientTest : public lab::testing::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        auto echo = [](const RouteRequest& request, RouteReply& reply) {
            // The reply repeats the method and body as the server received them, so a test can
            // check the request from the answer as well as from the server's record.
            reply.SetJson({{"method", request.method}, {"got", request.body}});
            reply.headers.Add("X-Reply", "yes");
        };
        for (const char* method : {"GET", "POST", "PUT", "DELETE"})
            server.Handle(method, "/echo", echo,
                          {.access = standin::Access::Public, .body = standin::BodyKind::Raw});
        // This name has an underscore, so it is a different header from Content-Type. The
        // round-trip test checks the two separately: this one goes out on each request, the other
        // only with a body.
        client.AddDefaultHeader("content_type", "application/json");
    }

    HttpClient client;
};

TEST_F(HttpClientTest, RoundTripsForEveryMethod) {
    // The non-ASCII letters make the body longer in bytes than in characters, so a wrong length or
    // a re-encoding would show up in the comparison.
    const std::string body = R"({"name":"تهران","n":1})";
    struct Case {
        HttpMethod method;
        std::optional<std::string> body;
        bool bodySent;
    };
    const Case cases[] = {
        {HttpMethod::Get, body, false},  // a GET never carries a body
        {HttpMethod::Post, body, true},          {HttpMethod::Put, body, true},
        {HttpMethod::Delete, body, true},        {HttpMethod::Delete, std::nullopt, false},
        {HttpMethod::Post, std::nullopt, false}, {HttpMethod::Head, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::string name(ToString(c.method));
        // Clears the record so that LastRequest() below can only be the request of this case, not
        // one left from the case before.
        server.ClearRequests();
        auto task = client.Send({c.method, Url("/echo"), {}, c.body});
        ASSERT_TRUE(RunUntilDone(task)) << name;
        const auto& result = task.Result();
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_EQ(result->status, 200) << name;
        EXPECT_EQ(result->reasonPhrase, "OK") << name;
        EXPECT_EQ(result->version, "1.1") << name;
        EXPECT_EQ(result->Header("x-reply"), "yes") << name;

        auto recorded = server.LastRequest();
        ASSERT_TRUE(recorded) << name;
        EXPECT_EQ(recorded->method, name);
        EXPECT_EQ(recorded->path, "/echo") << name;
        EXPECT_EQ(recorded->Header("content_type"), "application/json") << name;
        EXPECT_EQ(recorded->body, c.bodySent ? body : "") << name;
        // An absent header reads as empty text, so the second branch checks that a request without
        // a body declares no type for one.
        EXPECT_EQ(recorded->Header("Content-Type"), c.bodySent ? "application/json; charset=utf-8" : "")
            << name;
        // An Expect header would ask the server for an interim answer before the body is sent,
        // which costs an extra wait per request.
        EXPECT_FALSE(recorded->HasHeader("Expect")) << name;
        // An answer to HEAD has no body, and parsing empty text as JSON would throw.
        if (c.method == HttpMethod::Head) {
            EXPECT_TRUE(result->body.empty());
        } else {
            auto reply = nlohmann::json::parse(result->body);
            EXPECT_EQ(reply["method"], name);
            EXPECT_EQ(reply["got"], c.bodySent ? body : "");
        }
    }
}

TEST_F(HttpClientTest, AnyStatusIsAResult) {
    server.Script("GET", "/fail", ScriptedReply::Json(500, {{"message", "boom"}}));
    server.Script("GET", "/missing", ScriptedReply::Bytes(404, "not json", "text/plain"));
    // Both requests are started before any frame runs, so they are in flight together and each
    // must still get its own answer.
    auto failed = client.Get(Url("/fail"));
    auto missing = client.Get(Url("/missing"));
    ASSERT_TRUE(RunUntilDone(failed));
    ASSERT_TRUE(RunUntilDone(missing));
    ASSERT_TRUE(failed.Result());
    EXPECT_EQ(failed.Result()->status, 500);
    EXPECT_EQ(failed.Result()->reasonPhrase, "Internal Server Error");
    EXPECT_EQ(nlohmann::json::parse(failed.Result()->body)["message"], "boom");
    ASSERT_TRUE(missing.Result());
    EXPECT_EQ(missing.Result()->status, 404);
    EXPECT_EQ(missing.Result()->body, "not json");
    EXPECT_FALSE(missing.Result()->IsSuccessStatus());
}

TEST_F(HttpClientTest, NoAnswerCasesAreEmptyWithinTheTimeOut) {
    HttpClient quick(kShortTimeout);
    standin::SilentListener silent;
    server.Get("/slow", [](const RouteRequest&, RouteReply&) {}, {.access = standin::Access::Public});
    // The delay is ten times the client's time-out, 3 s against 300 ms, so this answer cannot
    // arrive in time.
    server.Script("GET", "/slow", ScriptedReply::Delay(3s));
    server.Script("GET", "/dropped", ScriptedReply::Close());

    struct Case {
        const char* why;
        std::string url;
        // False for the cases where the connection itself fails. Those may end early, so only the
        // upper bound is checked for them.
        bool waitsForTimeOut;
    };
    const Case cases[] = {
        {"refused: nothing listens",
         "http://127.0.0.1:" + std::to_string(standin::UnusedLoopbackPort()) + "/x", false},
        {"accepted, never answered", silent.BaseUrl() + "/health", true},
        {"answer delayed past the time-out", Url("/slow"), true},
        {"connection closed without an answer", Url("/dropped"), false},
    };
    for (const auto& c : cases) {
        auto task = quick.Get(c.url);
        auto elapsed = TimeUntilDone(task);
        ASSERT_TRUE(task.IsCompleted()) << c.why;
        // No answer is an ordinary outcome: the task completes with an empty optional, and a
        // caller needs no exception handling for it.
        EXPECT_FALSE(task.IsFaulted()) << c.why;
        EXPECT_EQ(task.Result(), std::nullopt) << c.why;
        EXPECT_LT(elapsed, kShortTimeout + kSlack) << c.why;
        if (c.waitsForTimeOut) {
            // Allows 20 ms for timer rounding. With a 300 ms time-out, a waiting case must
            // therefore end at 280 ms or later and before 1000 ms.
            EXPECT_GE(elapsed, kShortTimeout - 20ms) << c.why;
        }
    }
}

TEST_F(HttpClientTest, HundredRequestsInFlightAllComplete) {
    std::vector<Task<std::optional<HttpResult>>> tasks;
    for (int i = 0; i < 100; ++i) tasks.push_back(client.Get(Url("/echo?i=" + std::to_string(i))));
    // Waits on the whole batch while the vector keeps its own tasks, whose results are read one by
    // one afterwards.
    auto all = WhenAll(tasks);
    ASSERT_TRUE(RunUntilDone(all, 60.0));
    int ok = 0;
    for (const auto& task : tasks)
        if (task.Result() && task.Result()->status == 200) ++ok;
    EXPECT_EQ(ok, 100);
    // Exactly one request per task: a silent retry would push the count above 100 even if all the
    // results were good.
    EXPECT_EQ(server.RequestCount(), 100u);
}

TEST_F(HttpClientTest, RunUntilWaitsOnTheSocketsInsteadOfSpinning) {
    // Holds back one answer only. The client has nothing to do meanwhile, which is when a busy
    // loop would show itself.
    server.Script("GET", "/echo", ScriptedReply::Delay(400ms).Times(1));
    auto task = client.Get(Url("/echo"));
    const std::int64_t firstFrame = Time::frameCount();
    const auto elapsed = TimeUntilDone(task);
    ASSERT_TRUE(task.IsCompleted());
    ASSERT_TRUE(task.Result());
    EXPECT_GE(elapsed, 400ms - 20ms);
    // Each frame of 0.01 s waits up to 10 ms of wall time on the sockets; a spinning loop would run
    // thousands of frames while the answer is held back.
    const std::int64_t frames = Time::frameCount() - firstFrame;
    // For a wait of 400 ms the limit is 400 / 10 + 20 = 60 frames. The extra 20 leaves room for
    // frames that end early because a socket became ready.
    EXPECT_LE(frames, elapsed.count() / 10 + 20) << elapsed.count() << " ms";
}

TEST_F(HttpClientTest, OfflineFailsAtOnceAndSendsNothing) {
    Network::SetReachability(NetworkReachability::NotReachable);
    auto task = client.Post(Url("/echo"), R"({"a":1})");
    // Checked before any frame runs, so the offline answer has to come from the call itself.
    ASSERT_TRUE(task.IsCompleted()) << "no frame is needed to learn there is no network";
    EXPECT_EQ(task.Result(), std::nullopt);
    // Gives a request that was queued by mistake the chance to go out before the server's count is
    // read.
    Runtime::Get().RunFrames(5);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, CompletesFromTheFrameLoopAndResumesAwaiters) {
    std::optional<int> status;
    // The captures live in the lambda object, not in the coroutine's frame. The lambda must
    // therefore stay alive until the task ends, which is why it is a named local and not a
    // temporary called on the spot.
    auto flow = [&]() -> Task<void> {
        auto result = co_await client.Get(Url("/echo"));
        // Three states can be told apart: still empty means the awaiter never resumed, -1 means it
        // resumed without an answer, and any other value is the status.
        status = result ? result->status : -1;
    };
    auto task = flow();
    EXPECT_FALSE(task.IsCompleted()) << "nothing moves before a frame runs";
    ASSERT_TRUE(RunUntilDone(task));
    EXPECT_EQ(status, 200);
}

TEST_F(HttpClientTest, DefaultHeadersAreSnapshotWhenTheRequestIsBuilt) {
    client.AddDefaultHeader("X-Snap", "1");
    // The headers are fixed by this call. The removal and the addition that follow happen before
    // any frame runs, yet neither may affect this request.
    auto task = client.Get(Url("/echo"), {{"X-Per-Request", "r"}});
    client.RemoveDefaultHeader("x-snap");
    client.AddDefaultHeader("X-Late", "2");
    ASSERT_TRUE(RunUntilDone(task));
    auto recorded = server.LastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->Header("X-Snap"), "1");
    EXPECT_FALSE(recorded->HasHeader("X-Late"));
    EXPECT_EQ(recorded->Header("X-Per-Request"), "r");
    EXPECT_EQ(recorded->Header("content_type"), "application/json");
}

TEST_F(HttpClientTest, DefaultHeadersByNameInAnyCase) {
    EXPECT_TRUE(client.ContainsDefaultHeader("CONTENT_TYPE"));
    EXPECT_FALSE(client.ContainsDefaultHeader("Authorization"));
    client.AddDefaultHeader("Authorization", "Bearer AT-1");
    client.SetDefaultHeader("authorization", "Bearer AT-2");
    EXPECT_EQ(client.DefaultHeader("Authorization"), "Bearer AT-2");
    // The two are content_type from the fixture and Authorization. A set that compared names by
    // case would have left three.
    EXPECT_EQ(client.DefaultHeaders().size(), 2u) << "set replaced the value instead of adding one";
    EXPECT_TRUE(client.RemoveDefaultHeader("AUTHORIZATION"));
    // The second removal finds nothing and reports so, which shows that the first one took the
    // entry out despite the different case.
    EXPECT_FALSE(client.RemoveDefaultHeader("Authorization"));
    EXPECT_EQ(client.DefaultHeaders().size(), 1u);
}

TEST_F(HttpClientTest, OutsideTextCannotForgeHeadersOrUrls) {
    // A line break inside a value would end the header line and turn the rest into a header of its
    // own, so such a value is refused when it is added.
    EXPECT_THROW(client.AddDefaultHeader("Authorization", "Bearer x\r\nX-Evil: 1"), std::invalid_argument);
    EXPECT_THROW(client.AddDefaultHeader("Bad Name", "v"), std::invalid_argument);
    EXPECT_THROW(client.AddDefaultHeader("", "v"), std::invalid_argument);

    // A lone line feed is refused as well. Here the error is stored in the task instead of being
    // thrown by the call, and Result() rethrows it.
    auto forged = client.Get(Url("/echo"), {{"X-A", "1\nX-B: 2"}});
    EXPECT_TRUE(forged.IsFaulted());
    EXPECT_THROW(forged.Result(), std::invalid_argument);

    // A URL needs a scheme, and the scheme must be http or https: the first entry has none, the
    // others name a different one.
    for (const char* url : {"/users/check", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
        auto task = client.Get(url);
        EXPECT_TRUE(task.IsFaulted()) << url;
        EXPECT_THROW(task.Result(), std::invalid_argument) << url;
    }
    Runtime::Get().RunFrames(3);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, UrlTextIsEncodedOnTheWayOut) {
    auto task = client.Get(Url("/echo?city=تهران&name=a b"));
    ASSERT_TRUE(RunUntilDone(task));
    ASSERT_TRUE(task.Result());
    auto recorded = server.LastRequest();
    ASSERT_TRUE(recorded);
    // Each of the five letters is two bytes in UTF-8 and so becomes two escapes, the first being
    // %D8%AA. The space becomes %20, not a plus sign, while the = and & that structure the query
    // stay as they are.
    EXPECT_EQ(recorded->target, "/echo?city=%D8%AA%D9%87%D8%B1%D8%A7%D9%86&name=a%20b");
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTenWithinHttp) {
    server.Get("/hop/{n}",
               [](const RouteRequest& request, RouteReply& reply) {
                   // Each hop redirects to the next lower number and 0 answers, so /hop/10 takes
                   // ten redirects and /hop/11 takes eleven. The Location is a bare path, which
                   // the client has to resolve against the current URL.
                   int n = std::stoi(request.PathParam("n"));
                   if (n == 0) return reply.SetJson({{"landed", true}});
                   reply.status = 302;
                   reply.headers.Add("Location", "/hop/" + std::to_string(n - 1));
               },
               {.access = standin::Access::Public});

    auto ten = client.Get(Url("/hop/10"));
    auto eleven = client.Get(Url("/hop/11"));
    ASSERT_TRUE(RunUntilDone(ten));
    ASSERT_TRUE(RunUntilDone(eleven));
    ASSERT_TRUE(ten.Result());
    EXPECT_EQ(ten.Result()->status, 200);
    EXPECT_EQ(ten.Result()->body, R"({"landed":true})");
    EXPECT_EQ(eleven.Result(), std::nullopt) << "the eleventh redirect is refused";

    ScriptedReply toFtp = ScriptedReply::Json(302, {});
    // Unlike an ftp URL given by the caller, which faults the task, one reached through a redirect
    // ends as an empty result.
    toFtp.headers.Add("Location", "ftp://127.0.0.1/file");
    server.Script("GET", "/to-ftp", toFtp);
    auto ftp = client.Get(Url("/to-ftp"));
    ASSERT_TRUE(RunUntilDone(ftp));
    EXPECT_EQ(ftp.Result(), std::nullopt) << "a redirect out of http and https is no answer";
}

TEST_F(HttpClientTest, AuthorizationStaysOnItsOwnHost) {
    standin::StandInServer other(BareServer());
    other.Start();
    other.Get("/landing",
              [](const RouteRequest&, RouteReply& reply) {
                  reply.SetJson({{"here", true}});
              },
              {.access = standin::Access::Public});
    ScriptedReply away = ScriptedReply::Json(302, {});
    away.headers.Add("Location", other.BaseUrl() + "/landing");
    server.Script("GET", "/away", away);

    client.AddDefaultHeader("Authorization", "Bearer AT-secret");
    auto task = client.Get(Url("/away"));
    ASSERT_TRUE(RunUntilDone(task));
    ASSERT_TRUE(task.Result());
    EXPECT_EQ(task.Result()->status, 200);
    // Shows that the token did go out on the first request, so its absence on the second server is
    // due to the redirect and not to a header that was never sent.
    EXPECT_EQ(server.LastRequest()->Header("Authorization"), "Bearer AT-secret");
    auto landed = other.LastRequest();
    ASSERT_TRUE(landed);
    EXPECT_FALSE(landed->HasHeader("Authorization"))
        << "the bearer token must not follow a redirect to another host";
}

TEST_F(HttpClientTest, ResetDropsTransfersInFlightAsCanceled) {
    standin::SilentListener silent;
    auto task = client.Get(silent.BaseUrl() + "/x");
    // Lets the transfer start, so that the reset meets one that is really in flight.
    Runtime::Get().RunFrames(2);
    ASSERT_FALSE(task.IsCompleted());
    ResetProcessState();
    EXPECT_TRUE(task.IsCanceled()) << "nothing waits forever on a transfer that is gone";
}

// A caller's cancellation reaches the transfer: it stops at once, and the task ends canceled.
TEST_F(HttpClientTest, CancellationStopsTheTransfer) {
    standin::SilentListener silent;
    CancellationSource cancel;
    auto task = client.Send({HttpMethod::Get, silent.BaseUrl() + "/x", {}, std::nullopt}, cancel.Token());
    Runtime::Get().RunFrames(2);
    ASSERT_FALSE(task.IsCompleted());
    // The listener never answers, so this one transfer stays in the pump until something stops it.
    ASSERT_EQ(detail::TransferPump::Get().RunningCount(), 1u);
    cancel.Cancel();
    // No frame runs after Cancel(), so both the task's state and the pump's count must change
    // within that call.
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(detail::TransferPump::Get().RunningCount(), 0u) << "the transfer is stopped, not left running";

    // The source stays canceled, so its token can be used again here to stand for a request that
    // is canceled before it starts.
    auto unsent = client.Send({HttpMethod::Post, Url("/echo"), {}, "{}"}, cancel.Token());
    EXPECT_TRUE(unsent.IsCanceled()) << "a token canceled beforehand sends nothing";
    Runtime::Get().RunFrames(3);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, ATimeOutCancelsTheTransferItGaveUpOn) {
    standin::SilentListener silent;
    CancellationSource cancel;
    auto reply = client.Send({HttpMethod::Get, silent.BaseUrl() + "/x", {}, std::nullopt}, cancel.Token());
    // The source is handed over along with the task, which lets the time-out stop the transfer as
    // well as the wait. The outer task then fails with TimeoutError while the inner one ends
    // canceled.
    auto task = WithTimeout(reply, 0.05, cancel);
    ASSERT_TRUE(RunUntilDone(task));
    EXPECT_THROW(task.Result(), TimeoutError);
    EXPECT_TRUE(reply.IsCanceled());
    EXPECT_EQ(detail::TransferPump::Get().RunningCount(), 0u);

    // Answered in time: the reply comes through and nothing is canceled.
    CancellationSource unused;
    auto answered = WithTimeout(
        client.Send({HttpMethod::Get, Url("/echo"), {}, std::nullopt}, unused.Token()), 10.0, unused);
    ASSERT_TRUE(RunUntilDone(answered));
    ASSERT_TRUE(answered.Result());
    EXPECT_EQ(answered.Result()->status, 200);
    EXPECT_FALSE(unused.IsCancellationRequested());
}

TEST_F(HttpClientTest, LoopbackBypassesAProxyFromTheEnvironment) {
    // A proxy that would swallow every request it is given.
    standin::SilentListener proxy;
    const char* saved = std::getenv("http_proxy");
    // Copies the old value before setenv() runs, because that call may invalidate the pointer
    // returned by getenv().
    std::string previous = saved != nullptr ? saved : "";
    setenv("http_proxy", proxy.BaseUrl().c_str(), 1);
    // The client is a temporary and is gone after this statement, so the request has to finish
    // without it.
    auto task = HttpClient(kShortTimeout).Get(Url("/echo"));
    // Success is not asserted yet: a failed ASSERT returns from the test and would leave the
    // changed variable in place for the tests that follow.
    RunUntilDone(task);
    // A variable that was not set is removed again, since setting it to empty text would not be
    // the same state.
    if (saved != nullptr)
        setenv("http_proxy", previous.c_str(), 1);
    else
        unsetenv("http_proxy");
    ASSERT_TRUE(task.IsCompleted());
    ASSERT_TRUE(task.Result());
    EXPECT_EQ(task.Result()->status, 200);
    EXPECT_EQ(proxy.AcceptedCount(), 0u);
}

TEST(HttpClientConstruction, TimeOutDefaultsToFifteenSeconds) {
    EXPECT_EQ(HttpClient().timeout(), 15000ms);
    EXPECT_EQ(HttpClient(300ms).timeout(), 300ms);
    // Zero is refused by the constructor, so it cannot be used to mean no time-out.
    EXPECT_THROW(HttpClient(0ms), std::invalid_argument);
}

}  // namespace
}  // namespace engine
