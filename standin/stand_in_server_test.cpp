/*
 * Drives an HTTP server over real loopback sockets and checks both what the client receives and
 * what the server recorded. The fixture starts a new server for each of its tests; the other
 * suites build their own to choose options, reopen a data folder or face a peer that never
 * replies. A test sets up routes, scripts or tokens, sends requests through httplib, then compares
 * replies with recorded requests or with values that handlers captured by reference. Captured
 * values are read only once the reply is in or the server has stopped. Lower time bounds prove
 * that a wait happened, upper bounds that no timeout was involved.
 */
#include "standin/stand_in_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

#include "engine/testing/test_support.h"
#include "standin/silent_listener.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// These tests talk to a real loopback socket, so they measure wall-clock time where a delay is
// the behaviour under test.
class StandInServerTest : public ::testing::Test {
  protected:
    // Runs before each test body, so Client can take its port from a server that is already
    // listening.
    void SetUp() override { server.Start(); }

    // Each call builds a separate client, so two calls never share a connection. Tests vary the
    // read timeout: 300ms lets a hang end quickly, while 10s leaves Stop as the only thing that
    // can end it early.
    httplib::Client Client(std::chrono::milliseconds readTimeout = 5s) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(readTimeout);
        client.set_connection_timeout(2s);
        return client;
    }

    StandInServer server;
};

TEST_F(StandInServerTest, HealthAnswersGetAndHeadWithoutToken) {
    auto client = Client();
    auto get = client.Get("/health");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(nlohmann::json::parse(get->body), (nlohmann::json{{"status", "ok"}}));

    auto head = client.Head("/health");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
    // A HEAD request has to appear in the record under its own method, not folded into GET.
    EXPECT_EQ(server.RequestsTo("/health").back().method, "HEAD");
}

TEST_F(StandInServerTest, RecordsMethodTargetHeadersAndBody) {
    // Access::Public takes the route out of the token check; a route registered without it answers
    // 401 to a request that has no token. The empty handler leaves the reply at its default
    // status.
    server.Post("/echo", [](const RouteRequest&, RouteReply&) {}, {.access = Access::Public});
    auto client = Client();
    // The name with an underscore is a different header from Content-Type, which the Post call
    // adds from its last argument. The two carry different values, so the checks below fail if the
    // server treats them as one.
    httplib::Headers headers{{"content_type", "application/json"}, {"X-Trace", "7"}};
    auto reply =
        client.Post("/echo?a=1&b=%D8%AA", headers, R"({"k":"v"})", "application/json; charset=utf-8");
    ASSERT_TRUE(reply);

    auto recorded = server.LastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, "POST");
    // The target keeps the query and its percent escapes exactly as sent, while the path stops
    // before the question mark.
    EXPECT_EQ(recorded->target, "/echo?a=1&b=%D8%AA");
    EXPECT_EQ(recorded->path, "/echo");
    EXPECT_EQ(recorded->Header("content_type"), "application/json");
    EXPECT_EQ(recorded->Header("content-type"), "application/json; charset=utf-8");
    // Sent as X-Trace and looked up in lower case, so header lookup must ignore case.
    EXPECT_EQ(recorded->Header("x-trace"), "7");
    EXPECT_EQ(recorded->Json(), (nlohmann::json{{"k", "v"}}));
    // What httplib adds about the peer was never sent and is not recorded.
    EXPECT_FALSE(recorded->HasHeader("REMOTE_ADDR"));

    server.ClearRequests();
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(StandInServerTest, ProtectedRoutesNeedATokenFromTheTable) {
    std::string seenSubject;
    server.Get("/secret", [&](const RouteRequest& request, RouteReply& reply) {
        seenSubject = request.subject;
        reply.SetJson({{"ok", true}});
    });
    server.AddToken("AT-1", "user-1");

    // Each case names its reason, which is printed on failure because the loop would otherwise not
    // show which header was sent.
    struct Case {
        const char* why;
        const char* authorization;  // nullptr: no header
        int status;
    };
    const Case cases[] = {
        {"no header", nullptr, 401},           {"unknown token", "Bearer AT-2", 401},
        {"another scheme", "Basic AT-1", 401}, {"scheme without token", "Bearer ", 401},
        {"known token", "Bearer AT-1", 200},   {"scheme in any case", "bearer AT-1", 200},
    };
    auto client = Client();
    for (const auto& c : cases) {
        httplib::Headers headers;
        // A null pointer means that no Authorization header is sent at all, which is a different
        // case from the header "Bearer " with an empty token.
        if (c.authorization) headers.emplace("Authorization", c.authorization);
        auto reply = client.Get("/secret", headers);
        ASSERT_TRUE(reply) << c.why;
        EXPECT_EQ(reply->status, c.status) << c.why;
        if (c.status == 401) {
            EXPECT_EQ(nlohmann::json::parse(reply->body)["message"], "unauthorized") << c.why;
        }
    }
    EXPECT_EQ(seenSubject, "user-1");

    server.RevokeToken("AT-1");
    // The client and header are the ones that gave 200 in the loop, so the 401 can only come from
    // the revocation, which has to apply to the very next request.
    auto revoked = client.Get("/secret", {{"Authorization", "Bearer AT-1"}});
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->status, 401);
}

