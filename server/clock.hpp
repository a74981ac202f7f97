#pragma once
// Wall-clock time for the back end: the day of the challenge and the stamps
// it stores. Injected so tests can move the day and the rate limits by hand.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace vk::server {

class WallClock {
  public:
    virtual ~WallClock() = default;
    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t NowMillis() = 0;
    std::int64_t NowSeconds() { return NowMillis() / 1000; }
};

class SystemWallClock final : public WallClock {
  public:
    std::int64_t NowMillis() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualWallClock final : public WallClock {
  public:
    explicit ManualWallClock(std::int64_t millis = 0) : now_(millis) {}
    std::int64_t NowMillis() override { return now_.load(); }
    void Set(std::int64_t millis) { now_ = millis; }
    void AdvanceMillis(std::int64_t millis) { now_ += millis; }

  private:
    std::atomic<std::int64_t> now_;
};

}  // namespace vk::server
