/*
 * Keeps a run-time table of C++ types and their named members, and reads or writes a member
 * through type-erased pointers. Registration enters a type through AddTo. Of or OfValue then turns
 * an object or value into a pointer with its type, FindIn searches that type and its bases for a
 * name, and BoundMember moves the pointer to the declaring type before calling the getter or
 * setter. All of this shares one Registry, built with its basic types on first use. Lookups fill
 * its caches without a lock, so calls must not overlap between threads.
 */
#include "platform/data/members.hpp"

#include <cmath>
#include <array>
#include <map>
#include <typeindex>

namespace vk {

// A quaternion holds the sine and cosine of half the angle, and degrees * pi / 360 is that half in
// radians. For 90 degrees the half is 45, giving z and w of about 0.707.
Quaternion Quaternion::AroundZ(float degrees) {
    float half = degrees * 3.14159265358979f / 360.f;
    return {0, 0, std::sin(half), std::cos(half)};
}
// Reverses AroundZ, ignoring x and y: z and w of 0.707 give 2 * 45 = 90. The result lies within
// -360 to 360, so 450 put in comes back as about -270, the same direction.
float Quaternion::zDegrees() const { return 2 * std::atan2(z, w) * 180.f / 3.14159265358979f; }

const char* KindName(ValueKind k) {
    // Indexed by the kind's numeric value without a bounds check, so the list must follow the
    // order of ValueKind and grow with it.
    static const char* names[] = {"none",    "bool",    "int",     "long",  "byte",       "float",
                                  "double",  "Vector2", "Vector3", "Vector4", "Color",    "Color32",
                                  "Rect",    "Quaternion", "text", "enum",  "reference"};
    return names[static_cast<int>(k)];
}

bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == typeName) return true;
    return false;
}

// Gives 0 for a type without a base. Of prefers the deeper match, so a base has to be registered
// before a derived type names it; otherwise Base stores null and the depth comes out too small.
int TypeInfo::depth() const {
    int d = 0;
    for (const TypeInfo* t = base; t; t = t->base) ++d;
    return d;
}

