#pragma once
// A dynamically typed value: what member lookup reads and writes.
//
//   vk::Value v = vk::Vec3{1, 2, 3};
//   if (auto* p = std::get_if<vk::Vec3>(&v)) ...
//   vk::KindOf(v) == vk::ValueKind::Vector3
//
// Enumerations travel as their type and integer; references to sprites,
// materials or scene objects as an ObjectRef.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"

namespace vk {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// A colour of four bytes.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quaternion&) const = default;
    // A turn about z (degrees), the only one a 2D object makes.
    static Quaternion AroundZ(float degrees);
    float zDegrees() const;
};

struct EnumValue {
    const std::type_info* type = nullptr;
    int value = 0;
    bool operator==(const EnumValue& o) const { return value == o.value && SameType(o); }
    bool SameType(const EnumValue& o) const { return type == o.type || (type && o.type && *type == *o.type); }
};

// A reference: either a shared asset (sprite, material, texture) or a scene
// object or component, held weakly.
struct ObjectRef {
    std::shared_ptr<void> asset;
    const std::type_info* assetType = nullptr;
    Ref<Object> object;

    template <class T>
    static ObjectRef Asset(std::shared_ptr<T> p) {
        ObjectRef r;
        if (p) {
            r.assetType = &typeid(T);
            r.asset = std::move(p);
        }
        return r;
    }
    static ObjectRef Of(Object* o) {
        ObjectRef r;
        r.object = o;
        return r;
    }
    // Names nothing, or an object that was destroyed.
    bool empty() const { return !asset && !object; }
    template <class T>
    std::shared_ptr<T> AssetAs() const {
        if (!asset || !assetType || *assetType != typeid(T)) return nullptr;
        return std::static_pointer_cast<T>(asset);
    }
    bool operator==(const ObjectRef& o) const { return asset == o.asset && object.get() == o.object.get(); }
};

using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::uint8_t, float, double, Vec2, Vec3,
                           Vec4, Color, Color32, Rect, Quaternion, std::string, EnumValue, ObjectRef>;

// The alternatives of Value, in the same order.
enum class ValueKind {
    None,
    Bool,
    Int,
    Long,
    Byte,
    Float,
    Double,
    Vector2,
    Vector3,
    Vector4,
    Color,
    Color32,
    Rect,
    Quaternion,
    Text,
    Enum,
    Reference
};

inline ValueKind KindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* KindName(ValueKind k);

// A member's type: its kind, and for enumerations and assets which type.
struct ValueType {
    ValueKind kind = ValueKind::None;
    const std::type_info* type = nullptr;  // the enum or asset type; null for the rest
    bool operator==(const ValueType& o) const {
        return kind == o.kind && (type == o.type || (type && o.type && *type == *o.type));
    }
};

// C++ types to and from Value.
template <class T>
struct ValueTraits;

#define VK_VALUE_TRAIT(T, K)                                                   \
    template <>                                                                \
    struct ValueTraits<T> {                                                    \
        static ValueType Type() { return {ValueKind::K, nullptr}; }            \
        static Value To(const T& v) { return Value(std::in_place_type<T>, v); } \
        static bool From(const Value& v, T& out) {                             \
            if (auto* p = std::get_if<T>(&v)) {                                \
                out = *p;                                                      \
                return true;                                                   \
            }                                                                  \
            return false;                                                      \
        }                                                                      \
    };
VK_VALUE_TRAIT(bool, Bool)
VK_VALUE_TRAIT(std::int32_t, Int)
VK_VALUE_TRAIT(std::int64_t, Long)
VK_VALUE_TRAIT(std::uint8_t, Byte)
VK_VALUE_TRAIT(float, Float)
VK_VALUE_TRAIT(double, Double)
VK_VALUE_TRAIT(Vec2, Vector2)
VK_VALUE_TRAIT(Vec3, Vector3)
VK_VALUE_TRAIT(Vec4, Vector4)
VK_VALUE_TRAIT(Color, Color)
VK_VALUE_TRAIT(Color32, Color32)
VK_VALUE_TRAIT(Rect, Rect)
VK_VALUE_TRAIT(Quaternion, Quaternion)
VK_VALUE_TRAIT(std::string, Text)
#undef VK_VALUE_TRAIT

template <class E>
    requires std::is_enum_v<E>
struct ValueTraits<E> {
    static ValueType Type() { return {ValueKind::Enum, &typeid(E)}; }
    static Value To(const E& v) { return EnumValue{&typeid(E), static_cast<int>(v)}; }
    static bool From(const Value& v, E& out) {
        if (auto* e = std::get_if<EnumValue>(&v)) {
            if (!e->type || *e->type != typeid(E)) return false;
            out = static_cast<E>(e->value);
            return true;
        }
        return false;
    }
};

// Shared assets (sprites, materials, textures).
template <class T>
struct ValueTraits<std::shared_ptr<T>> {
    static ValueType Type() { return {ValueKind::Reference, &typeid(T)}; }
    static Value To(const std::shared_ptr<T>& v) { return ObjectRef::Asset(v); }
    static bool From(const Value& v, std::shared_ptr<T>& out) {
        auto* r = std::get_if<ObjectRef>(&v);
        if (!r) return false;
        if (r->empty()) {
            out = nullptr;
            return true;
        }
        auto p = r->AssetAs<T>();
        if (!p) return false;
        out = std::move(p);
        return true;
    }
};

// Scene objects and components, held weakly.
template <class T>
struct ValueTraits<Ref<T>> {
    static ValueType Type() { return {ValueKind::Reference, &typeid(T)}; }
    static Value To(const Ref<T>& v) { return ObjectRef::Of(v.get()); }
    static bool From(const Value& v, Ref<T>& out) {
        auto* r = std::get_if<ObjectRef>(&v);
        if (!r) return false;
        Object* o = r->object.get();
        if (!o) {
            out = nullptr;
            return true;
        }
        T* t = dynamic_cast<T*>(o);
        if (!t) return false;
        out = t;
        return true;
    }
};

}  // namespace vk
