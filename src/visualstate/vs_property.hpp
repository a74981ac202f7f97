#pragma once
// Recorded members: one member of one component or scene object with one
// value per state. VSValue keeps its values as texts (or references);
// VSStruct keeps a compound value (vector, colour, rectangle, bits) through
// one child VSValue per field.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/value.hpp"
#include "platform/tween/curve.hpp"
#include "visualstate/visual_state_values.hpp"
#include "visualstate/vs_get_set.hpp"

namespace vs {

enum class VSPropertyType { Normal = 0, Ignore = 1, Lock = 2 };
enum class OverrideType { None = 0, Override = 1, OverrideWithDelayTime = 2 };

struct AnimOverrideData {
    OverrideType type = OverrideType::None;
    // Maps the transition's weight of the target state to this member's own.
    vk::AnimationCurve curve;
    float DelayTime = 0;
    std::vector<AmountData> nStateAmount;
};

class VSPropertyBase {
  public:
    VSPropertyBase() = default;
    virtual ~VSPropertyBase() = default;
    VSPropertyBase(VSPropertyBase&&) = default;
    VSPropertyBase& operator=(VSPropertyBase&&) = default;

    std::string property;
    AnimOverrideData overrideData;
    float amount = 0;
    MemberTarget target;
    VSPropertyType type = VSPropertyType::Normal;
    std::unique_ptr<VSGetSet> field;

    bool isNormal() const { return type == VSPropertyType::Normal; }
    bool isIgnored() const { return type == VSPropertyType::Ignore; }
    bool isLocked() const { return type == VSPropertyType::Lock; }

    virtual Value GetCurrentValue() { return {}; }
    // The state's value scaled by w when it blends, else unchanged.
    virtual Value GetStateValuePercent(int state, float w);
    virtual void SetToState(int /*from*/, int /*to*/, float /*f*/) {}
    virtual void AddState(int /*state*/) {}
    virtual void SetValue(const Value& /*value*/) {}
    virtual void SetState(int /*state*/) {}
    virtual bool IsStateEqualDefault(int /*state*/) { return false; }
    virtual void Resize(int /*count*/) {}
    virtual Value GetStateValue(int /*state*/) { return {}; }
    virtual bool IsEmptyState() { return false; }
    virtual void SetValueAmount(int /*target*/, float /*w*/, int /*count*/, int /*old*/,
                                std::vector<AmountData>& /*weights*/) {}
    virtual void RemoveState(int /*state*/) {}

  protected:
    bool EnsureField();
    // The weights a blend uses: the member's own under Override.
    std::vector<AmountData>& WeightsFor(int target, float w, int count, int old, std::vector<AmountData>& shared);
    // The blend of every state's value by its weight; chosen kinds take the
    // state whose weight reached 1, else the old state (texts: the nearer state).
    void Blend(const std::vector<AmountData>& weights, int old, int target, Value& out);
    void MarkDirty();
    Value scratch_;  // kept so a blend step allocates nothing
    Value term_;
};

class VSValue : public VSPropertyBase {
  public:
    bool isReference = false;
    std::string defaultValue;
    std::string currentValue;
    std::vector<std::string> stateValues;
    Value defaultRef;  // an ObjectRef, or none
    Value currentRef;
    std::vector<Value> stateRefs;

    Value GetCurrentValue() override;
    void SetToState(int from, int to, float f) override;
    void AddState(int state) override;
    void SetValue(const Value& value) override;
    void SetState(int state) override;
    bool IsStateEqualDefault(int state) override;
    void Resize(int count) override;
    Value GetStateValue(int state) override;
    bool IsEmptyState() override;
    void SetValueAmount(int target, float w, int count, int old, std::vector<AmountData>& weights) override;
    void RemoveState(int state) override;

    // A state's value read in place: kept by this member and valid until its
    // next read, so reading allocates nothing once every state was read once.
    const Value& StateValue(int state);
    // The value a text makes for this member's type.
    Value FromText(const std::string& text);
    const std::string& TextOf(int state) const;
    const Value& RefOf(int state) const;
    bool isBits() const { return property == "m_Bits"; }

  private:
    void WriteRef(const Value& ref);
    bool warnedText_ = false;
    // Each state's text as last read, and what it made: a blend reads every
    // state every frame.
    std::vector<std::string> readText_;
    std::vector<Value> readValue_;  // an unreadable number warns once per member
    Value read_;                    // a text's value, or one outside the kept states
};

class VSStruct : public VSPropertyBase {
  public:
    std::vector<VSValue> children;
    vk::AnimationCurve curve;
    float curveTime = 0;
    Value beginValue, targetValue;
    float countTime = 0;
    Value defaultValue;

    Value GetCurrentValue() override;
    void SetToState(int from, int to, float f) override;
    void AddState(int state) override;
    void SetValue(const Value& value) override;
    void SetState(int state) override;
    bool IsStateEqualDefault(int state) override;
    void Resize(int count) override;
    Value GetStateValue(int state) override;
    bool IsEmptyState() override;
    void SetValueAmount(int target, float w, int count, int old, std::vector<AmountData>& weights) override;
    void RemoveState(int state) override;

  private:
    void PointChildrenAt(Value* copy);
};

}  // namespace vs
