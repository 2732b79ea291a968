#include "infrastructure/http/http_client_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "standin/silent_listener.h"
#include "testing/net_test.h"

namespace lab {
namespace {

using namespace std::chrono_literals;
using engine::LogLevel;
using standin::RouteReply;
using standin::RouteRequest;
using standin::ScriptedReply;
using ::testing::HasSubstr;
using ::testing::Not;

// The order of the fields in Describe is the order of the members in the JSON, and the tests
// compare that text exactly, so swapping two fields breaks them.
struct EchoBody {
    std::string name;
    int count = 0;
    static void Describe(engine::Fields<EchoBody>& f) {
        f.Field("name", &EchoBody::name);
        f.Field("count", &EchoBody::count);
    }
};

class EchoRequest : public HttpRequest {
  public:
    EchoRequest(const EchoBody& body, HttpMethod method = HttpMethod::Post)
        : HttpRequest(body, "/echo", method) {}
};

// What the echo route answers, as a client's response class reads it.
class EchoResponse : public HttpResponse {
  public:
    // Both values come from the server's side: the method it saw and the body it received as text,
    // quoted inside the answer's own JSON.
    std::string method;
    std::string got;
    static void Describe(engine::Fields<EchoResponse>& f) {
        f.Base<HttpResponse>();
        f.Field("method", &EchoResponse::method);
        f.Field("got", &EchoResponse::got);
    }
};

class HttpClientRequestTest : public lab::testing::NetTest {
  protected:
    void SetUp() override {
        // Comes first because the routes and the handler below need the server that the base
        // fixture provides.
        NetTest::SetUp();
        auto echo = [](const RouteRequest& request, RouteReply& reply) {
            reply.SetJson({{"method", request.method}, {"got", request.body}});
        };
        // One function answers the four methods, so the "method" member of the answer tells which
        // one arrived.
        for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
            server.Handle(method, "/echo", echo,
                          {.access = standin::Access::Public, .body = standin::BodyKind::Raw});
        }
        server.Get("/status/{code}",
                   [](const RouteRequest& request, RouteReply& reply) {
                       // The path decides the status: "/status/404" answers 404 with the body
                       // {"code":"404"}, where the code is a string because it is copied from the
                       // path.
                       const int code = std::stoi(request.PathParam("code"));
                       // A 204 has no body; one sent anyway would be read as the start of the next answer.
                       if (code == 204) {
                           reply.SetBytes("", "application/json", code);
                           return;
                       }
                       reply.SetJson({{"code", request.PathParam("code")}}, code);
                   },
                   {.access = standin::Access::Public});
        handler = std::make_shared<HttpClientRequest>(server.BaseUrl());
    }

    // Result() throws for a faulted or canceled task, so tests that expect such an end run the
    // task themselves instead of calling this.
    template <class T>
    T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.Result();
    }

    std::shared_ptr<HttpClientRequest> handler;
};

TEST_F(HttpClientRequestTest, RelativePathGoesToTheBaseUrlOnceAndComesBackTyped) {
    auto request = std::make_shared<EchoRequest>(EchoBody{"تهران", 3});

    std::shared_ptr<EchoResponse> response = Await(handler->SendRequest<EchoResponse>(request));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    EXPECT_TRUE(response->IsSuccess());
    auto recorded = server.LastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->path, "/echo");
    EXPECT_EQ(recorded->body, R"({"name":"تهران","count":3})");
    // Two different headers: the one with the underscore is the client's default, while
    // Content-Type describes the JSON body and names its charset.
    EXPECT_EQ(recorded->Header("content_type"), "application/json");
    EXPECT_EQ(recorded->Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request->Url, server.BaseUrl() + "/echo") << "the full URL is stored back";

    // The parsed body is a new object: it carries no transport status.
    auto parsed = response->ParseData<EchoResponse>();
    EXPECT_EQ(parsed->method, "POST");
    EXPECT_EQ(parsed->got, R"({"name":"تهران","count":3})");
    EXPECT_EQ(parsed->StatusCode, 0);

    // By now the request holds the full URL from the first send, so this one takes the path for
    // absolute URLs although the test passes the same object.
    ASSERT_TRUE(Await(handler->SendRequest<EchoResponse>(request)));
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.LastRequest()->path, "/echo") << "a second send must not prefix the base URL again";
    EXPECT_EQ(request->Url, server.BaseUrl() + "/echo");
}

