/*
 * Moves a widget between its recorded states, at once or as a timed blend. SetState picks the from
 * and to states, RefreshState writes the result directly or joins the shared VisualStateHelper,
 * and each driver update runs UpdateTween, which turns elapsed time into a weight and applies it
 * to the recorded members. Dragging feeds the same UpdateTween with a position instead and hands
 * over to the timed path on release. While a blend runs, isTweening keeps out SetState and drags,
 * and countTime and sign say how far it is and which way it goes.
 */
#include "visualstate/visual_state.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.hpp"

namespace vs {

namespace {
bool gEditMode = false;
const std::string kNoName;
}  // namespace

bool VisualState::isPlaying() { return !gEditMode; }
void VisualState::SetEditMode(bool editing) { gEditMode = editing; }

const std::string& VisualState::stateName() const {
    if (_state < 0 || _state >= nStates()) return kNoName;
    return stateNames[_state];
}

// With 3 states, 7 becomes 2 and -1 becomes 0. Callers rule out zero states first.
int VisualState::Clamp(int s) const { return std::max(0, std::min(s, nStates() - 1)); }

void VisualState::ClearWeights() {
    transitionData.nStateAmount.clear();
    for (auto& m : listValue) m.overrideData.nStateAmount.clear();
    for (auto& m : listStruct) m.overrideData.nStateAmount.clear();
}

void VisualState::NotifyListeners() {
    for (auto& l : listeners)
        if (auto* c = l.get())
            if (auto* v = dynamic_cast<IVisualStateListener*>(c)) v->OnVSChange();
}

void VisualState::ApplyState(int s) {
    VSUtils::SetState(listValue, s);
    VSUtils::SetState(listStruct, s);
}

void VisualState::SetState(int state) {
    int n = nStates();
    if (n == 0) return;
    if (haveTween() && isTweening) return;
    if (n == 1) {
        // Nothing to blend between: the one state is written at once.
        _state = _oldState = targetState = 0;
        OnBeforeChange.Raise();
        ApplyState(0);
        NotifyListeners();
        OnAfterChange.Raise();
        return;
    }
    int target = Clamp(state);
    // Compared after clamping: an out-of-range request for the state shown is
    // no change, not a transition from a state to itself.
    if (target == _state) return;
    if (haveTween()) isTweening = true;
    countTime = 0;
    sign = 1;
    _oldState = _state;
    // _state takes the target before the blend starts, so OnBeforeChange handlers already read the
    // new state; _oldState keeps where the blend comes from.
    _state = target;
    ClearWeights();
    targetState = target;
    RefreshState();
}

void VisualState::SetState(const std::string& name) {
    for (int i = 0; i < nStates(); ++i)
        if (stateNames[i] == name) {
            SetState(i);
            return;
        }
}

void VisualState::RefreshState() {
    OnBeforeChange.Raise();
    if (!haveTween()) {
        ApplyState(_state);
        NotifyListeners();
        OnAfterChange.Raise();
        return;
    }
    if (!isPlaying()) return;
    // Leaving first keeps a single subscription; a second one would step countTime twice per
    // frame.
    LeaveDriver();
    JoinDriver();
}

void VisualState::OnHelperUpdate() {
    if (!IsAlive() || !gameObject() || !gameObject()->IsAlive()) return;
    // Any value at or below -9 selects elapsed time over a drag position.
    UpdateTween(-10);
}

void VisualState::UpdateTween(float progress) {
    bool timed = progress <= -9;
    float time = transitionData.time;
    float t;
    if (timed)
        t = time > 0 ? vk::Clamp01(countTime / time) : 1.f;
    else
        t = progress;
    // A drag without a curve blends straight.
    float w = transitionData.curve.length() > 0 ? transitionData.curve.Evaluate(t) : t;
    // Judged on countTime before this update's step, so the final weight is written before the
    // transition closes. With time 0.5 and frames of 0.25 s, the updates see 0, 0.25 and 0.5, and
    // the third ends it.
    bool ended = timed && ((sign > 0 && countTime >= time) || (sign <= 0 && countTime <= 0));
    VisualState_Values::UpdateProgressState(transitionData.nStateAmount, targetState, w, nStates(), _oldState);
    ApplyAmounts(w);
    if (timed) {
        countTime += vk::Time::deltaTime() * static_cast<float>(sign);
        if (ended) {
            int s = sign > 0 ? targetState : _oldState;
            _state = _oldState = s;
            countTime = sign > 0 ? time : 0;
            // isTweening is still set while OnAfterChange runs, so a SetState made from a handler
            // is dropped.
            FinishTween();
            isTweening = false;
        }
    }
    NotifyListeners();
}

void VisualState::ApplyAmounts(float w) {
    int n = nStates();
    for (auto& m : listStruct) m.SetValueAmount(targetState, w, n, _oldState, transitionData.nStateAmount);
    for (auto& m : listValue) m.SetValueAmount(targetState, w, n, _oldState, transitionData.nStateAmount);
}

void VisualState::FinishTween() {
    if (isPlaying()) LeaveDriver();
    OnAfterChange.Raise();
}

void VisualState::OnHelperDestroyed() {
    driver_.reset();
    // No Leave is needed: the driver emptied its events before raising this.
    updateToken_ = lostToken_ = 0;
    if (!isTweening || !IsAlive()) return;
    // The scene load took the driver with it: end on the state the transition
    // was heading for, so a widget that outlives the scene is not stuck.
    int s = sign > 0 ? targetState : _oldState;
    _state = _oldState = targetState = s;
    countTime = sign > 0 ? transitionData.time : 0;
    ClearWeights();
    ApplyState(s);
    NotifyListeners();
    OnAfterChange.Raise();
    isTweening = false;
}

void VisualState::SetStateWithoutTransition(int state) {
    if (nStates() == 0) return;
    int s = Clamp(state);
    // Cancels a running transition rather than being refused by it. The state is written even if
    // already shown, and OnBeforeChange is not raised.
    isTweening = false;
    if (isPlaying()) LeaveDriver();
    _state = _oldState = targetState = s;
    ClearWeights();
    ApplyState(s);
    NotifyListeners();
    OnAfterChange.Raise();
}

void VisualState::SetState2(float position) {
    int n = nStates();
    if (n == 0) return;
    if (std::isnan(position)) position = 0;
    // Of the state fields only state2 changes; state() keeps its value. Position 1.25 blends
    // states 1 and 2 at 0.25, and a whole 2 uses state 2 for both.
    state2 = std::max(0.f, std::min(position, static_cast<float>(n - 1)));
    VSUtils::SetState2(listValue, state2);
    VSUtils::SetState2(listStruct, state2);
    NotifyListeners();
    OnAfterChange.Raise();
}

float VisualState::SegmentPosition() const {
    // Measured from the segment's start, so the very end of the range is the
    // last state, not the start of its segment again.
    if (step <= 0) return 0;
    // With 3 states step is 0.5, so curAmount 0.75 in the segment from state 1 gives 0.5.
    return vk::Clamp01((curAmount - step * static_cast<float>(_oldState)) / step);
}

void VisualState::BeginDrag() {
    if (isTweening || nStates() < 2) return;
    step = 1.f / static_cast<float>(nStates() - 1);
    ClearWeights();
    curAmount = step * static_cast<float>(_oldState);
}

void VisualState::OnDrag(float delta) {
    int n = nStates();
    if (isTweening || n < 2) return;
    if (step <= 0) step = 1.f / static_cast<float>(n - 1);
    curAmount = vk::Clamp01(curAmount + delta / static_cast<float>(n - 1));
    int seg = 0;
    float start = 0;
    // Picks the last segment that starts at or before curAmount. Stopping at n - 2 leaves room for
    // targetState = seg + 1, so the far end of the range is the last segment at position 1.
    for (int i = 0; start < 1 && i <= n - 2; ++i) {
        if (start <= curAmount) seg = i;
        start += step;
    }
    // Stored amounts belong to one pair of states and must not carry into another segment.
    if (seg != _oldState) ClearWeights();
    _oldState = seg;
    targetState = seg + 1;
    UpdateTween(SegmentPosition());
}

bool VisualState::OnEndDrag(float velocity) {
    if (isTweening || nStates() < 2) return false;
    float a = SegmentPosition();
    curAmount = step * static_cast<float>(a < 0.5f ? _oldState : targetState);
    int dir;
    // Positive velocity needs at least 0.9 of the segment to go on to targetState; otherwise
    // anything past 0.1 does. At 0.5, a velocity of 1 returns to _oldState and 0 continues.
    if (velocity > 0)
        dir = a >= 0.9f ? 1 : -1;
    else
        dir = a > 0.1f ? 1 : -1;
    tweenToComplete(a, dir);
    return velocity > 0 ? dir < 0 : dir > 0;
}

void VisualState::tweenToComplete(float progress, int direction) {
    if (!haveTween()) {
        // Nothing to run on: snap to the end the drag was let go toward.
        SetStateWithoutTransition(direction > 0 ? targetState : _oldState);
        return;
    }
    sign = direction;
    isTweening = true;
    // Resumes from the drag's place: time 2 and progress 0.75 start at 1.5, counting up to 2 or,
    // with direction -1, down to 0.
    countTime = transitionData.time * progress;
    RefreshState();
}

void VisualState::setTargetState(int from, int to) {
    _oldState = from;
    targetState = to;
    ClearWeights();
    countTime = 0;
    sign = 1;
}

void VisualState::JoinDriver() {
    VisualStateHelper* h = VisualStateHelper::Instance();
    if (!h) return;
    driver_ = h;
    updateToken_ = h->OnUpdate.Join(this, [this] { OnHelperUpdate(); });
    lostToken_ = h->OnDriverLost.Join(this, [this] { OnHelperDestroyed(); });
}

void VisualState::LeaveDriver() {
    if (auto* h = driver_.get()) {
        h->OnUpdate.Leave(updateToken_);
        h->OnDriverLost.Leave(lostToken_);
    }
    driver_.reset();
    updateToken_ = lostToken_ = 0;
}

void VisualState::OnDestroy() { LeaveDriver(); }

// ------------------------------------------------------------------ authoring

void VisualState::AddState(int state) {
    if (isPlaying() || state < 0 || state >= nStates()) return;
    // The names and both value lists grow together, since an index must mean the same state in
    // each.
    stateNames.push_back(NextStateName(stateNames[state]));
    VSUtils::AddState(listValue, state);
    VSUtils::AddState(listStruct, state);
}

void VisualState::Resize(int count) {
    if (isPlaying()) return;
    VSUtils::Resize(stateNames, count, std::string());
    VSUtils::ResizeProperty(listValue, count);
    VSUtils::ResizeProperty(listStruct, count);
}

void VisualState::Create2State() {
    stateNames = {"Normal", "Highlight"};
    Resize(2);
    SetState(1);
}

void VisualState::CheckAndRemoveField() {
    // Backwards, so erasing does not shift entries still to be visited.
    for (int i = static_cast<int>(listValue.size()) - 1; i >= 0; --i)
        if (listValue[i].IsEmptyState()) listValue.erase(listValue.begin() + i);
    for (int i = static_cast<int>(listStruct.size()) - 1; i >= 0; --i)
        if (listStruct[i].IsEmptyState()) listStruct.erase(listStruct.begin() + i);
    // With no states this is true for each entry, so all are removed.
    auto allDefault = [&](VSPropertyBase& m) {
        for (int s = 0; s < nStates(); ++s)
            if (!m.IsStateEqualDefault(s)) return false;
        return true;
    };
    for (int i = static_cast<int>(listValue.size()) - 1; i >= 0; --i)
        if (allDefault(listValue[i])) listValue.erase(listValue.begin() + i);
    for (int i = static_cast<int>(listStruct.size()) - 1; i >= 0; --i)
        if (allDefault(listStruct[i])) listStruct.erase(listStruct.begin() + i);
}

std::string VisualState::NextStateName(const std::string& name) {
    // "Item09" splits into "Item" and "09"; the leading zero is dropped and 9 carries over to give
    // "Item10". "Normal" becomes "Normal 1".
    std::size_t end = name.size(), start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    if (start == end) return name + " 1";
    // Decimal increment on the text itself, so no run of digits is too long.
    std::string digits = name.substr(start);
    std::size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            break;
        }
    }
    // All digits were 9, so the number grows by one digit: 99 is now 00 and becomes 100.
    if (i < 0) digits.insert(digits.begin(), '1');
    return name.substr(0, start) + digits;
}

// ------------------------------------------------------------------ driver

vk::Ref<VisualStateHelper> VisualStateHelper::instance;

VisualStateHelper* VisualStateHelper::Instance() {
    if (!instance) {
        vk::GameObject* go = vk::CreateObject("@VSHelper");
        instance = go->AddComponent<VisualStateHelper>();
    }
    return instance.get();
}

bool VisualStateHelper::IsActive() { return static_cast<bool>(instance); }

void VisualStateHelper::Update() {
    if (!OnUpdate.empty()) OnUpdate.Raise();
}

void VisualStateHelper::OnDestroy() {
    // Joined transitions hear of it first, so none waits on a driver that is gone.
    vk::Event<> lost = OnDriverLost;
    // Emptied before the raise, so handlers run against a driver that holds no joins.
    OnDriverLost.Clear();
    OnUpdate.Clear();
    lost.Raise();
}

}  // namespace vs
