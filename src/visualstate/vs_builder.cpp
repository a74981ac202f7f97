/*
 * Fills a VisualState component with the values its members take in each state, either by chained
 * builder calls or from a JSON description that is turned into the same calls. Each member is
 * located under the root object and stored as one entry, holding texts, per-field texts or object
 * references. Position i in an entry's list belongs to state i, so code here fills gaps with empty
 * slots instead of leaving them out. last_ remembers the newest entry for a following Override,
 * and Build ends the chain and can apply a first state.
 */
#include "visualstate/vs_builder.hpp"

#include <charconv>
#include <cstdio>

#include "platform/data/members.hpp"
#include "platform/data/record.hpp"
#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"

namespace vs {

using vk::ValueKind;

namespace {

// The double counterpart of text::FormatFloat: the shortest text that reads back as the same
// number, independent of the locale.
std::string NumberText(double d) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A scalar value as the value text a VSValue keeps.
bool ScalarText(const vk::Value& v, std::string& out) {
    switch (vk::KindOf(v)) {
        case ValueKind::Bool:
            out = std::get<bool>(v) ? "1" : "0";
            return true;
        case ValueKind::Int:
            out = std::to_string(std::get<std::int32_t>(v));
            return true;
        case ValueKind::Long:
            out = std::to_string(std::get<std::int64_t>(v));
            return true;
        case ValueKind::Byte:
            out = std::to_string(std::get<std::uint8_t>(v));
            return true;
        case ValueKind::Float:
            out = text::FormatFloat(std::get<float>(v));
            return true;
        case ValueKind::Double:
            out = NumberText(std::get<double>(v));
            return true;
        case ValueKind::Text:
            out = std::get<std::string>(v);
            return true;
        case ValueKind::Enum:
            out = std::to_string(std::get<vk::EnumValue>(v).value);
            return true;
        default:
            return false;
    }
}

// The fields of a compound value, by the names its registered type offers.
bool CompoundTexts(const vk::Value& v, std::vector<std::pair<const char*, std::string>>& out) {
    auto f = [](float x) { return text::FormatFloat(x); };
    // std::to_string widens the byte to an int, so 128 becomes the digits "128" and not a
    // character. Color32 fields are thus 0 to 255 while Color fields are fractions.
    auto b = [](std::uint8_t x) { return std::to_string(x); };
    out.clear();
    switch (vk::KindOf(v)) {
        case ValueKind::Vector2: {
            auto p = std::get<vk::Vec2>(v);
            out = {{"x", f(p.x)}, {"y", f(p.y)}};
            return true;
        }
        case ValueKind::Vector3: {
            auto p = std::get<vk::Vec3>(v);
            out = {{"x", f(p.x)}, {"y", f(p.y)}, {"z", f(p.z)}};
            return true;
        }
        case ValueKind::Vector4: {
            auto p = std::get<vk::Vec4>(v);
            out = {{"x", f(p.x)}, {"y", f(p.y)}, {"z", f(p.z)}, {"w", f(p.w)}};
            return true;
        }
        case ValueKind::Quaternion: {
            auto p = std::get<vk::Quaternion>(v);
            out = {{"x", f(p.x)}, {"y", f(p.y)}, {"z", f(p.z)}, {"w", f(p.w)}};
            return true;
        }
        case ValueKind::Color: {
            auto c = std::get<vk::Color>(v);
            out = {{"r", f(c.r)}, {"g", f(c.g)}, {"b", f(c.b)}, {"a", f(c.a)}};
            return true;
        }
        case ValueKind::Color32: {
            auto c = std::get<vk::Color32>(v);
            out = {{"r", b(c.r)}, {"g", b(c.g)}, {"b", b(c.b)}, {"a", b(c.a)}};
            return true;
        }
        case ValueKind::Rect: {
            auto r = std::get<vk::Rect>(v);
            out = {{"m_X", f(r.x)}, {"m_Y", f(r.y)}, {"m_Width", f(r.width)}, {"m_Height", f(r.height)}};
            return true;
        }
        default:
            return false;
    }
}

// Builds the label used in log messages, with "." for the root itself, as in
// "./Transform.localScale".
std::string Describe(const std::string& path, const std::string& component, const std::string& property) {
    return (path.empty() ? std::string(".") : path) + "/" + component + "." + property;
}

}  // namespace

// root must not be null. An existing component is reused, but its entries are dropped at once, so
// a new build replaces the old members instead of adding to them. State names, transition data and
// listeners are not reset here.
VisualStateBuilder::VisualStateBuilder(vk::GameObject* root) : root_(root) {
    vs_ = root->GetComponent<VisualState>();
    if (!vs_) vs_ = root->AddComponent<VisualState>();
    vs_->listValue.clear();
    vs_->listStruct.clear();
}

VisualStateBuilder& VisualStateBuilder::States(std::vector<std::string> names) {
    vs_->stateNames = std::move(names);
    return *this;
}

VisualStateBuilder& VisualStateBuilder::Transition(float seconds, vk::AnimationCurve curve) {
    vs_->transitionData.time = seconds;
    vs_->transitionData.curve = std::move(curve);
    return *this;
}

// An empty path means the root itself. Among the components, the first live one whose registered
// type is, or derives from, the named type wins, so a base type's name also finds a derived
// component. Null means that either the object or the component was not found.
vk::Object* VisualStateBuilder::FindTarget(vk::GameObject* root, const std::string& path,
                                           const std::string& component) {
    if (!root) return nullptr;
    vk::GameObject* go = path.empty() ? root : root->FindChild(path);
    if (!go) return nullptr;
    // A plain object's transform is its scene object's (localPosition, localScale, ...).
    if (component == "GameObject" || component == "Transform") return go;
    EnsureMemberTypes();
    for (auto& c : go->components()) {
        if (!c->IsAlive()) continue;
        // A component can come back without a registered type; it is passed over, since it has no
        // name to compare.
        vk::Instance it = vk::Members::Of(c.get());
        if (it.type && it.type->IsA(component)) return c.get();
    }
    return nullptr;
}

// Adds one entry whose form follows from the first state that has a value: references are kept as
// they are, compound values are split into fields, and the rest become texts. If no state has a
// value, the entry is a plain one with empty texts.
VisualStateBuilder& VisualStateBuilder::Member(const std::string& path, const std::string& component,
                                               const std::string& property, std::vector<vk::Value> perState) {
    // Cleared before the early returns, so that an Override after a failed Member does not change
    // the entry added before it.
    last_ = nullptr;
    vk::Object* target = FindTarget(root_, path, component);
    if (!target) {
        vk::Log::Warn("VisualState: nothing at " + Describe(path, component, property) + " on " + root_->name);
        return *this;
    }
    // The accessor is created only to prove that the property exists and is then discarded;
    // nothing is added for an unknown name.
    if (!VSGetSet::Create(MemberTarget::Of(target), property)) {
        vk::Log::Warn("VisualState: no member " + Describe(path, component, property) + " on " + root_->name);
        return *this;
    }
    const vk::Value* first = nullptr;
    for (auto& v : perState)
        if (vk::KindOf(v) != ValueKind::None) {
            first = &v;
            break;
        }
    ValueKind kind = first ? vk::KindOf(*first) : ValueKind::None;
    if (kind == ValueKind::Reference) {
        VSValue m;
        m.property = property;
        m.target = MemberTarget::Of(target);
        m.isReference = true;
        m.stateRefs = std::move(perState);
        // States without a value get an empty reference, so that such slots hold the same type as
        // the others.
        for (auto& r : m.stateRefs)
            if (std::holds_alternative<std::monostate>(r)) r = vk::ObjectRef{};
        vs_->listValue.push_back(std::move(m));
        last_ = &vs_->listValue.back();
        return *this;
    }
    std::vector<std::pair<const char*, std::string>> parts;
    if (first && CompoundTexts(*first, parts)) {
        VSStruct s;
        s.property = property;
        s.target = MemberTarget::Of(target);
        // The first value only supplies the field names here; its texts are written in the loop
        // below together with those of the other states.
        for (auto& [name, unused] : parts) {
            VSValue child;
            child.property = name;
            s.children.push_back(std::move(child));
        }
        for (auto& v : perState) {
            std::vector<std::pair<const char*, std::string>> p;
            CompoundTexts(v, p);
            // Each child receives one text per state, even from a state without a value. With Vec2
            // values (1, 2) and then nothing, x holds "1", "" and y holds "2", "".
            for (std::size_t i = 0; i < s.children.size(); ++i)
                s.children[i].stateValues.push_back(i < p.size() ? p[i].second : std::string());
        }
        vs_->listStruct.push_back(std::move(s));
        last_ = &vs_->listStruct.back();
        return *this;
    }
    VSValue m;
    m.property = property;
    m.target = MemberTarget::Of(target);
    for (auto& v : perState) {
        std::string t;
        ScalarText(v, t);
        m.stateValues.push_back(std::move(t));
    }
    vs_->listValue.push_back(std::move(m));
    // Taken from the list after the push, because m has been moved from and is about to go out of
    // scope.
    last_ = &vs_->listValue.back();
    return *this;
}

// Stores ready-made texts plus a default. Unlike Member it does not check the property, and a
// missing target is only logged: the entry is still added.
VisualStateBuilder& VisualStateBuilder::MemberTexts(const std::string& path, const std::string& component,
                                                    const std::string& property, std::vector<std::string> texts,
                                                    std::string defaultText) {
    last_ = nullptr;
    vk::Object* target = FindTarget(root_, path, component);
    if (!target) vk::Log::Warn("VisualState: nothing at " + Describe(path, component, property) + " on " + root_->name);
    VSValue m;
    m.property = property;
    m.target = MemberTarget::Of(target);
    m.stateValues = std::move(texts);
    m.defaultValue = std::move(defaultText);
    vs_->listValue.push_back(std::move(m));
    last_ = &vs_->listValue.back();
    return *this;
}

// Stores the texts under a single child field of the property, one text per state. As in
// MemberTexts, a missing target is logged and the entry is still added.
VisualStateBuilder& VisualStateBuilder::Bits(const std::string& path, const std::string& component,
                                             const std::string& property, std::vector<std::string> texts) {
    last_ = nullptr;
    vk::Object* target = FindTarget(root_, path, component);
    if (!target) vk::Log::Warn("VisualState: nothing at " + Describe(path, component, property) + " on " + root_->name);
    VSStruct s;
    s.property = property;
    s.target = MemberTarget::Of(target);
    VSValue child;
    child.property = "m_Bits";
    child.stateValues = std::move(texts);
    s.children.push_back(std::move(child));
    vs_->listStruct.push_back(std::move(s));
    last_ = &vs_->listStruct.back();
    return *this;
}

// Applies to the entry added by the call just before it, so it must directly follow that call. It
// does nothing when that call added no entry, or after Build.
VisualStateBuilder& VisualStateBuilder::Override(vk::AnimationCurve curve) {
    if (last_) {
        last_->overrideData.type = OverrideType::Override;
        last_->overrideData.curve = std::move(curve);
    }
    return *this;
}

VisualStateBuilder& VisualStateBuilder::Listener(vk::Component* listener) {
    vs_->listeners.emplace_back(listener);
    return *this;
}

VisualState* VisualStateBuilder::Build(int initialState) {
    // last_ points into the lists; nothing may be added after this.
    last_ = nullptr;
    // A negative initialState only fills the component and leaves the scene as it is. Without any
    // state names there is nothing to apply either.
    if (initialState >= 0 && vs_->nStates() > 0) vs_->SetStateWithoutTransition(initialState);
    return vs_;
}

// ------------------------------------------------------------------ JSON

namespace {

using Json = nlohmann::json;

// Accepts a curve name or a list of keys, each [time, value] with optional in and out tangents,
// such as [[0, 0], [1, 1, 0, 2]]. out is written only on success, so a caller's preset curve
// survives a bad description. An empty list succeeds and gives a curve without keys.
bool ReadCurve(const Json& j, vk::AnimationCurve& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "linear") out = vk::AnimationCurve::Linear(0, 0, 1, 1);
        else if (s == "easeInOut") out = vk::AnimationCurve::EaseInOut(0, 0, 1, 1);
        else return false;
        return true;
    }
    if (!j.is_array()) return false;
    std::vector<vk::Keyframe> keys;
    for (auto& k : j) {
        if (!k.is_array() || k.size() < 2) return false;
        vk::Keyframe f;
        // Types are checked before reading, since get<float> throws on a string. Elements past the
        // fourth are neither checked nor used.
        for (std::size_t i = 0; i < k.size() && i < 4; ++i)
            if (!k[i].is_number()) return false;
        f.time = k[0].get<float>();
        f.value = k[1].get<float>();
        if (k.size() > 2) f.inTangent = k[2].get<float>();
        if (k.size() > 3) f.outTangent = k[3].get<float>();
        keys.push_back(f);
    }
    out = vk::AnimationCurve(std::move(keys));
    return true;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool WebColor(const std::string& s, vk::Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha starts at 1 and stays there for the six-digit form: "#FF8000" gives 1, about 0.502, 0
    // and 1. Red comes first here, unlike in TryParseHtmlString.
    float c[4] = {1, 1, 1, 1};
    // i steps over the digit pairs after the '#', while k counts channels; the accepted lengths
    // keep k at 3 or below.
    for (std::size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
        int hi = Hex(s[i]), lo = Hex(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// One JSON value as a value of the member's kind.
bool ReadValue(const Json& j, const vk::ValueType& type, vk::Value& out) {
    // Needs at least n numbers and ignores extra elements. It may have filled part of dst when it
    // fails, so callers give up at once instead of using f.
    auto floats = [&](std::size_t n, float* dst) {
        if (!j.is_array() || j.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!j[i].is_number()) return false;
            dst[i] = j[i].get<float>();
        }
        return true;
    };
    float f[4] = {0, 0, 0, 1};
    switch (type.kind) {
        case ValueKind::Bool:
            if (j.is_boolean()) out = j.get<bool>();
            else if (j.is_number()) out = j.get<double>() != 0;
            else return false;
            return true;
        case ValueKind::Int:
        case ValueKind::Long:
        case ValueKind::Byte:
        case ValueKind::Float:
        case ValueKind::Double:
            if (!j.is_number()) return false;
            out = j.get<double>();
            return true;
        case ValueKind::Enum:
            if (!j.is_number_integer()) return false;
            // The enum's type is taken from the member, because the JSON holds only the number.
            out = vk::EnumValue{type.type, j.get<int>()};
            return true;
        case ValueKind::Text:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
        case ValueKind::Vector2:
            if (!floats(2, f)) return false;
            out = vk::Vec2{f[0], f[1]};
            return true;
        case ValueKind::Vector3:
            if (!floats(3, f)) return false;
            out = vk::Vec3{f[0], f[1], f[2]};
            return true;
        case ValueKind::Vector4:
        case ValueKind::Quaternion:
            if (!floats(4, f)) return false;
            if (type.kind == ValueKind::Vector4) out = vk::Vec4{f[0], f[1], f[2], f[3]};
            else out = vk::Quaternion{f[0], f[1], f[2], f[3]};
            return true;
        case ValueKind::Rect:
            if (!floats(4, f)) return false;
            out = vk::Rect{f[0], f[1], f[2], f[3]};
            return true;
        case ValueKind::Color:
        case ValueKind::Color32: {
            vk::Color c;
            if (j.is_string()) {
                if (!WebColor(j.get<std::string>(), c)) return false;
            } else if (floats(3, f)) {
                // The fourth element is optional, and alpha is 1 when it is absent or not a
                // number.
                c = {f[0], f[1], f[2], j.size() > 3 && j[3].is_number() ? j[3].get<float>() : 1.f};
            } else {
                return false;
            }
            if (type.kind == ValueKind::Color) out = c;
            else out = ToColor32(c);
            return true;
        }
        default:
            return false;
    }
}

// A missing key and a value of another type both give an empty text. For "path" that means the
// root object.
std::string Str(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> Texts(const Json& a) {
    std::vector<std::string> out;
    if (!a.is_array()) return out;
    for (auto& t : a) {
        // Every element yields one text, so positions keep matching the states; a null or nested
        // element becomes an empty text.
        if (t.is_string()) out.push_back(t.get<std::string>());
        else if (t.is_number() || t.is_boolean()) out.push_back(t.is_boolean() ? (t.get<bool>() ? "1" : "0") : t.dump());
        else out.emplace_back();
    }
    return out;
}

}  // namespace

// Returns null when root is null or the document has no list of states. After that, a faulty
// member is skipped, mostly with a warning, and the others still load.
VisualState* LoadVisualState(vk::GameObject* root, std::string_view json, const RefResolver& refs,
                             const std::string& source, int initialState) {
    if (!root) return nullptr;
    auto doc = vk::ParseJsonValue(json);
    // Checked before the builder exists, because its constructor clears the component's entries; a
    // bad document thus leaves an earlier setup intact.
    if (!doc || !doc->is_object() || !doc->contains("states") || !(*doc)["states"].is_array()) {
        vk::Log::Warn("VisualState: " + source + " is not a looks description");
        return nullptr;
    }
    const Json& d = *doc;
    VisualStateBuilder b(root);
    b.States(Texts(d["states"]));
    // Without a transition object the component keeps the transition data it already has. With
    // one, a missing time counts as 0 and a missing curve as linear.
    if (auto t = d.find("transition"); t != d.end() && t->is_object()) {
        float time = t->contains("time") && (*t)["time"].is_number() ? (*t)["time"].get<float>() : 0.f;
        vk::AnimationCurve curve = vk::AnimationCurve::Linear(0, 0, 1, 1);
        if (t->contains("curve") && !ReadCurve((*t)["curve"], curve))
            vk::Log::Warn("VisualState: " + source + ": unknown transition curve; linear is used");
        b.Transition(time, curve);
    }
    auto members = d.find("members");
    if (members != d.end() && members->is_array()) {
        for (const Json& m : *members) {
            if (!m.is_object()) continue;
            std::string path = Str(m, "path"), component = Str(m, "component"), property = Str(m, "property");
            // The first key found decides the form, in the order bits, texts, refs, values; the
            // others are then ignored.
            if (m.contains("bits")) {
                b.Bits(path, component, property, Texts(m["bits"]));
            } else if (m.contains("texts")) {
                b.MemberTexts(path, component, property, Texts(m["texts"]), Str(m, "default"));
            } else if (m.contains("refs") && m["refs"].is_array()) {
                std::vector<vk::Value> values;
                for (auto& r : m["refs"]) {
                    vk::Value v = vk::ObjectRef{};
                    if (r.is_string() && refs) v = refs(r.get<std::string>());
                    // An unresolved name, a non-text element or a resolver result of another type
                    // becomes an empty reference. This keeps the state's position and makes Member
                    // store the entry as references even if nothing resolves.
                    if (!std::holds_alternative<vk::ObjectRef>(v)) v = vk::ObjectRef{};
                    values.push_back(std::move(v));
                }
                // With an empty list Member would see no kind and add a plain text entry, so the
                // member is skipped.
                if (values.empty()) continue;
                b.Member(path, component, property, std::move(values));
            } else if (m.contains("values") && m["values"].is_array()) {
                // The accessor is needed before any value can be read, because its valueType tells
                // ReadValue what to expect. Member repeats the lookup when it adds the entry.
                vk::Object* target = VisualStateBuilder::FindTarget(root, path, component);
                auto getset = target ? VSGetSet::Create(MemberTarget::Of(target), property) : nullptr;
                if (!getset) {
                    vk::Log::Warn("VisualState: " + source + ": no member " + path + "/" + component + "." +
                                  property + " on " + root->name);
                    continue;
                }
                std::vector<vk::Value> values;
                bool ok = true;
                for (auto& v : m["values"]) {
                    vk::Value value;
                    if (!ReadValue(v, getset->valueType, value)) {
                        vk::Log::Warn("VisualState: " + source + ": " + v.dump() + " is not a " +
                                      vk::KindName(getset->valueType.kind) + " for " + property);
                        ok = false;
                        break;
                    }
                    values.push_back(std::move(value));
                }
                // One unreadable value drops the whole member, so that no entry is stored with
                // values for only the first few states.
                if (!ok) continue;
                b.Member(path, component, property, std::move(values));
            } else {
                continue;
            }
            // Must come after the member was added, since Override works on the newest entry. If
            // the builder call above added nothing, this has no effect; an unreadable curve is
            // ignored without a message.
            if (auto o = m.find("override"); o != m.end()) {
                vk::AnimationCurve curve;
                if (ReadCurve(*o, curve)) b.Override(std::move(curve));
            }
        }
    }
    return b.Build(initialState);
}

// The resource path doubles as the source name in log messages. Null comes back both when the text
// cannot be loaded and when LoadVisualState rejects it.
VisualState* LoadVisualStateResource(vk::GameObject* root, const std::string& resourcePath, const RefResolver& refs,
                                     int initialState) {
    auto text = vk::LoadResourceText(resourcePath);
    if (!text) return nullptr;
    return LoadVisualState(root, *text, refs, resourcePath, initialState);
}

}  // namespace vs
