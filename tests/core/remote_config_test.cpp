/*
 * Tests how the remote configuration is chosen at start-up, fetched, applied, saved and reported.
 * Most cases put a FakeRemoteConfig behind the service, create the component with Start and step
 * frames until the answer has been handled; later ones use LocalRemoteConfig, also against a local
 * HTTP server. The service's Instance, the default backend, the directories and the listeners of
 * OnFetchCompleted are shared by the process, so cases reset them before another service starts.
 */
#include "core/remote_config.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "core/main_thread.hpp"
#include "core/x_loader.hpp"
#include "platform/data/files.hpp"
#include "platform/data/resources.hpp"
#include "platform/services/remote_config.hpp"
#include "platform/net/http.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

class RemoteConfigTest : public vktest::EngineTest {
protected:
    RemoteConfigTest() {
        vk::SetDataDir(data.path());
        vk::SetAssetDir(assets.path());
        XLoader::ResetCipherKey();
        RemoteConfigService::Instance = nullptr;
        auto f = std::make_unique<vk::FakeRemoteConfig>();
        // The raw pointer is taken before ownership moves to the backend registry. It is good only
        // until SetDefault is called again.
        fake = f.get();
        vk::RemoteConfigBackend::SetDefault(std::move(f));
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
    }
    ~RemoteConfigTest() override {
        vk::RemoteConfigBackend::SetDefault(nullptr);
        vk::SetAssetDir(VK_ASSET_DIR);
        RemoteConfigService::Instance = nullptr;
    }
    RemoteConfigService* Start(const std::string& localConfig = "") {
        // The batch holds back activation until the function returns, so localConfig is already
        // set when the component wakes and applies its local configuration.
        vk::ActivationBatch batch;
        auto* s = vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
        s->localConfig = localConfig;
        return s;
    }
    void WriteResource(const std::string& json) { vk::WriteFileAtomic(assets.path() / "remote_config.json", json); }
    vktest::TempDir data, assets;
    vk::FakeRemoteConfig* fake;
};

TEST_F(RemoteConfigTest, CodedDefaults) {
    RemoteConfig c;
    EXPECT_EQ(c.maxContinueCount, 5);
    EXPECT_FLOAT_EQ(c.bonusDiamondPercent, 0.05f);
    EXPECT_EQ(c.showFullAdsAtSongStart, 2);
    EXPECT_FLOAT_EQ(c.showFullAdsFirstPlayTime, 15);
    EXPECT_EQ(c.activeTabs, (std::vector<std::string>{"hot", "mp3", "piano"}));
    EXPECT_EQ(c.notificationTexts, (std::vector<std::string>{"30", "31", "32"}));
    ASSERT_EQ(c.tabConfig.tabs.size(), 1u);
    EXPECT_EQ(c.tabConfig.tabs[0].name, "hot");
    EXPECT_EQ(c.tabConfig.tabs[0].songIds.size(), 28u);
    EXPECT_EQ(c.tabConfig.tabs[0].songIds.front(), 49);
    EXPECT_EQ(c.tabConfig.tabs[0].songIds.back(), 133);
    // No address by default: the built-in catalogue and table, without a request.
    EXPECT_EQ(c.songUrl, "");
    EXPECT_EQ(c.localizeUrl, "");
}

TEST_F(RemoteConfigTest, LocalFallbackOrderSavedThenLocalThenResourceThenDefaults) {
    // Holding the fetch keeps the answer away, so the values below can come only from local
    // sources. They are added from the weakest to the strongest, and each new one must win over
    // those before it: 5, 7, 8, then 9.
    fake->holdFetch = true;
    auto* s = Start();
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 5);  // nothing anywhere: defaults

    WriteResource(R"({"maxContinueCount": 7})");
    s->ApplyLocalConfig();
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 7);

    s->localConfig = R"({"maxContinueCount": 8})";
    s->ApplyLocalConfig();
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 8);

    XLoader::SaveFile(std::string(R"({"maxContinueCount": 9})"), RemoteConfigService::CONFIG_FILE, true);
    s->ApplyLocalConfig();
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 9);

    // A corrupt saved copy is passed over without a word.
    XLoader::SaveFile(std::string("garbage"), RemoteConfigService::CONFIG_FILE, false);
    s->ApplyLocalConfig();
    // The 8 of localConfig, not the 7 of the resource: a refused saved copy hands over to the next
    // source in order.
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 8);
}