TEST_F(HttpClientRequestTest, AbsoluteUrlIsSentUnchanged) {
    // A base URL where nothing listens: only the request's own URL can reach the server.
    auto elsewhere = std::make_shared<HttpClientRequest>("http://127.0.0.1:" +
                                                         std::to_string(standin::UnusedLoopbackPort()));
    auto request = std::make_shared<EchoRequest>(EchoBody{"a", 1}, HttpMethod::Get);
    // Replaces the "/echo" from the constructor with a full URL. The query is there to show that
    // it arrives as part of the target.
    request->Url = server.BaseUrl() + "/echo?page=2";

    auto response = Await(elsewhere->SendRequest<HttpResponse>(request));

    ASSERT_TRUE(response);
    EXPECT_EQ(server.LastRequest()->target, "/echo?page=2");
    EXPECT_EQ(request->Url, server.BaseUrl() + "/echo?page=2");
}

TEST_F(HttpClientRequestTest, BodyRulesPerMethod) {
    struct Case {
        const char* why;
        HttpMethod method;
        bool withBody;
        bool bodySent;
    };
    const Case cases[] = {
        {"a GET never carries a body", HttpMethod::Get, true, false},
        {"POST carries its body", HttpMethod::Post, true, true},
        {"PUT carries its body", HttpMethod::Put, true, true},
        {"DELETE carries a body that is set", HttpMethod::Delete, true, true},
        {"DELETE without a body sends none", HttpMethod::Delete, false, false},
        {"POST without a body sends none", HttpMethod::Post, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto request = c.withBody ? std::make_shared<HttpRequest>(EchoBody{"x", 1}, "/echo", c.method)
                                  : std::make_shared<HttpRequest>(nullptr, "/echo", c.method);
        // This asks about the method more than the body: POST and PUT give true even with no body
        // set. The last case therefore expects true here and still an empty body at the server.
        EXPECT_EQ(request->ShouldIncludeRequestBody(c.method),
                  c.method == HttpMethod::Post || c.method == HttpMethod::Put ||
                      (c.withBody && c.method == HttpMethod::Delete));
        ASSERT_TRUE(Await(handler->SendRequest<HttpResponse>(request)));
        EXPECT_EQ(server.LastRequest()->body, c.bodySent ? R"({"name":"x","count":1})" : "");
    }
}

TEST_F(HttpClientRequestTest, SuccessMeansBelow301AndEveryStatusIsAResponse) {
    // 300 and 301 stand on either side of the limit. The status route sets no Location header, so
    // its 301 comes back as an answer instead of being followed.
    const std::pair<int, bool> cases[] = {{200, true},  {201, true},  {204, true},  {300, true},
                                          {301, false}, {400, false}, {404, false}, {500, false}};
    for (const auto& [status, success] : cases) {
        SCOPED_TRACE(status);
        auto request =
            std::make_shared<HttpRequest>(nullptr, "/status/" + std::to_string(status), HttpMethod::Get);
        auto response = Await(handler->SendRequest<HttpResponse>(request));
        // A 404 or 500 must still give an object; null is kept for the case where no answer came.
        ASSERT_TRUE(response);
        EXPECT_EQ(response->StatusCode, status);
        EXPECT_EQ(response->IsSuccess(), success);
    }
}

TEST_F(HttpClientRequestTest, NoAnswerIsNullAfterTheTimeOut) {
    // A time-out of 300 ms in place of the usual 15 s keeps the two waiting cases short.
    auto quick = std::make_shared<HttpClientRequest>(server.BaseUrl(), 300ms);
    standin::SilentListener silent;
    server.Script("GET", "/echo", ScriptedReply::Hang());
    struct Case {
        const char* why;
        std::string url;
        // False for the refused connection, which fails without waiting, so that case has an upper
        // bound on its time but no lower one.
        bool waitsForTimeOut;
    };
    const Case cases[] = {
        {"never answered", "/echo", true},
        {"accepted by a peer that never speaks", silent.BaseUrl() + "/x", true},
        {"refused", "http://127.0.0.1:" + std::to_string(standin::UnusedLoopbackPort()) + "/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto task =
            quick->SendRequest<EchoResponse>(std::make_shared<HttpRequest>(nullptr, c.url, HttpMethod::Get));
        auto elapsed = TimeUntilDone(task);
        ASSERT_TRUE(task.IsCompleted());
        // Running out of time is not an error for the caller: the task completes normally and its
        // result is null.
        EXPECT_FALSE(task.IsFaulted());
        EXPECT_EQ(task.Result(), nullptr);
        // The extra 1000 ms are slack for a slow machine, and the 280 ms below leave 20 ms for
        // timer rounding.
        EXPECT_LT(elapsed, 300ms + 1000ms);
        if (c.waitsForTimeOut) {
            EXPECT_GE(elapsed, 280ms);
        }
    }
}

TEST_F(HttpClientRequestTest, ACanceledRequestStopsItsTransferAndEndsCanceled) {
    server.Script("GET", "/echo", ScriptedReply::Hang());
    auto request = std::make_shared<HttpRequest>(nullptr, "/echo", HttpMethod::Get);
    engine::CancellationSource cancel;
    // Has to be set before the send, because the pipeline hands the token to the client when it
    // starts the transfer.
    request->Cancellation = cancel.Token();
    auto task = handler->SendRequest<EchoResponse>(request);
    // Two frames let the transfer start, and the scripted hang keeps it open, so the cancel below
    // meets a request that is really under way.
    engine::Runtime::Get().RunFrames(2);
    ASSERT_FALSE(task.IsCompleted());
    cancel.Cancel();
    engine::Runtime::Get().RunFrames(1);
    EXPECT_TRUE(task.IsCanceled());
    // Cancellation can be told from a time-out: reading the result throws here, whereas a time-out
    // gives null.
    EXPECT_THROW(task.Result(), engine::TaskCanceledError);
}

TEST_F(HttpClientRequestTest, RequestsThatCannotBeBuiltEndWithAnError) {
    struct Case {
        const char* why;
        std::shared_ptr<HttpRequest> request;
    };
    auto forged = std::make_shared<HttpRequest>(nullptr, "/echo", HttpMethod::Get);
    // The value contains a line break followed by what would read as a second header if it were
    // written out unchanged.
    forged->Headers["X-Note"] = "a\r\nAuthorization: Bearer stolen";
    const Case cases[] = {
        // "https://" anywhere means the URL is taken as absolute, and this one is not.
        {"a relative path naming https:// is not prefixed",
         std::make_shared<HttpRequest>(nullptr, "/echo?next=https://a.example", HttpMethod::Get)},
        {"not a URL at all", std::make_shared<HttpRequest>(nullptr, "ftp://files/x", HttpMethod::Get)},
        {"a header with a line break", forged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto task = handler->SendRequest<HttpResponse>(c.request);
        RunUntilDone(task);
        // The call itself does not throw. The error from building the message is stored in the
        // task and appears when the result is read.
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_THROW(task.Result(), std::invalid_argument);
    }
    // The request with the forged header names a route that exists, so a count of zero shows that
    // it was stopped before the transfer.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientRequestTest, BearerTokenIsReplacedAndGoesOnlyToTheApiHost) {
    // A second server on the same machine is still another origin, because the port takes part in
    // the comparison.
    standin::StandInServer other(BareServer());
    other.Start();
    other.Get("/echo", [](const RouteRequest&, RouteReply& reply) { reply.SetJson({}); },
              {.access = standin::Access::Public});

    // Sends the same plain request after each change of the token and returns the header that the
    // server received, so a stale or doubled value would show.
    auto toApi = [&] {
        Await(handler->SendRequest<HttpResponse>(
            std::make_shared<HttpRequest>(nullptr, "/echo", HttpMethod::Get)));
        return server.LastRequest()->Header("Authorization");
    };
    EXPECT_EQ(toApi(), "");
    handler->SetAccessToken("AT-first");
    EXPECT_EQ(toApi(), "Bearer AT-first");
    handler->SetAccessToken("AT-renewed");
    EXPECT_EQ(toApi(), "Bearer AT-renewed") << "a renewed token must be the one sent";

    // The token is still set at this point; the request goes out without it because its URL
    // belongs to the other server.
    Await(handler->SendRequest<HttpResponse>(
        std::make_shared<HttpRequest>(nullptr, other.BaseUrl() + "/echo", HttpMethod::Get)));
    ASSERT_TRUE(other.LastRequest());
    EXPECT_FALSE(other.LastRequest()->HasHeader("Authorization")) << "another host never sees the token";

    handler->RemoveAccessToken();
    EXPECT_EQ(toApi(), "");
}

TEST_F(HttpClientRequestTest, LogsEachExchangeInItsOwnWords) {
    // Starts capturing before the handler is built, because the constructor already writes a line.
    engine::LogCapture log;
    auto fresh = std::make_shared<HttpClientRequest>(server.BaseUrl());
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"15"}) << "the time-out in whole seconds";
    // Drops the constructor's line, so the three lines of the exchange begin at index 0.
    log.Clear();
    ScriptedReply withCookie = ScriptedReply::Json(201, {{"ok", true}});
    withCookie.headers.Add("Set-Cookie", "session=S3CR3T");
    withCookie.headers.Add("X-Trace", "t-1");
    server.Script("POST", "/echo", withCookie);

    auto request = std::make_shared<EchoRequest>(EchoBody{"n", 2});
    ASSERT_TRUE(Await(fresh->SendRequest<HttpResponse>(request)));

    const auto lines = log.Texts(LogLevel::Info);
    ASSERT_EQ(lines.size(), 3u);
    // The log texts are compared to the letter, spelling and spaces included, so a change of
    // wording in the pipeline has to be made here too.
    EXPECT_EQ(lines[0],
              "request method : POST \n \n  request body : \n {\"name\":\"n\",\"count\":2} \n \n \n request "
              "url : " +
                  server.BaseUrl() + "/echo");
    EXPECT_THAT(lines[1],
                HasSubstr("Resualt : StatusCode: 201, ReasonPhrase: 'Created', Version: 1.1, Headers: {"));
    EXPECT_THAT(lines[1], HasSubstr("Content-Type: application/json"));
    EXPECT_THAT(lines[1], HasSubstr("X-Trace: ***")) << "a header not known to be harmless is masked";
    EXPECT_THAT(lines[1], HasSubstr("Set-Cookie: ***"));
    EXPECT_THAT(lines[1], Not(HasSubstr("S3CR3T")));
    // The status appears as a number in the line before and as its name, "Created", in this one.
    EXPECT_EQ(lines[2],
              "response status coed : Created \n \n \n response body : \n {\"ok\":true} \n \n \n response "
              "version : 1.1");
}

// What outside text could plant in a log line: a query, a header, a body too long to read.
TEST_F(HttpClientRequestTest, LogLinesCarryNoQueryNoUnknownHeaderAndNoEndlessBody) {
    // The planted values share the word SECRET, so a single search through the captured lines
    // covers the headers, the query and the fragment.
    ScriptedReply leaky = ScriptedReply::Json(200, {{"ok", true}});
    leaky.headers.Add("X-Api-Key", "KEY-SECRET-1");
    leaky.headers.Add("Location", "/next?code=CODE-SECRET-2");
    leaky.headers.Add("WWW-Authenticate", "Bearer realm=REALM-SECRET-3");
    server.Script("GET", "/echo", leaky);
    engine::LogCapture log;
    Await(handler->SendRequest<HttpResponse>(std::make_shared<HttpRequest>(
        nullptr, server.BaseUrl() + "/echo?code=QUERY-SECRET-4&key=x#FRAGMENT-SECRET-5", HttpMethod::Get)));
    // Shows that the address is still logged up to the path; the loop below shows that what
    // followed it is gone.
    EXPECT_EQ(log.Count(LogLevel::Info, "request url : " + server.BaseUrl() + "/echo"), 1u);
    for (const engine::LogLine& line : log.Lines()) EXPECT_THAT(line.text, Not(HasSubstr("SECRET")));

    // Long answers: one too big to parse is given by size, a long one that parses is cut.
    std::string records = "[";
    // Gives 248,891 bytes in all: 7 characters around each number, 88,890 digits, 19,999 commas
    // and the two brackets. The cut log line must end with that size.
    for (int i = 0; i < 20000; ++i)
        records += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + "}";
    records += "]";
    // One string of 50 MiB: 52,428,800 letters plus two quotes and two brackets make 52,428,804
    // bytes, the number expected in the log.
    const std::string huge = "[\"" + std::string(50u << 20, 'x') + "\"]";
    struct Case {
        const char* why;
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"over the parse limit", huge, "response body : \n <" + std::to_string(huge.size()) + " bytes> \n"},
        {"long but parsable", records, "... <" + std::to_string(records.size()) + " bytes> \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.Script("GET", "/long", ScriptedReply::Bytes(200, c.body, "application/json"));
        // Without this the lines of the previous exchange would count in the checks below.
        log.Clear();
        auto response = Await(handler->SendRequest<HttpResponse>(
            std::make_shared<HttpRequest>(nullptr, "/long", HttpMethod::Get)));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->RawResponse.size(), c.body.size()) << "only the log line is cut";
        EXPECT_EQ(log.Count(LogLevel::Info, c.expected), 1u);
        // A bound on the whole line, not just the body, far below the size of either answer.
        for (const engine::LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 5000u);
    }
}

