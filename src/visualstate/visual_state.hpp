#pragma once
// A widget's named looks. Each state records a value for chosen members of
// chosen components; SetState writes them back, at once or blended over a
// transition on a curve that the per-frame driver (VisualStateHelper) steps.
//
//   vs->SetState(2);            // by number (clamped)
//   vs->SetState("Pressed");    // by exact name; an unknown name changes nothing
//   vs->OnAfterChange.Join([] { ... });  // once per completed change
//
// state/stateName report the state asked for, also while the transition to
// it still runs. Requests made while a transition runs are dropped.
// Building looks in code or from a file: visualstate/vs_builder.hpp.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/tween/curve.hpp"
#include "visualstate/visual_state_values.hpp"
#include "visualstate/vs_property.hpp"

namespace vs {

struct TransitionData {
    // The transition's progress (0..1) to the target state's weight.
    vk::AnimationCurve curve;
    float time = 0;  // seconds
    std::vector<AmountData> nStateAmount;
};

class IVisualStateListener {
  public:
    virtual ~IVisualStateListener() = default;
    virtual void OnVSChange() = 0;
};

class VisualStateHelper;

class VisualState : public vk::Component {
  public:
    using StateChangeEvent = vk::Event<>;

    TransitionData transitionData;
    std::vector<std::string> stateNames;
    std::vector<VSValue> listValue;
    std::vector<VSStruct> listStruct;
    // Told after each applied change; those that are IVisualStateListener get OnVSChange.
    std::vector<vk::Ref<vk::Component>> listeners;
    StateChangeEvent OnBeforeChange;
    StateChangeEvent OnAfterChange;

    int _state = 0;
    int _oldState = 0;
    int targetState = 0;
    float state2 = 0;
    bool isTweening = false;
    float step = 0;
    float curAmount = 0;
    float countTime = 0;
    int sign = 1;

    int nStates() const { return static_cast<int>(stateNames.size()); }
    int state() const { return _state; }
    const std::string& stateName() const;
    bool haveTween() const { return transitionData.time > 0 && transitionData.curve.length() > 0; }
    bool isTweenToEnd() const { return sign > 0; }

    void SetState(int state);
    void SetState(const std::string& name);
    void SetStateWithoutTransition(int state);
    // Between two neighbouring states: 1.25 is a quarter of the way from 1 to 2.
    void SetState2(float position);
    void BeginDrag();
    void OnDrag(float delta);
    // True when the drag springs back against its own direction.
    bool OnEndDrag(float velocity);
    void tweenToComplete(float progress, int direction);
    void setTargetState(int from, int to);
    void RefreshState();
    // progress <= -9: taken from the elapsed time.
    void UpdateTween(float progress);
    vk::ListenerToken RegistAfterchange(std::function<void()> fn) { return OnAfterChange.Join(std::move(fn)); }
    void UnregistAfterchange(vk::ListenerToken token) { OnAfterChange.Leave(token); }

    // Authoring (edit mode only for AddState and Resize).
    void AddState(int state);
    void Resize(int count);
    void Create2State();
    void CheckAndRemoveField();
    static std::string NextStateName(const std::string& name);

    // Run time vs the authoring tool's edit mode; run time unless a builder says otherwise.
    static bool isPlaying();
    static void SetEditMode(bool editing);

    void OnHelperUpdate();
    // The driver went away mid-transition (a scene load): finish at once.
    void OnHelperDestroyed();
    void OnDestroy() override;

  private:
    void ApplyAmounts(float w);
    void ApplyState(int s);
    void FinishTween();
    void NotifyListeners();
    void ClearWeights();
    void JoinDriver();
    void LeaveDriver();
    float SegmentPosition() const;
    int Clamp(int s) const;

    vk::Ref<VisualStateHelper> driver_;
    vk::ListenerToken updateToken_ = 0;
    vk::ListenerToken lostToken_ = 0;
};

// The one per-frame driver, on a scene object "@VSHelper" of the active scene.
class VisualStateHelper : public vk::Component {
  public:
    static vk::Ref<VisualStateHelper> instance;
    // The driver, made on first use (and again after a scene load destroyed it).
    static VisualStateHelper* Instance();
    static bool IsActive();

    vk::Event<> OnUpdate;
    // Raised when the driver is destroyed, to the transitions still joined.
    vk::Event<> OnDriverLost;

    void Update() override;
    void OnDestroy() override;
};

// List operations over recorded members.
struct VSUtils {
    template <class T>
    static std::vector<T>& Resize(std::vector<T>& list, int count, const T& fill) {
        if (count < 0) count = 0;
        while (static_cast<int>(list.size()) < count) list.push_back(fill);
        if (static_cast<int>(list.size()) > count) list.erase(list.begin() + count, list.end());
        return list;
    }
    template <class M>
    static void AddState(std::vector<M>& list, int state) {
        for (auto& m : list) m.AddState(state);
    }
    template <class M>
    static void RemoveState(std::vector<M>& list, int state) {
        for (auto& m : list) m.RemoveState(state);
    }
    template <class M>
    static void ResizeProperty(std::vector<M>& list, int count) {
        for (auto& m : list) m.Resize(count);
    }
    template <class M>
    static void SetState(std::vector<M>& list, int state) {
        for (auto& m : list) m.SetState(state);
    }
    template <class M>
    static void SetState2(std::vector<M>& list, float position) {
        float lower = std::floor(position), upper = std::ceil(position);
        for (auto& m : list) m.SetToState(static_cast<int>(lower), static_cast<int>(upper), position - lower);
    }
};

}  // namespace vs