TEST_F(RemoteConfigTest, AFifoOrADeviceInPlaceOfTheSavedCopyIsPassedOverWithoutBlocking) {
    fake->holdFetch = true;
    auto* s = Start(R"({"maxContinueCount": 8})");
    std::filesystem::path saved = vk::DataPath(RemoteConfigService::CONFIG_FILE);
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a plain read
    // would hang on the first and grow without limit on the second.
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
        std::filesystem::remove(saved);
        if (fifo)
            ASSERT_EQ(mkfifo(saved.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", saved);
        // No source supplies 0, so the 8 checked below must come from this call and not from the
        // one made by Start.
        s->remoteConfig.maxContinueCount = 0;
        log.Clear();
        // The call runs on its own thread so that it can be timed. The future of std::async waits
        // for its task when destroyed, so after a timeout the blocked read has to be released
        // before this scope ends.
        auto done = std::async(std::launch::async, [s] { s->ApplyLocalConfig(); });
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            // Lets a read held by the FIFO end, so the test fails instead of hanging.
            int fd = open(saved.c_str(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, a write-only open of a FIFO without a reader fails at once instead
            // of waiting. If it succeeds, closing it gives the waiting reader its end of file.
            if (fd >= 0) close(fd);
            ADD_FAILURE() << "the start-up read blocked";
        }
        done.get();
        EXPECT_EQ(s->remoteConfig.maxContinueCount, 8);
        EXPECT_TRUE(log.Contains("not a regular file"));
    }
}

TEST_F(RemoteConfigTest, OneFetchedKeyChangesOneFieldAndIsSavedForTheNextStart) {
    // The resource sets two fields and the fetch brings one. This tells apart a fetch laid over
    // the local values, which would leave 0.5, from one laid over the coded defaults, which gives
    // 0.05.
    WriteResource(R"({"maxContinueCount": 7, "bonusDiamondPercent": 0.5})");
    fake->values = {{"maxContinueCount", "3"}};
    int raised = 0;
    auto t = RemoteConfigService::OnFetchCompleted.Join([&](const RemoteConfig& c) {
        ++raised;
        EXPECT_EQ(c.maxContinueCount, 3);
    });
    auto* s = Start();
    EXPECT_FALSE(s->initCompleted);
    // The answer is handled during a frame and not inside Start, which is why initCompleted is
    // still false on the line above.
    Frame();
    EXPECT_TRUE(s->initCompleted);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(fake->lastCacheAge, 0);
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 3);
    EXPECT_FLOAT_EQ(s->remoteConfig.bonusDiamondPercent, 0.05f);  // back to the coded default
    // The saved text holds just the fetched key, not the whole record, and holds it as the number
    // 3 although the backend delivered the text "3".
    EXPECT_EQ(XLoader::LoadFile(RemoteConfigService::CONFIG_FILE, true), R"({"maxContinueCount":3})");
    // The listener refers to locals of this test and the event is static, so it has to leave
    // before they go out of scope.
    RemoteConfigService::OnFetchCompleted.Leave(t);

    // A restart reads the saved copy at once, before any answer.
    vk::DestroyImmediate(s->gameObject());
    // Clears the place for the next service, which would stay inert if it found another instance.
    RemoteConfigService::Instance = nullptr;
    fake->holdFetch = true;
    auto* again = Start();
    EXPECT_EQ(again->remoteConfig.maxContinueCount, 3);
    EXPECT_FALSE(again->initCompleted);
}

// A fetch that brings the saved values again leaves the saved file as it is;
// new values replace it.
TEST_F(RemoteConfigTest, TheSameFetchedValuesAreNotSavedAgain) {
    // The inode number serves as the file's identity: a save that replaces the file gives it a new
    // one, while an untouched file keeps its own. A missing file gives 0, which the ASSERT_NE
    // below rules out.
    auto inode = [] {
        struct stat st {};
        return ::stat(vk::DataPath(RemoteConfigService::CONFIG_FILE).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Plays a new start of the game within one process: the old service goes, and the new one
    // reads the saved copy and then fetches again.
    auto restart = [this](RemoteConfigService* old) {
        vk::DestroyImmediate(old->gameObject());
        RemoteConfigService::Instance = nullptr;
        auto* s = Start();
        Frame();
        return s;
    };
    fake->values = {{"maxContinueCount", "3"}};
    auto* s = Start();
    Frame();
    const auto first = inode();
    ASSERT_NE(first, 0u);
    s = restart(s);
    EXPECT_TRUE(s->initCompleted);
    EXPECT_EQ(s->remoteConfig.maxContinueCount, 3);
    EXPECT_EQ(inode(), first) << "the same values were written again";
    fake->values = {{"maxContinueCount", "4"}};
    s = restart(s);
    EXPECT_NE(inode(), first);
    EXPECT_EQ(XLoader::LoadFile(RemoteConfigService::CONFIG_FILE, true), R"({"maxContinueCount":4})");
}

TEST_F(RemoteConfigTest, UnparsableFetchKeepsTheRecordSavesNothingButCompletes) {
    // Neither case holds anything that can be applied. In the second, pasting the value into a
    // document unquoted would give {"maxContinueCount":1,"songUrl":"x"}, which parses and sets two
    // fields; reading the value by itself makes it no number, so it is refused.
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
    } cases[] = {
        {{}},                                           // no keys
        {{{"maxContinueCount", "1,\"songUrl\":\"x\""}}},  // a pasted value adds no key
    };
    for (auto& c : cases) {
        RemoteConfigService::Instance = nullptr;
        // Removes the saved copy before the round, so that the Exists check below speaks for this
        // round alone.
        std::filesystem::remove(XLoader::GetLocalPath(RemoteConfigService::CONFIG_FILE));
        fake->values = c.values;
        int raised = 0;
        auto t = RemoteConfigService::OnFetchCompleted.Join([&](const RemoteConfig&) { ++raised; });
        auto* s = Start(R"({"maxContinueCount": 4})");
        Frame();
        EXPECT_TRUE(s->initCompleted);
        EXPECT_EQ(raised, 1);
        // The 4 comes from localConfig. A fetch with at least one applied key starts again from
        // the coded defaults, but one that applies nothing leaves the record as it was.
        EXPECT_EQ(s->remoteConfig.maxContinueCount, 4);
        EXPECT_FALSE(XLoader::Exists(RemoteConfigService::CONFIG_FILE));
        RemoteConfigService::OnFetchCompleted.Leave(t);
        vk::DestroyImmediate(s->gameObject());
    }
}

TEST_F(RemoteConfigTest, FetchedValuesAreReadOneByOneAsJsonElseAsText) {
    struct Case {
        const char* key;
        const char* value;
        bool applied;
    } cases[] = {
        {"songUrl", "http://bare.address/x.txt", true},  // a text without its own quotes
        {"localizeUrl", "123", true},  // looks like a number, the field is a text
        {"showFullAdsAtSongStart", "7", true},
        {"maxContinueCount", "seven", false},
        {"activeTabs", "[\"piano\"]", true},
        {"notificationTexts", "piano", false},
        {"noSuchKey", "1", false},
    };
    fake->values.clear();
    // All the cases travel in a single fetch, so a refused value must not stop those behind it:
    // activeTabs comes after the refused maxContinueCount and is still applied.
    for (const auto& c : cases) fake->values.emplace_back(c.key, c.value);
    auto* s = Start();
    Frame();
    ASSERT_TRUE(s->initCompleted);
    const RemoteConfig& r = s->remoteConfig;
    EXPECT_EQ(r.songUrl, "http://bare.address/x.txt");
    EXPECT_EQ(r.localizeUrl, "123");
    EXPECT_EQ(r.showFullAdsAtSongStart, 7);
    // A refused value leaves its field at the coded default, here 5; it does not become 0.
    EXPECT_EQ(r.maxContinueCount, 5);
    EXPECT_EQ(r.activeTabs, std::vector<std::string>{"piano"});
    EXPECT_EQ(r.notificationTexts, RemoteConfig{}.notificationTexts);
    EXPECT_TRUE(log.Contains("WARN Remote config: maxContinueCount refused, it is not a number"));
    EXPECT_TRUE(log.Contains("WARN Remote config: notificationTexts refused, it is not a list"));
    EXPECT_TRUE(log.Contains("noSuchKey"));

    // The saved copy holds the values applied, and reads back the same.
    vk::DestroyImmediate(s->gameObject());
    RemoteConfigService::Instance = nullptr;
    fake->holdFetch = true;
    auto* again = Start();
    EXPECT_EQ(again->remoteConfig.songUrl, "http://bare.address/x.txt");
    EXPECT_EQ(again->remoteConfig.showFullAdsAtSongStart, 7);
    EXPECT_EQ(again->remoteConfig.activeTabs, std::vector<std::string>{"piano"});
}

TEST_F(RemoteConfigTest, FailedAndPendingFetchesLeaveItIncomplete) {
    // The first two rows report Success as their status and still fail, so the task's own outcome
    // has to be looked at before the status. The last two have a task without error and fail on
    // the status.
    struct Case {
        vk::FetchTask task;
        vk::FetchStatus status;
        const char* line;
    } cases[] = {
        {{true, false, ""}, vk::FetchStatus::Success, "WARN Fetch remote config failed. cancelled"},
        {{false, true, "HTTP/1.1 404 Not Found"}, vk::FetchStatus::Success,
         "WARN Fetch remote config failed. HTTP/1.1 404 Not Found"},
        {{}, vk::FetchStatus::Failure, "WARN Latest Fetch failed."},
        {{}, vk::FetchStatus::Pending, "WARN Latest Fetch call still pending."},
    };
    for (auto& c : cases) {
        RemoteConfigService::Instance = nullptr;
        log.Clear();
        fake->task = c.task;
        fake->status = c.status;
        // Values are on offer in each case, so a field that stays at 5 shows that they are not
        // applied unless the fetch succeeded.
        fake->values = {{"maxContinueCount", "3"}};
        int raised = 0;
        auto t = RemoteConfigService::OnFetchCompleted.Join([&](const RemoteConfig&) { ++raised; });
        auto* s = Start();
        Frames(3);
        EXPECT_FALSE(s->initCompleted) << c.line;
        // Finished nonetheless: nothing more will come, so start-up need not wait.
        EXPECT_TRUE(s->fetchFinished) << c.line;
        EXPECT_TRUE(s->fetchFailed) << c.line;
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(s->remoteConfig.maxContinueCount, 5);
        EXPECT_TRUE(log.Contains(c.line));
        RemoteConfigService::OnFetchCompleted.Leave(t);
        vk::DestroyImmediate(s->gameObject());
    }
}

TEST_F(RemoteConfigTest, UnavailableDependenciesAreFixedOrLogged) {
    fake->dependencies = vk::DependencyStatus::Unavailable;
    fake->afterFix = vk::DependencyStatus::Available;
    auto* s = Start();
    EXPECT_EQ(fake->fetches, 0);
    // The repair of the dependencies comes first and the fetch only after it, hence no fetch right
    // after Start and exactly one after these frames.
    Frames(2);
    EXPECT_EQ(fake->fetches, 1);
    EXPECT_TRUE(s->initCompleted);

    vk::DestroyImmediate(s->gameObject());
    RemoteConfigService::Instance = nullptr;
    auto f = std::make_unique<vk::FakeRemoteConfig>();
    // The state is Unavailable before and after the repair, so the service has to give up with a
    // log line instead of fetching.
    f->dependencies = f->afterFix = vk::DependencyStatus::Unavailable;
    vk::FakeRemoteConfig* stuck = f.get();
    // From here on fake refers to the replaced backend, so the checks below go through stuck.
    vk::RemoteConfigBackend::SetDefault(std::move(f));
    auto* s2 = Start();
    Frames(3);
    EXPECT_EQ(stuck->fetches, 0);
    EXPECT_FALSE(s2->initCompleted);
    EXPECT_TRUE(log.Contains("Could not resolve all remote config dependencies"));
}

TEST_F(RemoteConfigTest, ASecondServiceStaysInert) {
    fake->holdFetch = true;
    auto* first = Start();
    auto* second = Start();
    EXPECT_EQ(RemoteConfigService::Instance.get(), first);
    EXPECT_TRUE(log.Contains("RemoteConfigService should have only 1 instance!"));
    // One fetch for two services: the second stops before it asks the backend. Its object is kept,
    // though, unlike a later copy of a SingletonMono, which is destroyed.
    EXPECT_EQ(fake->fetches, 1);
    EXPECT_NE(second->gameObject(), nullptr);
}

TEST(TabConfigTest, GetTabInfoFindsTheFirstExactName) {
    TabConfig c;
    EXPECT_EQ(c.GetTabInfo("hot"), nullptr);
    // Names are compared with their case, so hot and Hot are different tabs. Of two equal names
    // the first wins, giving {1} and not {3}; an unknown name gives null, which callers have to
    // check.
    c.tabs = {{"hot", {1}}, {"Hot", {2}}, {"hot", {3}}};
    ASSERT_NE(c.GetTabInfo("hot"), nullptr);
    EXPECT_EQ(c.GetTabInfo("hot")->songIds, (std::vector<int>{1}));
    EXPECT_EQ(c.GetTabInfo("Hot")->songIds, (std::vector<int>{2}));
    EXPECT_EQ(c.GetTabInfo("piano"), nullptr);
}

class LocalServiceTest : public vktest::EngineTest {
protected:
    LocalServiceTest() { vk::SetDataDir(data.path()); }
    // Dropping the backend also drops answers still on their way, whose callbacks may refer to
    // locals of the finished test.
    ~LocalServiceTest() override { vk::RemoteConfigBackend::SetDefault(nullptr); }
    vktest::TempDir data;
};

TEST_F(LocalServiceTest, AnAnswerForAReplacedServiceIsDropped) {
    vk::RemoteConfigBackend::SetDefault(std::make_unique<vk::LocalRemoteConfig>());
    int answers = 0;
    vk::RemoteConfigBackend::Default().Fetch(0, [&](vk::FetchTask) { ++answers; });
    // The first backend is replaced before a frame could deliver its answer, so its callback must
    // not run. The second fetch is the control: three frames are enough for an answer when the
    // backend stays in place.
    vk::RemoteConfigBackend::SetDefault(std::make_unique<vk::LocalRemoteConfig>());
    Frames(3);
    EXPECT_EQ(answers, 0);
    vk::RemoteConfigBackend::Default().Fetch(0, [&](vk::FetchTask) { ++answers; });
    Frames(3);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(vk::RemoteConfigBackend::Default().LastFetchStatus(), vk::FetchStatus::Success);
}

TEST_F(LocalServiceTest, ServedDocumentsApplyAndFailuresEndTheFetchWithTheirReason) {
    vktest::HttpServer srv;
    auto own = vk::ReadFileText(std::filesystem::path(VK_ASSET_DIR) / "remote_config.json");
    ASSERT_TRUE(own);
    srv.server.Get("/own", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(*own, "application/json");
    });
    srv.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        // 2u << 20 is 2,097,152 characters, twice the 1,048,576 bytes named in the expected
        // message.
        res.set_content("{\"songUrl\": \"" + std::string(2u << 20, 'x') + "\"}", "application/json");
    });
    struct Case {
        const char* path;
        bool applied;
        const char* logged;
    } cases[] = {
        {"/own", true, ""},
        {"/missing", false, "WARN Fetch remote config failed. HTTP/1.1 404"},
        {"/huge", false, "larger than 1048576 bytes"},
    };
    const char* old = std::getenv("VELKARI_REMOTE_CONFIG_URL");
    // The value is copied because setenv may invalidate the pointer that getenv returned. After
    // the loop, old only tells whether the variable was set at all, which decides between
    // restoring and removing it.
    std::string kept = old ? old : "";
    vk::CreateObject("MainThread")->AddComponent<MainThread>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        vktest::TempDir dir;
        vk::SetDataDir(dir.path());
        setenv("VELKARI_REMOTE_CONFIG_URL", srv.Url(c.path).c_str(), 1);
        // A new backend for each case, created once the variable holds that case's address, so
        // that nothing pending from the case before carries over.
        vk::RemoteConfigBackend::SetDefault(std::make_unique<vk::LocalRemoteConfig>());
        RemoteConfigService::Instance = nullptr;
        // Hides the fixture's log, so a line from an earlier case cannot satisfy the check of this
        // one.
        vktest::LogCapture log;
        auto* s = vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
        // Waits for fetchFinished and not for initCompleted, which stays false in the failing
        // cases. The round limit turns an answer that never comes into a failed check instead of a
        // hang.
        for (int i = 0; i < 2000 && !s->fetchFinished; ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
        EXPECT_TRUE(s->fetchFinished);
        EXPECT_EQ(s->initCompleted, c.applied);
        EXPECT_EQ(XLoader::Exists(RemoteConfigService::CONFIG_FILE), c.applied);
        if (c.applied) {
            auto served = RemoteConfigService::Parse(*own);
            ASSERT_TRUE(served);
            // Comparing the JSON texts covers the fields that WriteJson puts out in one check,
            // without a list of them to keep up to date here.
            EXPECT_EQ(vk::WriteJson(s->remoteConfig), vk::WriteJson(*served));
        } else {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
        vk::DestroyImmediate(s->gameObject());
    }
    if (old) setenv("VELKARI_REMOTE_CONFIG_URL", kept.c_str(), 1);
    else unsetenv("VELKARI_REMOTE_CONFIG_URL");
    RemoteConfigService::Instance = nullptr;
}

