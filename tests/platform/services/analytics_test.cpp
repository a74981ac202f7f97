/*
 * Checks how analytics values turn into text and JSON, how event lines reach analytics.jsonl in
 * the data folder, and which thread answers the readiness question. The fixture points the data
 * folder at a temporary one, and its tests write through the event classes or AppendAnalyticsLine,
 * then read the file back with ReadLines. The data folder and the open file are reached through
 * free functions and so are shared by the whole process, which is why the fixture closes the file
 * when a test ends.
 */
#include "platform/services/analytics.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/files.hpp"
#include "support/test_support.hpp"

namespace {

// Parses every line as a JSON document of its own, so a torn or half-written line throws and fails
// the test. A missing file gives an empty vector, because getline fails at once on a stream that
// did not open.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}

class AnalyticsFileTest : public ::testing::Test {
  protected:
    AnalyticsFileTest() { vk::SetDataDir(dir.path()); }
    // The destructor body runs before the member dir is destroyed, so the file is closed while its
    // folder still exists.
    ~AnalyticsFileTest() override { vk::CloseAnalyticsFile(); }
    vktest::TempDir dir;
};

// Each row gives one value with its bare text and its JSON form: strings gain quotes only in JSON,
// and the empty value is "" as text but null as JSON. Widened to double, 0.1f would print as
// 0.10000000149011612.
TEST(AnalyticsValue, TextAndJsonOfEachKind) {
    struct Case {
        vk::AnalyticsValue value;
        const char* text;
        const char* json;
    } cases[] = {
        {vk::AnalyticsValue(), "", "null"},
        {"My Song", "My Song", "\"My Song\""},
        {std::string("x"), "x", "\"x\""},
        {42, "42", "42"},
        {-7L, "-7", "-7"},
        {0.1f, "0.1", "0.1"},  // a float keeps its own shortest text, not the widened double's
        {61.25, "61.25", "61.25"},
        {true, "true", "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToText(), c.text) << c.text;
        EXPECT_EQ(c.value.ToJson().dump(), c.json) << c.text;
    }
    EXPECT_TRUE(vk::AnalyticsValue(static_cast<const char*>(nullptr)).IsNull());
}

TEST_F(AnalyticsFileTest, StandInsAppendOneMarkedLinePerEvent) {
    vk::LocalCloudAnalytics cloud;
    vk::LocalEngineAnalytics engine;
    cloud.LogEvent("song_play", {{"id", "7"}, {"name", "A_B"}});
    engine.CustomEvent("song play", {{"id", 7}, {"name", "A B"}});
    cloud.LogEvent("retention", {});
    auto lines = ReadLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    // Parsing and dumping again sorts the keys and drops spacing, so these comparisons do not
    // depend on how the writer lays out a line. The id is "7" in quotes for the first event and a
    // bare 7 for the second, as each was passed in.
    EXPECT_EQ(lines[0].dump(), R"({"backend":"cloud","event":"song_play","params":{"id":"7","name":"A_B"}})");
    EXPECT_EQ(lines[1].dump(), R"({"backend":"engine","event":"song play","params":{"id":7,"name":"A B"}})");
    EXPECT_EQ(lines[2].dump(), R"({"backend":"cloud","event":"retention","params":{}})");

    // Collection switched off drops the cloud's events.
    cloud.SetAnalyticsCollectionEnabled(false);
    cloud.LogEvent("dropped", {});
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl").size(), 3u);
}

TEST_F(AnalyticsFileTest, LinesAreOnDiskAtOnceAndAClosedFileIsAppendedNotReplaced) {
    vk::AppendAnalyticsLine({{"n", 1}});
    // Read while the writer still holds the file: nothing waits in a buffer.
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl").size(), 1u);
    vk::CloseAnalyticsFile();
    // This append has to open the file again. Opening it with truncation would leave one line
    // instead of two.
    vk::AppendAnalyticsLine({{"n", 2}});
    auto lines = ReadLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["n"], 2);
}

// A symbolic link sits where the file belongs. Both appends must be refused, leaving the link's
// target as it was, and the error is logged once for the two attempts rather than once per line.
TEST_F(AnalyticsFileTest, ALinkInThePlaceOfTheFileIsNotFollowed) {
    std::filesystem::path target = dir.path() / "elsewhere";
    ASSERT_TRUE(vk::WriteFileAtomic(target, std::string_view("keep\n")));
    std::filesystem::create_symlink(target, dir.path() / "analytics.jsonl");
    vktest::LogCapture log;
    vk::AppendAnalyticsLine({{"n", 1}});
    vk::AppendAnalyticsLine({{"n", 2}});
    EXPECT_EQ(vk::ReadFileText(target), "keep\n");
    EXPECT_EQ(log.Count("ERROR Analytics file cannot be opened"), 1);
}

TEST_F(AnalyticsFileTest, FollowsTheDataFolderWhenItMoves) {
    vk::AppendAnalyticsLine({{"n", 1}});
    vktest::TempDir other;
    vk::SetDataDir(other.path());
    // No close comes between the two folders: the append itself has to notice the change and open
    // a file in the new one.
    vk::AppendAnalyticsLine({{"n", 2}});
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(ReadLines(other.path() / "analytics.jsonl").size(), 1u);
    // The local folder other is destroyed at the end of this body, before the fixture's destructor
    // runs, so the file in it is closed and the data folder set back here.
    vk::CloseAnalyticsFile();
    vk::SetDataDir(dir.path());
}

TEST_F(AnalyticsFileTest, ManyThreadsLoseNoLineAndKeepEachThreadsOrder) {
    constexpr int kThreads = 8, kEach = 300;
    // Holds the writers back until all of them exist, so that their appends overlap instead of
    // running one thread after another.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) vk::AppendAnalyticsLine({{"t", t}, {"i", i}});
        });
    go = true;
    for (auto& w : writers) w.join();
    auto lines = ReadLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        int t = l["t"];
        // Lines of different threads may mix freely, but within one thread i must run 0, 1, 2 up
        // to 299. next[t] is the value expected next from thread t, so a lost, doubled or swapped
        // line shows as a mismatch.
        EXPECT_EQ(l["i"], next[t]++);
    }
}

TEST(LocalCloudAnalytics, ReadinessIsAnsweredOnAWorkerThread) {
    // Both promises are declared outside the inner block because the callback refers to them and
    // must find them alive until cloud is gone.
    std::promise<std::thread::id> answeredOn;
    std::promise<vk::AnalyticsReadiness> status;
    {
        vk::LocalCloudAnalytics cloud;
        cloud.CheckAndFixDependenciesAsync([&](vk::AnalyticsReadiness s) {
            answeredOn.set_value(std::this_thread::get_id());
            status.set_value(s);
        });
    }  // going away waits for the answer
    EXPECT_NE(answeredOn.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(status.get_future().get(), vk::AnalyticsReadiness::Available);
}

}  // namespace