// Answers built to crash or stall whoever reads them, through the path every answer takes: the
// pipeline logs them, a client parses them, and the app goes on.
TEST_F(HttpClientRequestTest, HostileAnswersEndInAParseErrorAndTheNextRequestStillWorks) {
    std::string manyMembers = "{";
    for (int i = 0; i < 100000; ++i)
        manyMembers += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The token stands last, behind 100,000 other members, so a masker that gave up early and
    // logged the rest would let it through.
    manyMembers += "\"token\":\"AT-HOSTILE-1\"}";
    // The brackets are balanced, so the text is well-formed JSON; it is the depth of 200,000
    // arrays that makes the parser refuse it.
    const std::string deepThenMember =
        "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + ",\"token\":\"AT-HOSTILE-2\"}";
    struct Case {
        const char* why;
        std::string body;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"a deep value followed by a member", deepThenMember, false},
        {"an object of a hundred thousand members", manyMembers, true},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.Script("POST", "/hostile", ScriptedReply::Bytes(200, c.body, "application/json"));
        auto response = Await(handler->SendRequest<EchoResponse>(
            std::make_shared<HttpRequest>(nullptr, "/hostile", HttpMethod::Post)));
        ASSERT_TRUE(response) << "the pipeline returns the answer; its reader decides";
        if (c.parses) {
            EXPECT_NO_THROW(response->ParseData<EchoResponse>());
        } else {
            EXPECT_THROW(response->ParseData<EchoResponse>(), engine::JsonParseError);
        }
        // Uses the same handler and the ordinary echo route, so damage left behind by the answer
        // before would show up here.
        auto next =
            Await(handler->SendRequest<EchoResponse>(std::make_shared<EchoRequest>(EchoBody{"n", 1})));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->ParseData<EchoResponse>()->method, "POST");
    }
    // Covers both bodies, the one that parses and the one that does not, whichever way the
    // pipeline chose to log them.
    for (const engine::LogLine& line : log.Lines()) EXPECT_THAT(line.text, Not(HasSubstr("AT-HOSTILE")));
}

