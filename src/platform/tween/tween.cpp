/*
 * Moves values over time. Start lists a core with the current engine's runner, which adds each
 * frame's delta to the core's elapsed time and calls Drive; Drive turns that absolute time into a
 * loop number and an eased fraction and passes it to Apply. A sequence is itself a core, whose
 * Apply drives its children to their own local times, so the runner leaves nested cores alone.
 * Handles and runner share the cores: finished, killed and nested ones leave the list after an
 * update, and Restart can list one again.
 */
#include "platform/tween/tween.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {
namespace detail {
namespace {
constexpr double kEps = 1e-6;  // frame sums of 1/60 s land a hair short of round times

// Linear progress stays in double, so a sequence's play head lands on its items' times.
double Eased(Ease ease, double frac) {
    return ease == Ease::Linear ? frac : EaseValue(ease, static_cast<float>(frac));
}
}  // namespace

void TweenCore::Bind(const void* k, const Object* owner) {
    // The key is only compared, in Kill and IsTweening, while life comes from the object watched.
    // For a Transform they differ: the key is the Transform, the owner its game object.
    key = k;
    life = owner ? owner->life() : nullptr;
}

double TweenCore::TotalLength() const {
    // Endless tweens answer -1. Otherwise the delay counts once: a delay of 0.5, a duration of 2
    // and 3 loops give 6.5.
    if (loops < 0) return -1;
    return static_cast<double>(delay) + static_cast<double>(duration) * std::max(loops, 1);
}

void TweenCore::Drive(double time) {
    // The time is absolute and includes the delay, so a caller may jump forwards or back; nothing
    // is added up here.
    if (killed) return;
    if (TargetGone()) {
        killed = true;
        return;
    }
    if (time < 0) time = 0;
    if (time < delay) {
        // Only a sequence moving backwards brings a started tween back here.
        if (begun && lastDriven >= delay) {
            Apply(0, false);
            lastLoop = 0;
        }
        // Going back clears completed, so reaching the end again calls onComplete again.
        completed = false;
        lastDriven = time;
        return;
    }
    double t = time - delay;
    int count = std::max(loops, 1);
    bool finish = false;
    int loop = 0;
    double frac = 1;
    if (duration <= 0) {
        finish = true;  // a zero-length tween ends at once, even if it loops forever
        loop = loops < 0 ? 0 : count - 1;
    } else if (loops >= 0 && t >= static_cast<double>(duration) * count - kEps) {
        // frac keeps its 1 here, so the last value is exact however far the frame overshot. The
        // margin lets a sum of frame times that falls just short still count as the end.
        finish = true;
        loop = count - 1;
    } else {
        // With a duration of 2 and t at 5 the loop is 2 and the fraction (5 - 4) / 2 = 0.5.
        loop = static_cast<int>(std::floor(t / duration));
        frac = (t - static_cast<double>(loop) * duration) / duration;
    }
    // Odd loops run backwards: 0.25 becomes 0.75. A yoyo of two loops thus ends on its start
    // value, as the final 1 turns into 0.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) frac = 1 - frac;
    // Tells a sequence that a new loop has begun since the last call, so it can finish the old one
    // and rewind. A jump over several loops counts as one wrap.
    bool wrapped = loopType == LoopType::Restart && lastLoop >= 0 && loop > lastLoop;
    if (!begun) {
        // Begin waits until the delay has passed, so the start value is read at that moment.
        begun = true;
        Begin();
    }
    Apply(Eased(ease, frac), wrapped);
    lastLoop = loop;
    lastDriven = time;
    // The setter may have killed this tween or destroyed its target, so both are checked before a
    // callback runs.
    if (killed) return;
    if (TargetGone()) {
        killed = true;
        return;
    }
    if (onUpdate) {
        auto fn = onUpdate;  // the callback may replace it
        fn();
        if (killed) return;
    }
    if (!finish) {
        completed = false;
        return;
    }
    if (completed) return;
    // Set before the callback, so a Kill inside it does nothing. No state is written after the
    // call, which lets the callback use Restart.
    completed = true;
    if (onComplete) {
        auto fn = onComplete;
        fn();
    }
}

void TweenCore::Finish(bool callBack) {
    if (Done()) return;
    if (TargetGone()) {
        killed = true;
        return;
    }
    if (!begun) {
        begun = true;
        Begin();
    }
    // An endless tween ends in the loop it is in: a yoyo in loop 3 goes to 0, its start, and one
    // in loop 2 goes to 1.
    int loop = loops < 0 ? std::max(lastLoop, 0) : std::max(loops, 1) - 1;
    double frac = loopType == LoopType::Yoyo && loop % 2 == 1 ? 0 : 1;
    bool wrapped = loopType == LoopType::Restart && lastLoop >= 0 && loop > lastLoop;
    Apply(frac, wrapped);
    lastLoop = loop;
    completed = true;
    // Checked again because Apply may have destroyed the target. onUpdate is not called on this
    // path.
    if (callBack && onComplete && !TargetGone()) {
        auto fn = onComplete;
        fn();
    }
}

bool SequenceCore::Add(double at, const std::shared_ptr<TweenCore>& t) {
    if (!t || t.get() == this || t->nested || t->begun || t->Done()) {
        Log::Warn("Tween not added to the sequence: it is already running, finished or in a sequence");
        return false;
    }
    if (begun) {
        Log::Warn("Tween not added: the sequence has already started");
        return false;
    }
    if (t->loops < 0) {
        Log::Warn("An endless tween plays once inside a sequence");
        // A sequence needs finite lengths, and TotalLength would give -1 for this child.
        t->loops = 1;
    }
    // From here the runner skips the child and drops it from its list, so its time comes from the
    // sequence alone.
    t->nested = true;
    items.push_back({at, t, {}});
    // The end only moves outwards: with a duration of 2, a 3 s child at 1 makes it 4, while a 1 s
    // child at 0.5 leaves it at 2.
    duration = static_cast<float>(std::max<double>(duration, at + t->TotalLength()));
    return true;
}

void SequenceCore::Apply(double eased, bool wrapped) {
    // Clamped because an overshooting ease can leave 0..1, and the play head must stay inside the
    // sequence.
    double p = std::clamp(eased, 0.0, 1.0) * static_cast<double>(duration);
    if (wrapped) {
        // Finish the loop that ended, then show every target's start again.
        DriveTo(duration);
        // Last to first, so where several children drive the same value the earliest writes last
        // and its start value is the one shown.
        for (std::size_t i = items.size(); i-- > 0 && !killed;) {
            auto tw = items[i].tween;
            if (tw && tw->begun) tw->Drive(0);
        }
        // Lies before every item's time, so a callback at 0 meets head < at again in the new loop.
        head = -1;
    }
    DriveTo(p);
}

void SequenceCore::DriveTo(double p) {
    // Items are copied out: a callback may add to or kill this sequence.
    if (p >= head) {
        for (std::size_t i = 0; i < items.size() && !killed; ++i) {
            double at = items[i].at;
            if (!items[i].tween) {
                if (head < at && at <= p + kEps) {
                    auto fn = items[i].callback;
                    if (fn) fn();
                }
                continue;
            }
            auto tw = items[i].tween;
            // A child whose time has not come is not begun, so it reads its start value only when
            // reached and carries on from where an earlier child left the target.
            if (p + kEps < at && !tw->begun) continue;
            // A 1 s child at 2 gets 0.4 when p is 2.4, and stays at 1 once p is past 3.
            double local = std::clamp(p - at, 0.0, tw->TotalLength());
            // A child resting at its end is not driven again, so it does not overwrite what later
            // tweens do to the same value.
            if (local != tw->lastDriven) tw->Drive(local);
        }
    } else {
        // Backwards, the order is reversed so that earlier children have the last word. Callback
        // items hold no tween and are skipped, so they run only on the way forward.
        for (std::size_t i = items.size(); i-- > 0 && !killed;) {
            auto tw = items[i].tween;
            if (!tw || !tw->begun) continue;
            double local = std::clamp(p - items[i].at, 0.0, tw->TotalLength());
            if (local != tw->lastDriven) tw->Drive(local);
        }
    }
    head = p;
}

}  // namespace detail

