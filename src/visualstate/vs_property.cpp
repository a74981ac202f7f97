/*
 * Shows recorded members in one state or mixed between states. A VSValue converts a state's text
 * by the type of its accessor, or takes a reference, and writes it; a VSStruct lets its child
 * VSValues fill a copy of the compound value and then writes that copy whole. SetState writes one
 * state, SetToState mixes two, and SetValueAmount mixes all of them by weights, which a member
 * under Override derives from its own curve. Accessors are made on first use by EnsureField, so a
 * method must call it before using field; a destroyed target turns the member to Ignore.
 */
#include "visualstate/vs_property.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.hpp"

namespace vs {

using vk::ValueKind;

namespace {
const std::string kEmpty;
const Value kNoRef = vk::ObjectRef{};

// Which state a chosen (not blended) member shows: the last whose weight
// reached 1; else the old state, or for texts the heaviest (ties: the target).
int Chosen(const std::vector<AmountData>& w, int old, int target, bool nearer) {
    // Weights {0.3, 0.7} with old 0 and target 1 give state 0, or state 1 when nearer is set. At
    // {0.5, 0.5} the search starts from target and moves on for a strictly larger weight alone, so
    // target stays. An old or target outside the list falls back to 0.
    int n = static_cast<int>(w.size());
    int idx = -1;
    for (int c = 0; c < n; ++c)
        if (w[c].amount >= 1) idx = c;
    if (idx >= 0) return idx;
    if (nearer) {
        int best = target >= 0 && target < n ? target : 0;
        for (int c = 0; c < n; ++c)
            if (w[c].amount > w[best].amount) best = c;
        return best;
    }
    return old >= 0 && old < n ? old : 0;
}

// The limits are tested before the cast, because casting a double outside the int range is
// undefined. NaN would pass both tests unnoticed, so it is taken out first. In the default
// rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundInt(double f) {
    if (std::isnan(f)) return 0;
    double r = std::nearbyint(f);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

// A number into a member kind, as value texts are: whole numbers round half
// to even, a flag is "not 0".
Value FromNumber(double f, ValueKind kind) {
    switch (kind) {
        case ValueKind::Bool:
            return f != 0;
        case ValueKind::Int:
            return RoundInt(f);
        case ValueKind::Long:
            return static_cast<std::int64_t>(std::isnan(f) ? 0 : std::nearbyint(f));
        case ValueKind::Byte: {
            std::int32_t i = RoundInt(f);
            return static_cast<std::uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
        }
        case ValueKind::Double:
            return f;
        default:
            return static_cast<float>(f);
    }
}

// Flags count as numbers here, true being 1. On false, out is left as the caller set it, which is
// why callers start it at 0.
bool AsNumber(const Value& v, double& out) {
    return std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_arithmetic_v<A>) {
                out = static_cast<double>(a);
                return true;
            } else if constexpr (std::is_same_v<A, vk::EnumValue>) {
                out = a.value;
                return true;
            } else {
                return false;
            }
        },
        v);
}
}  // namespace

// ------------------------------------------------------------------ base

bool VSPropertyBase::EnsureField() {
    // A target destroyed since (a widget part removed) is skipped from then on,
    // instead of warning on every frame of every transition.
    if (target.destroyed()) {
        type = VSPropertyType::Ignore;
        return false;
    }
    // The accessor is kept after the first success. A child of a compound value must have its
    // target pointed at a copy before this first runs, or Create gives null and the child's caller
    // marks it Ignore.
    if (!field) field = VSGetSet::Create(target, property);
    return field != nullptr;
}

Value VSPropertyBase::GetStateValuePercent(int state, float w) {
    Value v = GetStateValue(state);
    Value out;
    VisualState_Values::GetPercentValue(v, w, out);
    return out;
}

std::vector<AmountData>& VSPropertyBase::WeightsFor(int target, float w, int count, int old,
                                                    std::vector<AmountData>& shared) {
    // The member's own weights go into nStateAmount, so the shared list stays untouched for the
    // other members. OverrideWithDelayTime uses the shared list too.
    if (overrideData.type != OverrideType::Override) return shared;
    float own = overrideData.curve.Evaluate(w);
    VisualState_Values::UpdateProgressState(overrideData.nStateAmount, target, own, count, old);
    return overrideData.nStateAmount;
}

