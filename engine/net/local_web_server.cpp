/*
 * Serves GET handlers, an event stream and a JSON inbox through httplib, whose threads run the
 * request callbacks while the owner publishes and drains from its own. The routes are filled
 * before Start, because the callbacks read them without a lock. Publish puts each frame into the
 * listeners' queues and wakes the streams, which swap their queue out and write it unlocked. Posts
 * go the other way, from a callback into the inbox that TakePosts empties. One mutex guards
 * queues, retained frames, inbox and stop flag, and Stop raises that flag before it joins, so that
 * waiting streams end.
 */
#include "engine/net/local_web_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr auto kKeepAliveComment = std::chrono::seconds(5);

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Matches whole path segments: "/a" takes "/a" and "/a/b" but not "/ab", where a 'b' follows the
// prefix. The size comparison comes first and keeps the index in range.
bool UnderPrefix(std::string_view path, std::string_view prefix) {
    if (!StartsWith(path, prefix)) return false;
    return path.size() == prefix.size() || prefix.ends_with('/') || path[prefix.size()] == '/';
}

bool IsJsonMediaType(std::string_view type) {
    const auto end = type.find(';');
    // Without a ';' the end is npos and the whole text is kept. "application/json ; charset=utf-8"
    // is cut to "application/json " and then loses its trailing space.
    std::string_view bare = type.substr(0, end);
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    return bare == "application/json";
}

}  // namespace

// Frames that one open stream has still to write, guarded by the server's _mutex. The stream's
// callbacks share ownership, so the queue lives as long as they do.
struct LocalWebServer::Listener {
    std::deque<std::string> queue;
};

class LocalWebServer::Server : public httplib::Server {};

// Defined here, where Server is a complete type, because unique_ptr needs that to destroy it.
LocalWebServer::LocalWebServer() = default;

LocalWebServer::~LocalWebServer() {
    Stop();
}

void LocalWebServer::Get(std::string prefix, GetHandler handler) {
    // Registering a prefix again replaces its handler.
    _gets[std::move(prefix)] = std::move(handler);
}

void LocalWebServer::AcceptPosts(std::string path) {
    _postPaths.push_back(std::move(path));
}

void LocalWebServer::StreamAt(std::string path) {
    _streamPath = std::move(path);
}

bool LocalWebServer::IsLoopbackPeer(std::string_view address) {
    if (address == "::1") return true;
    if (StartsWith(address, "::ffff:")) address.remove_prefix(7);
    return StartsWith(address, "127.") && address.find(':') == std::string_view::npos;
}

bool LocalWebServer::IsLocalHost(std::string_view host, int port) {
    std::string_view name = host;
    std::string_view portText;
    // An IPv6 address has colons of its own, so the port is looked for after the bracket:
    // "[::1]:8080" gives "[::1]" and ":8080".
    if (StartsWith(host, "[")) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        name = host.substr(0, close + 1);
        portText = host.substr(close + 1);
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        portText = host.substr(colon);
    }
    if (name != "127.0.0.1" && name != "localhost" && name != "[::1]") return false;
    // portText keeps its colon, hence the ":" in the comparison.
    return portText.empty() || portText == ":" + std::to_string(port);
}

std::string LocalWebServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/";
}

