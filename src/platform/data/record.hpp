#pragma once
// Records: plain structs whose fields are listed once, read and written by
// field name as JSON (and, through the same visitor, as object files).
//
//   struct SongRecord {
//       int id = 0;
//       std::string name = "untitled";
//       std::vector<int> stars;
//       VK_RECORD(SongRecord, id, name, stars)
//   };
//
// Reading keeps the constructor's defaults for absent keys, null values and
// values of an unfitting type, so files written by an earlier build (fewer
// fields) still read. Numbers read into integer and floating fields alike
// (a fraction is cut toward zero; a value out of an integer's range is
// skipped). Writing gives the keys in declaration order. Nothing throws.
//
// Field types: bool, integers, enumerations (as their number), float,
// double, std::string, nested records, std::vector of any of these,
// std::map / std::unordered_map from std::string, nlohmann::json values, and
// std::optional of any of these for fields that may be null (written as
// null when empty; a null in the text empties them).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#define VK_RECORD_PARENS_ ()
// Each rescan expands one more field: 4^4 rescans allow over 200 fields.
#define VK_RECORD_EXPAND_(...) \
    VK_RECORD_EXPAND4_(VK_RECORD_EXPAND4_(VK_RECORD_EXPAND4_(VK_RECORD_EXPAND4_(__VA_ARGS__))))
#define VK_RECORD_EXPAND4_(...) \
    VK_RECORD_EXPAND3_(VK_RECORD_EXPAND3_(VK_RECORD_EXPAND3_(VK_RECORD_EXPAND3_(__VA_ARGS__))))
#define VK_RECORD_EXPAND3_(...) \
    VK_RECORD_EXPAND2_(VK_RECORD_EXPAND2_(VK_RECORD_EXPAND2_(VK_RECORD_EXPAND2_(__VA_ARGS__))))
#define VK_RECORD_EXPAND2_(...) \
    VK_RECORD_EXPAND1_(VK_RECORD_EXPAND1_(VK_RECORD_EXPAND1_(VK_RECORD_EXPAND1_(__VA_ARGS__))))
#define VK_RECORD_EXPAND1_(...) __VA_ARGS__
#define VK_RECORD_EACH_(m, ...) __VA_OPT__(VK_RECORD_EXPAND_(VK_RECORD_EACH_STEP_(m, __VA_ARGS__)))
#define VK_RECORD_EACH_STEP_(m, a, ...) m(a) __VA_OPT__(VK_RECORD_EACH_AGAIN_ VK_RECORD_PARENS_(m, __VA_ARGS__))
#define VK_RECORD_EACH_AGAIN_() VK_RECORD_EACH_STEP_
#define VK_RECORD_FIELD_(f) visit(#f, f);

// Declares the record's type name and its fields, in order (over 200 may be listed).
#define VK_RECORD(Type, ...)                                        \
    static constexpr std::string_view kRecordType = #Type;          \
    template <class V>                                              \
    void VisitFields(V&& visit) {                                   \
        VK_RECORD_EACH_(VK_RECORD_FIELD_, __VA_ARGS__)              \
    }                                                               \
    template <class V>                                              \
    void VisitFields(V&& visit) const {                             \
        VK_RECORD_EACH_(VK_RECORD_FIELD_, __VA_ARGS__)              \
    }