void VSPropertyBase::Blend(const std::vector<AmountData>& weights, int old, int target, Value& out) {
    int n = static_cast<int>(weights.size());
    if (n == 0) {
        out = Value{};
        return;
    }
    out = GetStateValue(0);
    if (!IsBlendable(vk::KindOf(out))) {
        int c = Chosen(weights, old, target, vk::KindOf(out) == ValueKind::Text);
        if (c != 0) out = GetStateValue(c);
        return;
    }
    // out is scaled in place and then takes in each further state, with term_ as the working copy,
    // so a caller must not pass term_ as out.
    VisualState_Values::GetPercentValue(out, weights[0].amount, out);
    for (int c = 1; c < n; ++c) {
        term_ = GetStateValue(c);
        VisualState_Values::GetPercentValue(term_, weights[c].amount, term_);
        VisualState_Values::Add2Value(out, term_, weights[c].amount, out);
    }
}

void VSPropertyBase::MarkDirty() { VisualState_Values::CheckUpdateDirtyState(target.get()); }

// ------------------------------------------------------------------ VSValue

const std::string& VSValue::TextOf(int state) const {
    if (state >= 0 && state < static_cast<int>(stateValues.size())) return stateValues[state];
    return defaultValue;
}

const Value& VSValue::RefOf(int state) const {
    if (state >= 0 && state < static_cast<int>(stateRefs.size())) return stateRefs[state];
    return std::holds_alternative<std::monostate>(defaultRef) ? kNoRef : defaultRef;
}

Value VSValue::FromText(const std::string& text) {
    if (!field) return {};
    const vk::ValueType& vt = field->valueType;
    if (vt.kind == ValueKind::Text) return text;
    auto warn = [&] {
        if (warnedText_) return;
        warnedText_ = true;
        vk::Log::Warn("VisualState: \"" + text + "\" is not a number for " + property + " of " +
                      target.ToString() + "; 0 is used");
    };
    // Enumerations are recorded as their number, not their name.
    if (vt.kind == ValueKind::Enum) {
        std::int32_t n = 0;
        if (!text::ParseInt32(text, n)) warn();
        return vk::EnumValue{vt.type, n};
    }
    // Parsed as a 64-bit integer because a float cannot hold every 32-bit mask exactly. Texts from
    // 2147483648 up are unsigned 32-bit patterns and move down by 4294967296 to the signed number
    // with the same bits: "4294967295" becomes -1, all bits set.
    if (isBits()) {
        std::int64_t n = 0;
        if (!text::ParseInt64(text, n)) warn();
        if (n >= 2147483648LL) n -= 4294967296LL;
        if (vt.kind == ValueKind::Int) return static_cast<std::int32_t>(n);
        if (vt.kind == ValueKind::Long) return n;
        return FromNumber(static_cast<double>(n), vt.kind);
    }
    float f = 0;
    if (!text::ParseFloat(text, f)) warn();
    return FromNumber(f, vt.kind);
}

void VSValue::WriteRef(const Value& ref) {
    const auto* r = std::get_if<vk::ObjectRef>(&ref);
    // A destroyed object is written as an empty reference.
    if (!r || r->empty())
        field->SetValue(kNoRef);
    else
        field->SetValue(ref);
}

Value VSValue::GetCurrentValue() {
    if (!EnsureField()) return {};
    return field->GetValue();
}

void VSValue::SetState(int state) {
    if (isIgnored()) return;
    if (!EnsureField()) {
        type = VSPropertyType::Ignore;
        return;
    }
    if (isReference) {
        currentRef = RefOf(state);
        WriteRef(currentRef);
    } else {
        field->SetValue(StateValue(state));
    }
    MarkDirty();
}

Value VSValue::GetStateValue(int state) { return StateValue(state); }

const Value& VSValue::StateValue(int state) {
    static const Value kNone;
    if (isReference) {
        if (state >= 0 && state < static_cast<int>(stateRefs.size())) return stateRefs[state];
        return kNoRef;
    }
    if (!EnsureField()) return kNone;
    currentValue = TextOf(state);
    if (field->valueType.kind == ValueKind::Text) {
        // Copied into a kept string: the same text read again allocates nothing.
        if (!std::holds_alternative<std::string>(read_)) read_ = std::string();
        std::get<std::string>(read_).assign(currentValue);
        return read_;
    }
    // States outside 0 to 63 are converted on each call into read_, which keeps the cache bounded.
    if (state < 0 || state >= 64) {
        read_ = FromText(currentValue);
        return read_;
    }
    auto i = static_cast<std::size_t>(state);
    if (readText_.size() <= i) {
        // Room for every state at once, so a state first shown mid-play adds nothing.
        std::size_t n = std::max(i + 1, std::min<std::size_t>(stateValues.size(), 64));
        readText_.resize(n);
        readValue_.resize(n);
    }
    // The text is compared on every read, so a changed or shifted state is converted anew without
    // a separate reset. An empty slot counts as unread, whatever its text.
    if (std::holds_alternative<std::monostate>(readValue_[i]) || readText_[i] != currentValue) {
        readText_[i] = currentValue;
        readValue_[i] = FromText(currentValue);
    }
    return readValue_[i];
}