TEST_F(StandInServerTest, JsonBodiesAreAcceptedWithOrWithoutCharset) {
    nlohmann::json seen;
    server.Post("/json", [&](const RouteRequest& request, RouteReply&) { seen = request.json; },
                {.access = Access::Public});

    // The first three cases differ only in the spelling of the media type and must parse alike.
    // The last two separate the refusals: a type that is not JSON gives 415 even with a valid JSON
    // body, and a JSON type with a malformed body gives 400.
    struct Case {
        const char* contentType;
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"application/json", R"({"a":1})", 200},
        {"application/json; charset=utf-8", R"({"a":1})", 200},
        {"Application/JSON;charset=UTF-8", R"({"a":1})", 200},
        {"text/plain", R"({"a":1})", 415},
        {"application/json", "{not json", 400},
    };
    auto client = Client();
    for (const auto& c : cases) {
        // Resetting to null keeps the object captured in an earlier case from satisfying the check
        // in a later one.
        seen = nullptr;
        auto reply = client.Post("/json", c.body, c.contentType);
        ASSERT_TRUE(reply) << c.contentType;
        EXPECT_EQ(reply->status, c.status) << c.contentType << " " << c.body;
        if (c.status == 200) {
            EXPECT_EQ(seen, (nlohmann::json{{"a", 1}})) << c.contentType;
        }
    }
}

