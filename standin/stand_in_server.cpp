#include "standin/stand_in_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <system_error>

#include "standin/app_routes.h"
#include "standin/demo_data.h"

namespace standin {

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts keep negative char values away from std::tolower, where they are undefined.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// Turns "%41" into 'A' (4 * 16 + 1 = 65). An escape that is cut short or has a non-hex digit is
// copied as it stands, so "%4" and "%zz" come out unchanged, and so does '+'.
std::string PercentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex(text[i + 1]);
            int low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// "/users/{id}/x" -> ^/users/([^/]+)/x$ with the names in order.
std::regex CompilePattern(const std::string& pattern, std::vector<std::string>& names) {
    std::string expression = "^";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{') {
            auto close = pattern.find('}', i);
            // Handle() and Script() compile the pattern before they touch their lists, so this
            // throw leaves the server's routes and scripts as they were.
            if (close == std::string::npos)
                throw std::invalid_argument("route pattern with an open '{': " + pattern);
            names.push_back(pattern.substr(i + 1, close - i - 1));
            expression += "([^/]+)";
            i = close;
            continue;
        }
        // Regex characters in the literal part are escaped, so the dot in "/a.json" matches a dot
        // and nothing else.
        if (std::string_view(".^$|()[]*+?\\").find(c) != std::string_view::npos) expression.push_back('\\');
        expression.push_back(c);
    }
    expression += "$";
    return std::regex(expression);
}

// httplib adds the peer and local addresses to the header map; they were never sent.
bool IsPseudoHeader(std::string_view name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// For "application/json; charset=utf-8" the semicolon is at 16, which leaves "application/json".
// Without a semicolon find gives npos and substr keeps the whole text. A missing header arrives as
// "" and is not JSON.
bool IsJsonMediaType(std::string_view contentType) {
    auto semicolon = contentType.find(';');
    return EqualsIgnoreCase(Trim(contentType.substr(0, semicolon)), "application/json");
}

// The path stays percent-encoded, so that an encoded slash (%2F) inside a segment does not split
// it when a route or script pattern is matched.
std::string RawPath(const std::string& target) {
    return target.substr(0, target.find('?'));
}

// Connected sockets of this process whose local end is `localPort` (and whose peer is
// `peerPort`, when given). cpp-httplib hands a handler no socket, so a handler that must drop its
// connection, and Stop() that must end idle keep-alive connections, find them this way.
void ShutdownConnections(int localPort, std::optional<int> peerPort) {
    // With an error code the iterator does not throw when the folder cannot be opened; it starts
    // at the end and no connection is touched.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = 0;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        // Most kinds of descriptor are not IPv4 sockets: getsockname fails on files and pipes, and
        // the family check skips other sockets.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
            continue;
        // A client in the same process has the server's port as its peer, not as its local end, so
        // its own socket is passed over here.
        if (ntohs(local.sin_port) != localPort) continue;
        sockaddr_in peer{};
        length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;  // the listener
        // All connections of the server share the local port; the peer's port picks out one of
        // them. The socket is then shut down and not closed, because httplib still owns the
        // descriptor and a closed number could be reused under it.
        if (peerPort && ntohs(peer.sin_port) != *peerPort) continue;
        ::shutdown(fd, SHUT_RDWR);
    }
}

// cpp-httplib's own pool has a fixed number of threads and each holds a keep-alive connection for
// seconds; a hundred clients at once would queue behind a handful of idle connections. This one
// grows a thread whenever no idle thread is waiting, so every connection is served at once. A thread
// beyond the first few that stays idle for a while ends, so a burst leaves no threads behind.
class GrowingThreadPool : public httplib::TaskQueue {
  public:
    static constexpr std::size_t kKept = 8;
    static constexpr std::chrono::seconds kIdleEnd{10};