TEST(LocalRemoteConfigTest, DocumentValuesAsTextTheWayAServiceGivesThem) {
    std::vector<std::pair<std::string, std::string>> values;
    ASSERT_TRUE(vk::LocalRemoteConfig::ParseDocument(
        R"({"b": 3, "a": "\"quoted\"", "tabs": {"x": [1, 2]}, "bare": "text"})", values));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"b", "3"}));  // document order kept
    // A JSON string loses its own quotes, so "text" arrives as text, while escaped quotes belong
    // to the content and stay. Numbers and nested values arrive as compact JSON text.
    EXPECT_EQ(values[1].second, "\"quoted\"");
    EXPECT_EQ(values[2].second, R"({"x":[1,2]})");
    EXPECT_EQ(values[3].second, "text");
    // The top level has to be an object with named keys; an array is refused.
    EXPECT_FALSE(vk::LocalRemoteConfig::ParseDocument("[1]", values));
}

TEST(LocalRemoteConfigTest, ADocumentNestedTooDeepIsRefusedNotFollowed) {
    // Ordinary nesting of 200 levels must still pass. A parser that called itself once for each of
    // 200,000 levels could run out of stack, so such a text has to be refused early.
    struct Case {
        std::size_t depth;
        bool accepted;
    } cases[] = {{200, true}, {200000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        std::string text = R"({"a": 1, "deep": )" + std::string(c.depth, '[') + std::string(c.depth, ']') + "}";
        // One entry is there beforehand to show what happens to it. An accepted text replaces it
        // with its own keys, a and deep, so the size is 2 and not 3; a refused text leaves it
        // alone, so the size stays 1.
        std::vector<std::pair<std::string, std::string>> values = {{"kept", "1"}};
        EXPECT_EQ(vk::LocalRemoteConfig::ParseDocument(text, values), c.accepted);
        EXPECT_EQ(values.size(), c.accepted ? 2u : 1u);
    }
}

}  // namespace
