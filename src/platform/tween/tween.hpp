#pragma once
// Tweens: a value driven from its current state to an end over time, through
// a getter and a setter, bound to a target object.
//
//   vk::Tweens::Scale(label->transform(), 1.2f, 0.25f).SetEase(vk::Ease::OutBack);
//   vk::Sequence s = vk::Tweens::MakeSequence();
//   s.Append(vk::Tweens::LocalMoveY(t, 10, 0.5f)).AppendInterval(1).AppendCallback([] { ... });
//
// Every engine runs its tweens once a frame in its Late phase (after
// LateUpdate), in the order they were made, so when two tweens drive one
// property the one made last wins. A tween made during a frame takes its
// start value then and starts counting time on the next frame. A tween whose
// target is destroyed stops and never calls back. Times are in seconds.
// Tweens and sequences live in pooled memory, so a play that keeps making
// them (a level's icons popping in) allocates nothing once warm, as long as
// their callbacks' captures are small (two pointers at most).
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/block_pool.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/tween/ease.hpp"

namespace vk {

enum class LoopType { Restart, Yoyo };

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

// A handle to a tween. Copies refer to the same tween; an empty handle ignores every call.
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease ease);
    // Seconds before the first loop starts.
    Tween& SetDelay(float seconds);
    // loops < 0 repeats forever; Yoyo plays every other loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: runs on unscaled time, so it plays while the time scale is 0.
    Tween& SetUpdate(bool unscaledTime);
    // Binds the tween to an object: Kill(target) reaches it, and it stops when the object dies.
    Tween& SetTarget(const Object* target);
    Tween& OnComplete(std::function<void()> fn);
    // After every step that moved the tween.
    Tween& OnUpdate(std::function<void()> fn);

    // Plays the tween again from its start, its start value read anew, as if
    // just made; a running one starts over. Reuses the tween, so a widget that
    // punches on every tap allocates nothing once warm. A tween in a sequence,
    // or one whose target is gone, ignores it.
    Tween& Restart();
    // Stops the tween; with complete, it first jumps to its end and calls its
    // completion callback. A finished or killed tween ignores it.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    // Neither finished nor killed, and its target alive.
    bool IsPlaying() const;
    bool IsComplete() const;
    // One loop's length, and the seconds run so far (delay included).
    float Duration() const;
    float Elapsed() const;

    explicit operator bool() const { return core_ != nullptr; }
    bool operator==(const Tween& o) const { return core_ == o.core_; }
    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

  protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks placed on one time line. A tween placed in a sequence
// is driven by it and no longer runs by itself: its own delay and loops
// count inside its slot, on the sequence's time (scaled or not), and
// Kill(target) no longer reaches it. Callbacks fire when the play head
// passes them going forward.
class Sequence : public Tween {
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

    // At the current end.
    Sequence& Append(const Tween& t);
    // At the start of the tween appended or joined last.
    Sequence& Join(const Tween& t);
    // At a time from the sequence's start.
    Sequence& Insert(float atSeconds, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

  private:
    detail::SequenceCore* seq() const;
};

namespace Tweens {

// The easing new tweens get; OutQuad unless changed.
Ease DefaultEase();
void SetDefaultEase(Ease ease);

// Generic tweens through a getter and a setter; target may be null (unbound).
Tween To(const Object* target, std::function<float()> get, std::function<void(float)> set, float end,
         float duration);
Tween To(const Object* target, std::function<int()> get, std::function<void(int)> set, int end,
         float duration);
Tween To(const Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
         float duration);
Tween To(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
         float duration);
Tween To(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end,
         float duration);

Sequence MakeSequence();
// fn after seconds; never if target dies first.
Tween DelayedCall(const Object* target, float seconds, std::function<void()> fn);
// An integer running from one value to another; onValue gets every step's value.
Tween CountUp(const Object* target, int from, int to, float duration, std::function<void(int)> onValue);

// Transform shortcuts: the target is the transform (Kill(&transform)); they
// stop when its object dies. Move is in world space, LocalMove in the parent's.
Tween Move(Transform& t, Vec3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween LocalMove(Transform& t, Vec3 to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween Scale(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
// Shakes the scale around its value at the start by up to strength and back
// to it: vibrato half-swings, swings the other way scaled by elasticity
// (0..1), dying away linearly. Linear easing unless changed.
Tween PunchScale(Transform& t, Vec3 strength, float duration, int vibrato = 10, float elasticity = 1);

// Running (not nested) tweens whose target is target; returns how many were stopped.
int Kill(const void* target, bool complete = false);
void KillAll(bool complete = false);
bool IsTweening(const void* target);
// Tweens the current engine is running (sequences count once).
int PlayingCount();

// Internal: starts a tween on the current engine (an empty handle and an
// error line when no engine runs).
Tween Start(std::shared_ptr<detail::TweenCore> core);
}  // namespace Tweens

namespace detail {

class TweenCore {
  public:
    virtual ~TweenCore() = default;

    float duration = 0;
    float delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    const void* key = nullptr;   // what Kill(target) matches
    std::shared_ptr<Life> life;  // the bound object's, if any
    std::function<void()> onComplete, onUpdate;

    double elapsed = 0;      // seconds since start, delay included
    double lastDriven = -1;  // elapsed at the last drive
    int lastLoop = -1;
    bool begun = false, completed = false, killed = false;
    bool nested = false;    // driven by a sequence
    bool firstRun = false;  // the runner has seen it once
    bool listed = false;    // in the runner's list
    long createdFrame = 0;

    void Bind(const void* k, const Object* owner);
    bool TargetGone() const { return life && !life->alive; }
    bool Done() const { return completed || killed; }
    // Full length (delay and every loop); negative when it loops forever.
    double TotalLength() const;
    // Moves to a time since start, applying the value and firing callbacks.
    void Drive(double time);
    // Jumps to the end of the last loop (of the current one when looping
    // forever) and completes.
    void Finish(bool callBack);

  protected:
    // The start value, read when the tween first starts.
    virtual void Begin() {}
    // eased: the eased progress of this loop. wrapped: a restart loop began since the last call.
    virtual void Apply(double eased, bool wrapped) = 0;
};

class SequenceCore final : public TweenCore {
  public:
    struct Item {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
    };
    std::vector<Item, block_pool::Allocator<Item>> items;
    double lastStart = 0;
    double head = -1;  // play head in seconds; before the start at first

    bool Add(double at, const std::shared_ptr<TweenCore>& t);

  protected:
    void Apply(double eased, bool wrapped) override;

  private:
    void DriveTo(double p);
};

}  // namespace detail

}  // namespace vk
