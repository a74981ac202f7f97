#pragma once
// The frame loop. One Engine is current at a time (the app's, or a test's).
//
// Frame order: clock, Input systems, Start of new components, Update,
// routines and delayed calls, LateUpdate, Late systems (tweens), Render
// systems, end-of-frame routines, EndFrame systems, deferred destroys, then
// scene loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/time.hpp"

namespace vk {

enum class Phase { Input, Late, Render, EndFrame };

struct RoutineState {
    Routine::Handle handle;
    std::shared_ptr<Life> owner;  // null for routines with no component
    Component* ownerComponent = nullptr;
    bool done = false;
    bool running = false;
    bool cancelled = false;
    std::weak_ptr<RoutineState> waitingParent;
};

class Engine {
  public:
    // Without a clock, the real clock. fixedStep > 0 makes every frame
    // advance exactly that many seconds on a manual clock.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr, double fixedStep = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    static Engine& Get();  // the current engine; aborts if none

    // One frame on the engine's clock (with a fixed step, advances it first).
    void RunFrame();
    // Manual clock only: advance by seconds, then run one frame.
    void Step(double seconds);
    // Runs n frames of fixed seconds each.
    void StepFrames(int n, double seconds);
    ManualClock* manualClock() const { return manual_; }

    int AddSystem(Phase phase, std::function<void()> fn);
    void RemoveSystem(int id);

    SceneManager& scenes() { return scenes_; }

    void Destroy(Object* target);
    void DestroyImmediate(Object* target);

    // Application pause and quit reach every live component.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Pause hooks, then quit hooks; called once before exit.
    void Shutdown();

    RoutineHandle StartRoutine(Routine r, Component* owner);
    DelayHandle Delay(const Object* owner, float seconds, std::function<void()> fn, bool unscaled);
    void StopRoutinesOf(const Component* owner);
    void StopRoutinesOfObject(const GameObject* go);  // its components and its children's
    bool Resume(const std::shared_ptr<RoutineState>& s);

    // Time.
    float deltaTime() const { return delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float smoothDeltaTime() const { return smoothDelta_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    double realtimeSinceStartup() { return clock_->Now() - start_; }
    long frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Components currently registered for frame calls (for benchmarks and tests).
    std::size_t componentCount() const { return components_.size(); }

    // Internal: called by objects and components.
    void Register(Component* c);
    void QueueWake(Component* c);
    bool batching() const { return batchDepth_ > 0; }
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    void Bury(std::unique_ptr<GameObject> go);
    void Bury(std::unique_ptr<Component> c);
    void Wake(Component* c);

  private:
    void RunSystems(Phase phase);
    void ResumeRoutines(bool endOfFrame);
    void RunDelays();
    void FlushDestroys();
    void DestroyNow(Object* target);
    void KillObject(GameObject* go);
    void KillComponent(Component* c);

    std::unique_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    double fixedStep_ = 0;
    double start_ = 0;
    double lastNow_ = 0;
    float delta_ = 0, unscaledDelta_ = 0, smoothDelta_ = 0;
    float timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0;
    long frameCount_ = 0;
    int targetFrameRate_ = -1;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    int batchDepth_ = 0;

    struct System {
        int id;
        Phase phase;
        // Shared, so a frame takes its copy (in case a system removes itself) without allocating.
        std::shared_ptr<const std::function<void()>> fn;
    };
    std::vector<System> systems_;
    int nextSystemId_ = 1;

    std::vector<Component*> components_;  // registration order
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startScratch_;
    std::vector<Component*> pendingWake_;
    std::vector<Object*> destroyQueue_;
    std::vector<std::unique_ptr<GameObject>> graveObjects_;
    std::vector<std::unique_ptr<Component>> graveComponents_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<std::shared_ptr<DelayState>> delays_;
    SceneManager scenes_;
    Engine* previous_ = nullptr;
};

}  // namespace vk