TEST_F(HttpClientRequestTest, ASignInRedirectedToAnotherPortDeliversNothingThere) {
    standin::StandInServer other(BareServer());
    other.Start();
    // Counts sign-in bodies that arrive at the second server; the login route there exists so that
    // a followed redirect would succeed and be noticed.
    int delivered = 0;
    other.Handle("POST", "/auth/login",
                 [&](const RouteRequest&, RouteReply& reply) {
                     ++delivered;
                     reply.SetJson({{"accessToken", "AT-ELSEWHERE"}});
                 },
                 {.access = standin::Access::Public, .body = standin::BodyKind::Raw});
    other.Get("/landing",
              [](const RouteRequest&, RouteReply& reply) {
                  reply.SetJson({{"here", true}});
              },
              {.access = standin::Access::Public});

    engine::LogCapture log;
    // Clients commonly turn a POST into a GET on 301, 302 and 303, while 307 and 308 ask for the
    // same method and body again, so both kinds are tried.
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        ScriptedReply away = ScriptedReply::Json(status, {});
        away.headers.Add("Location", other.BaseUrl() + "/auth/login?code=LOCATION-SECRET");
        server.Script("POST", "/auth/login", away);
        auto response = Await(handler->SendRequest<HttpResponse>(std::make_shared<HttpRequest>(
            engine::JsonModel::ParseText(R"({"phoneNumber":"09121234567","otp":"48213"})"), "/auth/login",
            HttpMethod::Post)));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->StatusCode, status) << "the answer is the redirect itself";
    }
    EXPECT_EQ(delivered, 0);
    // The counter above sees POSTs to the login route; this looks at whatever the other server
    // recorded, on another path or with another method too.
    EXPECT_FALSE(other.LastRequest()) << "nothing reached the other port";
    // One warning for each of the five statuses. The semicolon straight after the path shows that
    // the query of the Location was cut off.
    EXPECT_EQ(log.Count(LogLevel::Warning, "redirects to " + other.BaseUrl() + "/auth/login;"), 5u);
    for (const engine::LogLine& line : log.Lines()) EXPECT_THAT(line.text, Not(HasSubstr("LOCATION-SECRET")));

    // A GET still follows, without the bearer.
    ScriptedReply toLanding = ScriptedReply::Json(302, {});
    toLanding.headers.Add("Location", other.BaseUrl() + "/landing");
    server.Script("GET", "/away", toLanding);
    // The pipeline adds this token to the first request, which does go to the API. The redirect is
    // followed inside the client, so dropping the token there is the client's part.
    handler->SetAccessToken("AT-BEARER");
    auto followed = Await(
        handler->SendRequest<HttpResponse>(std::make_shared<HttpRequest>(nullptr, "/away", HttpMethod::Get)));
    ASSERT_TRUE(followed);
    // 200 is the landing page's status: after a followed redirect the caller sees the last answer
    // and not the 302.
    EXPECT_EQ(followed->StatusCode, 200);
    ASSERT_TRUE(other.LastRequest());
    EXPECT_FALSE(other.LastRequest()->HasHeader("Authorization"));
}

