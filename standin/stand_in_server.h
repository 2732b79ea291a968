// The local stand-in backend: a plain-HTTP server on 127.0.0.1 that tests run in-process on an
// ephemeral port and the demo runs as `lab-standin`.
//
// Rules it keeps:
// - Every request is recorded (method, target with query, headers, body) before anything else
//   happens to it, so a test can read what was sent even when the reply is scripted away. A server
//   given a record window keeps only that many, the newest.
// - A scripted reply for a route wins over the route: it is given as scripted, with no bearer
//   check. A script with only a delay delays, then the route answers as usual.
// - Routes are protected unless registered as public: they need "Authorization: Bearer <token>"
//   with a token from the token table, and answer 401 {"message":"unauthorized"} otherwise.
// - A JSON body is accepted as "application/json" with or without parameters such as
//   "; charset=utf-8"; another media type is 415 and unreadable JSON is 400.
// - Route handlers run one at a time (a single lock), so route code keeps plain state without
//   locks of its own. Delays and hangs never hold that lock.
// - The server listens on loopback only; it is a test peer, never a public service.
//
// Later routes live in their own files and register themselves with Handle() from a function
// that app_routes.cpp calls (see RegisterAppRoutes).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "standin/stand_in_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace standin {

// Case-insensitive header list in arrival order.
class HeaderList {
  public:
    void Add(std::string name, std::string value) { _items.emplace_back(std::move(name), std::move(value)); }
    bool Has(std::string_view name) const;
    // The first value of `name`, or "" when absent.
    std::string Get(std::string_view name) const;
    std::size_t CountOf(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return _items; }

  private:
    std::vector<std::pair<std::string, std::string>> _items;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: path and query, still percent-encoded
    std::string path;    // decoded path without the query
    HeaderList headers;
    std::string body;
    std::chrono::steady_clock::time_point arrivedAt;

    std::string Header(std::string_view name) const { return headers.Get(name); }
    bool HasHeader(std::string_view name) const { return headers.Has(name); }
    // The body parsed as JSON, or a discarded value when it is not JSON.
    nlohmann::json Json() const;
};

// What a route handler sees.
struct RouteRequest {
    std::string method;
    std::string target;
    std::string path;
    HeaderList headers;
    std::string body;
    // The parsed body of a JSON route (null when the request had no body).
    nlohmann::json json;
    // The owner of the bearer token on a protected route ("" on public routes).
    std::string subject;
    std::string token;

    // A "{name}" segment of the route pattern, percent-decoded; "" when the pattern has none.
    std::string PathParam(std::string_view name) const;
    // A decoded query value, or nullopt when the query does not carry it.
    std::optional<std::string> Query(std::string_view name) const;

    std::map<std::string, std::string, std::less<>> pathParams;
    std::multimap<std::string, std::string, std::less<>> queryParams;
};

// A body sent in chunks with a pause after each, so a client's progress can be watched (and a
// download aborted half-way). The Content-Length is exact from the start.
struct Pacing {
    std::size_t chunkBytes = 0;  // 0: all at once
    std::chrono::milliseconds pause{0};
};

// What a route handler answers. Defaults to 200 with an empty JSON object.
struct RouteReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json; charset=utf-8";
    HeaderList headers;
    Pacing pacing;

    void SetJson(const nlohmann::json& value, int statusCode = 200);
    void SetBytes(std::string bytes, std::string mediaType, int statusCode = 200);
    // {"message": text}, the error shape every route uses.
    void SetMessage(int statusCode, std::string_view text);
};

using RouteHandler = std::function<void(const RouteRequest&, RouteReply&)>;

enum class Access { Bearer, Public };
enum class BodyKind { Json, Raw };

struct RouteOptions {
    Access access = Access::Bearer;
    BodyKind body = BodyKind::Json;
};

// A reply a test puts in place of a route's own.
struct ScriptedReply {
    enum class Answer {
        Reply,            // answer (after the delay): the scripted status and body, or the route's own
        CloseConnection,  // close the connection without a byte of answer
        Hang,             // keep the connection open and never answer (until the server stops)
    };

    Answer answer = Answer::Reply;
    std::optional<int> status;  // unset: the route answers, after the delay
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    HeaderList headers;
    std::chrono::milliseconds delay{0};
    Pacing pacing;
    int times = -1;  // how many requests it answers; -1 until cleared

    static ScriptedReply Json(int status, const nlohmann::json& body);
    static ScriptedReply Bytes(int status, std::string body, std::string contentType);
    static ScriptedReply Delay(std::chrono::milliseconds delay);
    static ScriptedReply Close();
    static ScriptedReply Hang();
    ScriptedReply& Times(int count) {
        times = count;
        return *this;
    }
    ScriptedReply& After(std::chrono::milliseconds wait) {
        delay = wait;
        return *this;
    }
    ScriptedReply& Paced(std::size_t chunkBytes, std::chrono::milliseconds pause) {
        pacing = {chunkBytes, pause};
        return *this;
    }
};

