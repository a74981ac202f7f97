/*
 * Checks how AnalyticHelper passes events to its back ends and what each back end sends to its
 * service. The helper calls the back ends in list order. Each one tests the static gate
 * AnalyticBase::isInited, reads the flat parameter list as key and value pairs, then logs and
 * sends the event. The cloud back end also rewrites names and turns values into text. Its
 * readiness answer may come from a worker thread, so OnInited is passed to the main thread through
 * MainThread. Gate and signal are static, and the fixture clears them before and after each test.
 */
#include "services/analytic_helper.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/main_thread.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/services/analytics_fake.hpp"
#include "support/test_support.hpp"

namespace {

using TextPairs = vk::AnalyticsTextParameters;

class AnalyticsTest : public vktest::EngineTest {
  protected:
    AnalyticsTest() {
        vk::SetDataDir(dir.path());
        MainThread::Process();  // nothing left over from another test
        // This component runs handed-over work once per frame. Without it OnInited would not be
        // raised by Frame().
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        AnalyticBase::isInited = false;
        Analytic_Cloud::OnInited.Clear();
    }
    ~AnalyticsTest() override {
        AnalyticBase::isInited = false;
        // Handlers joined by the tests capture local variables by reference, so they must not stay
        // in the static signal after the test ends.
        Analytic_Cloud::OnInited.Clear();
    }
    // A service object with the given back ends, created (and so initialised) now.
    AnalyticHelper* MakeHelper(std::vector<std::shared_ptr<AnalyticBase>> backends) {
        // The batch ends when the function returns, after the list has been set; the helper
        // initialises its back ends as it wakes, so an earlier wake-up would find the list empty.
        vk::ActivationBatch batch;
        auto* h = vk::CreateObject("AnalyticHelper")->AddComponent<AnalyticHelper>();
        h->analytics = std::move(backends);
        return h;
    }
    // Each call makes a new back end over the same fake, so what several back ends ask or send
    // adds up in one place.
    std::shared_ptr<Analytic_Cloud> Cloud() { return std::make_shared<Analytic_Cloud>(cloud); }
    std::shared_ptr<Analytic_Engine> EngineBackend() {
        return std::make_shared<Analytic_Engine>(engineService);
    }