std::string LocalWebServer::Frame(std::string_view event, std::string_view data) {
    std::string frame;
    // 16 is the fixed text around one data line: "event: " 7, "data: " 6 and three line breaks.
    frame.reserve(event.size() + data.size() + 16);
    frame.append("event: ").append(event).append("\n");
    // A line break inside the data would end the event early: each line is a data line of its own.
    std::size_t start = 0;
    for (;;) {
        const auto end = data.find('\n', start);
        // On the last line end is npos, and substr cuts the oversized count to what remains. Empty
        // data still gives one empty data line.
        frame.append("data: ").append(data.substr(start, end - start)).append("\n");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The blank line is what makes the browser deliver the event.
    frame.append("\n");
    return frame;
}

void LocalWebServer::Publish(std::string_view event, std::string_view data, std::string_view retainKey) {
    std::string frame = Frame(event, data);
    {
        // Queues and retained frames change under one lock, and Subscribe copies and joins under
        // the same one. A retained event published meanwhile thus reaches a new listener once, by
        // either way.
        std::lock_guard lock(_mutex);
        for (const auto& listener : _listeners) {
            if (listener->queue.size() >= kMaxQueuedEvents) listener->queue.pop_front();
            listener->queue.push_back(frame);
        }
        if (!retainKey.empty()) {
            bool replaced = false;
            for (auto& [key, kept] : _retained) {
                if (key != retainKey) continue;
                // Overwriting in place keeps the key's position in the replay order.
                kept = frame;
                replaced = true;
                break;
            }
            if (!replaced) _retained.emplace_back(std::string(retainKey), std::move(frame));
        }
    }
    _wake.notify_all();
}

void LocalWebServer::ClearRetained() {
    std::lock_guard lock(_mutex);
    _retained.clear();
}

std::size_t LocalWebServer::listenerCount() const {
    std::lock_guard lock(_mutex);
    return _listeners.size();
}

std::vector<WebPost> LocalWebServer::TakePosts() {
    std::lock_guard lock(_mutex);
    std::vector<WebPost> posts(std::make_move_iterator(_posts.begin()),
                               std::make_move_iterator(_posts.end()));
    // Moving left emptied elements behind, which still have to be removed.
    _posts.clear();
    return posts;
}

std::shared_ptr<LocalWebServer::Listener> LocalWebServer::Subscribe() {
    auto listener = std::make_shared<Listener>();
    std::lock_guard lock(_mutex);
    for (const auto& [key, frame] : _retained) listener->queue.push_back(frame);
    _listeners.push_back(listener);
    return listener;
}

void LocalWebServer::Unsubscribe(const std::shared_ptr<Listener>& listener) {
    std::lock_guard lock(_mutex);
    std::erase(_listeners, listener);
}

bool LocalWebServer::Start(int port) {
    // A second Start changes nothing, even when it asks for another port.
    if (_server) return true;
    // A tab that closes mid-write must not end the app.
    std::signal(SIGPIPE, SIG_IGN);
    {
        std::lock_guard lock(_mutex);
        // Stop leaves the flag set; without this, streams would end at once after a restart.
        _stopping = false;
    }
    _server = std::make_unique<Server>();
    _server->set_tcp_nodelay(true);
    // Idle connections end soon, so Stop does not wait long for their threads.
    _server->set_keep_alive_timeout(1);
    _server->set_payload_max_length(kMaxPostBytes);

    // Runs before routing: Handled ends the request with this 403, Unhandled lets it go on. A
    // missing Host header reads as an empty string, which IsLocalHost refuses.
    _server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const std::string host = request.get_header_value("Host");
        if (IsLoopbackPeer(request.remote_addr) && IsLocalHost(host, _port))
            return httplib::Server::HandlerResponse::Unhandled;
        Log::Warning("web front end: refused a request from " + request.remote_addr + " for host \"" + host +
                     "\"");
        response.status = 403;
        response.set_content("refused\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });

    _server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Checked before the prefixes, since a handler on "/" would otherwise take the stream's
        // path too.
        if (!_streamPath.empty() && request.path == _streamPath) {
            auto listener = Subscribe();
            response.set_header("Cache-Control", "no-store");
            // httplib calls the provider again and again: true keeps the stream open, false ends
            // it.
            response.set_chunked_content_provider(
                "text/event-stream",
                [this, listener](std::size_t, httplib::DataSink& sink) {
                    std::unique_lock lock(_mutex);
                    // The wait gives up the lock, and its predicate is tested first, so an event
                    // queued before the wait began is not slept through.
                    _wake.wait_for(lock, kKeepAliveComment,
                                   [&] { return _stopping || !listener->queue.empty(); });
                    if (_stopping) return false;
                    std::deque<std::string> frames;
                    frames.swap(listener->queue);
                    // Writing to a slow browser without the lock keeps Publish and the other
                    // streams moving.
                    lock.unlock();
                    if (frames.empty()) return sink.write(": idle\n\n", 9);
                    for (const auto& frame : frames)
                        if (!sink.write(frame.data(), frame.size())) return false;
                    return true;
                },
                [this, listener](bool) { Unsubscribe(listener); });
            return;
        }
        // The map is sorted in descending order, so "/three/" comes before "/" and the first match
        // is the longest.
        for (const auto& [prefix, handler] : _gets) {
            if (!UnderPrefix(request.path, prefix)) continue;
            WebReply reply = handler(request.path);
            response.status = reply.status;
            response.set_header("Cache-Control", "no-store");
            response.set_content(std::move(reply.body), reply.contentType.c_str());
            return;
        }
        response.status = 404;
        response.set_content("not found\n", "text/plain; charset=utf-8");
    });

    _server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        bool accepted = false;
        // Posts need the exact path; there is no prefix matching as for GET.
        for (const auto& path : _postPaths) accepted = accepted || request.path == path;
        if (!accepted) {
            response.status = 404;
            return;
        }
        if (!IsJsonMediaType(request.get_header_value("Content-Type"))) {
            Log::Warning("web front end: refused a post to " + request.path +
                         " that is not application/json");
            response.status = 415;
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _posts.push_back({request.path, request.body});
        }
        response.status = 204;
    });

    // Set before the listening thread starts, because the host check reads _port on server
    // threads. Either kind of bind failure gives -1.
    _port = port == 0 ? _server->bind_to_any_port("127.0.0.1")
                      : (_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (_port <= 0) {
        Log::Error("web front end: cannot listen on 127.0.0.1:" + std::to_string(port));
        // Dropping the server lets Start be tried again and makes Stop return at once.
        _server.reset();
        _port = 0;
        return false;
    }
    _listenDone = false;
    _thread = std::thread([this] {
        _server->listen_after_bind();
        // Also set when listening fails; otherwise the loop below would never end.
        _listenDone = true;
    });
    // stop() does nothing before the listener has entered its loop (or given up).
    while (!_server->is_running() && !_listenDone) std::this_thread::yield();
    _running = true;
    return true;
}

void LocalWebServer::Stop() {
    if (!_server) return;
    {
        // Set under the mutex, so a stream between its test and its sleep cannot miss the wake-up.
        // The lock must be gone before the join, since ending streams take it in Unsubscribe.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _server->stop();
    // The thread uses _server, so it is joined before the reset.
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _running = false;
    std::lock_guard lock(_mutex);
    _listeners.clear();
}

}  // namespace engine
