// The fixture for tests that talk to a bare stand-in server on loopback (no app routes; each test
// adds or scripts its own), with reachability forced on (the default ignores loopback), and helpers
// that run frames until a task completes. Tests of whole clients and screens use LabTest instead.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/net/network.h"
#include "standin/stand_in_server.h"

namespace lab::testing {

class NetTest : public ::testing::Test {
  protected:
    NetTest() : server(BareServer()) {}

    void SetUp() override {
        engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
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
    bool RunUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        return engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }

    // Wall time of a whole exchange, for the time-out cases (real sockets, real time).
    template <class T>
    std::chrono::milliseconds TimeUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        auto start = std::chrono::steady_clock::now();
        RunUntilDone(task, maxSeconds);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    standin::StandInServer server;
};

}  // namespace lab::testing