// Bodies of the credential exchanges, as the sign-in clients send and receive them.
struct CredentialCase {
    const char* why;
    const char* path;
    const char* requestBody;
    const char* replyBody;
};

TEST_F(HttpClientRequestTest, CredentialsNeverReachTheLog) {
    const CredentialCase cases[] = {
        {"login", "/auth/login", R"({"phoneNumber":"09121234567","otp":"48213","deviceUuid":"dev-1"})",
         R"({"accessToken":"AT-LOGIN-1","refreshToken":"RT-LOGIN-1","user":{"id":"U1"}})"},
        {"refresh", "/auth/refresh", R"({"refreshToken":"RT-OLD-2","deviceUuid":"dev-1"})",
         R"({"accessToken":"AT-NEW-2","refreshToken":"RT-NEW-2"})"},
        {"verify otp", "/users/verify-otp", R"({"phoneNumber":"09121234567","Otp":"77123"})",
         R"({"Success":true,"AccessToken":"AT-VERIFY-3","data":{"tokens":{"access":"AT-NESTED-3"}}})"},
        {"sign up", "/users", R"({"otp":"55190","phoneNumber":"09127654321","firstName":"سارا"})",
         R"({"user":{"id":"U2","password":"PW-HASH-4"},"token":"AT-SIGNUP-4"})"},
        {"change device", "/users/change-device", R"({"phoneNumber":"09121234567","code":"66241"})",
         R"({"statusCode":200,"data":{"accessToken":"AT-DEVICE-5","refreshToken":"RT-DEVICE-5"}})"},
    };
    // Lists the codes, tokens and password hash from the bodies above, nested ones included, plus
    // the bearer set below. A new case needs its values added here, or the loop at the end does
    // not look for them.
    const std::vector<std::string> secrets = {"48213",       "AT-LOGIN-1",  "RT-LOGIN-1",  "RT-OLD-2",
                                              "AT-NEW-2",    "RT-NEW-2",    "77123",       "AT-VERIFY-3",
                                              "AT-NESTED-3", "55190",       "PW-HASH-4",   "AT-SIGNUP-4",
                                              "66241",       "AT-DEVICE-5", "RT-DEVICE-5", "AT-BEARER-0"};
    handler->SetAccessToken("AT-BEARER-0");
    engine::LogCapture log;
    for (const CredentialCase& c : cases) {
        server.Script("POST", c.path, ScriptedReply::Bytes(200, c.replyBody, "application/json"));
        // The body is parsed from text and written out again on sending, so the exact comparison
        // below also checks that member order and non-ASCII letters survive.
        auto request = std::make_shared<HttpRequest>(engine::JsonModel::ParseText(c.requestBody), c.path,
                                                     HttpMethod::Post);
        ASSERT_TRUE(Await(handler->SendRequest<HttpResponse>(request))) << c.why;
        EXPECT_EQ(server.LastRequest()->body, c.requestBody) << "only the log is masked, never the request";
    }
    // An answer whose body is not JSON cannot be masked member by member.
    server.Script("POST", "/auth/login", ScriptedReply::Bytes(502, "token=AT-PLAIN-6", "text/plain"));
    Await(handler->SendRequest<HttpResponse>(
        std::make_shared<HttpRequest>(nullptr, "/auth/login", HttpMethod::Post)));

    // Five credential cases and the plain-text one make six requests.
    ASSERT_EQ(log.Count(LogLevel::Info, "request method : POST"), 6u);
    // Login and sign-up spell the member "otp". The verify case sends "Otp", which this count does
    // not include; its code 77123 is covered by the list of secrets.
    EXPECT_EQ(log.Count(LogLevel::Info, "\"otp\":\"***\""), 2u);
    // "token=AT-PLAIN-6" is 6 + 10 = 16 bytes long, and the size is what the log shows in place of
    // the text.
    EXPECT_EQ(log.Count(LogLevel::Info, "response body : \n <16 bytes>"), 1u);
    for (const engine::LogLine& line : log.Lines()) {
        for (const std::string& secret : secrets) EXPECT_THAT(line.text, Not(HasSubstr(secret)));
        EXPECT_THAT(line.text, Not(HasSubstr("AT-PLAIN-6")));
        // The header's name must be absent as well as its value, so a masked Authorization entry
        // would fail too.
        EXPECT_THAT(line.text, Not(HasSubstr("Authorization")));
        EXPECT_THAT(line.text, Not(HasSubstr("Bearer")));
    }
}