    ~GrowingThreadPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(_mutex);
        JoinEnded();
        _tasks.push_back(std::move(fn));
        // A notified thread counts as idle until it really wakes, so the test compares with the
        // queue length and not with zero. With two idle threads and three tasks queued, 2 < 3
        // starts a new thread.
        if (_idle < _tasks.size()) {
            const std::uint64_t id = ++_nextId;
            // The new thread first needs _mutex, which is held here, so its map entry is complete
            // before Work does anything.
            _threads.emplace(id, std::thread([this, id] { Work(id); }));
        } else {
            _wake.notify_one();
        }
    }

    // May be called twice, as the destructor calls it too; the second call returns at once. The
    // lock is released before the joins because the workers need it to leave Work. Tasks still
    // queued are run first, since a worker ends only when it finds the queue empty.
    void shutdown() override {
        {
            std::lock_guard lock(_mutex);
            if (_stopped) return;
            _stopped = true;
        }
        _wake.notify_all();
        // No thread is added or removed once stopped, so the list is stable here.
        for (auto& [id, thread] : _threads)
            if (thread.joinable()) thread.join();
    }

  private:
    void Work(std::uint64_t id) {
        std::unique_lock lock(_mutex);
        for (;;) {
            ++_idle;
            // wait_for returns the state of the condition, not whether time ran out. So woken is
            // false only when the queue is empty and the pool has not been stopped.
            const bool woken = _wake.wait_for(lock, kIdleEnd, [this] { return _stopped || !_tasks.empty(); });
            --_idle;
            // Ended threads stay in _threads until they are joined, so they are subtracted to get
            // the live ones. With 12 entries and 3 ended, 9 > 8 lets this thread go; the next one
            // sees 12 - 4 = 8 and stays. A thread cannot join itself, so it leaves its id for
            // JoinEnded.
            if (!woken && !_stopped && _threads.size() - _ended.size() > kKept) {
                _ended.push_back(id);
                return;
            }
            // No task after a timeout means this is one of the kept threads, which waits again. No
            // task after a wake-up means the pool was stopped.
            if (_tasks.empty()) {
                if (!woken) continue;
                return;
            }
            auto task = std::move(_tasks.front());
            _tasks.pop_front();
            // A task can last as long as its connection. Holding the lock while it runs would
            // block enqueue and the other workers.
            lock.unlock();
            task();
            lock.lock();
        }
    }

    // Joins the threads that ended; called with the lock held, and each has let go of it.
    void JoinEnded() {
        for (std::uint64_t id : _ended) {
            auto found = _threads.find(id);
            if (found == _threads.end()) continue;
            found->second.join();
            _threads.erase(found);
        }
        _ended.clear();
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    // Keyed by id so that a worker can name its own entry when it ends. Entries are erased only in
    // JoinEnded, after the join.
    std::map<std::uint64_t, std::thread> _threads;
    std::vector<std::uint64_t> _ended;
    std::uint64_t _nextId = 0;
    // Threads now inside the wait in Work. Like the other members it is read and changed under
    // _mutex.
    std::size_t _idle = 0;
    bool _stopped = false;
};

}  // namespace