void VSValue::SetValue(const Value& value) {
    if (!EnsureField()) return;
    const vk::ValueType& vt = field->valueType;
    if (isReference || vt.kind == ValueKind::Text || vt.kind == ValueKind::Reference) {
        field->SetValue(value);
    } else if (vt.kind == ValueKind::Enum) {
        double n = 0;
        AsNumber(value, n);
        field->SetValue(vk::EnumValue{vt.type, static_cast<int>(n)});
    } else if (property == "m_IsActive" || property == "m_Color.rgba") {
        field->SetValue(value);
    } else {
        // A number may come in another kind than the member's: 2.5 for an Int member is rounded to
        // 2. A value of the right kind, or one that is no number, goes through unchanged.
        double n = 0;
        if (vk::KindOf(value) == vt.kind || !AsNumber(value, n))
            field->SetValue(value);
        else
            field->SetValue(FromNumber(n, vt.kind));
    }
    MarkDirty();
}

void VSValue::SetValueAmount(int target, float w, int count, int old, std::vector<AmountData>& weights) {
    if (isIgnored()) return;
    if (!EnsureField()) {
        type = VSPropertyType::Ignore;
        return;
    }
    std::vector<AmountData>& wts = WeightsFor(target, w, count, old, weights);
    if (wts.empty()) return;
    const vk::ValueType& vt = field->valueType;
    if (isReference) {
        // References are chosen like flags, so the target's sprite shows once it is reached.
        currentRef = RefOf(Chosen(wts, old, target, false));
        WriteRef(currentRef);
        MarkDirty();
        return;
    }
    if (vt.kind == ValueKind::Text) {
        // Texts are chosen, never joined; copied into a kept string.
        currentValue = TextOf(Chosen(wts, old, target, true));
        if (!std::holds_alternative<std::string>(scratch_)) scratch_ = std::string();
        std::get<std::string>(scratch_).assign(currentValue);
        SetValue(scratch_);
        return;
    }
    // Mixing these as numbers could give a value that belongs to neither state: masks 1 and 8
    // halfway make 4.5.
    if (isBits() || vt.kind == ValueKind::Enum) {
        // Bits and enumerations are chosen like flags.
        scratch_ = StateValue(Chosen(wts, old, target, false));
        SetValue(scratch_);
        return;
    }
    Blend(wts, old, target, scratch_);
    SetValue(scratch_);
}

void VSValue::SetToState(int from, int to, float f) {
    if (isIgnored()) return;
    if (!EnsureField()) {
        type = VSPropertyType::Ignore;
        return;
    }
    const vk::ValueType& vt = field->valueType;
    if (isReference) {
        // Between two states a reference shows the later one, as flags do.
        WriteRef(RefOf(to));
        MarkDirty();
        return;
    }
    if (vt.kind == ValueKind::Text) {
        // The text flips halfway: at f = 0.49 it is still the old one, at 0.5 the new one.
        field->SetValue(StateValue(f >= 0.5f ? to : from));
        MarkDirty();
        return;
    }
    if (vt.kind == ValueKind::Enum) {
        field->SetValue(StateValue(to));
        MarkDirty();
        return;
    }
    Value b = GetStateValue(to);
    Value a = GetStateValue(from);
    Value pa, pb, out;
    // For 10 to 20 at f = 0.25 the scaled parts are 7.5 and 5. If either side cannot be scaled,
    // the later state is written whole.
    if (VisualState_Values::GetPercentValue(a, 1 - f, pa) && VisualState_Values::GetPercentValue(b, f, pb)) {
        VisualState_Values::Add2Value(pa, pb, f, out);
        field->SetValue(out);
    } else {
        field->SetValue(b);
    }
    MarkDirty();
}

// The copy goes to the end of the list, not next to its source; an index outside the list, such as
// -1, appends the default.
void VSValue::AddState(int state) {
    if (isReference)
        stateRefs.push_back(state >= 0 && state < static_cast<int>(stateRefs.size()) ? stateRefs[state] : defaultRef);
    else
        stateValues.push_back(TextOf(state));
}

// Later states move down by one, so indexes held elsewhere must follow. An index outside the list
// changes nothing.
void VSValue::RemoveState(int state) {
    if (isReference) {
        if (state >= 0 && state < static_cast<int>(stateRefs.size())) stateRefs.erase(stateRefs.begin() + state);
    } else if (state >= 0 && state < static_cast<int>(stateValues.size())) {
        stateValues.erase(stateValues.begin() + state);
    }
}

