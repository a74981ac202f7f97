/*
 * Parses, formats, converts, scales, adds and interpolates the dynamically typed values that
 * visual states hold. A call picks its branch from the kind inside the Value; where no arithmetic
 * applies, the result is false and the output is either one of the inputs or left untouched,
 * depending on the method. Colour arithmetic on bytes goes through float channels and back, which
 * is where rounding and clamping take place. The functions keep no state of their own: the blend
 * weights live in a list that the caller passes in again on each step of a transition.
 */
#include "visualstate/visual_state_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/gui/graphic.hpp"

namespace vs {

namespace text {
namespace {
// Removes blanks at both ends, then a single leading plus, because std::from_chars rejects one.
// "+5" becomes "5", while "+-5" is left whole so that parsing still fails on it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}
template <class T>
bool Parse(std::string_view s, T& out) {
    s = Trim(s);
    if (s.empty()) return false;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number has to fill the whole text: "12px" fails, and so does "1.5" read as an integer,
    // since parsing stops at the point. On failure out keeps its old value, which ConvertTo relies
    // on for its zero default.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}
}  // namespace
bool ParseFloat(std::string_view s, float& out) { return Parse(s, out); }
bool ParseDouble(std::string_view s, double& out) { return Parse(s, out); }
bool ParseInt32(std::string_view s, std::int32_t& out) { return Parse(s, out); }
bool ParseInt64(std::string_view s, std::int64_t& out) { return Parse(s, out); }
std::string FormatFloat(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace text

vk::Color ToColor(vk::Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

namespace {
// NaN is turned into 0 before clamping, because comparisons with NaN are false and casting one to
// an integer is undefined. 0.5 gives 127.5 and rounds to 128 in the default rounding mode.
std::uint8_t ToByte(float f) {
    float v = std::nearbyint(vk::Clamp01(std::isnan(f) ? 0.f : f) * 255.f);
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
}
vk::Color Scale(vk::Color c, float w) { return {c.r * w, c.g * w, c.b * w, c.a * w}; }
vk::Color Add(vk::Color a, vk::Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
// Wraps instead of overflowing.
std::int32_t AddInt(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// Drops the fraction (2.9 gives 2, -2.9 gives -2) and saturates at the limits, since casting an
// out-of-range float to an integer is undefined.
std::int32_t TruncToInt(float f) {
    if (std::isnan(f)) return 0;
    // As a float this limit is 2147483648, one above the largest int32, so >= catches precisely
    // the floats that would not fit.
    if (f >= 2147483647.f) return 2147483647;
    if (f <= -2147483648.f) return -2147483647 - 1;
    return static_cast<std::int32_t>(f);
}
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

vk::Color32 ToColor32(vk::Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Keep this list in step with the cases of GetPercentValue and Add2Value. Add2Value asks here
// first, so a kind missing from this list never reaches its switch.
bool IsBlendable(ValueKind k) {
    switch (k) {
        case ValueKind::Int:
        case ValueKind::Float:
        case ValueKind::Double:
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Vector4:
        case ValueKind::Color:
        case ValueKind::Color32:
            return true;
        default:
            return false;
    }
}

// Only a text source is converted: an Int asked for as Float comes back as an Int. Callers that
// need the kind must check it afterwards, as GetLerpValue does.
Value VisualState_Values::ConvertTo(const Value& v, ValueKind to) {
    if (vk::KindOf(v) == to) return v;
    if (auto* s = std::get_if<std::string>(&v)) {
        switch (to) {
            case ValueKind::Int: {
                std::int32_t i = 0;
                text::ParseInt32(*s, i);
                return i;
            }
            case ValueKind::Float: {
                float f = 0;
                text::ParseFloat(*s, f);
                return f;
            }
            case ValueKind::Double: {
                double d = 0;
                text::ParseDouble(*s, d);
                return d;
            }
            default:
                break;
        }
    }
    return v;
}

bool VisualState_Values::GetPercentValue(const Value& v, float w, Value& out) {
    switch (vk::KindOf(v)) {
        case ValueKind::Int:
            // The product is truncated toward zero, not rounded: 7 scaled by 0.5 gives 3, and -7
            // gives -3.
            out = TruncToInt(static_cast<float>(std::get<std::int32_t>(v)) * w);
            return true;
        case ValueKind::Float:
            out = std::get<float>(v) * w;
            return true;
        case ValueKind::Double:
            out = std::get<double>(v) * static_cast<double>(w);
            return true;
        case ValueKind::Vector2:
            out = std::get<vk::Vec2>(v) * w;
            return true;
        case ValueKind::Vector3:
            out = std::get<vk::Vec3>(v) * w;
            return true;
        case ValueKind::Vector4: {
            auto a = std::get<vk::Vec4>(v);
            out = vk::Vec4{a.x * w, a.y * w, a.z * w, a.w * w};
            return true;
        }
        case ValueKind::Color:
            out = Scale(std::get<vk::Color>(v), w);
            return true;
        case ValueKind::Color32:
            // Scaled as floats and rounded back to bytes, so a weight above 1 saturates at 255
            // instead of wrapping.
            out = ToColor32(Scale(ToColor(std::get<vk::Color32>(v)), w));
            return true;
        default:
            // out may be the same object as v; the value is then already in place and the copy is
            // skipped.
            if (&out != &v) out = v;
            return false;
    }
}

// Both operands must already have the kind k; nothing is converted here. The weight w does not
// scale the sum, it only picks a side in the fallback: with two texts, 0.4 gives a and 1 gives b.
bool VisualState_Values::Add2Value(const Value& a, const Value& b, float w, Value& out, ValueKind type) {
    ValueKind k = type == ValueKind::None ? vk::KindOf(a) : type;
    if (IsBlendable(k) && vk::KindOf(a) == k && vk::KindOf(b) == k) {
        switch (k) {
            case ValueKind::Int:
                out = AddInt(std::get<std::int32_t>(a), std::get<std::int32_t>(b));
                return true;
            case ValueKind::Float:
                out = std::get<float>(a) + std::get<float>(b);
                return true;
            case ValueKind::Double:
                out = std::get<double>(a) + std::get<double>(b);
                return true;
            case ValueKind::Vector2:
                out = std::get<vk::Vec2>(a) + std::get<vk::Vec2>(b);
                return true;
            case ValueKind::Vector3:
                out = std::get<vk::Vec3>(a) + std::get<vk::Vec3>(b);
                return true;
            case ValueKind::Vector4: {
                auto x = std::get<vk::Vec4>(a), y = std::get<vk::Vec4>(b);
                out = vk::Vec4{x.x + y.x, x.y + y.y, x.z + y.z, x.w + y.w};
                return true;
            }
            case ValueKind::Color:
                out = Add(std::get<vk::Color>(a), std::get<vk::Color>(b));
                return true;
            case ValueKind::Color32:
                // Channels saturate when converted back: 200 + 100 gives 255. The float Color case
                // above is not clamped and may exceed 1.
                out = ToColor32(Add(ToColor(std::get<vk::Color32>(a)), ToColor(std::get<vk::Color32>(b))));
                return true;
            default:
                break;
        }
    }
    const Value& chosen = w >= 1 ? b : a;
    if (&out != &chosen) out = chosen;
    return false;
}

// Sets the target's weight and takes the change evenly from the other participating states, so the
// total stays the same. With count 3, old 0, target 1 and w 0.25, a fresh list goes from {1, 0, 0}
// to {0.75, 0.25, 0}; a later call with w 1 gives {0, 1, 0}.
void VisualState_Values::UpdateProgressState(std::vector<AmountData>& weights, int target, float w, int count,
                                             int old) {
    if (count < 0) count = 0;
    // Only a size change starts the list afresh, with old at full weight and just old and target
    // taking part. Otherwise amounts and flags carry over from the previous call and old is not
    // looked at, so a caller must empty the list to begin a different transition with the same
    // count.
    if (static_cast<int>(weights.size()) != count) {
        weights.assign(static_cast<std::size_t>(count), AmountData{});
        for (int i = 0; i < count; ++i) {
            weights[i].amount = i == old ? 1.f : 0.f;
            weights[i].wasIgnore = i != old && i != target;
        }
    }
    if (target < 0 || target >= count) return;
    // The change since the last call, not the weight itself, is what the others give up; it is
    // negative when w falls.
    float d = w - weights[target].amount;
    weights[target].amount = w;
    int k = 0;
    for (int i = 0; i < count; ++i)
        if (i != target && !weights[i].wasIgnore) ++k;
    // With nobody to share with, for instance when old equals target, only the target changes;
    // this also avoids dividing by zero.
    if (k == 0) return;
    for (int i = 0; i < count; ++i)
        if (i != target && !weights[i].wasIgnore) weights[i].amount -= d / static_cast<float>(k);
}

void VisualState_Values::CheckUpdateDirtyState(vk::Object* object) {
    if (auto* g = dynamic_cast<vk::Graphic*>(object)) g->SetAllDirty();
}

// The kind of b0 decides the result, and a0 is converted to it, so the text "2" can blend toward a
// Float. a and b are local copies, which lets out be one of the inputs.
bool VisualState_Values::GetLerpValue(const Value& a0, const Value& b0, float t, Value& out) {
    ValueKind k = vk::KindOf(b0);
    Value a = ConvertTo(a0, k), b = ConvertTo(b0, k);
    // The start value plays no part for texts: they are revealed from the front. "abcd" at t 0.5
    // gives "ab".
    if (k == ValueKind::Text) {
        const std::string& s = std::get<std::string>(b);
        // Counted in characters, so a cut never splits one.
        std::size_t chars = 0;
        for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
        auto n = static_cast<std::size_t>(static_cast<float>(chars) * vk::Clamp01(t));
        std::size_t i = 0, seen = 0;
        // Stops at the lead byte of character n + 1, so the cut includes all bytes of the last
        // character kept. When n covers the whole text the loop runs to its end.
        for (; i < s.size(); ++i) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                if (seen == n) break;
                ++seen;
            }
        }
        out = s.substr(0, i);
        return true;
    }
    // ConvertTo hands back what it cannot convert, so a mismatch is caught here, before std::get
    // would throw. out is untouched.
    if (vk::KindOf(a) != k) return false;
    switch (k) {
        case ValueKind::Int: {
            auto x = std::get<std::int32_t>(a), y = std::get<std::int32_t>(b);
            out = TruncToInt(static_cast<float>(x) + static_cast<float>(y - x) * t);
            return true;
        }
        case ValueKind::Float:
            out = vk::Lerp(std::get<float>(a), std::get<float>(b), t);
            return true;
        case ValueKind::Double: {
            double x = std::get<double>(a), y = std::get<double>(b);
            out = x + (y - x) * static_cast<double>(t);
            return true;
        }
        case ValueKind::Vector2: {
            auto x = std::get<vk::Vec2>(a), y = std::get<vk::Vec2>(b);
            out = x + (y - x) * t;
            return true;
        }
        case ValueKind::Vector3: {
            auto x = std::get<vk::Vec3>(a), y = std::get<vk::Vec3>(b);
            out = x + (y - x) * t;
            return true;
        }
        case ValueKind::Vector4: {
            auto x = std::get<vk::Vec4>(a), y = std::get<vk::Vec4>(b);
            out = vk::Vec4{vk::Lerp(x.x, y.x, t), vk::Lerp(x.y, y.y, t), vk::Lerp(x.z, y.z, t),
                           vk::Lerp(x.w, y.w, t)};
            return true;
        }
        case ValueKind::Color: {
            auto x = std::get<vk::Color>(a), y = std::get<vk::Color>(b);
            out = vk::Color{vk::Lerp(x.r, y.r, t), vk::Lerp(x.g, y.g, t), vk::Lerp(x.b, y.b, t),
                            vk::Lerp(x.a, y.a, t)};
            return true;
        }
        case ValueKind::Color32: {
            auto x = std::get<vk::Color32>(a), y = std::get<vk::Color32>(b);
            auto lerp = [t](std::uint8_t p, std::uint8_t q) {
                float v = static_cast<float>(p) + static_cast<float>(q - p) * t;
                // t may lie outside 0 to 1, so the clamp must come before the cast. The fraction
                // is dropped here, unlike in ToColor32: 0 to 255 at 0.5 gives 127, not 128.
                return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
            };
            out = vk::Color32{lerp(x.r, y.r), lerp(x.g, y.g), lerp(x.b, y.b), lerp(x.a, y.a)};
            return true;
        }
        default:
            return false;
    }
}

// Exactly the first eight characters are read and must be hex digits, with no leading '#';
// anything after them is ignored. "80FF0010" gives alpha 128, blue 255, green 0 and red 16.
bool VisualState_Values::TryParseHtmlString(std::string_view s, vk::Color32& out) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        std::size_t at = static_cast<std::size_t>(i) * 2;
        int hi = at < s.size() ? HexDigit(s[at]) : -1;
        int lo = at + 1 < s.size() ? HexDigit(s[at + 1]) : -1;
        if (hi < 0 || lo < 0) {
            out = {255, 255, 255, 255};
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = {bytes[3], bytes[2], bytes[1], bytes[0]};  // alpha, blue, green, red
    return true;
}

// The pairs come out red first, the opposite of what TryParseHtmlString reads, so ReverseColor is
// needed between the two: "1000FF80" becomes "80FF0010".
std::string VisualState_Values::ToHtmlStringRGBA(vk::Color c) {
    char buf[9];
    vk::Color32 b = ToColor32(c);
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", b.r, b.g, b.b, b.a);
    return buf;
}

std::string VisualState_Values::ReverseColor(std::string_view s) {
    if (s.size() < 8) return std::string(s);
    // Pairs swap places but the two digits in a pair keep their order. Characters past the eighth
    // are dropped.
    static constexpr int order[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    std::string r(8, '0');
    for (int i = 0; i < 8; ++i) r[i] = s[order[i]];
    return r;
}

std::string VisualState_Values::Reverse(std::string_view s) {
    // Whole characters reversed, each kept in its byte order.
    std::string r;
    r.reserve(s.size());
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        // The piece from start to end is one whole character. start is always below end, so the
        // loop finishes even on malformed bytes.
        r.append(s.substr(start, end - start));
        end = start;
    }
    return r;
}

}  // namespace vs