namespace {

struct Registry {
    // Owns the types. unique_ptr keeps each TypeInfo at one address while the vector grows, which
    // the raw pointers in the caches and in TypeInfo::base depend on.
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::type_index, TypeInfo*> byType;
    // Per-frame lookups compare type_info addresses first; names only on a miss.
    std::vector<std::pair<const std::type_info*, const TypeInfo*>> objectCache;  // dynamic type -> registered type
    // The registered type of each alternative of Value, by variant index; null where there is
    // none.
    std::array<const TypeInfo*, std::variant_size_v<Value>> kindTypes{};
    bool kindTypesFilled = false;
};

void RegisterBuiltIns(Registry& r);

Registry& Get() {
    // RegisterBuiltIns is handed the registry because calling Get while this static is being
    // initialised would re-enter it. For the same reason the built-ins go through Reg, not
    // Members::Register, and cannot use Base, which calls Members::Find. The registry is not
    // deleted, so it stays usable during static destruction.
    static Registry* r = [] {
        auto* reg = new Registry;
        RegisterBuiltIns(*reg);
        return reg;
    }();
    return *r;
}

// The type's own list comes first, so a derived member hides a base's member of the same name. A
// skipped private member does not end the search; a public one further on can still match.
BoundMember FindIn(const TypeInfo* type, const std::string& name, bool property) {
    for (const TypeInfo* t = type; t; t = t->base) {
        const auto& list = property ? t->properties : t->fields;
        for (const auto& m : list) {
            if (m.name != name) continue;
            // A base's private members are not the derived type's.
            if (t != type && m.access == MemberAccess::Private) continue;
            return {&m, type, t};
        }
    }
    return {};
}

// Climbs one base at a time, because converting to a base can shift the address under multiple
// inheritance. A missing conversion gives null, and BoundMember then reads an empty value or
// writes nothing.
void* Adjust(const Instance& on, const TypeInfo* owner) {
    void* p = on.ptr;
    for (const TypeInfo* t = on.type; t && t != owner; t = t->base) {
        if (!t->toBase) return nullptr;
        p = t->toBase(p);
    }
    return p;
}

TypeInfo& AddTo(Registry& r, const std::type_info& cpp, std::string name) {
    // A new type may fit already cached objects more closely, or be the type of a value kind that
    // had none, so both caches start over.
    r.objectCache.clear();
    r.kindTypesFilled = false;
    auto it = r.byType.find(cpp);
    // Registering again reuses the TypeInfo, so base pointers of derived types stay valid, and
    // base, toBase and fromObject keep their values until set anew. A BoundMember found earlier
    // points into the cleared lists and must be looked up again.
    if (it != r.byType.end()) {
        it->second->name = std::move(name);
        it->second->properties.clear();
        it->second->fields.clear();
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cpp = &cpp;
    TypeInfo& ref = *info;
    r.types.push_back(std::move(info));
    r.byType[cpp] = &ref;
    return ref;
}

template <class T>
TypeBuilder<T> Reg(Registry& r, const char* name) {
    TypeInfo& info = AddTo(r, typeid(T), name);
    // dynamic_cast gives null for an object that is not a T, which is how Of tests a candidate.
    if constexpr (std::is_base_of_v<Object, T>)
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    return TypeBuilder<T>(info);
}

// Plain values and scene objects: what every compound member and transform needs.
void RegisterBuiltIns(Registry& r) {
    Reg<Vec2>(r, "Vector2").Field("x", &Vec2::x).Field("y", &Vec2::y);
    Reg<Vec3>(r, "Vector3").Field("x", &Vec3::x).Field("y", &Vec3::y).Field("z", &Vec3::z);
    Reg<Vec4>(r, "Vector4").Field("x", &Vec4::x).Field("y", &Vec4::y).Field("z", &Vec4::z).Field("w", &Vec4::w);
    Reg<Color>(r, "Color").Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
    Reg<Color32>(r, "Color32")
        .Field("r", &Color32::r)
        .Field("g", &Color32::g)
        .Field("b", &Color32::b)
        .Field("a", &Color32::a);
    Reg<Quaternion>(r, "Quaternion")
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w);
    // Rectangles record their corner and size as m_X, m_Y, m_Width, m_Height: properties here.
    Reg<Rect>(r, "Rect")
        .Property<float>("x", [](const Rect& v) { return v.x; }, [](Rect& v, const float& f) { v.x = f; })
        .Property<float>("y", [](const Rect& v) { return v.y; }, [](Rect& v, const float& f) { v.y = f; })
        .Property<float>("width", [](const Rect& v) { return v.width; }, [](Rect& v, const float& f) { v.width = f; })
        .Property<float>("height", [](const Rect& v) { return v.height; },
                         [](Rect& v, const float& f) { v.height = f; });
    // Plain numbers and flags offer their own value as "m_value".
    Reg<std::int32_t>(r, "Int32").Self("m_value");
    Reg<std::int64_t>(r, "Int64").Self("m_value");
    Reg<std::uint8_t>(r, "Byte").Self("m_value");
    Reg<bool>(r, "Boolean").Self("m_value");

    Reg<Component>(r, "Component")
        .Property<bool>("enabled", [](const Component& c) { return c.enabled(); },
                        [](Component& c, const bool& e) { c.SetEnabled(e); });
    // localRotation has no storage of its own: it is computed from the z Euler angle, and setting
    // it writes only that angle, leaving x and y as they were.
    Reg<GameObject>(r, "GameObject")
        .Property<std::string>("name", [](const GameObject& g) { return g.name; },
                               [](GameObject& g, const std::string& s) { g.name = s; })
        .Property<Vec3>("localPosition", [](const GameObject& g) { return g.transform.localPosition; },
                        [](GameObject& g, const Vec3& v) { g.transform.localPosition = v; })
        .Property<Vec3>("localScale", [](const GameObject& g) { return g.transform.localScale; },
                        [](GameObject& g, const Vec3& v) { g.transform.localScale = v; })
        .Property<Vec3>("localEulerAngles", [](const GameObject& g) { return g.transform.localEulerAngles; },
                        [](GameObject& g, const Vec3& v) { g.transform.localEulerAngles = v; })
        .Property<Quaternion>(
            "localRotation",
            [](const GameObject& g) { return Quaternion::AroundZ(g.transform.localEulerAngles.z); },
            [](GameObject& g, const Quaternion& q) { g.transform.localEulerAngles.z = q.zDegrees(); });
}

}  // namespace