    vktest::TempDir dir;
    std::shared_ptr<vk::FakeCloudAnalytics> cloud = std::make_shared<vk::FakeCloudAnalytics>();
    std::shared_ptr<vk::FakeEngineAnalytics> engineService = std::make_shared<vk::FakeEngineAnalytics>();
};

TEST(AnalyticsGate, IsOneAtomicFlagForEveryBackEnd) {
    // Checked at compile time. The flag is written on whichever thread brings the cloud's answer
    // and read on the main thread when events are logged, so a plain bool would be a data race.
    static_assert(std::is_same_v<decltype(AnalyticBase::isInited), std::atomic<bool>>);
}

// Parameters come as one flat list and are read two at a time. A pair with an empty or null key or
// a null value is skipped and reading goes on. A repeated or non-text key stops reading with one
// error, but the pairs read so far are kept and sent.
TEST_F(AnalyticsTest, PairingTable) {
    struct Case {
        const char* what;
        AnalyticParams params;
        std::vector<std::pair<std::string, std::string>> pairs;  // key, value text
        // The arrow depends on the list being non-empty, not on a pair being kept: {"a"} has no
        // value to pair with, yet its line ends in "----> ".
        const char* line;
        int parseErrors;
    };
    // Traced for the repeated key: a=1 and b=2 are kept, the second "a" stops the reading, and c=4
    // is never reached. The result is two pairs and one error.
    const Case cases[] = {
        {"no parameters", {}, {}, "Analytic_Engine LogEvent: ev", 0},
        {"odd count ignores the last entry",
         {"a", 1, "b"},
         {{"a", "1"}},
         "Analytic_Engine LogEvent: ev ----> a: 1, ",
         0},
        {"one entry", {"a"}, {}, "Analytic_Engine LogEvent: ev ----> ", 0},
        {"empty key skipped, later pairs read",
         {"", 1, "b", 2.5},
         {{"b", "2.5"}},
         "Analytic_Engine LogEvent: ev ----> b: 2.5, ",
         0},
        {"null key skipped",
         {nullptr, 1, "b", "x"},
         {{"b", "x"}},
         "Analytic_Engine LogEvent: ev ----> b: x, ",
         0},
        {"null value skipped",
         {"a", nullptr, "b", 2},
         {{"b", "2"}},
         "Analytic_Engine LogEvent: ev ----> b: 2, ",
         0},
        {"repeated key ends the pairing",
         {"a", 1, "b", 2, "a", 3, "c", 4},
         {{"a", "1"}, {"b", "2"}},
         "Analytic_Engine LogEvent: ev ----> a: 1, b: 2, ",
         1},
        {"non-text key ends the pairing",
         {"a", 1, 5, 2, "c", 3},
         {{"a", "1"}},
         "Analytic_Engine LogEvent: ev ----> a: 1, ",
         1},
        {"float value as its shortest text",
         {"play_time", 12.34f},
         {{"play_time", "12.34"}},
         "Analytic_Engine LogEvent: ev ----> play_time: 12.34, ",
         0},
    };
    auto backend = EngineBackend();
    // No helper initialises this back end, so the gate is opened by hand.
    AnalyticBase::isInited = true;
    for (const auto& c : cases) {
        log.Clear();
        backend->eventParams.push_back({"stale", 0});  // cleared by every event
        backend->LogEvent("ev", c.params);
        ASSERT_EQ(backend->eventParams.size(), c.pairs.size()) << c.what;
        for (std::size_t i = 0; i < c.pairs.size(); ++i) {
            EXPECT_EQ(backend->eventParams[i].first, c.pairs[i].first) << c.what;
            EXPECT_EQ(backend->eventParams[i].second.ToText(), c.pairs[i].second) << c.what;
        }
        auto lines = log.Lines();
        ASSERT_FALSE(lines.empty()) << c.what;
        // The event line comes last, so a parsing error has been logged before it and does not
        // replace it.
        EXPECT_EQ(lines.back(), std::string("INFO ") + c.line) << c.what;
        EXPECT_EQ(log.Count("ERROR Log Event:Analytic_Engine parsing error.\n"), c.parseErrors) << c.what;
        // The engine receives exactly the pairs kept, even after a parsing error.
        ASSERT_FALSE(engineService->events.empty()) << c.what;
        EXPECT_EQ(engineService->events.back().data.size(), c.pairs.size()) << c.what;
    }
}

// The ends are trimmed first, then each space or hyphen becomes one underscore. The " - " in "My
// Song - Live" is three characters and so gives three underscores; a name of blanks alone becomes
// empty.
TEST_F(AnalyticsTest, CloudNameMangling) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"My Song - Live", "My_Song___Live"},
                 {"  padded name \t", "padded_name"},
                 {"a-b c", "a_b_c"},
                 {"", ""},
                 {"   ", ""},
                 {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(Analytic_Cloud::ValidateEventName(c.in), c.out) << '"' << c.in << '"';
}