TEST_F(StandInServerTest, PathParametersAndQueryValuesArriveDecoded) {
    RouteRequest seen;
    // The handler copies the whole request, so its parameters can be examined after the handler
    // has returned.
    server.Get("/users/{id}/items/{item}", [&](const RouteRequest& request, RouteReply&) { seen = request; },
               {.access = Access::Public});
    auto client = Client();
    // "تهران" and a slash encoded inside one segment.
    auto reply = client.Get("/users/%D8%AA%D9%87%D8%B1%D8%A7%D9%86/items/a%2Fb?city=%D8%AA%D9%87&n=1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // The ten escaped bytes in the segment are five two-byte UTF-8 letters, so decoding must work
    // on bytes and not on single characters.
    EXPECT_EQ(seen.PathParam("id"), "تهران");
    // The route is matched before the segment is decoded. If "%2F" became a slash first, the path
    // would have one segment too many for the pattern.
    EXPECT_EQ(seen.PathParam("item"), "a/b");
    EXPECT_EQ(seen.Query("city"), "ته");
    EXPECT_EQ(seen.Query("n"), "1");
    // A parameter that is absent gives nullopt, which callers can tell apart from one that is
    // present but empty.
    EXPECT_EQ(seen.Query("missing"), std::nullopt);
}

TEST_F(StandInServerTest, UnknownPathsWrongMethodsAndThrowingHandlers) {
    server.Get("/only-get", [](const RouteRequest&, RouteReply&) {}, {.access = Access::Public});
    server.Get("/throws", [](const RouteRequest&, RouteReply&) { throw std::runtime_error("broken route"); },
               {.access = Access::Public});
    auto client = Client();
    EXPECT_EQ(client.Get("/nowhere")->status, 404);
    // The path is registered, but for another method, so the answer is 405 and not the 404 of an
    // unknown path.
    EXPECT_EQ(client.Delete("/only-get")->status, 405);
    auto thrown = client.Get("/throws");
    EXPECT_EQ(thrown->status, 500);
    // The exception's text reaches the client in the body, so a failing handler can be diagnosed
    // from the reply alone.
    EXPECT_THAT(thrown->body, HasSubstr("broken route"));
}

// HTTP allows no body on 204 and 304. If the server sent one anyway, the client would leave those
// bytes unread on the connection and take them for the start of the next reply.
TEST_F(StandInServerTest, BodylessStatusesSendNoBodyToCorruptTheNextAnswer) {
    server.Post("/accepted", [](const RouteRequest&, RouteReply& reply) { reply.status = 204; },
                {.access = Access::Public});
    // The script supplies a body on purpose, to prove that the server drops it for this status.
    server.Script("GET", "/unchanged", ScriptedReply::Json(304, {{"ignored", true}}));
    auto client = Client();
    // Keep-alive is essential here: with a new connection per request, stray bytes would vanish
    // with the old socket and the test would pass regardless.
    client.set_keep_alive(true);
    for (const char* path : {"/accepted", "/unchanged"}) {
        auto first =
            std::string(path) == "/accepted" ? client.Post(path, "{}", "application/json") : client.Get(path);
        ASSERT_TRUE(first) << path;
        EXPECT_TRUE(first->body.empty()) << path;
        auto next = client.Get("/health");
        ASSERT_TRUE(next) << "after " << path;
        EXPECT_EQ(next->status, 200);
        EXPECT_EQ(nlohmann::json::parse(next->body), (nlohmann::json{{"status", "ok"}}));
    }
}

TEST_F(StandInServerTest, RepliesCarryUtf8TextVerbatim) {
    server.Get("/city",
               [](const RouteRequest&, RouteReply& reply) {
                   // The call to json::array makes the outer list an array; the inner braces hold
                   // a pair that starts with a string, so they become an object.
                   reply.SetJson(nlohmann::json::array({{{"name", "تهران"}}}));
               },
               {.access = Access::Public});
    auto reply = Client().Get("/city");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"([{"name":"تهران"}])");
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(StandInServerTest, ScriptedRepliesReplaceTheRouteAndRunOut) {
    auto client = Client();
    server.Script("GET", "/health", ScriptedReply::Json(500, {{"message", "down"}}).Times(1));
    auto scripted = client.Get("/health");
    EXPECT_EQ(scripted->status, 500);
    EXPECT_EQ(nlohmann::json::parse(scripted->body)["message"], "down");
    EXPECT_EQ(client.Get("/health")->status, 200) << "a script for one answer is used up";

    // Raw bytes, on a protected route the test never got a token for: the script answers.
    server.Get("/picture/{name}", [](const RouteRequest&, RouteReply&) {});
    // The script is keyed by the route's pattern, not by a concrete path, and "*" stands for any
    // method. The explicit length of 6 is needed because the data holds a zero byte, where a plain
    // C string would end after four bytes.
    server.Script("*", "/picture/{name}",
                  ScriptedReply::Bytes(200, std::string("\x89PNG\0\1", 6), "image/png"));
    auto bytes = client.Get("/picture/a.png");
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->body, std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(bytes->get_header_value("Content-Type"), "image/png");

    // The newest script wins; clearing hands the route back.
    server.Script("GET", "/health", ScriptedReply::Json(503, {}));
    // Neither script has a limit on its uses, so 418 can only come from the order in which they
    // were added.
    server.Script("GET", "/health", ScriptedReply::Json(418, {}));
    EXPECT_EQ(client.Get("/health")->status, 418);
    server.ClearScripts();
    EXPECT_EQ(client.Get("/health")->status, 200);
    // The four are the scripted 500, the 200 after it, the 418 and the 200 after clearing.
    EXPECT_EQ(server.RequestsTo("/health").size(), 4u) << "scripted requests are recorded too";
}

TEST_F(StandInServerTest, PacedBodiesArriveWholeAndTakeTheirTime) {
    std::string body(1000, 'x');
    // A repeating alphabet shows up pieces that are lost or swapped, which a uniform body would
    // hide. Neither piece size is a multiple of 26: the second piece of 100 starts at offset 100,
    // where 100 % 26 = 22 gives 'w'.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    server.Get("/bundle",
               [&](const RouteRequest&, RouteReply& reply) {
                   reply.SetBytes(body, "application/octet-stream");
                   reply.pacing = {100, 10ms};
               },
               {.access = Access::Public});
    server.Script("GET", "/scripted",
                  ScriptedReply::Bytes(200, body, "application/octet-stream").Paced(250, 10ms));

    for (const char* path : {"/bundle", "/scripted"}) {
        auto start = std::chrono::steady_clock::now();
        auto reply = Client().Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->body, body) << path;
        EXPECT_EQ(reply->get_header_value("Content-Length"), "1000") << path;
        // The bound fits the faster of the two: 1000 bytes in pieces of 250 make four pieces with
        // three pauses of 10ms between them. Pieces of 100 make ten, so that body takes longer
        // still.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms) << path;
    }
}

