// One analytics event through both back ends to the local stand-ins: the
// pairing, the log lines, and one flushed line per back end in the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/data/files.hpp"
#include "platform/engine/log.hpp"
#include "services/analytic_helper.hpp"

namespace {

void BM_LogSongEnd(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "vkbench-analytics";
    vk::SetDataDir(dir);
    vk::Log::SetQuiet(true);
    auto cloud = std::make_shared<Analytic_Cloud>(std::make_shared<vk::LocalCloudAnalytics>());
    auto engine = std::make_shared<Analytic_Engine>(std::make_shared<vk::LocalEngineAnalytics>());
    AnalyticBase::isInited = true;
    const AnalyticParams params{"id",        17,       "name",           "My Song - Live",
                                "type",      "normal", "song_type",      "Hot",
                                "play_time", 93.25f,   "star",           4,
                                "score",     1234,     "continue_count", 1,
                                "diamond",   30,       "placement",      "result"};
    for (auto _ : state) {
        cloud->LogEvent("song_end", params);
        engine->LogEvent("song_end", params);
    }
    vk::CloseAnalyticsFile();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LogSongEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