// The same with the app's own popup layer on the persistent root.
TEST_F(HttpClientRequestTest, OfflineWithTheAppsPopupLayerLeavesOneDialogOpen) {
    engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
    RegisterInfrastructureRootTypes(engine::TypeRegistry::Get());
    InfrastructureRoot::Create();
    // The start scenes skip the dialog, so a menu scene has to be active before the requests are
    // sent.
    engine::SceneManager::LoadScene("MainMenu", [](engine::Scene&) {});
    engine::Runtime::Get().Step();
    ASSERT_TRUE(ServiceLocator::IsServiceExist<IPopupManager>());
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);

    auto a = handler->SendRequest<HttpResponse>(std::make_shared<EchoRequest>(EchoBody{"a", 1}));
    auto b = handler->SendRequest<HttpResponse>(std::make_shared<EchoRequest>(EchoBody{"b", 2}));
    ASSERT_TRUE(a.IsCompleted() && b.IsCompleted());
    EXPECT_EQ(a.Result(), nullptr);
    EXPECT_EQ(b.Result(), nullptr);
    // Gives the popup layer time to finish closing the first dialog before the open ones are
    // counted.
    engine::Runtime::Get().AdvanceSeconds(1.0);
    auto dialogs = engine::FindObjectsOfType<Popup_NoInternet>();
    ASSERT_EQ(dialogs.size(), 1u);

    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    dialogs.front()->OnRetryButtonPressed();
    // The task of the resend is not handed to anyone, so the test waits for the request to show up
    // at the server.
    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return server.RequestCount() == 1; }, 20.0));
    // The dialog left open belongs to the second request. The first one's retry went away with its
    // dialog, so only "b" is sent.
    EXPECT_EQ(server.LastRequest()->body, R"({"name":"b","count":2})");
    engine::Runtime::Get().AdvanceSeconds(1.0);
    EXPECT_TRUE(engine::FindObjectsOfType<Popup_NoInternet>().empty()) << "the retry closes the dialog";
}