TEST_F(AnalyticsTest, EachBackEndGetsTheEventInListOrderCloudMangledEngineUnchanged) {
    auto* helper = MakeHelper({Cloud(), EngineBackend()});
    std::vector<std::string> order;
    // The two services record separately, so only the log shows the order across back ends. The
    // sink keeps the first word of each event line, which is the back end's name.
    int sink = vk::Log::AddSink([&](vk::LogLevel, const std::string& l) {
        if (l.find(" LogEvent: ") != std::string::npos) order.push_back(l.substr(0, l.find(' ')));
    });
    helper->Log("song play", {"name", "My Song - Live", "id", 7});
    helper->Log(AnalyticHelper::EventName::NEW_SONG_BTN_CLICK);
    // The sink writes to a local vector and has to be gone before that vector is.
    vk::Log::RemoveSink(sink);
    EXPECT_EQ(order, (std::vector<std::string>{"Analytic_Cloud", "Analytic_Engine", "Analytic_Cloud",
                                               "Analytic_Engine"}));

    auto sent = cloud->events();
    ASSERT_EQ(sent.size(), 2u);  // the engine back end opened the gate for the cloud too
    EXPECT_EQ(sent[0].name, "song_play");
    // Text values are rewritten like names, and the number 7 arrives as the text "7". The engine
    // below receives the unchanged text and a real integer.
    EXPECT_EQ(sent[0].parameters, (TextPairs{{"name", "My_Song___Live"}, {"id", "7"}}));
    EXPECT_EQ(sent[1].name, "new_song_btn_click");
    EXPECT_TRUE(sent[1].parameters.empty());

    ASSERT_EQ(engineService->events.size(), 2u);
    EXPECT_EQ(engineService->events[0].name, "song play");
    EXPECT_EQ(engineService->events[0].data,
              (vk::AnalyticsParameters{{"name", "My Song - Live"}, {"id", vk::AnalyticsValue(7)}}));
    EXPECT_TRUE(engineService->events[1].data.empty());
    EXPECT_TRUE(log.Contains("INFO Analytic_Engine LogEvent: new_song_btn_click"));
}

TEST_F(AnalyticsTest, EventsBeforeReadinessAreDroppedWithOneLinePerBackEnd) {
    auto* helper = MakeHelper({Cloud(), Cloud()});
    helper->Log("song_play", {"id", 1});
    EXPECT_EQ(log.Count("INFO <Analytic_Cloud> INITED = FALSE"), 2);
    EXPECT_TRUE(cloud->events().empty());

    log.Clear();
    helper->Log("", {"id", 1});  // also refused once the gate is open
    AnalyticBase::isInited = true;
    helper->Log("", {"id", 1});
    // Two back ends and two calls could give four lines. Only two appear, because with the gate
    // closed the first call stops there and never reaches the check of the name.
    EXPECT_EQ(log.Count("INFO <Analytic_Cloud> NAME IS NULL OR EMPTY "), 2);
    EXPECT_TRUE(cloud->events().empty());
}

TEST_F(AnalyticsTest, CloudReadinessFromAWorkerThreadOpensTheGateAndRaisesOnInitedOnTheMainThread) {
    auto backend = Cloud();
    auto* helper = MakeHelper({backend});
    // The id is stored at initialisation, before the service has answered, and is sent as the user
    // id once it is ready.
    EXPECT_EQ(backend->deviceUniqueID, vk::Device::UniqueId());
    ASSERT_EQ(cloud->checksAsked(), 1u);

    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread::id> raisedOn;
    // Joined before the worker starts, so the signal can't be missed; the handler notes the thread
    // it runs on.
    Analytic_Cloud::OnInited.Join([&] { raisedOn.push_back(std::this_thread::get_id()); });
    std::thread worker([&] { cloud->Answer(vk::AnalyticsReadiness::Available); });
    // Waiting for the worker means its whole answer has been handled before the checks. The gate
    // is already open then, while OnInited is still queued until the next frame.
    worker.join();

    EXPECT_TRUE(AnalyticBase::isInited);
    EXPECT_TRUE(log.Contains("INFO <Analytic_Cloud> INITED = TRUE"));
    EXPECT_TRUE(cloud->collecting());
    EXPECT_EQ(cloud->userId(), backend->deviceUniqueID);
    EXPECT_TRUE(raisedOn.empty());  // handed over, not raised on the worker
    Frame();
    EXPECT_EQ(raisedOn, (std::vector<std::thread::id>{mainId}));

    helper->Log("tab_click", {"name", "Hot"});
    ASSERT_EQ(cloud->events().size(), 1u);
    EXPECT_EQ(cloud->events()[0].parameters, (TextPairs{{"name", "Hot"}}));
}

