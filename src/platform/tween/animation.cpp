/*
 * Plays keyframed clips on an object and those below it. A clip binds each track to a setter when
 * the track is added, so sampling only finds the object, evaluates the curve and calls the setter.
 * The component samples time 0 when Play is called, then moves its own time on in each Update,
 * wraps or ends it, and samples again. Clips are shared as constants, so the play position is kept
 * in the component.
 */
#include "platform/tween/animation.hpp"

#include <cmath>
#include <map>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {
namespace {
using TransformSetter = void (*)(Transform&, float);

const std::map<std::string, TransformSetter>& transformMembers() {
    // Built on the first call. An entry added here is all AddTrack needs to accept a further name.
    static const std::map<std::string, TransformSetter> m = {
        {"localPosition.x", [](Transform& t, float v) { t.localPosition.x = v; }},
        {"localPosition.y", [](Transform& t, float v) { t.localPosition.y = v; }},
        {"localPosition.z", [](Transform& t, float v) { t.localPosition.z = v; }},
        {"localScale.x", [](Transform& t, float v) { t.localScale.x = v; }},
        {"localScale.y", [](Transform& t, float v) { t.localScale.y = v; }},
        {"localScale.z", [](Transform& t, float v) { t.localScale.z = v; }},
        {"localEulerAngles.x", [](Transform& t, float v) { t.localEulerAngles.x = v; }},
        {"localEulerAngles.y", [](Transform& t, float v) { t.localEulerAngles.y = v; }},
        {"localEulerAngles.z", [](Transform& t, float v) { t.localEulerAngles.z = v; }},
    };
    return m;
}
}  // namespace

bool AnimationClip::AddTrack(const std::string& path, const std::string& member, AnimationCurve curve) {
    auto it = transformMembers().find(member);
    if (it == transformMembers().end()) {
        Log::Warn("Animation clip '" + name + "': unknown member " + member);
        return false;
    }
    // The setter is copied into the track, so playing does no lookup by member name.
    TransformSetter fn = it->second;
    AddTrack(path, member, std::move(curve), [fn](GameObject& go, float v) { fn(go.transform, v); });
    return true;
}

void AnimationClip::AddTrack(const std::string& path, const std::string& member, AnimationCurve curve,
                             std::function<void(GameObject&, float)> set) {
    tracks_.push_back({path, member, std::move(curve), std::move(set)});
}

float AnimationClip::length() const {
    float len = 0;
    for (auto& t : tracks_) len = std::max(len, t.curve.endTime());
    return len;
}

void AnimationClip::Sample(GameObject& root, float time) const {
    for (auto& t : tracks_) {
        // Looked up at each sample, so an object created or removed while the clip plays is picked
        // up or passed over from the next sample on.
        GameObject* go = t.path.empty() ? &root : root.FindChild(t.path);
        if (!go || !go->IsAlive() || !t.set) continue;
        t.set(*go, t.curve.Evaluate(time));
    }
}

void Animation::AddClip(ClipRef c) {
    if (!c) return;
    for (auto& existing : clips_)
        if (existing->name == c->name) {
            // Only the list entry changes: clip and playing_ keep the old clip until Play(name)
            // fetches the new one.
            existing = c;
            return;
        }
    clips_.push_back(c);
    if (!clip) clip = c;
}

ClipRef Animation::GetClip(const std::string& name) const {
    for (auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

bool Animation::Play() {
    if (!clip || !IsAlive()) return false;
    playing_ = clip;
    time_ = 0;
    // Update skips the frame noted here; otherwise the start pose would at once be moved on by a
    // delta that passed before Play.
    startedFrame_ = Engine::Current() ? Engine::Current()->frameCount() : -1;
    playing_->Sample(*gameObject(), 0);
    return true;
}

bool Animation::Play(const std::string& name) {
    ClipRef c = GetClip(name);
    if (!c) {
        Log::Warn("Animation on " + gameObject()->name + " has no clip " + name);
        return false;
    }
    clip = c;
    return Play();
}

void Animation::Stop() {
    playing_ = nullptr;
}

void Animation::Start() {
    // A clip already started by hand is left alone, so it does not jump back to 0.
    if (playAutomatically && clip && !playing_) Play();
}

void Animation::Update() {
    if (!playing_) return;
    Engine& e = Engine::Get();
    if (startedFrame_ == e.frameCount()) return;  // started this frame: time runs from the next one
    time_ += e.deltaTime();
    float len = playing_->length();
    // A looping clip of length 0 would make fmod divide by zero, so it takes the ending path below
    // and stops after one sample.
    if (playing_->wrap == WrapMode::Loop && len > 0) {
        // One step, not a loop: a long frame over a short clip must not spin.
        if (time_ >= len) time_ = std::fmod(time_, len);
        // With a clip of 0.5 s, a time of 1.3 s has become 0.3 s here.
        playing_->Sample(*gameObject(), time_);
        return;
    }
    if (time_ >= len) {
        time_ = len;
        ClipRef done = playing_;
        // Cleared before the last sample, so a setter that calls Play is not undone afterwards;
        // done keeps the clip alive meanwhile.
        playing_ = nullptr;
        done->Sample(*gameObject(), len);
        return;
    }
    playing_->Sample(*gameObject(), time_);
}

}  // namespace vk