// A popup layer that builds the connection dialog in code and closes dialogs at once.
class FakePopupManager : public IPopupManager {
  public:
    // These references turn false once their object is destroyed, so an entry may outlive its
    // popup and must be tested before use.
    std::vector<engine::Ref<BasePopup>> popups;
    // Counts openings and does not go down when a dialog closes, unlike the number of entries that
    // Open returns.
    int opened = 0;

    void RemoveAllPopups() override {
        RemovePopupsWhere([](const BasePopup&) { return true; });
    }
    // Ignores the third argument and builds an object with the one component needed here. The
    // finder passed in picks the popup from it, and the pipeline then calls Setup on that popup.
    BasePopup* OpenPopupNamed(std::string_view templateName, PopupComponentFinder find, bool) override {
        auto& root = engine::GameObject::Create(std::string(templateName));
        root.AddComponent<Popup_NoInternet>();
        BasePopup* popup = find(root);
        popups.emplace_back(popup);
        ++opened;
        return popup;
    }
    // Entries already destroyed are dropped, matching ones are destroyed and the rest are kept in
    // their order.
    void RemovePopupsWhere(const std::function<bool(const BasePopup&)>& matches) override {
        std::vector<engine::Ref<BasePopup>> kept;
        for (auto& popup : popups) {
            if (!popup) continue;
            if (matches(*popup)) {
                // Destroys at once instead of later in a frame, so a test can count the open
                // dialogs directly after two sends.
                engine::Object::DestroyImmediate(popup->gameObject());
            } else {
                kept.push_back(popup);
            }
        }
        popups = std::move(kept);
    }
    std::vector<Popup_NoInternet*> Open() const {
        std::vector<Popup_NoInternet*> open;
        for (const auto& popup : popups) {
            if (popup) open.push_back(dynamic_cast<Popup_NoInternet*>(popup.Get()));
        }
        return open;
    }
};

