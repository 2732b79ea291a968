/*
 * Accepts loopback connections on a background thread and holds them open without answering. The
 * thread waits on the listening socket and on a pipe; the destructor writes to the pipe to end it.
 * The list of accepted sockets is shared with callers under a mutex.
 */
#include "standin/silent_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace standin {

namespace {

int BindLoopback(int& port, bool listening) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("cannot open a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname reads back after the bind.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && ::listen(fd, 128) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

SilentListener::SilentListener() {
    _listener = BindLoopback(_port, true);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ::close(_listener);
        throw std::runtime_error("cannot open a pipe");
    }
    _wakeRead = pipeEnds[0];
    _wakeWrite = pipeEnds[1];
    // Started last, since Run uses the listener and the pipe at once.
    _thread = std::thread([this] { Run(); });
}

SilentListener::~SilentListener() {
    char byte = 0;
    // Wakes the endless poll in Run. The join must come before the closes, so that the thread no
    // longer uses the descriptors or the list.
    [[maybe_unused]] auto written = ::write(_wakeWrite, &byte, 1);
    _thread.join();
    for (int fd : _accepted) ::close(fd);
    ::close(_listener);
    ::close(_wakeRead);
    ::close(_wakeWrite);
}

std::string SilentListener::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::size_t SilentListener::AcceptedCount() const {
    std::lock_guard lock(_mutex);
    return _accepted.size();
}

void SilentListener::Run() {
    for (;;) {
        pollfd fds[2] = {{_listener, POLLIN, 0}, {_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Checked before the listener, so a pending connection does not delay shutdown.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Kept open and never read or written: the peer waits for an answer that never comes.
        std::lock_guard lock(_mutex);
        _accepted.push_back(connection);
    }
}

int UnusedLoopbackPort() {
    int port = 0;
    // Bound without listening.
    int fd = BindLoopback(port, false);
    ::close(fd);
    return port;
}

}  // namespace standin