using detail::SequenceCore;
using detail::TweenCore;

// ---------------------------------------------------------------- handles

Tween& Tween::SetEase(Ease ease) {
    // An empty handle, as Start returns without an engine, ignores each setter, so a chain of
    // calls needs no check.
    if (core_) core_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (core_) core_->delay = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        // 0 is read as a single run; a negative count means endless.
        core_->loops = loops == 0 ? 1 : loops;
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (core_) core_->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::SetTarget(const Object* target) {
    // Replaces both the key and the watched life, so Kill with the former target no longer finds
    // this tween.
    if (core_) core_->Bind(target, target);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->Done()) return;
    // A child's time belongs to its sequence, so it is not finished on its own; a complete kill
    // just kills it.
    if (complete && !core_->nested)
        core_->Finish(true);
    else
        core_->killed = true;
}

bool Tween::IsPlaying() const {
    return core_ && !core_->Done() && !core_->TargetGone();
}
bool Tween::IsComplete() const {
    return core_ && core_->completed;
}
float Tween::Duration() const {
    return core_ ? core_->duration : 0.f;
}
float Tween::Elapsed() const {
    return core_ ? static_cast<float>(core_->elapsed) : 0.f;
}

Sequence::Sequence(std::shared_ptr<SequenceCore> core) : Tween(std::move(core)) {}

