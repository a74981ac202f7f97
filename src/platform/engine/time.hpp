#pragma once
// Frame time. The clock is injected: the app runs on the real clock, tests
// and --fixed-step runs on a manual clock that advances a set step per frame.
#include <chrono>

namespace vk {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed point.
    virtual double Now() = 0;
};

class RealClock final : public Clock {
public:
    double Now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    double Now() override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

// The running engine's time, read anywhere on the main thread.
namespace Time {
float deltaTime();          // scaled seconds of the last frame
float unscaledDeltaTime();  // real seconds of the last frame
float smoothDeltaTime();    // deltaTime averaged over recent frames
float timeScale();
void SetTimeScale(float scale);
double time();          // scaled seconds since start, frozen for the frame
double unscaledTime();  // unscaled seconds since start, frozen for the frame
double realtimeSinceStartup();  // live
long frameCount();
int targetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace vk