TEST_F(StandInServerTest, DelayOnlyScriptDelaysThenTheRouteAnswers) {
    // This script brings no status or body of its own, so after the wait the request goes on to
    // the normal route and gets its 200.
    server.Script("GET", "/health", ScriptedReply::Delay(150ms));
    auto start = std::chrono::steady_clock::now();
    auto reply = Client().Get("/health");
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_GE(elapsed, 150ms);
}

TEST_F(StandInServerTest, CloseConnectionGivesNoAnswerAtAll) {
    // This script matches POST only, so the GET to /health at the end of the test must still be
    // answered.
    server.Script("POST", "/health", ScriptedReply::Close());
    server.Get("/p", [](const RouteRequest&, RouteReply&) {}, {.access = Access::Public});
    server.Script("GET", "/p", ScriptedReply::Close());
    auto client = Client();
    auto start = std::chrono::steady_clock::now();
    auto reply = client.Get("/p");
    EXPECT_FALSE(reply);
    // The client's read timeout is 5s, so failing within 2s means that the connection was closed,
    // not that the client gave up waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The request is recorded even though it got no answer, so the server read it before closing.
    EXPECT_EQ(server.RequestsTo("/p").size(), 1u);
    // The server goes on serving other connections.
    EXPECT_EQ(Client().Get("/health")->status, 200);
}

TEST_F(StandInServerTest, HangNeverAnswersAndStopStillReturnsPromptly) {
    server.Script("GET", "/health", ScriptedReply::Hang());
    auto client = Client(300ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get("/health"));
    // The lower bound shows that the client ran into its own timeout. An early close by the server
    // would also make the request fail, but sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

    // A second client hangs while the server stops under it.
    std::atomic<bool> answered{true};
    // The flag starts as true, so finding it false later proves that the thread ran and its
    // request failed.
    std::thread waiting([&] {
        auto slow = Client(10s);
        answered = static_cast<bool>(slow.Get("/health"));
    });
    while (server.RequestCount() < 2) std::this_thread::sleep_for(5ms);
    // The clock starts again once the second request is on record, the first being the one that
    // timed out above. The bound therefore covers only Stop and the join, and stays far below the
    // 10s the waiting client would allow.
    start = std::chrono::steady_clock::now();
    server.Stop();
    waiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(answered);
}

TEST_F(StandInServerTest, StopEndsIdleKeepAliveConnectionsAtOnce) {
    auto client = Client();
    client.set_keep_alive(true);
    // The finished request leaves an open connection with nothing in progress, which is the state
    // Stop must not wait on.
    ASSERT_EQ(client.Get("/health")->status, 200);
    auto start = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(server.IsRunning());
}

TEST_F(StandInServerTest, HundredClientsAtOnceAreAllServed) {
    constexpr int kClients = 100;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // Each thread owns its client, while the server and the atomic counter are shared by
        // reference; the joins below keep those references valid.
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_keep_alive(true);
            client.set_read_timeout(5s);
            // A failed request is just not counted, so it shows up as a total below 100 * 3 = 300.
            for (int n = 0; n < 3; ++n)
                if (auto reply = client.Get("/health"); reply && reply->status == 200) ++ok;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ok, kClients * 3);
}

TEST(StandInServerLifetime, ARecordWindowKeepsOnlyTheNewestRequests) {
    StandInServer::Options options;
    // Five requests numbered 0 to 4 go into a window of three, so 0 and 1 drop out and the rest
    // stay in order of arrival.
    options.recordWindow = 3;
    StandInServer server(options);
    server.Start();
    httplib::Client client("127.0.0.1", server.port());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(client.Get("/health?n=" + std::to_string(i)));
    std::vector<std::string> targets;
    for (const RecordedRequest& request : server.Requests()) targets.push_back(request.target);
    EXPECT_THAT(targets, ::testing::ElementsAre("/health?n=2", "/health?n=3", "/health?n=4"));
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(server.LastRequest()->target, "/health?n=4");
}

TEST(StandInServerLifetime, BindFailureAndRestartOnTheSamePort) {
    StandInServer first;
    first.Start();
    StandInServer::Options same;
    same.port = first.port();
    StandInServer clash(same);
    // The first server still holds the port. Constructing the second one succeeds; the conflict
    // appears only when Start tries to bind.
    EXPECT_THROW(clash.Start(), std::runtime_error);
    EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(first.port()));
}

