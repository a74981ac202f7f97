#pragma once
// Stored animation clips and the component that plays them.
//
// A clip holds tracks; each track drives one float member of an object below
// the animated one (by slash path, empty for the object itself) along a
// curve, through a setter. Transform members are known by name
// ("localPosition.x", "localScale.y", "localEulerAngles.z", ...); any other
// member comes with its own setter.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/tween/curve.hpp"

namespace vk {

enum class WrapMode { Once, Loop };

struct ClipTrack {
    std::string path;    // from the animated object; empty for itself
    std::string member;  // for messages
    AnimationCurve curve;
    std::function<void(GameObject&, float)> set;
};

class AnimationClip {
  public:
    explicit AnimationClip(std::string name = "Clip", WrapMode wrap = WrapMode::Once)
        : name(std::move(name)), wrap(wrap) {}

    std::string name;
    WrapMode wrap;

    // A transform member by name; false (and a warning) for an unknown name.
    bool AddTrack(const std::string& path, const std::string& member, AnimationCurve curve);
    void AddTrack(const std::string& path, const std::string& member, AnimationCurve curve,
                  std::function<void(GameObject&, float)> set);
    // A member of component T on the object at path.
    template <class T>
    void AddComponentTrack(const std::string& path, const std::string& member, AnimationCurve curve,
                           std::function<void(T&, float)> set) {
        AddTrack(path, member, std::move(curve), [set = std::move(set)](GameObject& go, float v) {
            if (auto* c = go.GetComponent<T>()) set(*c, v);
        });
    }

    const std::vector<ClipTrack>& tracks() const { return tracks_; }
    // The last key time over every track.
    float length() const;
    // Writes every track's value at a time onto root's objects; missing objects are skipped.
    void Sample(GameObject& root, float time) const;

  private:
    std::vector<ClipTrack> tracks_;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

class Animation : public Component {
  public:
    // The clip Play() plays; the first clip added unless set.
    ClipRef clip;
    bool playAutomatically = true;

    void AddClip(ClipRef c);
    ClipRef GetClip(const std::string& name) const;
    int clipCount() const { return static_cast<int>(clips_.size()); }

    // Plays clip from its start, showing its first pose at once; false without one.
    bool Play();
    // Makes the named clip current and plays it; false (and a warning) if unknown.
    bool Play(const std::string& name);
    // Stops where it is.
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(const std::string& name) const { return playing_ && playing_->name == name; }
    float time() const { return time_; }

    void Start() override;
    void Update() override;

  private:
    std::vector<ClipRef> clips_;
    ClipRef playing_;
    float time_ = 0;
    long startedFrame_ = -1;
};

}  // namespace vk
