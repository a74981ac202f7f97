/*
 * Tests the queue that hands actions to the frame loop, and the base class that keeps a single
 * component instance. The queue tests post with Do, check that nothing has run yet, then call
 * Frame so that the MainThread component drains what was posted. The queue is shared by the
 * process and outlives a test, so the fixture empties it before adding that component.
 */
#include "core/main_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/singleton_mono.hpp"
#include "support/test_support.hpp"

namespace {

class MainThreadTest : public vktest::EngineTest {
protected:
    MainThreadTest() {
        MainThread::Process();  // nothing left over from another test
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
    }
};

TEST_F(MainThreadTest, DrainsInOrderSkipsNullAndSurvivesAThrowingAction) {
    std::vector<int> ran;
    MainThread::Do([&] { ran.push_back(1); });
    MainThread::Do(nullptr);
    MainThread::Do([] { throw std::runtime_error("boom"); });
    MainThread::Do([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());  // never run by Do itself
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.Count("MainThread.Process() - Execute error: boom"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);  // the null entry is skipped silently
}

TEST_F(MainThreadTest, ActionQueuedDuringADrainWaitsForTheNextFrame) {
    int second = 0;
    // The outer action queues the inner one during the drain. The first Frame runs just the outer,
    // so second stays 0; the next one makes it 1. An action that requeues itself therefore cannot
    // hold up a frame forever.
    MainThread::Do([&] { MainThread::Do([&] { ++second; }); });
    Frame();
    EXPECT_EQ(second, 0);
    Frame();
    EXPECT_EQ(second, 1);
}

TEST_F(MainThreadTest, ManyProducerThreadsLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // The vectors need no lock: producers only post, and the push_back runs on the thread
            // that calls Frame.
            for (int i = 0; i < kEach; ++i) MainThread::Do([&seen, t, i] { seen[t].push_back(i); });
            ++finished;
        });
    }
    go = true;
    // Drain while the producers run, as frames would.
    while (finished < kThreads) Frame();
    for (auto& p : producers) p.join();
    // A producer may post its last actions after the loop's final drain and then raise finished,
    // so one more frame is needed.
    Frame();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

class Service : public SingletonMono<Service> {
public:
    bool wonAndWent = false;
    void Awake() override {
        // Claim returns false for a later copy, so set-up placed after this line runs for the
        // winner alone.
        if (!Claim()) return;
        wonAndWent = true;
    }
};

TEST(SingletonMonoTest, ALaterCopyIsDestroyedAtCreationAndStops) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    auto* first = vk::CreateObject("first")->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_TRUE(first->wonAndWent);
    auto* secondObj = vk::CreateObject("second");
    vk::Ref<vk::GameObject> second = secondObj;
    auto* copy = secondObj->AddComponent<Service>();
    EXPECT_FALSE(second);  // destroyed at once, not at the frame's end
    EXPECT_FALSE(copy->wonAndWent);
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(first->gameObject()->scene(), engine.scenes().persistentScene());
    engine.Step(0.016);
    EXPECT_EQ(Service::Instance(), first);
}

}  // namespace