// cpp-httplib listens with a backlog of 5: a hundred clients connecting at once would see most
// SYNs dropped and retried a second later. Listening again on the bound socket widens it.
class StandInServer::HttpServer : public httplib::Server {
  public:
    // The listening socket is a protected member of httplib::Server, hence the subclass. It has to
    // be bound already, so Start() calls this after the bind.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

// ---- headers, requests, replies ----

bool HeaderList::Has(std::string_view name) const {
    return CountOf(name) > 0;
}

std::string HeaderList::Get(std::string_view name) const {
    for (const auto& [key, value] : _items)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

std::size_t HeaderList::CountOf(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(
        _items.begin(), _items.end(), [&](const auto& item) { return EqualsIgnoreCase(item.first, name); }));
}

nlohmann::json RecordedRequest::Json() const {
    // The last argument turns parse exceptions off, so malformed text yields the discarded value.
    return nlohmann::json::parse(body, nullptr, false);
}

std::string RouteRequest::PathParam(std::string_view name) const {
    auto found = pathParams.find(name);
    return found == pathParams.end() ? std::string() : found->second;
}

// Tells "?q=", which gives an empty string, from a query without q, which gives nullopt. PathParam
// returns "" in both of its cases.
std::optional<std::string> RouteRequest::Query(std::string_view name) const {
    auto found = queryParams.find(name);
    if (found == queryParams.end()) return std::nullopt;
    return found->second;
}

// Bytes that are not valid UTF-8 are replaced instead of making dump throw. Answer relies on this
// when it reports an exception's text through SetMessage from its catch block.
void RouteReply::SetJson(const nlohmann::json& value, int statusCode) {
    status = statusCode;
    // Persian texts go out as UTF-8, not as \u escapes.
    body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    contentType = "application/json; charset=utf-8";
}

void RouteReply::SetBytes(std::string bytes, std::string mediaType, int statusCode) {
    status = statusCode;
    body = std::move(bytes);
    contentType = std::move(mediaType);
}

void RouteReply::SetMessage(int statusCode, std::string_view text) {
    SetJson(nlohmann::json{{"message", text}}, statusCode);
}

ScriptedReply ScriptedReply::Json(int status, const nlohmann::json& body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

ScriptedReply ScriptedReply::Bytes(int status, std::string body, std::string contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

// The status stays unset, which is what makes Serve go on to the route after waiting. Json and
// Bytes set one and so replace the route's answer.
ScriptedReply ScriptedReply::Delay(std::chrono::milliseconds delay) {
    ScriptedReply reply;
    reply.delay = delay;
    return reply;
}

// Serve looks at the answer kind before the status, so the unset status does not lead to the route
// here or in Hang. A delay added with After() still passes first.
ScriptedReply ScriptedReply::Close() {
    ScriptedReply reply;
    reply.answer = Answer::CloseConnection;
    return reply;
}

ScriptedReply ScriptedReply::Hang() {
    ScriptedReply reply;
    reply.answer = Answer::Hang;
    return reply;
}

// ---- request log ----

namespace {

// Keeps a log entry on one line whatever the client sent: a space becomes "%20" and the byte 0xE2
// becomes "%E2". The loop variable is unsigned so that bytes from 0x80 up give valid indexes into
// kHex. A '%' already in the path is kept, so existing escapes are not encoded twice.
std::string LoggablePath(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string path;
    for (unsigned char c : target) {
        if (c > 0x20 && c < 0x7f) {
            path.push_back(static_cast<char>(c));
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            path += {'%', kHex[c >> 4], kHex[c & 0xf]};
        }
    }
    return path;
}

}  // namespace

std::string FormatRequestLogLine(const RequestLogLine& line) {
    char millis[32];
    // The count is in microseconds: 412 becomes 0.412 and prints as "0.4".
    std::snprintf(millis, sizeof(millis), "%.1f", static_cast<double>(line.elapsed.count()) / 1000.0);
    // A connection closed without an answer has no status.
    const std::string status = line.status > 0 ? std::to_string(line.status) : std::string("-");
    return line.method + " " + line.path + " " + status + " " + millis + " ms";
}

// ---- server ----

StandInServer::StandInServer() : StandInServer(Options{}) {}

StandInServer::StandInServer(Options options) : _options(std::move(options)) {
    if (!_options.dataFolder.empty()) {
        std::filesystem::create_directories(_options.dataFolder);
        // The store is created before any route is registered, because Store() dereferences this
        // pointer and the routes receive a reference to the server.
        _store = std::make_unique<StandInStore>(_options.dataFolder / "standin.sqlite");
    } else {
        _store = std::make_unique<StandInStore>();
    }
    if (_options.appRoutes) {
        // Read before the first route needs it, so a broken data folder stops the server here.
        LoadDemoData();
        RegisterAppRoutes(*this);
    }
}

// The serving threads use the members, so they must have ended before those are destroyed. Stop()
// returns at once when the server is not started.
StandInServer::~StandInServer() {
    Stop();
}

void StandInServer::Start() {
    if (_server) throw std::logic_error("the stand-in server is already started");
    // A client that hangs up early must not kill the process when a worker writes to its socket.
    std::signal(SIGPIPE, SIG_IGN);
    {
        // Stop() leaves the flag set. Without this reset a restarted server would treat each delay
        // as cut short and drop the connection.
        std::lock_guard lock(_stopMutex);
        _stopping = false;
    }
    _server = std::make_unique<HttpServer>();
    // httplib takes ownership of the pool and deletes it when its listening loop ends.
    _server->new_task_queue = [] { return new GrowingThreadPool(); };
    _server->set_tcp_nodelay(true);
    // Clients keep their connections for many requests, as they would with a real backend.
    _server->set_keep_alive_max_count(100);
    // Address reuse lets the demo restart on its port at once; port sharing (httplib's default
    // adds it) would let a second server take half of the first one's connections.
    _server->set_socket_options([](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // The same entry for every method: routing, scripting and records are ours.
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        const auto arrived = std::chrono::steady_clock::now();
        Serve(request, response);
        if (_options.requestLog) {
            RequestLogLine line;
            line.method = request.method;
            line.path = LoggablePath(request.target);
            line.status = response.status;
            line.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - arrived);
            _options.requestLog(line);
        }
    };
    // httplib sends HEAD through its GET handlers, so HEAD reaches serve without a line of its
    // own. The pattern takes any path; the real matching is done in TakeScript and Answer.
    _server->Get(".*", serve);
    _server->Post(".*", serve);
    _server->Put(".*", serve);
    _server->Patch(".*", serve);
    _server->Delete(".*", serve);
    _server->Options(".*", serve);

    if (_options.port == 0) {
        _port = _server->bind_to_any_port("127.0.0.1");
    } else {
        _port = _server->bind_to_port("127.0.0.1", _options.port) ? _options.port : -1;
    }
    if (_port > 0) _server->WidenBacklog();
    if (_port <= 0) {
        // Without this reset IsRunning() would report true, a second Start() would be refused, and
        // Stop() would wait for a listener that was never launched.
        _server.reset();
        _port = 0;
        throw std::runtime_error("the stand-in server cannot listen on 127.0.0.1:" +
                                 std::to_string(_options.port));
    }
    // Cleared before the thread exists. A value left from an earlier run would let Stop() go past
    // its wait too early, and clearing it later could wipe out what the new thread has set.
    _listenDone = false;
    _thread = std::thread([this] {
        _server->listen_after_bind();
        _listenDone = true;
    });
}

// Must not be called from a handler: the join below waits for the workers, and the calling thread
// would be one of them. After it returns, Start() may be called again.
void StandInServer::Stop() {
    if (!_server) return;
    {
        // The flag changes under the mutex so that a waiter which has just checked it and is about
        // to sleep cannot miss the notification.
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    _stopSignal.notify_all();
    // stop() does nothing before the listener has entered its loop, so wait until it has (or gave up).
    while (!_server->is_running() && !_listenDone) std::this_thread::yield();
    _server->stop();
    // Idle keep-alive connections hold their workers in a read. Shutting the sockets down ends
    // those reads, so the join need not wait for the keep-alive timeout.
    ShutdownConnections(_port, std::nullopt);
    if (_thread.joinable()) _thread.join();
    _server.reset();
}

bool StandInServer::IsRunning() const {
    return _server != nullptr;
}

// The port is 0 until a successful Start(). Stop() does not clear it, so afterwards this still
// names the last address.
std::string StandInServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void StandInServer::Handle(std::string method, std::string pattern, RouteHandler handler,
                           RouteOptions options) {
    Route route;
    // Compiled before the pattern is moved into the route below, and outside the lock. The call
    // also fills route.names in the order of the capture groups.
    route.regex = CompilePattern(pattern, route.names);
    route.method = std::move(method);
    route.pattern = std::move(pattern);
    route.handler = std::move(handler);
    route.options = options;
    std::lock_guard lock(_mutex);
    // Replacing a route also makes it the newest, and Answer searches from the newest back. With
    // "/users/{id}" and then "/users/me" registered, "/users/me" goes to the second; registering
    // "/users/{id}" again would put it in front.
    std::erase_if(_routes,
                  [&](const Route& r) { return r.method == route.method && r.pattern == route.pattern; });
    _routes.push_back(std::move(route));
}

void StandInServer::Get(std::string pattern, RouteHandler handler, RouteOptions options) {
    Handle("GET", std::move(pattern), std::move(handler), options);
}
void StandInServer::Post(std::string pattern, RouteHandler handler, RouteOptions options) {
    Handle("POST", std::move(pattern), std::move(handler), options);
}
void StandInServer::Put(std::string pattern, RouteHandler handler, RouteOptions options) {
    Handle("PUT", std::move(pattern), std::move(handler), options);
}
void StandInServer::Delete(std::string pattern, RouteHandler handler, RouteOptions options) {
    Handle("DELETE", std::move(pattern), std::move(handler), options);
}

// Scripts with the same pattern pile up instead of replacing each other. After a lasting 500 and
// then a 503 with Times(2), two requests get 503 and the following ones 500. Placeholder names are
// dropped, as a script has no use for them.
void StandInServer::Script(std::string method, std::string pattern, ScriptedReply reply) {
    std::vector<std::string> names;
    ScriptEntry entry{std::move(method), CompilePattern(pattern, names), std::move(reply)};
    std::lock_guard lock(_mutex);
    _scripts.push_back(std::move(entry));
}

void StandInServer::ClearScripts() {
    std::lock_guard lock(_mutex);
    _scripts.clear();
}

// Returns copies made under the lock, so a caller can go through them while new requests are being
// recorded.
std::vector<RecordedRequest> StandInServer::Requests() const {
    std::lock_guard lock(_mutex);
    return {_requests.begin(), _requests.end()};
}

// Compares with the decoded path without its query, and exactly: "/a b" finds a request sent as
// "/a%20b?x=1".
std::vector<RecordedRequest> StandInServer::RequestsTo(std::string_view path) const {
    std::lock_guard lock(_mutex);
    std::vector<RecordedRequest> matching;
    for (const auto& request : _requests)
        if (request.path == path) matching.push_back(request);
    return matching;
}

std::optional<RecordedRequest> StandInServer::LastRequest() const {
    std::lock_guard lock(_mutex);
    if (_requests.empty()) return std::nullopt;
    return _requests.back();
}

// Counts the records kept, so with a record window it stops growing at that size.
std::size_t StandInServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void StandInServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

namespace {
constexpr std::string_view kTokenTable = "tokens";
}

void StandInServer::AddToken(std::string_view token, std::string_view subject) {
    if (token.empty()) throw std::invalid_argument("an empty bearer token");
    _store->Put(kTokenTable, token, subject);
}

void StandInServer::RevokeToken(std::string_view token) {
    _store->Remove(kTokenTable, token);
}

std::optional<std::string> StandInServer::TokenSubject(std::string_view token) const {
    // AddToken refuses an empty token as well, so an Authorization header with nothing after the
    // scheme never names a user.
    if (token.empty()) return std::nullopt;
    return _store->Get(kTokenTable, token);
}

std::optional<ScriptedReply> StandInServer::TakeScript(const std::string& method, const std::string& path) {
    std::lock_guard lock(_mutex);
    for (auto it = _scripts.rbegin(); it != _scripts.rend(); ++it) {
        bool methodMatches =
            it->method == "*" || it->method == method || (method == "HEAD" && it->method == "GET");
        // A used-up script stays in the list with times at 0 and is passed over until
        // ClearScripts() removes it.
        if (!methodMatches || it->reply.times == 0 || !std::regex_match(path, it->regex)) continue;
        // Negative values are left alone and so never run out. Counting down under the lock means
        // that of several requests arriving together only one gets a Times(1) script.
        if (it->reply.times > 0) --it->reply.times;
        return it->reply;
    }
    return std::nullopt;
}

bool StandInServer::WaitFor(std::chrono::milliseconds delay) {
    std::unique_lock lock(_stopMutex);
    // wait_for yields true when the server is stopping, hence the negation. If it is stopping
    // already, this returns false without waiting.
    return !_stopSignal.wait_for(lock, delay, [this] { return _stopping; });
}

// httplib still tries to write a response after Serve returns. The write fails on the shut-down
// socket, and the process survives it because Start() ignores SIGPIPE.
void StandInServer::DropConnection(const httplib::Request& request) {
    ShutdownConnections(_port, request.remote_port);
}

void StandInServer::SetBody(httplib::Response& response, std::string body, const std::string& contentType,
                            Pacing pacing) {
    // These statuses carry no body; bytes sent anyway would be read as the start of the next answer
    // on a kept-alive connection.
    if ((response.status >= 100 && response.status < 200) || response.status == 204 || response.status == 304)
        return;
    if (pacing.chunkBytes == 0 || body.size() <= pacing.chunkBytes) {
        response.set_content(body, contentType);
        return;
    }
    // httplib calls the provider after SetBody has returned, so the body is held by a shared
    // pointer that lives as long as the callback.
    auto shared = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(
        shared->size(), contentType,
        [this, shared, pacing](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // A 10-byte body in chunks of 4 goes out as 4, 4 and 2, with a pause after the first
            // two. httplib calls again with the new offset until the full length is written;
            // returning false breaks off the transfer.
            std::size_t count = std::min(pacing.chunkBytes, shared->size() - offset);
            if (!sink.write(shared->data() + offset, count)) return false;
            // A stopping server ends the body early instead of pacing on.
            if (offset + count < shared->size()) return WaitFor(pacing.pause);
            return true;
        });
}

void StandInServer::Serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record;
    record.method = request.method;
    record.target = request.target;
    record.path = request.path;
    for (const auto& [name, value] : request.headers)
        if (!IsPseudoHeader(name)) record.headers.Add(name, value);
    record.body = request.body;
    record.arrivedAt = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(record);
        // One record was added, so removing at most one is enough to keep the window.
        if (_options.recordWindow > 0 && _requests.size() > _options.recordWindow) _requests.pop_front();
    }

    // Takes the path as sent, unlike RequestsTo(), so a script pattern has to match the
    // percent-encoded form.
    auto script = TakeScript(request.method, RawPath(request.target));
    if (script) {
        if (script->delay.count() > 0 && !WaitFor(script->delay)) {
            DropConnection(request);
            return;
        }
        if (script->answer == ScriptedReply::Answer::CloseConnection) {
            DropConnection(request);
            return;
        }
        if (script->answer == ScriptedReply::Answer::Hang) {
            std::unique_lock lock(_stopMutex);
            // The condition is checked before sleeping, so a request that gets here after Stop()
            // has set the flag does not wait at all.
            _stopSignal.wait(lock, [this] { return _stopping; });
            lock.unlock();
            DropConnection(request);
            return;
        }
        // Without a status the script was only a delay, and control falls through to the route.
        if (script->status) {
            response.status = *script->status;
            for (const auto& [name, value] : script->headers.Items()) response.set_header(name, value);
            SetBody(response, script->body, script->contentType, script->pacing);
            return;
        }
    }
    Answer(request, response);
}

void StandInServer::Answer(const httplib::Request& request, httplib::Response& response) {
    RouteReply reply;
    // Sends whatever reply holds at that moment. Each way out of Answer calls it once, since it
    // moves the body away.
    auto deliver = [&] {
        // The status must be set before SetBody, which reads it to decide whether a body may be
        // sent.
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers.Items()) response.set_header(name, value);
        SetBody(response, std::move(reply.body), reply.contentType, reply.pacing);
    };

    RouteRequest routed;
    routed.method = request.method;
    routed.target = request.target;
    routed.path = request.path;
    for (const auto& [name, value] : request.headers)
        if (!IsPseudoHeader(name)) routed.headers.Add(name, value);
    routed.body = request.body;
    for (const auto& [name, value] : request.params) routed.queryParams.emplace(name, value);

    const std::string rawPath = RawPath(request.target);
    RouteHandler handler;
    RouteOptions options;
    bool pathKnown = false;
    {
        std::lock_guard lock(_mutex);
        for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
            std::smatch match;
            if (!std::regex_match(rawPath, match, it->regex)) continue;
            // The search goes on after a path match with the wrong method, because another route
            // may have the same path. If none fits, this flag makes the answer 405 instead of 404.
            pathKnown = true;
            if (it->method != request.method && !(request.method == "HEAD" && it->method == "GET")) continue;
            // match[0] is the whole path, so the first name belongs to match[1]. Decoding comes
            // after matching, so "/users/a%2Fb" gives the single value "a/b".
            for (std::size_t i = 0; i < it->names.size(); ++i)
                routed.pathParams[it->names[i]] = PercentDecode(match[i + 1].str());
            // Handler and options are copied so that the lock can go before the handler runs. A
            // handler can then call Handle() or Script(), which take the same lock, without a
            // deadlock.
            handler = it->handler;
            options = it->options;
            break;
        }
    }
    if (!handler) {
        reply.SetMessage(pathKnown ? 405 : 404, pathKnown ? "method not allowed" : "not found");
        deliver();
        return;
    }

