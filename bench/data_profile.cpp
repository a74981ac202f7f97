// The profile's object file: encoding, decoding, and the atomic save that
// runs on the main thread every minute.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/data/object_file.hpp"

namespace {

struct SongResult {
    int id = 0, score = 0, star = 0, total_tile = 0;
    VK_RECORD(SongResult, id, score, star, total_tile)
};
// VK_RECORD repeats the field names, so a field added here has to be listed there too. facebook_id
// is left unset by Make, so the empty optional is part of what is measured.
struct Profile {
    std::optional<std::string> facebook_id;
    std::string device_sync_name = "0123456789abcdef0123456789abcdef";
    int diamond = 10;
    long long exp = 0;
    std::vector<SongResult> song_data;
    std::vector<int> song_buy;
    VK_RECORD(Profile, facebook_id, device_sync_name, diamond, exp, song_data, song_buy)
};

// Contents depend only on the count, so runs are comparable: entry 10 is {10, 370, 3, 30}, with
// stars cycling through 0 to 6.
Profile Make(int songs) {
    Profile p;
    for (int i = 0; i < songs; ++i) {
        p.song_data.push_back({i, i * 37, i % 7, i * 3});
        p.song_buy.push_back(i);
    }
    return p;
}

void BM_EncodeProfile(benchmark::State& state) {
    Profile p = Make(static_cast<int>(state.range(0)));
    // The conversion to JSON is inside the loop, so the figure covers both it and the encoding.
    for (auto _ : state) benchmark::DoNotOptimize(vk::EncodeObject(Profile::kRecordType, vk::ToJson(p)));
}
BENCHMARK(BM_EncodeProfile)->Arg(100)->Arg(1000);

void BM_DecodeProfile(benchmark::State& state) {
    vk::Bytes bytes = vk::EncodeObject(Profile::kRecordType, vk::ToJson(Make(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        auto j = vk::DecodeObject(bytes, Profile::kRecordType);
        // A fresh profile each pass makes the vectors grow from empty, so their allocations are
        // counted as well.
        Profile p;
        vk::FromJson(*j, p);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeProfile)->Arg(100)->Arg(1000);

// Includes the flush to disk, so the figure depends on the file system.
void BM_SaveProfileFile(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "vkbench-profile";
    Profile p = Make(static_cast<int>(state.range(0)));
    // Each pass writes the same path, so all saves after the first replace an existing file.
    for (auto _ : state) benchmark::DoNotOptimize(vk::SaveObjectFile(dir / "USERDATA_PROFILE", p));
    // The error_code overload keeps a failed clean-up from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveProfileFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
