// Shared by the network tests: a bare stand-in server on loopback, reachability forced on (the
// default ignores loopback), and a helper that runs frames until a task completes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/net/network.h"
#include "standin/stand_in_server.h"

namespace engine::testing {

class NetTest : public ::testing::Test {
  protected:
    NetTest() : server(BareServer()) {}

    void SetUp() override {
        Network::SetReachability(NetworkReachability::ViaLocalAreaNetwork);
        server.Start();
    }

    static standin::StandInServer::Options BareServer() {
        standin::StandInServer::Options options;
        options.appRoutes = false;
        return options;
    }

    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

    // Frames (each may wait on the sockets for up to one delta of wall time) until `task` completes.
    template <class T>
    bool RunUntilDone(const Task<T>& task, double maxSeconds = 20.0) {
        return Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }

    // Wall time of a whole exchange, for the time-out cases (real sockets, real time).
    template <class T>
    std::chrono::milliseconds TimeUntilDone(const Task<T>& task, double maxSeconds = 20.0) {
        auto start = std::chrono::steady_clock::now();
        RunUntilDone(task, maxSeconds);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    standin::StandInServer server;
};

}  // namespace engine::testing