void VSValue::Resize(int count) {
    if (count < 0) count = 0;
    if (isReference)
        stateRefs.resize(static_cast<std::size_t>(count), defaultRef);
    else
        stateValues.resize(static_cast<std::size_t>(count), defaultValue);
}

bool VSValue::IsEmptyState() { return isReference ? stateRefs.empty() : stateValues.empty(); }

bool VSValue::IsStateEqualDefault(int state) {
    if (isReference) {
        const Value& entry = state >= 0 && state < static_cast<int>(stateRefs.size()) ? stateRefs[state] : defaultRef;
        auto empty = [](const Value& v) {
            auto* r = std::get_if<vk::ObjectRef>(&v);
            return !r || r->empty();
        };
        if (!empty(defaultRef)) return entry == defaultRef;
        return empty(entry);
    }
    // Texts are compared letter by letter, not as numbers: "1" and "1.0" differ. A state outside
    // the list reads as the default and so equals it.
    const std::string& entry = TextOf(state);
    if (defaultValue.empty()) return entry.empty();
    return entry == defaultValue;
}

// ------------------------------------------------------------------ VSStruct

void VSStruct::PointChildrenAt(Value* copy) {
    // Children only ever target the compound value, never an object.
    for (auto& c : children) {
        // The pointer is set in two places because an accessor, once made, holds its own copy of
        // the target. Callers must set it back to null before the copy it points at goes out of
        // scope.
        c.target.value = copy;
        if (c.field) c.field->memberTarget.value = copy;
    }
}

Value VSStruct::GetCurrentValue() {
    if (!EnsureField()) return {};
    return field->GetValue();
}

Value VSStruct::GetStateValue(int state) {
    if (!EnsureField()) return {};
    // Starts from the live value, so a field without a child keeps what the member shows now: with
    // children for x and y, z stays. The children's own MarkDirty has no object to pass on, so
    // whoever writes the result has to mark this member's object.
    Value copy = field->GetValue();
    PointChildrenAt(&copy);
    for (auto& c : children) c.SetState(state);
    PointChildrenAt(nullptr);
    return copy;
}

void VSStruct::SetState(int state) {
    if (isIgnored() || !EnsureField()) return;
    field->SetValue(GetStateValue(state));
    MarkDirty();
}

void VSStruct::SetValue(const Value& value) {
    if (!EnsureField()) return;
    field->SetValue(value);
    MarkDirty();
}

void VSStruct::SetValueAmount(int target, float w, int count, int old, std::vector<AmountData>& weights) {
    if (isIgnored() || !EnsureField()) return;
    std::vector<AmountData>& wts = WeightsFor(target, w, count, old, weights);
    if (wts.empty()) return;
    // Blend calls GetStateValue for the states in turn, and the live member is written once
    // afterwards, so every state's copy starts from the same live value.
    Blend(wts, old, target, scratch_);
    SetValue(scratch_);
}

void VSStruct::SetToState(int from, int to, float f) {
    if (isIgnored() || !EnsureField()) return;
    Value c = field->GetValue();
    if (std::holds_alternative<std::monostate>(defaultValue)) defaultValue = c;
    PointChildrenAt(&c);
    for (auto& ch : children) ch.SetToState(from, to, f);
    PointChildrenAt(nullptr);
    Value b = GetStateValue(to);
    Value a = GetStateValue(from);
    Value pa, pb, out;
    // The compound value is scaled as a whole; when either side cannot be, the target state is
    // written unmixed.
    if (VisualState_Values::GetPercentValue(a, 1 - f, pa) && VisualState_Values::GetPercentValue(b, f, pb)) {
        VisualState_Values::Add2Value(pa, pb, f, out);
        field->SetValue(out);
    } else {
        field->SetValue(b);
    }
    MarkDirty();
}

// The children hold the per-state lists, so each change of the state count has to reach all of
// them to keep their indexes in step.
void VSStruct::AddState(int state) {
    for (auto& c : children) c.AddState(state);
}
void VSStruct::RemoveState(int state) {
    for (auto& c : children) c.RemoveState(state);
}
void VSStruct::Resize(int count) {
    for (auto& c : children) c.Resize(count);
}
// Without children this is true, and so is IsStateEqualDefault.
bool VSStruct::IsEmptyState() {
    for (auto& c : children)
        if (!c.IsEmptyState()) return false;
    return true;
}
bool VSStruct::IsStateEqualDefault(int state) {
    for (auto& c : children)
        if (!c.IsStateEqualDefault(state)) return false;
    return true;
}

}  // namespace vs