    // The token is checked before the body, so a caller without a valid one gets 401 even when the
    // JSON is broken as well.
    if (options.access == Access::Bearer) {
        std::string authorization = routed.headers.Get("Authorization");
        constexpr std::string_view scheme = "bearer ";
        std::optional<std::string> subject;
        // The scheme with its blank is 7 characters long, so "Bearer abc" (10) passes and leaves
        // "abc", while a bare "Bearer " is not looked up.
        if (authorization.size() > scheme.size() &&
            EqualsIgnoreCase(std::string_view(authorization).substr(0, scheme.size()), scheme)) {
            routed.token = Trim(std::string_view(authorization).substr(scheme.size()));
            subject = TokenSubject(routed.token);
        }
        // Only a missing value means refusal; an empty subject, the default of AddToken, is not
        // one in itself.
        if (!subject) {
            reply.SetMessage(401, "unauthorized");
            deliver();
            return;
        }
        routed.subject = *subject;
    }

    // An empty body skips both checks and leaves json null, so a handler that needs fields has to
    // test for them itself.
    if (options.body == BodyKind::Json && !routed.body.empty()) {
        if (!IsJsonMediaType(routed.headers.Get("Content-Type"))) {
            reply.SetMessage(415, "unsupported media type");
            deliver();
            return;
        }
        routed.json = nlohmann::json::parse(routed.body, nullptr, false);
        if (routed.json.is_discarded()) {
            reply.SetMessage(400, "unreadable json");
            deliver();
            return;
        }
    }

    try {
        // The lock covers the handler alone and is released before the catch block and deliver(),
        // so sending a reply does not hold up other handlers.
        std::lock_guard lock(_handlerMutex);
        handler(routed, reply);
    } catch (const std::exception& e) {
        // Replaces status, body and content type; headers and pacing the handler had already set
        // stay in the reply.
        reply.SetMessage(500, e.what());
    }
    deliver();
}

}  // namespace standin
