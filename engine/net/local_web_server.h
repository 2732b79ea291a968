// LocalWebServer: a small HTTP server for a page in a browser on this machine (the browser front
// end): files and answers by path, a server-sent-events stream, and posted bodies handed to the
// main thread.
//
// Rules it keeps:
// - It listens on 127.0.0.1 only, so no other host can connect. A request from a peer outside the
//   loopback range, or naming another host in its Host header (a page elsewhere that had its name
//   point here), is refused with 403 and a warning, before any handler sees it.
// - A posted body must be "application/json": a page of another origin cannot send that without
//   asking first, and nothing here answers such a question, so only the page this server gave out
//   can post.
// - Handlers run on the server's threads; the owner keeps its own state thread-safe. Posted bodies
//   wait in an inbox that the main thread drains (TakePosts), so the app sees them between frames.
// - The event stream sends, to each new listener, the retained events (the newest per key, in the
//   order their keys were first retained), then every event published after it connected. A
//   listener that falls behind by more than kMaxQueuedEvents loses the oldest of them. An idle
//   stream sends a comment line every few seconds so a closed browser tab is noticed.
// - Stop wakes every stream and joins every thread; the destructor stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

struct WebReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

struct WebPost {
    std::string path;
    std::string body;
};

class LocalWebServer {
  public:
    static constexpr std::size_t kMaxQueuedEvents = 256;
    static constexpr std::size_t kMaxPostBytes = 64 * 1024;

    // Called on a server thread with the request's decoded path (no query).
    using GetHandler = std::function<WebReply(const std::string& path)>;

    LocalWebServer();
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // Register before Start. A GET of a path under `prefix` (exact, or prefix + "/...") goes to the
    // handler; the longest prefix wins.
    void Get(std::string prefix, GetHandler handler);
    // Bodies posted to `path` go to the inbox.
    void AcceptPosts(std::string path);
    // The event stream's path.
    void StreamAt(std::string path);

    // Binds 127.0.0.1:port (0: a free port) and serves on threads of its own. False, with an error
    // line, when the port cannot be bound.
    bool Start(int port = 0);
    void Stop();
    bool running() const { return _running; }
    int port() const { return _port; }
    // "http://127.0.0.1:PORT/"
    std::string Url() const;

    // Any thread. `retainKey`: kept for listeners that connect later (the newest per key).
    void Publish(std::string_view event, std::string_view data, std::string_view retainKey = {});
    // Forgets every retained event.
    void ClearRetained();
    std::size_t listenerCount() const;

    // Main thread: the bodies posted since the last call, oldest first.
    std::vector<WebPost> TakePosts();

    // A peer address counts as local when it lies in 127.0.0.0/8 or is ::1 (or ::ffff:127.x.y.z).
    static bool IsLoopbackPeer(std::string_view address);
    // A Host header names this server when it is 127.0.0.1, localhost or [::1], with this port or none.
    static bool IsLocalHost(std::string_view host, int port);

  private:
    struct Listener;
    class Server;

    std::shared_ptr<Listener> Subscribe();
    void Unsubscribe(const std::shared_ptr<Listener>& listener);
    static std::string Frame(std::string_view event, std::string_view data);

    std::unique_ptr<Server> _server;
    std::thread _thread;
    std::atomic<bool> _listenDone{false};
    bool _running = false;
    int _port = 0;
    std::map<std::string, GetHandler, std::greater<>> _gets;
    std::vector<std::string> _postPaths;
    std::string _streamPath;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::vector<std::shared_ptr<Listener>> _listeners;
    std::vector<std::pair<std::string, std::string>> _retained;
    std::deque<WebPost> _posts;
};

}  // namespace engine