TEST_F(AnalyticsTest, CloudNotReadyIsOnlyLoggedAndLeavesTheGateAsItWas) {
    auto* helper = MakeHelper({Cloud()});
    int raised = 0;
    Analytic_Cloud::OnInited.Join([&] { ++raised; });
    std::thread([&] { cloud->Answer(vk::AnalyticsReadiness::UnavailableMissing); }).join();
    // Gives a queued signal the chance to run; without this frame, raised would be 0 even if the
    // signal had been handed over.
    Frame();
    EXPECT_FALSE(AnalyticBase::isInited);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(log.Contains("ERROR Could not resolve all cloud analytics dependencies: UnavailableMissing"));
    EXPECT_FALSE(cloud->collecting());
    helper->Log("song_play");
    EXPECT_TRUE(cloud->events().empty());

    // With the engine back end's gate open, the cloud still receives events.
    helper->analytics.push_back(EngineBackend());
    // Initialises the whole list again. The engine back end opens the gate, and since the cloud
    // back end tests the same flag, its events go out despite the earlier answer.
    helper->InitializeAll();
    helper->Log("song_play");
    EXPECT_EQ(cloud->events().size(), 1u);
}

TEST_F(AnalyticsTest, SecondServiceCopyIsDestroyedWithoutInitialisingItsBackEnds) {
    auto* first = MakeHelper({Cloud()});
    // The result is ignored because this copy does not survive. Its back end shares the fake, so
    // initialising it would raise the count of checks to 2.
    MakeHelper({Cloud()});
    EXPECT_EQ(AnalyticHelper::Instance(), first);
    EXPECT_EQ(cloud->checksAsked(), 1u);
}

TEST_F(AnalyticsTest, AlreadyInitialisedBackEndsSayIt) {
    AnalyticBase::isInited = true;
    MakeHelper({Cloud(), EngineBackend()});
    EXPECT_TRUE(log.Contains("INFO <Analytic_Cloud> IS ALREADY INITED"));
    EXPECT_TRUE(log.Contains("INFO <Analytic_Engine> IS ALREADY INITED"));
}

// The fixture still holds the fake, so the answer can arrive after its receiver was freed. It must
// then have no effect: the gate stays closed and nothing is logged.
TEST_F(AnalyticsTest, ReadinessAnswerAfterTheBackEndIsGoneTouchesNothing) {
    auto* helper = MakeHelper({Cloud()});
    vk::DestroyImmediate(helper->gameObject());
    Frame();  // frees the service object and its back ends
    std::thread([&] { cloud->Answer(vk::AnalyticsReadiness::Available); }).join();
    Frame();
    EXPECT_FALSE(AnalyticBase::isInited);
    EXPECT_FALSE(log.Contains("INITED = TRUE"));
}

TEST_F(AnalyticsTest, LocalStandInsWriteEveryEventToTheDataFolderInOrder) {
    auto localCloud = std::make_shared<vk::LocalCloudAnalytics>();
    auto localEngine = std::make_shared<vk::LocalEngineAnalytics>();
    auto* helper = MakeHelper(
        {std::make_shared<Analytic_Cloud>(localCloud), std::make_shared<Analytic_Engine>(localEngine)});
    // The engine back end opened the gate during creation, so both events are written without
    // waiting for the cloud's readiness worker.
    helper->Log("song end", {"name", "My Song - Live", "star", 3, "play_time", 61.25f});
    helper->Log("menu_click", {"tab", "Home"});
    vk::DestroyImmediate(helper->gameObject());
    Frame();
    // The helper's back ends also held this service, which is why they are freed first: only then
    // does the reset drop the last reference and wait for the worker, before the file is read.
    localCloud.reset();  // joins its readiness worker

    std::ifstream in(dir.path() / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // Two events times two back ends, one JSON object per line, in the order they were logged.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"backend":"cloud","event":"song_end",
        "params":{"name":"My_Song___Live","star":"3","play_time":"61.25"}})"));
    // Here the numbers keep their types, while the cloud's line has them as text. 61.25 is exact
    // as a float, so it compares equal to the parsed value.
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"backend":"engine","event":"song end",
        "params":{"name":"My Song - Live","star":3,"play_time":61.25}})"));
    EXPECT_EQ(lines[2]["backend"], "cloud");
    EXPECT_EQ(lines[2]["event"], "menu_click");
    EXPECT_EQ(lines[3]["backend"], "engine");
}

}  // namespace
