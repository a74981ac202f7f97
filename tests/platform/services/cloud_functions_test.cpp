/*
 * Runs HttpCloudFunctions against a real HTTP server on the loopback address and checks both sides
 * of each call. The server's handler records the request in seen and answers by function name,
 * while Call turns the client's callback into a blocking result. A test can then compare the
 * returned CloudTask with what the server received. The handler runs on the server's threads, so
 * seen is touched only under mutex.
 */
#include "platform/services/cloud_functions.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/test_support.hpp"

namespace {

// A loopback back end: each function answers as the table below needs.
class CloudFunctionsTest : public ::testing::Test {
  protected:
    CloudFunctionsTest() {
        http.Post(R"(/functions/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            {
                std::lock_guard lock(mutex);
                seen.push_back(name + " " + req.get_header_value("Authorization") + " " + req.body);
            }
            // The number is 2^53 + 1, which a double cannot hold. If the reply passed through
            // floating point it would come back as 9007199254740992.
            if (name == "Echo") res.set_content(R"({"result_code":0,"big":9007199254740993})", "application/json");
            if (name == "List") res.set_content("[1,2]", "application/json");
            if (name == "Refused") {
                res.status = 403;
                res.set_content(R"({"result_code":-1,"extra":"no"})", "application/json");
            }
        });
        // Binding happens before the thread starts, so port is already set when a test builds its
        // address. The loop below then waits until the server really accepts requests.
        port = http.bind_to_any_port("127.0.0.1");
        server = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    ~CloudFunctionsTest() override {
        // Stopping makes listen_after_bind return. Without it the join would wait forever.
        http.stop();
        server.join();
    }
    // Calls and waits for the answer (on the client's own thread).
    vk::CloudTask Call(vk::HttpCloudFunctions& client, const std::string& name) {
        vk::CloudParams p = vk::CloudParams::object();
        p["song_id"] = 7;
        std::optional<vk::CloudTask> got;
        std::thread::id on;
        std::mutex m;
        std::condition_variable done;
        // The callback writes to locals of this function by reference, which holds only because
        // Call does not return before the answer is in.
        client.CallFunction(name, p, "tok", [&](vk::CloudTask t) {
            std::lock_guard lock(m);
            on = std::this_thread::get_id();
            got = std::move(t);
            // Notifying with the lock still held keeps the waiter from returning and destroying
            // the condition variable while this call is using it.
            done.notify_all();
        });
        std::unique_lock lock(m);
        // The predicate covers an answer that arrives before the wait begins, as well as spurious
        // wakeups.
        done.wait(lock, [&] { return got.has_value(); });
        EXPECT_NE(on, std::this_thread::get_id()) << "answered on the caller's thread";
        return *got;
    }
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
    httplib::Server http;
    std::thread server;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(CloudFunctionsTest, OneCallPerFunctionWithTheTokenAndAMapOrAFailureBack) {
    vk::HttpCloudFunctions client("http://127.0.0.1:" + std::to_string(port) + "/");
    struct Case {
        const char* name;
        bool faulted;
        const char* error;
        bool reachesServer;
    } cases[] = {
        {"Echo", false, "", true},
        {"List", true, "reply is not a map", true},
        {"Refused", true, "status 403", true},
        {"../auth/login", true, "not a function name", false},
        {"", true, "not a function name", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // seen grows over the whole table, so each case counts from where the one before it ended.
        std::size_t before = Seen().size();
        vk::CloudTask t = Call(client, c.name);
        EXPECT_EQ(t.faulted, c.faulted);
        EXPECT_EQ(t.error, c.error);
        auto now = Seen();
        EXPECT_EQ(now.size(), before + (c.reachesServer ? 1 : 0));
        if (c.reachesServer && !now.empty()) {
            // An entry is name, Authorization header and body joined by spaces, so for Echo it
            // reads: Echo Bearer tok {"song_id":7}.
            EXPECT_EQ(now.back(), std::string(c.name) + " Bearer tok {\"song_id\":7}");
        }
        if (!c.faulted) {
            EXPECT_EQ(t.result["big"].get<std::int64_t>(), 9007199254740993LL);
        }
    }
    // Nobody listening: a failure, not a hang.
    vk::HttpCloudFunctions nowhere("http://127.0.0.1:1/");
    // Call blocks until the callback runs, so getting here at all shows that the failure was
    // reported.
    EXPECT_TRUE(Call(nowhere, "Echo").faulted);
}

}  // namespace