class OfflineTest : public HttpClientRequestTest {
  protected:
    void SetUp() override {
        HttpClientRequestTest::SetUp();
        popups = std::make_shared<FakePopupManager>();
        // The handler looks up the popup manager when it opens a dialog, so registering it after
        // the handler was built is early enough.
        ServiceLocator::RegisterService<IPopupManager>(popups);
        engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    }

    void EnterScene(const std::string& name) {
        engine::SceneManager::LoadScene(name, [](engine::Scene&) {});
        // The active scene's name is read after a step, once the load has been carried out.
        engine::Runtime::Get().Step();
        // A failed ASSERT leaves this helper but not the test that called it, which would go on in
        // the wrong scene with the failure recorded.
        ASSERT_EQ(engine::SceneManager::activeSceneName(), name);
    }

    std::shared_ptr<FakePopupManager> popups;
};

TEST_F(OfflineTest, InAMenuTwoRequestsGiveNullAtOnceAndOneDialogWhoseRetryResends) {
    EnterScene("MainMenu");
    engine::LogCapture log;
    auto first = std::make_shared<EchoRequest>(EchoBody{"first", 1});
    auto second = std::make_shared<EchoRequest>(EchoBody{"second", 2});

    auto a = handler->SendRequest<EchoResponse>(first);
    auto b = handler->SendRequest<EchoResponse>(second);

    ASSERT_TRUE(a.IsCompleted() && b.IsCompleted()) << "null at once, without a frame";
    EXPECT_EQ(a.Result(), nullptr);
    EXPECT_EQ(b.Result(), nullptr);
    // Two openings but one dialog left: the second opening closes the first dialog instead of
    // being skipped.
    EXPECT_EQ(popups->opened, 2);
    ASSERT_EQ(popups->Open().size(), 1u) << "one connection dialog, however many requests";
    EXPECT_TRUE(log.Lines().empty()) << "nothing is logged for a request that is not sent";

    // Has to come before the retry, which checks reachability again and would otherwise open
    // another dialog instead of sending.
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    popups->Open().front()->OnRetryButtonPressed();
    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return server.RequestCount() == 1; }, 20.0));
    EXPECT_EQ(server.LastRequest()->body, R"({"name":"second","count":2})")
        << "the retry resends its own request";
}

TEST_F(OfflineTest, OnlyTheTwoStartScenesTryWithoutTheDialog) {
    // The B2C names begin like the start scenes but count as menus, which pins the comparison to
    // the whole name.
    const std::pair<const char*, bool> cases[] = {{"IntroPage", false},
                                                  {"SplashScreen", false},
                                                  {"IntroPageB2C", true},
                                                  {"SplashScreenB2C", true},
                                                  {"Menu", true}};
    for (const auto& [scene, dialog] : cases) {
        SCOPED_TRACE(scene);
        EnterScene(scene);
        // The fake manager lives through the whole loop, so the openings of one scene are found as
        // a difference.
        const int before = popups->opened;
        auto task = handler->SendRequest<HttpResponse>(
            std::make_shared<HttpRequest>(nullptr, "/echo", HttpMethod::Get));
        RunUntilDone(task);
        EXPECT_FALSE(task.IsFaulted());
        // Null comes back in both kinds of scene and no request reaches the server, so the number
        // of openings is what tells the two paths apart.
        EXPECT_EQ(task.Result(), nullptr);
        EXPECT_EQ(popups->opened - before, dialog ? 1 : 0);
        EXPECT_EQ(HttpClientRequest::IsInMenu(), dialog);
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(OfflineTest, WithoutAPopupManagerTheSendEndsWithAnError) {
    EnterScene("MainMenu");
    ServiceLocator::UnRegister<IPopupManager>();
    auto task =
        handler->SendRequest<HttpResponse>(std::make_shared<HttpRequest>(nullptr, "/echo", HttpMethod::Get));
    // Done without running a frame: the lookup fails inside the send, before anything is awaited,
    // and the exception ends up in the task.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsFaulted());
}

}  // namespace
}  // namespace lab