namespace member_detail {
TypeInfo& Add(const std::type_info& cpp, std::string name) { return AddTo(Get(), cpp, std::move(name)); }
}  // namespace member_detail

Value BoundMember::Get(const Instance& on) const {
    if (!info || !on || !info->get) return {};
    void* p = Adjust(on, owner);
    return p ? info->get(p) : Value{};
}

void BoundMember::Set(const Instance& on, const Value& v) const {
    // A property registered without a setter has an empty set, so writing to it does nothing.
    if (!info || !on || !info->set) return;
    if (void* p = Adjust(on, owner)) info->set(p, v);
}

namespace Members {

const TypeInfo* Find(const std::type_info& cpp) {
    auto& r = Get();
    auto it = r.byType.find(cpp);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* FindByName(const std::string& name) {
    // Names need not be unique; the type registered first wins.
    for (auto& t : Get().types)
        if (t->name == name) return t.get();
    return nullptr;
}

Instance Of(Object* object) {
    if (!object) return {};
    auto& r = Get();
    const std::type_info& dyn = typeid(*object);
    const TypeInfo* best = nullptr;
    // Kept apart from best because a cached null is a valid answer: no registered type fits.
    bool found = false;
    for (auto& [t, info] : r.objectCache)
        if (t == &dyn) {
            best = info;
            found = true;
            break;
        }
    if (!found) {
        // One type can have type_info objects at different addresses, for instance across shared
        // libraries, so this pass compares the types themselves.
        for (auto& [t, info] : r.objectCache)
            if (*t == dyn) {
                best = info;
                found = true;
                break;
            }
    }
    if (!found) {
        // Tries each registered type and keeps the deepest that fits; at equal depth the one
        // registered first stays.
        for (auto& t : r.types)
            if (t->fromObject && t->fromObject(object) && (!best || t->depth() > best->depth())) best = t.get();
        r.objectCache.emplace_back(&dyn, best);
    }
    if (!best) return {};
    // Getters and setters cast this pointer straight back to the registered type, whose address
    // may differ from that of its Object part, so object itself would not do.
    return {best->fromObject(object), best};
}

Instance OfValue(Value& value) {
    auto& r = Get();
    if (!r.kindTypesFilled) {
        r.kindTypesFilled = true;
        // One value of each alternative, to learn its registered type.
        auto fill = [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((r.kindTypes[I] = I == 0 ? nullptr : Find(typeid(std::variant_alternative_t<I, Value>))), ...);
        };
        fill(std::make_index_sequence<std::variant_size_v<Value>>{});
    }
    const TypeInfo* type = r.kindTypes[value.index()];
    if (!type) return {};
    // The pointer leads into the caller's value: writes through it change that value, and it holds
    // only while the value lives and keeps the same alternative.
    void* ptr = std::visit([](auto& v) -> void* { return &v; }, value);
    return {ptr, type};
}

BoundMember FindProperty(const TypeInfo* type, const std::string& name) { return FindIn(type, name, true); }
BoundMember FindField(const TypeInfo* type, const std::string& name) { return FindIn(type, name, false); }

}  // namespace Members

}  // namespace vk