SequenceCore* Sequence::seq() const {
    // The cast holds because a Sequence can be built only from a SequenceCore; an empty handle
    // gives null.
    return static_cast<SequenceCore*>(core_.get());
}

Sequence& Sequence::Append(const Tween& t) {
    if (auto* s = seq()) {
        double at = s->duration;
        // Moves only when the tween was taken, so a refused one does not shift where Join places
        // the next. After appending 2 s and then 1 s, Join starts at 2.
        if (s->Add(at, t.core())) s->lastStart = at;
    }
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (auto* s = seq()) s->Add(s->lastStart, t.core());
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
    if (auto* s = seq()) s->Add(std::max(0.f, atSeconds), t.core());
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // A pause is no item, only a later end from which the next Append starts. Once the sequence
    // has begun it is ignored.
    if (auto* s = seq(); s && !s->begun) s->duration += std::max(0.f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = seq()) InsertCallback(s->duration, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    auto* s = seq();
    if (!s || s->begun) return *this;
    double at = std::max(0.f, atSeconds);
    // The null tween is what marks a callback item for DriveTo. This bypasses Add, hence the
    // separate begun check above.
    s->items.push_back({at, nullptr, std::move(fn)});
    s->duration = static_cast<float>(std::max<double>(s->duration, at));
    return *this;
}

// ---------------------------------------------------------------- the runner

namespace {

struct Runner {
    std::vector<std::shared_ptr<TweenCore>> list;
    // Kill's snapshot of the list, kept so a kill allocates nothing once warm.
    std::vector<std::shared_ptr<TweenCore>> scratch;
    bool snapshotting = false;

    // Calls fn on a snapshot of the list: completion callbacks may start or kill tweens.
    template <class F>
    void ForSnapshot(F fn) {
        std::vector<std::shared_ptr<TweenCore>> local;
        // A completion callback may call Kill while scratch is being walked, so an inner call
        // takes its own vector instead of overwriting it.
        bool outer = !snapshotting;
        auto& snap = outer ? scratch : local;
        snap = list;
        snapshotting = true;
        // Clears the snapshot even if fn throws, releasing the cores it held; clear keeps the
        // capacity for the next kill.
        struct Done {
            Runner* r;
            std::vector<std::shared_ptr<TweenCore>>* snap;
            bool outer;
            ~Done() {
                snap->clear();
                if (outer) r->snapshotting = false;
            }
        } done{this, &snap, outer};
        for (auto& c : snap) fn(c);
    }

    void Update() {
        Engine& e = Engine::Get();
        long frame = e.frameCount();
        // Indexes, not iterators: callbacks start new tweens.
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A copy, since a callback that starts a tween may make the list reallocate and the
            // core has to outlive its own Drive.
            std::shared_ptr<TweenCore> c = list[i];
            if (c->Done() || c->nested) continue;
            if (c->TargetGone()) {
                c->killed = true;
                continue;
            }
            // A tween made after this frame's update has its first run in the next frame, where
            // time counts at once.
            if (!c->firstRun) {
                c->firstRun = true;
                if (c->createdFrame == frame) {
                    c->Drive(c->elapsed);  // made this frame: start value now, time from the next frame
                    continue;
                }
            }
            c->elapsed += c->unscaled ? e.unscaledDeltaTime() : e.deltaTime();
            c->Drive(c->elapsed);
        }
        // Removal waits until the loop is over so the indexes stay valid. Clearing listed lets
        // Restart add the core again, and one restarted by its own callback is no longer done and
        // stays.
        std::erase_if(list, [](const std::shared_ptr<TweenCore>& c) {
            bool drop = c->Done() || c->nested;
            if (drop) c->listed = false;
            return drop;
        });
    }
};

struct Slot {
    // Only compared, never followed. Should a new engine get a dead one's address, the expired
    // weak pointer keeps the old runner from being found.
    Engine* engine;
    std::weak_ptr<Runner> runner;
};
std::vector<Slot>& slots() {
    static std::vector<Slot> s;
    return s;
}
// Read when a value tween is made, so a change does not reach tweens that already exist.
Ease g_defaultEase = Ease::OutQuad;

// The runner lives in the engine's system list, so it dies with the engine.
std::shared_ptr<Runner> FindRunner() {
    Engine* e = Engine::Current();
    // Only looks and never creates, so killing or counting tweens before the first one is made
    // adds no system to the engine.
    if (!e) return nullptr;
    for (auto& s : slots())
        if (s.engine == e)
            if (auto r = s.runner.lock()) return r;
    return nullptr;
}

std::shared_ptr<Runner> GetRunner() {
    if (auto r = FindRunner()) return r;
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    std::erase_if(slots(), [](const Slot& s) { return s.runner.expired(); });
    auto r = std::make_shared<Runner>();
    // Room for a busy screen's tweens, so the first bursts do not grow the lists.
    r->list.reserve(64);
    r->scratch.reserve(64);
    // This lambda holds the lasting reference; the slot below keeps only a weak one.
    e->AddSystem(Phase::Late, [r] { r->Update(); });
    slots().push_back({e, r});
    return r;
}

float LerpValue(float a, float b, float t) {
    // Not clamped, so the back eases can overshoot: from 0 to 10 at 1.1 gives 11.
    return a + (b - a) * t;
}
int LerpValue(int a, int b, float t) {
    // Worked out in double, so b - a cannot overflow an int and large counts stay exact. It rounds
    // to nearest: 0 to 10 at 0.26 gives 3.
    return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
}
Vec2 LerpValue(Vec2 a, Vec2 b, float t) {
    return {LerpValue(a.x, b.x, t), LerpValue(a.y, b.y, t)};
}
Vec3 LerpValue(Vec3 a, Vec3 b, float t) {
    return {LerpValue(a.x, b.x, t), LerpValue(a.y, b.y, t), LerpValue(a.z, b.z, t)};
}
Color LerpValue(Color a, Color b, float t) {
    return {LerpValue(a.r, b.r, t), LerpValue(a.g, b.g, t), LerpValue(a.b, b.b, t), LerpValue(a.a, b.a, t)};
}

template <class T>
class ValueTween final : public TweenCore {
  public:
    std::function<T()> get;
    std::function<void(T)> set;
    T start{}, end{};

  protected:
    void Begin() override {
        // Restart clears begun, so a replay starts from the value the target has then, not from
        // the first start. Without a getter the start is T's default.
        if (get) start = get();
    }
    void Apply(double eased, bool) override {
        if (set) set(LerpValue(start, end, static_cast<float>(eased)));
    }
};

class CallTween final : public TweenCore {
  protected:
    // Nothing to show: only the duration and onComplete matter.
    void Apply(double, bool) override {}
};

class PunchTween final : public TweenCore {
  public:
    Transform* tr = nullptr;
    Vec3 strength;
    int vibrato = 10;
    float elasticity = 1;
    Vec3 rest;

  protected:
    // Shape is 0 at both ends, so the scale comes back to exactly this value.
    void Begin() override { rest = tr->localScale; }
    void Apply(double eased, bool) override {
        tr->localScale = rest + strength * Shape(static_cast<float>(eased));
    }

  private:
    float Shape(float t) const {
        // Exact zeros at the ends, where the sine alone would leave a rounding remainder.
        if (t <= 0 || t >= 1) return 0;
        // vibrato counts half waves. With 10, t = 0.05 gives sin(pi / 2) = 1, faded by (1 - t) to
        // 0.95.
        float w = std::sin(3.14159265358979f * static_cast<float>(std::max(1, vibrato)) * t);
        // Elasticity scales only the swings to the other side of rest: at 0 they vanish, at 1 they
        // are as strong as the rest.
        if (w < 0) w *= Clamp01(elasticity);
        return w * (1 - t);
    }
};

template <class T>
Tween MakeValue(const void* key, const Object* owner, std::function<T()> get, std::function<void(T)> set,
                T end, float duration) {
    auto c = block_pool::MakeShared<ValueTween<T>>();
    c->get = std::move(get);
    c->set = std::move(set);
    c->end = end;
    c->duration = std::max(0.f, duration);
    c->ease = g_defaultEase;
    c->Bind(key, owner);
    // Start only lists the core and the runner drives it later, so an ease, delay or target set on
    // the returned handle still counts from the first step.
    return Tweens::Start(c);
}

const Object* OwnerOf(Transform& t) {
    return t.gameObject();
}

}  // namespace