TEST(StandInServerLifetime, TokensAndStateSurviveARestartWithADataFolder) {
    // Declared before both servers, so the folder is removed only after they have been destroyed.
    // The inner scope ends the first server before the second opens the same folder.
    engine::testing::TempDir folder;
    {
        StandInServer server(StandInServer::Options{.dataFolder = folder.Path()});
        server.Start();
        server.AddToken("AT-9", "user-9");
        server.Store().PutJson("users", "user-9", {{"phoneNumber", "09120000000"}});
    }
    StandInServer again(StandInServer::Options{.dataFolder = folder.Path()});
    // Tokens and stored values are readable before Start, so they are loaded when the server is
    // constructed.
    EXPECT_EQ(again.TokenSubject("AT-9"), "user-9");
    EXPECT_EQ(again.Store().GetJson("users", "user-9"), (nlohmann::json{{"phoneNumber", "09120000000"}}));
    again.Start();
    httplib::Client client("127.0.0.1", again.port());
    // The route is added while the server is already running and has to work for the next request.
    again.Get("/me", [](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson({{"id", request.subject}});
    });
    auto reply = client.Get("/me", {{"Authorization", "Bearer AT-9"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"id":"user-9"})");
}

TEST(StandInRequestLog, OneLinePerRequestWithoutQueryHeadersOrBody) {
    std::mutex mutex;
    std::vector<std::string> lines;
    StandInServer::Options options;
    options.appRoutes = false;
    // The callback locks because requests may be handled on different threads. The mutex and the
    // vector are declared before the server, so they outlive it.
    options.requestLog = [&](const RequestLogLine& line) {
        std::lock_guard lock(mutex);
        lines.push_back(FormatRequestLogLine(line));
    };
    StandInServer server(options);
    server.Post("/verify",
                [](const RouteRequest&, RouteReply& reply) {
                    reply.SetJson({{"accessToken", "AT-77"}});
                },
                {.access = Access::Public});
    server.Get("/secret", [](const RouteRequest&, RouteReply&) {});
    server.Start();
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_TRUE(client.Post("/verify?code=482913", R"({"code":"482913"})", "application/json"));
    // AT-77 was only text in a reply and never entered the token table, so this request gets 401.
    ASSERT_TRUE(client.Get("/secret", {{"Authorization", "Bearer AT-77"}}));
    ASSERT_TRUE(client.Get("/users/%D8%AA%20x?token=AT-77"));
    server.Script("GET", "/gone", ScriptedReply::Close());
    EXPECT_FALSE(httplib::Client("127.0.0.1", server.port()).Get("/gone"));
    // Stopping first lets the checks below read the lines without the lock, since no request is
    // left to add one.
    server.Stop();

    ASSERT_EQ(lines.size(), 4u);
    // The status is three digits, or "-" when the connection closed without an answer. The path
    // may hold no space, so "%20" has to stay escaped in the line.
    const std::regex shape(R"(([A-Z]+) (\S+) (\d{3}|-) \d+\.\d ms)");
    const std::pair<const char*, const char*> expected[] = {{"POST", "/verify 200"},
                                                            {"GET", "/secret 401"},
                                                            {"GET", "/users/%D8%AA%20x 404"},
                                                            {"GET", "/gone - "}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        EXPECT_THAT(lines[i],
                    ::testing::StartsWith(std::string(expected[i].first) + " " + expected[i].second));
        // These strings occur in the queries, the bodies and the header sent above, so finding one
        // means that more than method, path, status and time was logged.
        for (const char* secret : {"482913", "AT-77", "Bearer", "code", "token"})
            EXPECT_THAT(lines[i], ::testing::Not(HasSubstr(secret))) << lines[i];
    }
}

TEST(SilentPeers, SilentListenerAcceptsAndNeverAnswers) {
    SilentListener silent;
    httplib::Client client("127.0.0.1", silent.port());
    client.set_read_timeout(200ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get("/health"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    // The connection was accepted, so the failure above is a missing answer and not a refused
    // connection.
    EXPECT_EQ(silent.AcceptedCount(), 1u);
}

TEST(SilentPeers, UnusedPortRefusesAtOnce) {
    httplib::Client client("127.0.0.1", UnusedLoopbackPort());
    client.set_connection_timeout(2s);
    auto start = std::chrono::steady_clock::now();
    auto reply = client.Get("/health");
    EXPECT_FALSE(reply);
    EXPECT_EQ(reply.error(), httplib::Error::Connection);
    // The connection timeout is 2s, so an error within 1s is a refusal and not an expired wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
}  // namespace standin
