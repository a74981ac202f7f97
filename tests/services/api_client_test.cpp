// The score-server client against a loopback server: what it sends, what
// its callbacks get for each kind of reply, and its time-out.
#include "services/api_client.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/data/files.hpp"
#include "platform/net/http.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

// called is kept apart from text because an empty text has two meanings: no answer yet, or an
// answer that was a failure.
struct Reply {
    bool called = false;
    std::optional<std::string> text;
};

class APIClientTest : public vktest::EngineTest {
  protected:
    APIClientTest() {
        vk::SetDataDir(dir.path());
        srv.server.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
        // The handlers run on the server's own threads while the test reads posts, so both sides
        // take the mutex.
        srv.server.Post("/addme", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            posts.push_back(req);
            res.status = postStatus;
            res.set_content(R"({"result":"ok"})", "application/json");
        });
        srv.server.Get("/challengelist", [this](const httplib::Request&, httplib::Response& res) {
            res.status = getStatus;
            res.set_content(getBody, "application/json");
        });
        // The wait is bounded at 5000 sleeps of 1 ms, so the handler ends by itself after about
        // five seconds even when a test stops before it sets released.
        srv.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Answers only when the test is over.
            for (int i = 0; i < 5000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            res.set_content("late", "text/plain");
        });
        client = vk::CreateObject("APIClient")->AddComponent<APIClient>();
        // The address ends in a slash and the tests pass names without one, so "challengelist"
        // reaches the handler for /challengelist.
        client->url = srv.Url("/");
    }
    // This body runs before the members are destroyed, so a handler still waiting in /stall leaves
    // its loop while the server is being stopped.
    ~APIClientTest() override { released = true; }

    // Frames until the callback ran (real transfers: waits on the socket, not on a clock).
    void Settle(const Reply& r) {
        // After 2000 rounds without an answer the loop gives up, so a lost callback shows as a
        // failed assertion and not as a hang. That assertion ends only this helper; the calling
        // test goes on.
        for (int i = 0; i < 2000 && !r.called; ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
        ASSERT_TRUE(r.called);
    }
    // The callback keeps a reference to r, so the Reply has to outlive the request. The tests
    // declare it as a local and settle it before leaving.
    APIClient::Callback Into(Reply& r) {
        return [&r](std::optional<std::string> t) {
            r.called = true;
            r.text = std::move(t);
        };
    }
    // The JSON of the one field "data" of the last post, keys in order.
    nlohmann::ordered_json LastPost() {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(posts.empty());
        // EXPECT_FALSE records a failure but does not return, so this check keeps back() from
        // being called on an empty vector.
        if (posts.empty()) return {};
        const auto& req = posts.back();
        EXPECT_EQ(req.params.size(), 1u);
        EXPECT_EQ(req.get_param_value_count("data"), 1u);
        return nlohmann::ordered_json::parse(req.get_param_value("data"));
    }
    // PostScoreToServer takes no callback here, so the end is seen from outside: first the request
    // at the server, then the client's log line. Neither posts nor the log is emptied, so a second
    // call in the same test would leave both loops at once and prove nothing.
    void PostAndSettle(int score) {
        client->PostScoreToServer(score);
        for (int i = 0; i < 2000; ++i) {
            {
                // The lock lives only in this inner block. Held during the wait below, it would
                // keep the handler from adding the post.
                std::lock_guard lock(mutex);
                if (!posts.empty()) break;
            }
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
        // And until its reply is in.
        for (int i = 0; i < 2000 && !log.Contains("APIClient POST"); ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
    }

    vktest::TempDir dir;
    vktest::HttpServer srv;
    std::mutex mutex;
    std::vector<httplib::Request> posts;
    // Atomic because the test changes them while the server's threads may read them.
    std::atomic<int> postStatus = 200, getStatus = 200;
    std::string getBody = R"({"day":"2026-12-30","song":7,"data":[{"id":"a","name":"Ann","sub":"hi","score":12}]})";
    std::atomic<bool> released = false;
    APIClient* client = nullptr;
};

TEST_F(APIClientTest, PostsTheEntryAsOneFormFieldWithKeysInOrder) {
    client->SetClientData("Anonymous", "Let's play...");
    PostAndSettle(150);
    auto j = LastPost();
    std::vector<std::string> keys;
    // The JSON type keeps the order in which the keys were sent, so this list can be compared with
    // the expected order as it stands.
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "sub", "score"}));
    EXPECT_EQ(j["id"], APIClient::GetID());
    EXPECT_EQ(j["id"].get<std::string>().size(), 32u);
    EXPECT_EQ(j["name"], "Anonymous");
    EXPECT_EQ(j["sub"], "Let's play...");
    EXPECT_TRUE(j["score"].is_number_integer());
    EXPECT_EQ(j["score"], 150);
    EXPECT_TRUE(log.Contains("result"));  // the reply is logged
}