// ---------------------------------------------------------------- the facade

Tween& Tween::Restart() {
    TweenCore* c = core_.get();
    // A child's time is its sequence's to set, so it is not restarted alone. A killed tween can
    // be, as killed is cleared below.
    if (!c || c->nested || c->TargetGone()) return *this;
    auto r = GetRunner();
    if (!r) {
        Log::Error("A tween was restarted with no engine running");
        return *this;
    }
    c->elapsed = 0;
    c->lastDriven = -1;
    c->lastLoop = -1;
    c->begun = c->completed = c->killed = c->firstRun = false;
    // Makes the runner show the start value in this frame and count time from the next, as for a
    // new tween.
    c->createdFrame = Engine::Get().frameCount();
    // A core still in the list must not be added twice, or it would be driven twice a frame.
    if (!c->listed) {
        c->listed = true;
        r->list.push_back(core_);
    }
    return *this;
}

namespace Tweens {

Ease DefaultEase() {
    return g_defaultEase;
}
void SetDefaultEase(Ease ease) {
    g_defaultEase = ease;
}

Tween Start(std::shared_ptr<TweenCore> core) {
    auto r = GetRunner();
    if (!r || !core) {
        Log::Error("A tween was made with no engine running");
        return {};
    }
    core->createdFrame = Engine::Get().frameCount();
    core->listed = true;
    r->list.push_back(core);
    return Tween(std::move(core));
}

Tween To(const Object* target, std::function<float()> get, std::function<void(float)> set, float end,
         float duration) {
    // The target is both key and watched object. With null nothing ends the tween early and Kill
    // cannot reach it; KillAll can.
    return MakeValue<float>(target, target, std::move(get), std::move(set), end, duration);
}
Tween To(const Object* target, std::function<int()> get, std::function<void(int)> set, int end,
         float duration) {
    return MakeValue<int>(target, target, std::move(get), std::move(set), end, duration);
}
Tween To(const Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
         float duration) {
    return MakeValue<Vec2>(target, target, std::move(get), std::move(set), end, duration);
}
Tween To(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
         float duration) {
    return MakeValue<Vec3>(target, target, std::move(get), std::move(set), end, duration);
}
Tween To(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end,
         float duration) {
    return MakeValue<Color>(target, target, std::move(get), std::move(set), end, duration);
}

Sequence MakeSequence() {
    auto c = block_pool::MakeShared<SequenceCore>();
    c->ease = Ease::Linear;  // a sequence's children carry their own easing
    // Listed at once, so the children have to be added before the runner drives it past its delay;
    // Add refuses them after that.
    Tween t = Start(c);
    if (!t) return {};
    return Sequence(c);
}

Tween DelayedCall(const Object* target, float seconds, std::function<void()> fn) {
    auto c = block_pool::MakeShared<CallTween>();
    c->duration = std::max(0.f, seconds);
    c->ease = Ease::Linear;
    // Runs from the runner's update even for 0 seconds, not inside this call, and not at all if
    // the target is gone by then.
    c->onComplete = std::move(fn);
    c->Bind(target, target);
    return Start(c);
}

Tween CountUp(const Object* target, int from, int to, float duration, std::function<void(int)> onValue) {
    return MakeValue<int>(
        target, target, [from] { return from; },
        [fn = std::move(onValue)](int v) {
            if (fn) fn(v);
        },
        to, duration);
}

Tween Move(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>(
        p, OwnerOf(t), [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, duration);
}
Tween MoveX(Transform& t, float to, float duration) {
    Transform* p = &t;
    return MakeValue<float>(
        p, OwnerOf(t), [p] { return p->position().x; },
        [p](float x) {
            // The other axes are read at each step, so tweens on x and y can run together.
            Vec3 w = p->position();
            p->SetPosition({x, w.y, w.z});
        },
        to, duration);
}
Tween MoveY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return MakeValue<float>(
        p, OwnerOf(t), [p] { return p->position().y; },
        [p](float y) {
            Vec3 w = p->position();
            p->SetPosition({w.x, y, w.z});
        },
        to, duration);
}
Tween LocalMove(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>(
        p, OwnerOf(t), [p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; }, to, duration);
}
Tween LocalMoveX(Transform& t, float to, float duration) {
    Transform* p = &t;
    return MakeValue<float>(
        p, OwnerOf(t), [p] { return p->localPosition.x; }, [p](float x) { p->localPosition.x = x; }, to,
        duration);
}
Tween LocalMoveY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return MakeValue<float>(
        p, OwnerOf(t), [p] { return p->localPosition.y; }, [p](float y) { p->localPosition.y = y; }, to,
        duration);
}
Tween Scale(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>(
        p, OwnerOf(t), [p] { return p->localScale; }, [p](Vec3 v) { p->localScale = v; }, to, duration);
}
Tween Scale(Transform& t, float to, float duration) {
    return Scale(t, Vec3{to, to, to}, duration);
}