namespace vk {

using OrderedJson = nlohmann::ordered_json;

template <class T>
concept Record = requires(T& t, const T& c) {
    { T::kRecordType } -> std::convertible_to<std::string_view>;
    t.VisitFields([](const char*, auto&) {});
    c.VisitFields([](const char*, const auto&) {});
};

namespace record_detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

template <class T>
inline constexpr bool IsJson = std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>;

// The double that prints as the float's shortest text: 0.1f is written as 0.1.
inline double FloatAsDouble(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

template <class T>
OrderedJson ToValue(const T& v) {
    if constexpr (Record<T>) {
        OrderedJson obj = OrderedJson::object();
        v.VisitFields([&](const char* key, const auto& field) { obj[key] = ToValue(field); });
        return obj;
    } else if constexpr (std::is_same_v<T, bool>) {
        return OrderedJson(v);
    } else if constexpr (std::is_enum_v<T>) {
        return OrderedJson(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        return OrderedJson(FloatAsDouble(v));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return OrderedJson(v);
    } else if constexpr (IsOptional<T>::value) {
        return v ? ToValue(*v) : OrderedJson(nullptr);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson arr = OrderedJson::array();
        for (const auto& e : v) arr.push_back(ToValue(static_cast<const typename T::value_type&>(e)));
        return arr;
    } else if constexpr (IsStringMap<T>::value) {
        OrderedJson obj = OrderedJson::object();
        for (const auto& [k, e] : v) obj[k] = ToValue(e);
        return obj;
    } else if constexpr (IsJson<T>) {
        return OrderedJson(v);
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be written as a record field");
    }
}

template <class I, class J>
bool ReadInteger(const J& j, I& out) {
    using L = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
        auto u = j.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(L::max())) return false;
        out = static_cast<I>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto s = j.template get<std::int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            if (s < 0 || static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(L::max())) return false;
        } else {
            if (s < static_cast<std::int64_t>(L::min()) || s > static_cast<std::int64_t>(L::max())) return false;
        }
        out = static_cast<I>(s);
        return true;
    }
    if (j.is_number_float()) {
        double d = std::trunc(j.template get<double>());
        // Bounds as doubles: max() + 1 is a power of two and exact.
        if (!(d >= static_cast<double>(L::min()) && d < static_cast<double>(L::max()) + 1.0)) return false;
        out = static_cast<I>(d);
        return true;
    }
    return false;
}

// Reads j into out when j has a fitting type; otherwise leaves out as it was
// and gives false. Inside records and lists, unfitting values are skipped.
template <class T, class J>
bool FromValue(const J& j, T& out) {
    if constexpr (Record<T>) {
        if (!j.is_object()) return false;
        out.VisitFields([&](const char* key, auto& field) {
            auto it = j.find(key);
            if (it != j.end()) FromValue(*it, field);
        });
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.template get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        if (!ReadInteger(j, n)) return false;
        out = static_cast<T>(n);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = static_cast<T>(j.template get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.template get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type item{};
        if (out) item = *out;
        if (!FromValue(j, item)) return false;
        out = std::move(item);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        list.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type item{};
            FromValue(e, item);
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return false;
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type item{};
            FromValue(it.value(), item);
            map[it.key()] = std::move(item);
        }
        out = std::move(map);
        return true;
    } else if constexpr (IsJson<T>) {
        out = T(j);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be read as a record field");
    }
}

}  // namespace record_detail

// Parsed JSON text or CBOR bytes, or nothing when malformed, truncated or
// nested deeper than 256 levels.
std::optional<nlohmann::json> ParseJsonValue(std::string_view text);
// The same, keeping the keys in document order.
std::optional<nlohmann::ordered_json> ParseOrderedJsonValue(std::string_view text);
std::optional<nlohmann::json> ParseCborValue(const std::uint8_t* data, std::size_t size);

// A record (or list, map, scalar) as a JSON value, keys in declaration order.
template <class T>
OrderedJson ToJson(const T& value) {
    return record_detail::ToValue(value);
}

// Reads a parsed JSON value into out, which keeps its values for absent keys.
// False (out untouched) when the value itself does not fit: a record needs
// an object, a list an array.
template <class T, class J>
bool FromJson(const J& json, T& out) {
    try {
        T copy = out;
        if (!record_detail::FromValue(json, copy)) return false;
        out = std::move(copy);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// JSON text; indent < 0 gives one line. Text that is not valid UTF-8 is
// written with replacement characters.
template <class T>
std::string WriteJson(const T& value, int indent = -1) {
    try {
        return ToJson(value).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

// Parses text into out (false, out untouched, when the text is not JSON or does not fit).
template <class T>
bool ReadJson(std::string_view text, T& out) {
    auto json = ParseJsonValue(text);
    return json && FromJson(*json, out);
}

// A fresh value (constructor defaults) read from text, or nothing.
template <class T>
std::optional<T> ParseJson(std::string_view text) {
    T value{};
    if (!ReadJson(text, value)) return std::nullopt;
    return value;
}

}  // namespace vk
