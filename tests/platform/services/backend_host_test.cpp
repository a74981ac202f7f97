/*
 * Checks where the three service addresses come from: an environment variable, settings.json, or a
 * server embedded in the process that starts when an address is still lacking. Tests call
 * BackendHost::Addresses() and then talk to the returned address over real HTTP. BackendHost is
 * used through static calls, so its server and challenge rotation outlive a single test unless the
 * fixture resets them.
 */
#include "platform/services/backend_host.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/data/files.hpp"
#include "support/test_support.hpp"

namespace {

class BackendHostTest : public ::testing::Test {
  protected:
    // Variables inherited from the developer's shell would count as configured addresses, so they
    // are removed before each test.
    BackendHostTest() {
        vk::SetDataDir(dir.path());
        for (const char* v : {"VELKARI_SCORE_SERVER_URL", "VELKARI_BACKEND_URL", "VELKARI_SOCIAL_URL"})
            unsetenv(v);
    }
    // Stops the server before dir is destroyed, since its database file lies in that folder. The
    // empty rotation keeps one test's challenge songs out of the next.
    ~BackendHostTest() override {
        vk::BackendHost::Stop();
        vk::BackendHost::SetChallengeRotation({});
    }
    static httplib::Result GetFrom(const std::string& base, const std::string& path) {
        // base is "http://127.0.0.1:PORT/"
        httplib::Client c(base.substr(0, base.size() - 1));
        c.set_read_timeout(60);
        return c.Get("/" + path);
    }
    vktest::TempDir dir;
};

TEST_F(BackendHostTest, WithNothingConfiguredOneEmbeddedServerAnswersAllThree) {
    EXPECT_FALSE(vk::BackendHost::EmbeddedRunning()) << "started only when asked for";
    // A rotation of one song makes the challenge predictable: whichever entry is picked, the
    // answer below is 44.
    vk::BackendHost::SetChallengeRotation({44});
    vk::ServiceAddresses a = vk::BackendHost::Addresses();
    // rfind with position 0 can match only at the start, so this is a prefix test. The port is
    // left out because it is not known beforehand.
    ASSERT_EQ(a.scoreServerUrl.rfind("http://127.0.0.1:", 0), 0u) << a.scoreServerUrl;
    EXPECT_EQ(a.backendUrl, a.scoreServerUrl);
    EXPECT_EQ(a.socialUrl, a.scoreServerUrl);
    EXPECT_TRUE(vk::BackendHost::EmbeddedRunning());
    EXPECT_EQ(vk::BackendHost::Addresses().scoreServerUrl, a.scoreServerUrl) << "one server for the run";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "backend.sqlite"));

    auto list = GetFrom(a.scoreServerUrl, "challengelist");
    // A result without a response converts to false, and reading its body would dereference null,
    // so the test has to stop here.
    ASSERT_TRUE(list);
    EXPECT_EQ(nlohmann::json::parse(list->body)["song"], 44);
    httplib::Client c(a.backendUrl.substr(0, a.backendUrl.size() - 1));
    c.set_read_timeout(60);
    auto time = c.Post("/functions/GetTimeServer", "{}", "application/json");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    // A 401 still proves that the social routes are served at this address: the request arrived
    // and was turned down for lacking credentials.
    EXPECT_EQ(GetFrom(a.socialUrl, "graph/me")->status, 401);

    // Scores posted before a stop are there after the next start.
    ASSERT_EQ(
        c.Post("/addme", httplib::Params{{"data", R"({"id":"me","name":"A","sub":"","score":5})"}})->status,
        200);
    vk::BackendHost::Stop();
    EXPECT_FALSE(vk::BackendHost::EmbeddedRunning());
    EXPECT_FALSE(GetFrom(a.scoreServerUrl, "challengelist")) << "the old port is closed";
    // Asking for the addresses starts the server again, possibly on another port, so the check
    // below uses b and not a. The one entry it finds is the score posted before the stop, read
    // back from the data folder.
    vk::ServiceAddresses b = vk::BackendHost::Addresses();
    EXPECT_EQ(nlohmann::json::parse(GetFrom(b.scoreServerUrl, "challengelist")->body)["data"].size(), 1u);
}

TEST_F(BackendHostTest, ConfiguredAddressesWinAndTheRestAreEmbedded) {
    vk::WriteFileAtomic(
        dir.path() / "settings.json",
        std::string(R"({"scoreServerUrl":"http://scores.example:3000","backendUrl":"http://b/"})"));
    // Two addresses come from the settings file and the third from the environment, so one call
    // covers both sources.
    setenv("VELKARI_SOCIAL_URL", "http://social.example/", 1);
    vk::ServiceAddresses all = vk::BackendHost::Addresses();
    EXPECT_EQ(all.scoreServerUrl, "http://scores.example:3000/") << "a trailing / is added";
    EXPECT_EQ(all.backendUrl, "http://b/");
    EXPECT_EQ(all.socialUrl, "http://social.example/");
    EXPECT_FALSE(vk::BackendHost::EmbeddedRunning()) << "nothing to serve locally";

    unsetenv("VELKARI_SOCIAL_URL");
    // The sources are read again on this call: with the variable gone only the social address
    // falls back to the embedded server, while the score address stays as configured.
    vk::ServiceAddresses some = vk::BackendHost::Addresses();
    EXPECT_EQ(some.scoreServerUrl, "http://scores.example:3000/");
    EXPECT_EQ(some.socialUrl.rfind("http://127.0.0.1:", 0), 0u) << some.socialUrl;
    EXPECT_TRUE(vk::BackendHost::EmbeddedRunning());
}

TEST_F(BackendHostTest, AnUnwritableDataFolderLeavesTheAddressesEmpty) {
    vktest::LogCapture log;
    vk::WriteFileAtomic(dir.path() / "blocker", std::string("a file, not a folder"));
    // A path below a regular file can never become a folder, so this fails even for root, whom
    // permission bits would not stop.
    vk::SetDataDir(dir.path() / "blocker" / "data");
    vk::ServiceAddresses a = vk::BackendHost::Addresses();
    EXPECT_EQ(a.scoreServerUrl, "");
    EXPECT_EQ(a.socialUrl, "");
    EXPECT_FALSE(vk::BackendHost::EmbeddedRunning());
    EXPECT_TRUE(log.Contains("embedded back end: cannot open"));
}

}  // namespace
