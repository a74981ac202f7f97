#pragma once
// Member lookup by name at run time, in place of reflection. A type registers
// its properties and fields apart, by exact name, with a getter, a setter and
// a value type; a type names its base, whose members it sees except those
// private to the base.
//
//   vk::Members::Register<Image>("Image").Base<Graphic>()
//       .Property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
//                        [](Image& i, float f) { i.SetFillAmount(f); });
//   vk::Instance it = vk::Members::Of(component);           // most-derived registered type
//   vk::BoundMember m = vk::Members::FindProperty(it.type, "fillAmount");
//   m.Set(it, vk::Value(0.5f));
//
// Plain values (vectors, colours, rectangles, numbers) are registered types
// too, so a member of a compound value is reached the same way.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/data/value.hpp"
#include "platform/engine/object.hpp"

namespace vk {

enum class MemberAccess { Public, Private };

struct MemberInfo {
    std::string name;
    ValueType type;
    MemberAccess access = MemberAccess::Public;
    std::function<Value(const void*)> get;
    // Ignores a value it cannot take (another kind, a foreign enum or asset).
    std::function<void(void*, const Value&)> set;
};

struct TypeInfo {
    std::string name;
    const std::type_info* cpp = nullptr;
    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;        // this type's pointer to its base's
    void* (*fromObject)(Object*) = nullptr;  // null for plain values
    std::vector<MemberInfo> properties;
    std::vector<MemberInfo> fields;
    // The name of this type or of one of its bases.
    bool IsA(const std::string& typeName) const;
    int depth() const;
};

// Something registered: a pointer to it and its type.
struct Instance {
    void* ptr = nullptr;
    const TypeInfo* type = nullptr;
    explicit operator bool() const { return ptr && type; }
};

// A member found on a type, possibly declared by a base.
struct BoundMember {
    const MemberInfo* info = nullptr;
    const TypeInfo* from = nullptr;   // the type it was looked up on
    const TypeInfo* owner = nullptr;  // the type that declares it
    explicit operator bool() const { return info != nullptr; }
    Value Get(const Instance& on) const;
    void Set(const Instance& on, const Value& v) const;
    ValueType type() const { return info ? info->type : ValueType{}; }
};

namespace member_detail {
template <class X, class V>
struct IsAlternative;
template <class X, class... A>
struct IsAlternative<X, std::variant<A...>> : std::bool_constant<(std::is_same_v<X, A> || ...)> {};
TypeInfo& Add(const std::type_info& cpp, std::string name);
// Arithmetic values of another kind, converted (a flag from a number is "not 0").
template <class X>
bool Loose(const Value& v, X& out) {
    if constexpr (std::is_arithmetic_v<X>) {
        return std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_arithmetic_v<A>) {
                    if constexpr (std::is_same_v<X, bool>)
                        out = a != 0;
                    else
                        out = static_cast<X>(a);
                    return true;
                } else {
                    return false;
                }
            },
            v);
    } else if constexpr (std::is_enum_v<X>) {
        if (auto* i = std::get_if<std::int32_t>(&v)) {
            out = static_cast<X>(*i);
            return true;
        }
        return false;
    } else {
        (void)v;
        (void)out;
        return false;
    }
}
template <class X>
bool Take(const Value& v, X& out) {
    return ValueTraits<X>::From(v, out) || Loose(v, out);
}
}  // namespace member_detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base();

    template <class X>
    TypeBuilder& Property(const std::string& name, std::function<X(const T&)> get,
                          std::function<void(T&, const X&)> set = {},
                          MemberAccess access = MemberAccess::Public) {
        MemberInfo m;
        m.name = name;
        m.type = ValueTraits<X>::Type();
        m.access = access;
        m.get = [get](const void* p) { return ValueTraits<X>::To(get(*static_cast<const T*>(p))); };
        if (set)
            m.set = [set](void* p, const Value& v) {
                X x{};
                if (member_detail::Take(v, x)) set(*static_cast<T*>(p), x);
            };
        info_.properties.push_back(std::move(m));
        return *this;
    }

    // A property kept in a data member (what the engine's own API offers as a property).
    template <class X, class U>
        requires std::is_base_of_v<U, T>
    TypeBuilder& Property(const std::string& name, X U::*ptr, MemberAccess access = MemberAccess::Public) {
        Field(name, ptr, access);
        info_.properties.push_back(std::move(info_.fields.back()));
        info_.fields.pop_back();
        return *this;
    }

    template <class X, class U>
        requires std::is_base_of_v<U, T>
    TypeBuilder& Field(const std::string& name, X U::*ptr, MemberAccess access = MemberAccess::Public) {
        MemberInfo m;
        m.name = name;
        m.type = ValueTraits<X>::Type();
        m.access = access;
        m.get = [ptr](const void* p) { return ValueTraits<X>::To(static_cast<const T*>(p)->*ptr); };
        m.set = [ptr](void* p, const Value& v) {
            if constexpr (member_detail::IsAlternative<X, Value>::value) {
                if (auto* exact = std::get_if<X>(&v)) {
                    static_cast<T*>(p)->*ptr = *exact;
                    return;
                }
            }
            X x{};
            if (member_detail::Take(v, x)) static_cast<T*>(p)->*ptr = x;
        };
        info_.fields.push_back(std::move(m));
        return *this;
    }

    // A field of a plain value kept directly (int's own "m_value").
    TypeBuilder& Self(const std::string& name) {
        MemberInfo m;
        m.name = name;
        m.type = ValueTraits<T>::Type();
        m.get = [](const void* p) { return ValueTraits<T>::To(*static_cast<const T*>(p)); };
        m.set = [](void* p, const Value& v) {
            T x{};
            if (member_detail::Take(v, x)) *static_cast<T*>(p) = x;
        };
        info_.fields.push_back(std::move(m));
        return *this;
    }

  private:
    TypeInfo& info_;
};

namespace Members {
// Starts (or starts again, dropping the old members) the registration of T.
template <class T>
TypeBuilder<T> Register(const std::string& name) {
    TypeInfo& info = member_detail::Add(typeid(T), name);
    if constexpr (std::is_base_of_v<Object, T>)
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    return TypeBuilder<T>(info);
}
const TypeInfo* Find(const std::type_info& cpp);
const TypeInfo* FindByName(const std::string& name);
// The most-derived registered type an object is; none when no registered type fits.
Instance Of(Object* object);
// The held alternative of a value and its registered type.
Instance OfValue(Value& value);

// The member lookup: a type's own members whatever their access, its bases'
// except the private ones. Exact, case-sensitive names.
BoundMember FindProperty(const TypeInfo* type, const std::string& name);
BoundMember FindField(const TypeInfo* type, const std::string& name);
}  // namespace Members

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    info_.base = Members::Find(typeid(B));
    info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
}

}  // namespace vk
