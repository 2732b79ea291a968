/*
 * Runs a LocalWebServer on real loopback sockets against httplib clients, and checks the two
 * address functions directly. The fixture registers two nested prefixes, a stream and a post path,
 * then starts on a free port, so each fixture test has a server of its own. Reading the stream
 * blocks until it ends, so the stream tests put one side on a second thread and use listenerCount
 * to know when the reader is subscribed.
 */
#include "engine/net/local_web_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {

class LocalWebServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handlers echo the path behind a word of their own, so a body shows both which
        // handler ran and what path it was given.
        server.Get("/", [](const std::string& path) { return WebReply{200, "root " + path}; });
        server.Get("/three/", [](const std::string& path) { return WebReply{200, "three " + path}; });
        server.StreamAt("/events");
        server.AcceptPosts("/input");
        // Comes after the registrations, which the server threads read without a lock.
        ASSERT_TRUE(server.Start());
    }

    httplib::Client Client() {
        httplib::Client client("127.0.0.1", server.port());
        client.set_connection_timeout(2);
        client.set_read_timeout(5);
        return client;
    }

    // Reads the stream until `until` is in what came (or five seconds passed).
    std::string ReadStream(const std::string& until) {
        auto client = Client();
        std::string got;
        const auto start = std::chrono::steady_clock::now();
        // Returning false from the receiver breaks off the request. The time limit is looked at
        // when data arrives, so on a silent stream it waits for the next chunk or the read
        // timeout.
        client.Get("/events", [&](const char* data, std::size_t length) {
            got.append(data, length);
            // Searches everything received so far, because the marker may be split over two
            // chunks.
            return got.find(until) == std::string::npos &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
        });
        return got;
    }

    LocalWebServer server;
};

TEST_F(LocalWebServerTest, GetsGoToTheLongestPrefixAndOthersAre404) {
    auto client = Client();
    auto page = client.Get("/main.js");
    // A result without a reply is false, and reading through it would be invalid.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "root /main.js");
    EXPECT_EQ(client.Get("/three/three.module.js")->body, "three /three/three.module.js");
    // "/threefold" is not under "/three/".
    EXPECT_EQ(client.Get("/threefold")->body, "root /threefold");
}

TEST_F(LocalWebServerTest, ListensOnTheLoopbackAddressOnly) {
    // Another loopback address of this machine is not 127.0.0.1: nothing listens there.
    httplib::Client other("127.0.0.2", server.port());
    other.set_connection_timeout(2);
    EXPECT_FALSE(other.Get("/"));
    // Shows that the server is up, so the failure above comes from the address.
    EXPECT_TRUE(Client().Get("/"));
}

TEST_F(LocalWebServerTest, ARequestNamingAnotherHostIsRefusedWithAWarning) {
    LogCapture log;
    auto client = Client();
    // A foreign name, the same with the right port, the right address with a wrong port, and a
    // name that merely starts with "localhost".
    const std::vector<std::string> hosts = {"evil.example", "evil.example:" + std::to_string(server.port()),
                                            "127.0.0.1:1", "localhost.evil.example"};
    for (const std::string& host : hosts) {
        auto reply = client.Get("/", {{"Host", host}});
        ASSERT_TRUE(reply) << host;
        EXPECT_EQ(reply->status, 403) << host;
    }
    // One warning for each of the four hosts; the accepted request below comes after the count.
    EXPECT_EQ(log.Count(LogLevel::Warning, "web front end: refused a request"), 4u);
    EXPECT_EQ(client.Get("/", {{"Host", "localhost:" + std::to_string(server.port())}})->status, 200);
}

TEST(LocalWebServerPeerTest, OnlyLoopbackPeersAndHostsCountAsLocal) {
    struct Case {
        const char* address;
        bool local;
    };
    for (const Case c :
         {Case{"127.0.0.1", true}, Case{"127.8.9.10", true}, Case{"::1", true},
          Case{"::ffff:127.0.0.1", true}, Case{"10.0.0.1", false}, Case{"::ffff:10.0.0.1", false},
          Case{"1270.0.0.1", false}, Case{"", false}, Case{"fe80::1", false}})
        EXPECT_EQ(LocalWebServer::IsLoopbackPeer(c.address), c.local) << c.address;
    struct HostCase {
        const char* host;
        bool local;
    };
    // All are checked against port 8080: "localhost" passes without a port, 8081 does not match,
    // and "[::1" has no closing bracket.
    for (const HostCase c :
         {HostCase{"127.0.0.1:8080", true}, HostCase{"localhost", true}, HostCase{"[::1]:8080", true},
          HostCase{"127.0.0.1:8081", false}, HostCase{"example.com:8080", false}, HostCase{"[::1", false},
          HostCase{"", false}})
        EXPECT_EQ(LocalWebServer::IsLocalHost(c.host, 8080), c.local) << c.host;
}

TEST_F(LocalWebServerTest, PostedJsonWaitsForTheMainThreadAndOtherBodiesAreRefused) {
    LogCapture log;
    auto client = Client();
    EXPECT_EQ(client.Post("/input", R"({"type":"key"})", "application/json")->status, 204);
    EXPECT_EQ(client.Post("/input", "[1]", "application/json; charset=utf-8")->status, 204);
    // A form or plain text is what a page of another origin may post without asking first.
    EXPECT_EQ(client.Post("/input", "type=key", "application/x-www-form-urlencoded")->status, 415);
    EXPECT_EQ(client.Post("/input", "{}", "text/plain")->status, 415);
    // The path is checked before the media type, so this gives 404 and adds no warning to the two
    // counted below.
    EXPECT_EQ(client.Post("/elsewhere", "{}", "application/json")->status, 404);
    const auto posts = server.TakePosts();
    // The three refused posts left nothing in the inbox, and the accepted ones keep their order.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].body, R"({"type":"key"})");
    EXPECT_EQ(posts[1].body, "[1]");
    EXPECT_TRUE(server.TakePosts().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "not application/json"), 2u);
}

TEST_F(LocalWebServerTest, ANewListenerGetsTheRetainedEventsThenWhatIsPublished) {
    // Nobody listens yet, so these events survive by their key alone: "new" takes the place of
    // "old" behind "mesh:1", and "note", having no key, is gone.
    server.Publish("mesh", "{\"id\":1}", "mesh:1");
    server.Publish("ui", "old", "ui");
    server.Publish("ui", "new\nsecond line", "ui");
    server.Publish("note", "not retained");
    // Waits for the subscription; published earlier, "live" would replace the retained "ui" event
    // and the expected text would not match.
    std::thread publisher([this] {
        while (server.listenerCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.Publish("ui", "live", "ui");
    });
    const std::string got = ReadStream("data: live\n\n");
    publisher.join();
    EXPECT_EQ(got,
              "event: mesh\ndata: {\"id\":1}\n\n"
              "event: ui\ndata: new\ndata: second line\n\n"
              "event: ui\ndata: live\n\n");
}

TEST_F(LocalWebServerTest, StopEndsAnOpenStream) {
    // The marker is never sent, so the reader stays on the stream until Stop ends it.
    std::thread reader([this] { ReadStream("never"); });
    while (server.listenerCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    reader.join();
    // Three seconds is less than the stream's five-second idle wait, so passing means that Stop
    // woke it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(server.running());
}

}  // namespace
}  // namespace engine
