/*
 * Checks member look-up by name on components and plain values. Types are registered once for the
 * process, an object or value is turned into an instance that pairs it with its type, and members
 * found on that type read and write through the instance. The component tests build on the engine
 * fixture because they create objects.
 */
#include "platform/data/members.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace {

enum class Mood { Calm, Angry };

struct Base : vk::Component {
    float speed = 1;
    int secret = 7;
    Mood mood = Mood::Calm;
};
struct Mid : Base {
    std::string label;
};
struct Leaf : Mid {};  // not registered: reached as Mid

// The fixture constructor runs for each test, but the registrations outlive a test, so the flag
// lets them happen once.
void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    vk::Members::Register<Base>("Base")
        .Base<vk::Component>()
        .Property("speed", &Base::speed)
        .Field("secret", &Base::secret, vk::MemberAccess::Private)
        .Field("mood", &Base::mood);
    // Naming Base as the parent is what makes "speed" and "mood" reachable from Mid.
    vk::Members::Register<Mid>("Mid").Base<Base>().Field("label", &Mid::label);
}

class MembersTest : public vktest::EngineTest {
  protected:
    MembersTest() { Register(); }
};

TEST_F(MembersTest, ObjectsResolveToTheirMostDerivedRegisteredType) {
    auto* go = vk::CreateObject("Thing");
    auto* leaf = go->AddComponent<Leaf>();
    vk::Instance it = vk::Members::Of(leaf);
    ASSERT_TRUE(it);
    EXPECT_EQ(it.type->name, "Mid");
    EXPECT_TRUE(it.type->IsA("Base"));
    EXPECT_TRUE(it.type->IsA("Component"));
    EXPECT_EQ(vk::Members::Of(go).type->name, "GameObject");
    EXPECT_FALSE(vk::Members::Of(nullptr));

    // A base's members through the derived type's pointer.
    auto speed = vk::Members::FindProperty(it.type, "speed");
    ASSERT_TRUE(speed);
    speed.Set(it, vk::Value(3.f));
    EXPECT_EQ(leaf->speed, 3.f);
    EXPECT_EQ(speed.Get(it), vk::Value(3.f));
    // Properties and fields apart, exact names, base-private members hidden.
    EXPECT_FALSE(vk::Members::FindField(it.type, "speed"));
    EXPECT_FALSE(vk::Members::FindProperty(it.type, "Speed"));
    // A private member is hidden when looked up through a derived type, yet found when asked of
    // the type that declares it.
    EXPECT_FALSE(vk::Members::FindField(it.type, "secret"));
    EXPECT_TRUE(vk::Members::FindField(vk::Members::Find(typeid(Base)), "secret"));
}

TEST_F(MembersTest, WritesConvertNumbersAndRefuseOtherKinds) {
    auto* b = vk::CreateObject("Thing")->AddComponent<Base>();
    vk::Instance it = vk::Members::Of(b);
    auto speed = vk::Members::FindProperty(it.type, "speed");
    // The integer 4 becomes 4.0 in the float member. The string "5" that follows is not parsed, so
    // the member stays at 4.
    speed.Set(it, vk::Value(std::int32_t{4}));
    EXPECT_EQ(b->speed, 4.f);
    speed.Set(it, vk::Value(std::string("5")));
    EXPECT_EQ(b->speed, 4.f);
    auto mood = vk::Members::FindField(it.type, "mood");
    EXPECT_EQ(mood.type().kind, vk::ValueKind::Enum);
    mood.Set(it, vk::Value(vk::EnumValue{&typeid(Mood), 1}));
    EXPECT_EQ(b->mood, Mood::Angry);
    // The type of the enumeration is compared, not just its number: taken as a plain 0, this write
    // would set Calm.
    mood.Set(it, vk::Value(vk::EnumValue{&typeid(vk::ValueKind), 0}));  // another enumeration
    EXPECT_EQ(b->mood, Mood::Angry);
    EXPECT_EQ(mood.Get(it), vk::Value(vk::EnumValue{&typeid(Mood), 1}));
}

TEST_F(MembersTest, PlainValuesOfferTheirFields) {
    vk::Value v = vk::Color{1, 1, 1, 1};
    // The instance refers to v itself and not to a copy, so setting "g" through it shows in v.
    vk::Instance it = vk::Members::OfValue(v);
    ASSERT_TRUE(it);
    vk::Members::FindField(it.type, "g").Set(it, vk::Value(0.5f));
    EXPECT_EQ(v, vk::Value(vk::Color{1, 0.5f, 1, 1}));
    vk::Value none;
    EXPECT_FALSE(vk::Members::OfValue(none));
    vk::Value q = vk::Quaternion::AroundZ(90);
    EXPECT_NEAR(std::get<vk::Quaternion>(q).zDegrees(), 90, 1e-4);
}

}  // namespace
