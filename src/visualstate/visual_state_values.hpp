#pragma once
// Value operations of the visual-state library: scaling a value by a weight,
// adding two values, converting texts, colour texts, and the per-state weights
// of a transition.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/value.hpp"
#include "platform/engine/object.hpp"

namespace vs {

using vk::Value;
using vk::ValueKind;

// One state's share of a blend.
struct AmountData {
    float amount = 0;
    bool wasIgnore = false;  // takes no share when the target's weight changes
};

// Number texts: a point as the decimal separator whatever the locale; blanks
// around the number and a leading plus are accepted.
namespace text {
bool ParseFloat(std::string_view s, float& out);
bool ParseDouble(std::string_view s, double& out);
bool ParseInt32(std::string_view s, std::int32_t& out);
bool ParseInt64(std::string_view s, std::int64_t& out);
// The shortest text that reads back as the same float.
std::string FormatFloat(float v);
}  // namespace text

// Float colour <-> 32-bit colour (clamped, x 255, rounded half to even).
vk::Color ToColor(vk::Color32 c);
vk::Color32 ToColor32(vk::Color c);

// The kinds that blend: int, float, double, the vectors and both colours.
bool IsBlendable(ValueKind k);

class VisualState_Values {
  public:
    // A value of kind `to` from a value of that kind or from a number text
    // (int, float, double; an unreadable text gives 0); anything else unchanged.
    static Value ConvertTo(const Value& v, ValueKind to);
    template <class T>
    static Value ConvertTo(const Value& v) {
        return ConvertTo(v, vk::ValueTraits<T>::Type().kind);
    }

    // The value scaled by w; false (and the value unchanged) for kinds that do not blend.
    static bool GetPercentValue(const Value& v, float w, Value& out);
    // a + b for kinds that blend; otherwise b when w >= 1, else a, and false.
    // Texts are chosen like the rest, never joined. `type` None: a's kind.
    static bool Add2Value(const Value& a, const Value& b, float w, Value& out, ValueKind type = ValueKind::None);
    // Brings per-state weights up to date: w for target, the rest shared out
    // among the states that take part (see AmountData).
    static void UpdateProgressState(std::vector<AmountData>& weights, int target, float w, int count, int old);
    // After a member write: an interface graphic is marked for a full redraw.
    static void CheckUpdateDirtyState(vk::Object* object);

    // a to b by t, unclamped (texts: the first part of b); false when no value is made.
    static bool GetLerpValue(const Value& a, const Value& b, float t, Value& out);
    // "AABBGGRR": alpha, blue, green, red pairs. White and false when unreadable.
    static bool TryParseHtmlString(std::string_view s, vk::Color32& out);
    // "RRGGBBAA", upper case.
    static std::string ToHtmlStringRGBA(vk::Color c);
    // The four byte pairs in reverse order; a text shorter than 8 comes back unchanged.
    static std::string ReverseColor(std::string_view s);
    // The characters in reverse order.
    static std::string Reverse(std::string_view s);
};

}  // namespace vs