TEST_F(APIClientTest, WithoutClientDataThePostCarriesEmptyTextsAndANewEntryResetsTheScore) {
    PostAndSettle(42);
    auto j = LastPost();
    EXPECT_EQ(j["id"], "");
    EXPECT_EQ(j["name"], "");
    EXPECT_EQ(j["sub"], "");
    EXPECT_EQ(j["score"], 42);

    client->SetClientData("A", "first");
    // 99 is a marker: if the next SetClientData reused the old entry, the score would still be
    // there at the end.
    client->clientMe->score = 99;
    client->SetClientData("B", "second");
    ASSERT_TRUE(client->clientMe);
    EXPECT_EQ(client->clientMe->name, "B");
    EXPECT_EQ(client->clientMe->sub, "second");
    EXPECT_EQ(client->clientMe->score, 0);
}

// Every status of 400 or more is a failure, for both methods: the callback gets nothing and the error is logged.
TEST_F(APIClientTest, StatusTable) {
    struct Case {
        int status;
        bool delivered;
    };
    for (Case c : {Case{200, true}, Case{201, true}, Case{400, false}, Case{404, false},
                   Case{500, false}}) {
        SCOPED_TRACE(c.status);
        getStatus = c.status;
        postStatus = c.status;
        // Without this, the "failed" line of status 400 would still be in the log and the cases
        // for 404 and 500 would pass without logging anything.
        log.Clear();
        Reply get, post;
        client->Get("challengelist", Into(get));
        client->Post("addme", "{}", Into(post));
        // Both requests are already under way here, so the frames spent on the first may also
        // finish the second.
        Settle(get);
        Settle(post);
        EXPECT_EQ(get.text.has_value(), c.delivered);
        EXPECT_EQ(post.text.has_value(), c.delivered);
        EXPECT_EQ(log.Contains("failed"), !c.delivered);
    }
}

TEST_F(APIClientTest, NetworkFailureAndSilenceGiveNothing) {
    vktest::RefusingPort refusing;
    client->url = "http://127.0.0.1:" + std::to_string(refusing.port) + "/";
    Reply refused;
    client->Get("challengelist", Into(refused));
    Settle(refused);
    EXPECT_FALSE(refused.text);
    EXPECT_TRUE(log.Contains("APIClient GET"));

    // A server that never answers is given up on; the default limit is 10 s.
    EXPECT_EQ(APIClient().timeoutSeconds, 10.0);
    client->url = srv.Url("/");
    // Far below the five seconds or so for which /stall holds its answer, so the client's limit is
    // what ends the request.
    client->timeoutSeconds = 0.2;
    Reply silent;
    client->Get("stall", Into(silent));
    Settle(silent);
    EXPECT_FALSE(silent.text);
    released = true;
}

TEST_F(APIClientTest, AChallengeReplyReadsByKeyAndToleratesGaps) {
    Reply r;
    client->Get("challengelist", Into(r));
    Settle(r);
    ASSERT_TRUE(r.text);
    auto day = ChallengeData::FromJson(*r.text);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->day, "2026-12-30");
    EXPECT_EQ(day->song, 7);
    ASSERT_EQ(day->data.size(), 1u);
    EXPECT_EQ(day->data[0].name, "Ann");
    EXPECT_EQ(day->data[0].score, 12);

    struct Case {
        const char* text;
        bool ok;
        int song;
        std::size_t rows;
    };
    // Wrong types count as gaps. The string "3" gives song 0 and an object as data gives no rows.
    // In [1,{"name":5,"score":2}] the number is skipped, but the object still makes a row although
    // its name is not a string. Text that is not JSON, or whose top level is an array, gives no
    // value at all.
    for (Case c : {Case{R"({"day":"d","song":3})", true, 3, 0}, Case{R"({"song":"3","data":{}})", true, 0, 0},
                   Case{R"({"data":[1,{"name":5,"score":2}],"extra":true})", true, 0, 1},
                   Case{"<html>oops</html>", false, 0, 0}, Case{"[1,2]", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        auto d = ChallengeData::FromJson(c.text);
        ASSERT_EQ(d.has_value(), c.ok);
        if (!d) continue;
        EXPECT_EQ(d->song, c.song);
        EXPECT_EQ(d->data.size(), c.rows);
    }
}

TEST_F(APIClientTest, AnEmptyAddressMeansTheConfiguredOrEmbeddedServer) {
    auto* other = vk::CreateObject("Other")->AddComponent<APIClient>();
    EXPECT_EQ(APIClient::Instance.get(), other);  // the latest copy is the client
    // The variable is set only around Get and removed before the reply is in, so the address has
    // to be read during that call. The last check shows that it is then kept in url.
    setenv("VELKARI_SCORE_SERVER_URL", srv.Url("/").c_str(), 1);
    Reply r;
    other->Get("challengelist", Into(r));
    unsetenv("VELKARI_SCORE_SERVER_URL");
    Settle(r);
    EXPECT_TRUE(r.text);
    EXPECT_EQ(other->url, srv.Url("/"));
}

}  // namespace