Tween PunchScale(Transform& t, Vec3 strength, float duration, int vibrato, float elasticity) {
    auto c = block_pool::MakeShared<PunchTween>();
    c->tr = &t;
    c->strength = strength;
    c->vibrato = vibrato;
    c->elasticity = elasticity;
    c->duration = std::max(0.f, duration);
    // Shape does its own fading; another ease would bunch the swings together.
    c->ease = Ease::Linear;
    c->Bind(&t, OwnerOf(t));
    return Start(c);
}

int Kill(const void* target, bool complete) {
    auto r = FindRunner();
    // Tweens without a target have a null key, so a null argument would otherwise match all of
    // them.
    if (!r || !target) return 0;
    int n = 0;
    r->ForSnapshot([&](const std::shared_ptr<TweenCore>& c) {
        // A dead target's address may already belong to a new object: its tweens are not this one's.
        if (c->nested || c->Done() || c->TargetGone() || c->key != target) return;
        if (complete)
            c->Finish(true);
        else
            c->killed = true;
        // Counts finished and killed tweens alike. Children of a sequence are not matched by their
        // own target; the sequence has to be killed.
        ++n;
    });
    return n;
}

void KillAll(bool complete) {
    auto r = FindRunner();
    if (!r) return;
    r->ForSnapshot([&](const std::shared_ptr<TweenCore>& c) {
        // Dead targets need no test here, as Finish kills such a tween without a callback.
        if (c->nested || c->Done()) return;
        if (complete)
            c->Finish(true);
        else
            c->killed = true;
    });
}

bool IsTweening(const void* target) {
    auto r = FindRunner();
    if (!r || !target) return false;
    for (auto& c : r->list)
        if (!c->nested && !c->Done() && !c->TargetGone() && c->key == target) return true;
    return false;
}

int PlayingCount() {
    auto r = FindRunner();
    if (!r) return 0;
    int n = 0;
    // A sequence counts as one, whatever number of children it holds.
    for (auto& c : r->list)
        if (!c->nested && !c->Done() && !c->TargetGone()) ++n;
    return n;
}

}  // namespace Tweens
}  // namespace vk
