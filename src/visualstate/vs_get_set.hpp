#pragma once
// Accessors: a recorded member name turned into something that reads and
// writes that member on one object (or on a compound value being built).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/members.hpp"
#include "platform/data/value.hpp"
#include "platform/engine/object.hpp"

namespace vs {

using vk::Value;

// What a member belongs to: a scene object or component, or a compound value.
struct MemberTarget {
  public:
    vk::Object* object = nullptr;  // read only while life says it is alive
    std::shared_ptr<vk::Life> life;
    Value* value = nullptr;

    static MemberTarget Of(vk::Object* o) {
        MemberTarget t;
        if (o) {
            t.object = o;
            t.life = o->life();
        }
        return t;
    }
    static MemberTarget OfValue(Value* v) {
        MemberTarget t;
        t.value = v;
        return t;
    }
    bool missing() const { return !object && !value; }
    bool destroyed() const { return object && !(life && life->alive); }
    // The live object, or null.
    vk::Object* get() const { return destroyed() ? nullptr : object; }
    vk::Instance instance() const;
    // "name (Type)" for objects, the kind for values.
    std::string ToString() const;

  private:
    mutable vk::Instance cached_;  // an object's registered type does not change
};

// The registered types the recorded data reaches (interface, sprites, camera), once.
void EnsureMemberTypes();

class VSGetSet {
  public:
    virtual ~VSGetSet() = default;
    MemberTarget memberTarget;
    vk::ValueType valueType;

    virtual void SetValue(const Value& /*value*/) {}
    virtual Value GetValue() { return {}; }

    // The accessor for a member name on a target, or null when there is none.
    static std::unique_ptr<VSGetSet> Create(const MemberTarget& target, const std::string& name);
};

class VSGetSet_Property : public VSGetSet {
  public:
    vk::BoundMember propertyInfo;
    void SetValue(const Value& value) override;
    Value GetValue() override;
};

class VSGetSet_Field : public VSGetSet {
  public:
    vk::BoundMember fieldInfo;
    void SetValue(const Value& value) override;
    Value GetValue() override;
};

// Pseudo-members of a scene object.
class VSGetSet_GO : public VSGetSet {
  public:
    VSGetSet_GO(const MemberTarget& target, std::string name);
    std::string propertyName;

    static const std::vector<std::string> longValueNames;
    static const std::vector<std::string> goPropertyNames;
    static const std::vector<std::pair<std::string, std::string>> propertyAliases;

    void ResolveValueType();
    void SetValue(const Value& value) override;
    Value GetValue() override;
};

}  // namespace vs
