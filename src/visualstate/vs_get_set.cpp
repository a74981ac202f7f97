/*
 * Turns a recorded member name and a target into an accessor that reads and writes that member.
 * Create tries the pseudo-members of a scene object first, then the member registry under several
 * spellings, and gives null when none fits. The accessor keeps its own copy of the target and the
 * bound member, so the name search is not repeated on later reads and writes. Registered members
 * of a missing or destroyed target read as an empty Value and drop writes silently, while
 * VSGetSet_GO logs some of these cases.
 */
#include "visualstate/vs_get_set.hpp"

#include <algorithm>
#include <cctype>

#include "platform/engine/log.hpp"
#include "platform/gui/gui_members.hpp"
#include "platform/render/render_members.hpp"

namespace vs {

void EnsureMemberTypes() {
    vk::RegisterRenderMembers();
    vk::RegisterGuiMembers();
}

// A compound value is looked up afresh on every call, since its pointer is moved between copies;
// an object's instance is looked up once and kept. get() comes before the cache, so a destroyed
// object gives an empty instance even when one was kept.
vk::Instance MemberTarget::instance() const {
    if (value) return vk::Members::OfValue(*value);
    vk::Object* o = get();
    if (!o) return {};
    if (!cached_) cached_ = vk::Members::Of(o);
    return cached_;
}

std::string MemberTarget::ToString() const {
    if (value) return vk::KindName(vk::KindOf(*value));
    vk::Object* o = get();
    if (!o) return "null";
    std::string name;
    if (auto* g = dynamic_cast<vk::GameObject*>(o))
        name = g->name;
    else if (auto* c = dynamic_cast<vk::Component*>(o); c && c->gameObject())
        name = c->gameObject()->name;
    vk::Instance it = vk::Members::Of(o);
    return name + " (" + (it.type ? it.type->name : std::string("Object")) + ")";
}

namespace {
template <class Info>
Value Read(const MemberTarget& t, const Info& info) {
    if (t.missing() || t.destroyed()) return {};
    return info.Get(t.instance());
}
template <class Info>
void Write(const MemberTarget& t, const Info& info, const Value& v) {
    if (t.missing() || t.destroyed()) return;
    info.Set(t.instance(), v);
}
}  // namespace

void VSGetSet_Property::SetValue(const Value& value) { Write(memberTarget, propertyInfo, value); }
Value VSGetSet_Property::GetValue() { return Read(memberTarget, propertyInfo); }
void VSGetSet_Field::SetValue(const Value& value) { Write(memberTarget, fieldInfo, value); }
Value VSGetSet_Field::GetValue() { return Read(memberTarget, fieldInfo); }

const std::vector<std::string> VSGetSet_GO::longValueNames = {"m_Bits"};
const std::vector<std::string> VSGetSet_GO::goPropertyNames = {"m_IsActive", "m_Color.rgba"};
// Recorded name first, registered name second. Create uses a row once the recorded name itself was
// not found as a property.
const std::vector<std::pair<std::string, std::string>> VSGetSet_GO::propertyAliases = {
    {"field of view", "fieldOfView"},
    {"m_BackGroundColor", "backgroundColor"},
    {"orthographic size", "orthographicSize"},
    {"near clip plane", "nearClipPlane"},
    {"far clip plane", "farClipPlane"},
    {"m_NormalizedViewPortRect", "rect"},
    {"m_OcclusionCulling", "useOcclusionCulling"},
    {"m_HDR", "allowHDR"},
    {"m_Bits", "m_value"},
    {"m_FontData.m_FontStyle", "fontStyle"},
    {"m_FontData.m_FontSize", "fontSize"},
    {"m_FontData.m_LineSpacing", "lineSpacing"},
    {"m_FontData.m_Alignment", "alignment"},
    {"m_FontData.m_RichText", "m_value"},
};

VSGetSet_GO::VSGetSet_GO(const MemberTarget& target, std::string name) : propertyName(std::move(name)) {
    memberTarget = target;
    ResolveValueType();
}

// VSValue turns its texts into values by this type, so it must be set before the first write: for
// m_IsActive the text "1" is parsed to 1.0 and, being not 0, becomes true.
void VSGetSet_GO::ResolveValueType() {
    if (propertyName == "m_IsActive")
        valueType = {vk::ValueKind::Bool, nullptr};
    else if (propertyName == "m_Color.rgba")
        valueType = {vk::ValueKind::Text, nullptr};
}

Value VSGetSet_GO::GetValue() {
    if (memberTarget.missing()) {
        vk::Log::Warn("Something wrong, invoke target or property is null");
        return {};
    }
    if (propertyName == "m_IsActive") {
        // A destroyed target gets this far: get() gives null, the cast of null stays null, and the
        // result is an empty Value.
        auto* go = dynamic_cast<vk::GameObject*>(memberTarget.get());
        if (!go) return {};
        return go->activeSelf();
    }
    vk::Log::Warn("Property not implement :: " + propertyName + " target: " + memberTarget.ToString());
    return {};
}

void VSGetSet_GO::SetValue(const Value& value) {
    if (memberTarget.missing()) return;
    if (memberTarget.destroyed()) {
        vk::Log::Warn("vs.VSGetSet_GO InvokeTarget should not be null !");
        return;
    }
    if (propertyName == "m_IsActive") {
        auto* go = dynamic_cast<vk::GameObject*>(memberTarget.get());
        if (!go) return;
        bool on = false;
        if (!vk::member_detail::Take(value, on)) return;
        go->SetActive(on);
        return;
    }
    vk::Log::Warn("Property not implement :: " + propertyName + " target: " + memberTarget.ToString());
}

std::unique_ptr<VSGetSet> VSGetSet::Create(const MemberTarget& target, const std::string& name) {
    if (target.missing() || target.destroyed() || name.empty()) return nullptr;
    const auto& go = VSGetSet_GO::goPropertyNames;
    // Pseudo names are taken before the registry is asked, so they win over a registered member of
    // the same name.
    if (std::find(go.begin(), go.end(), name) != go.end()) return std::make_unique<VSGetSet_GO>(target, name);

    EnsureMemberTypes();
    vk::Instance it = target.instance();
    if (!it) return nullptr;
    auto property = [&](const std::string& n) -> std::unique_ptr<VSGetSet> {
        vk::BoundMember m = vk::Members::FindProperty(it.type, n);
        if (!m) return nullptr;
        auto a = std::make_unique<VSGetSet_Property>();
        a->memberTarget = target;
        a->valueType = m.type();
        a->propertyInfo = m;
        return a;
    };
    if (auto a = property(name)) return a;
    std::string lookup = name;
    for (const auto& [recorded, alias] : VSGetSet_GO::propertyAliases) {
        if (recorded == name) {
            lookup = alias;
            if (auto a = property(lookup)) return a;
            break;
        }
    }
    // lookup is the alias by now if a row matched, so the field search uses that name and not the
    // recorded one.
    if (vk::BoundMember f = vk::Members::FindField(it.type, lookup)) {
        auto a = std::make_unique<VSGetSet_Field>();
        a->memberTarget = target;
        a->valueType = f.type();
        a->fieldInfo = f;
        return a;
    }
    // Last try: "m_LocalScale" becomes "localScale". The length test leaves at least one letter to
    // lower, and the cast keeps the argument within the range tolower is defined for.
    if (lookup.size() > 2 && lookup.compare(0, 2, "m_") == 0) {
        std::string rest = lookup.substr(2);
        rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        if (auto a = property(rest)) return a;
    }
    return nullptr;
}

}  // namespace vs
