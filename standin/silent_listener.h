// Loopback peers that never answer, for the transport failures a client must survive: a socket
// that accepts connections and then says nothing (a time-out), and a port nobody listens on (a
// refused connection).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

class SilentListener {
  public:
    // Listens on 127.0.0.1 and an ephemeral port at once. Throws std::runtime_error on failure.
    SilentListener();
    // Closes the listener and every connection it accepted.
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return _port; }
    std::string BaseUrl() const;
    std::size_t AcceptedCount() const;

  private:
    void Run();

    int _listener = -1;
    int _wakeRead = -1;
    int _wakeWrite = -1;
    int _port = 0;
    mutable std::mutex _mutex;
    std::vector<int> _accepted;
    std::thread _thread;
};

// A loopback port with nothing listening on it (bound, read and released), so a connection to it
// is refused.
int UnusedLoopbackPort();

}  // namespace standin