// One served request, for a console log: never a header, a query or a body, so no token or code.
struct RequestLogLine {
    std::string method;
    // The path as sent, without its query; bytes outside printable ASCII as %XX.
    std::string path;
    // 0 when the connection was closed without an answer.
    int status = 0;
    // From arrival until the handler answered (a paced body may still be on its way).
    std::chrono::microseconds elapsed{0};
};

// "GET /health 200 0.4 ms"; "-" for the status of a connection closed without an answer.
std::string FormatRequestLogLine(const RequestLogLine& line);

class StandInServer {
  public:
    struct Options {
        // Where the state database lives; empty keeps the state in memory (tests).
        std::filesystem::path dataFolder;
        // 0 picks a free ephemeral port.
        int port = 0;
        // Registers every app route (RegisterAppRoutes) over the demo data (demo_data.h, read
        // when the server is built); off for a bare server that only answers what a test scripts
        // or registers.
        bool appRoutes = true;
        // How many recorded requests are kept, the newest; 0 keeps them all (a test reads them, a
        // long-running server must not grow without end).
        std::size_t recordWindow = 0;
        // Called once per answered request, on the thread that served it (so it must be thread-safe).
        std::function<void(const RequestLogLine&)> requestLog = nullptr;
        // Every one-time code issued is this one when set (scripted sign-ins type it); it still
        // expires and is good for one use.
        std::string fixedOneTimeCode = {};
    };

    StandInServer();
    explicit StandInServer(Options options);
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Binds 127.0.0.1 and starts serving on a thread of its own. Throws std::runtime_error when the
    // port cannot be bound.
    void Start();
    // Wakes delayed and hanging requests, closes open connections and joins every thread.
    void Stop();
    bool IsRunning() const;

    int port() const { return _port; }
    const Options& options() const { return _options; }
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;

    // Routes. `pattern` is a path where "{name}" stands for one segment, e.g. "/users/{id}".
    // A GET route answers HEAD as well. The last registration of a (method, pattern) wins.
    void Handle(std::string method, std::string pattern, RouteHandler handler, RouteOptions options = {});
    void Get(std::string pattern, RouteHandler handler, RouteOptions options = {});
    void Post(std::string pattern, RouteHandler handler, RouteOptions options = {});
    void Put(std::string pattern, RouteHandler handler, RouteOptions options = {});
    void Delete(std::string pattern, RouteHandler handler, RouteOptions options = {});

    // Scripts. `method` may be "*" for any; `pattern` as for routes. The newest matching script
    // with answers left is used.
    void Script(std::string method, std::string pattern, ScriptedReply reply);
    void ClearScripts();

    // Recorded requests, oldest first (the newest Options::recordWindow when that is set).
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
    std::optional<RecordedRequest> LastRequest() const;
    std::size_t RequestCount() const;
    void ClearRequests();

    // The token table: a protected route accepts a bearer token found here and tells the handler
    // whose it is. Kept in the store, so issued tokens survive a restart of the demo server.
    void AddToken(std::string_view token, std::string_view subject = {});
    void RevokeToken(std::string_view token);
    std::optional<std::string> TokenSubject(std::string_view token) const;

    StandInStore& Store() { return *_store; }

  private:
    struct Route {
        std::string method;
        std::string pattern;
        std::regex regex;
        std::vector<std::string> names;
        RouteHandler handler;
        RouteOptions options;
    };
    struct ScriptEntry {
        std::string method;
        std::regex regex;
        ScriptedReply reply;
    };

    void Serve(const httplib::Request& request, httplib::Response& response);
    std::optional<ScriptedReply> TakeScript(const std::string& method, const std::string& path);
    void Answer(const httplib::Request& request, httplib::Response& response);
    // False when the server began to stop while waiting.
    bool WaitFor(std::chrono::milliseconds delay);
    void DropConnection(const httplib::Request& request);
    void SetBody(httplib::Response& response, std::string body, const std::string& contentType,
                 Pacing pacing);

    class HttpServer;

    Options _options;
    std::unique_ptr<StandInStore> _store;
    std::unique_ptr<HttpServer> _server;
    std::thread _thread;
    std::atomic<bool> _listenDone{false};
    int _port = 0;

    mutable std::mutex _mutex;  // routes, scripts and records
    std::vector<Route> _routes;
    std::vector<ScriptEntry> _scripts;
    std::deque<RecordedRequest> _requests;

    std::mutex _handlerMutex;  // one route handler at a time

    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    bool _stopping = false;
};

}  // namespace standin
