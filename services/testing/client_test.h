// Shared by the client tests: the stand-in with every app route on loopback, a signed-in
// pipeline pointed at it, the data store over a temporary folder, the built-in assets, and
// helpers that run frames until a task ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "engine/net/network.h"
#include "engine/serial/asset_database.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "infrastructure/data_field_storage.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/http_client_request.h"
#include "infrastructure/register_data_fields.h"
#include "standin/stand_in_server.h"

namespace lab::testing {

class ClientTest : public ::testing::Test {
  protected:
    static constexpr const char* kToken = "AT-1";
    static constexpr const char* kUserId = "user-1";

    void SetUp() override {
        engine::DataFolder::SetDefaultRoot(folder.Path());
        engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
        SetOnline(true);
        server.Start();
        server.AddToken(kToken, kUserId);
        handler = std::make_shared<HttpClientRequest>(server.BaseUrl());
        handler->SetAccessToken(kToken);
        ServiceLocator::RegisterService<IHttpRequestHandler>(handler);
        dataManager = NewDataManager();
        ServiceLocator::RegisterService<IDataManager>(dataManager);
    }

    // A store over the same folder, as the next run of the app builds it.
    std::shared_ptr<DataManager> NewDataManager() const {
        return std::make_shared<DataManager>(
            RegisterDataFields(DataFieldStorage::InFolder(folder.Path())).GetData());
    }

    static void SetOnline(bool online) {
        engine::Network::SetReachability(online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    }

    template <class T>
    bool RunUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        return engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }

    // The task's result; a task that fails fails the test.
    template <class T>
    T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        if (task.IsFaulted()) {
            try {
                std::rethrow_exception(task.Exception());
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the task failed: " << error.what();
            }
            return T{};
        }
        return task.Result();
    }

    // True when the task ended with an error.
    template <class T>
    bool Fails(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.IsFaulted();
    }

    // Frames until the main-thread queue has run what the clients handed it.
    static void Settle(int frames = 3) { engine::Runtime::Get().RunFrames(frames); }

    std::size_t Sent(const std::string& path) const { return server.RequestsTo(path).size(); }

    engine::testing::TempDir folder;
    standin::StandInServer server;
    std::shared_ptr<HttpClientRequest> handler;
    std::shared_ptr<DataManager> dataManager;
};

}  // namespace lab::testing
