/*
 * Tests when component hooks run: on waking, over frames, on disabling, destroying, pausing and
 * shutdown, and then the object tree and its transforms. A recording component appends each hook
 * it gets to a shared list, and the tests drive the engine frame by frame and compare that list
 * exactly, so a missing, extra or misplaced call fails. The callbacks of the recorder let a test
 * disturb the engine from inside a hook. The last two tests build an engine of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "support/test_support.hpp"

namespace {

// Shared by all recorders, so that the order between different objects shows too; the fixture's
// constructor clears it.
std::vector<std::string> g_calls;

// Records every hook it receives as "name:Hook".
class Recorder : public vk::Component {
public:
    std::string tag = "r";
    // Each runs after its hook has been recorded, so whatever it triggers appears behind the
    // hook's own entry.
    std::function<void(Recorder&)> onStart, onUpdate, onEnable;
    void Awake() override { g_calls.push_back(tag + ":Awake"); }
    void OnEnable() override {
        g_calls.push_back(tag + ":OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        g_calls.push_back(tag + ":Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        g_calls.push_back(tag + ":Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_calls.push_back(tag + ":LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ":OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ":OnDestroy"); }
    void OnApplicationPause(bool p) override { g_calls.push_back(tag + (p ? ":Pause" : ":Resume")); }
};

class LifecycleTest : public vktest::EngineTest {
protected:
    LifecycleTest() { g_calls.clear(); }
    Recorder* Make(const std::string& tag, vk::GameObject* parent = nullptr) {
        // Holds back waking until the tag is set. Without it Awake would be recorded under the
        // default tag "r".
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject(tag, parent);
        auto* r = go->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInOrderAcrossFramesAndDestroy) {
    vk::Ref<Recorder> r;
    {
        vk::ActivationBatch batch;  // so the tag is set before Awake
        r = Make("a");
    }
    // Awake and OnEnable come as soon as the batch closes, without a frame; Start waits for the
    // first frame.
    EXPECT_EQ(g_calls, (Calls{"a:Awake", "a:OnEnable"}));
    Frame();
    Frame();
    EXPECT_EQ(g_calls, (Calls{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update",
                              "a:LateUpdate"}));
    g_calls.clear();
    vk::Destroy(r->gameObject());
    EXPECT_TRUE(r);  // deferred: still there until the frame ends
    Frame();
    EXPECT_FALSE(r);
    // An object marked for destruction still gets Update and LateUpdate in the frame at whose end
    // it goes.
    EXPECT_EQ(g_calls, (Calls{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* a = Make("a");
    Frame();
    g_calls.clear();
    a->onUpdate = [this](Recorder& self) {
        self.onUpdate = nullptr;
        vk::ActivationBatch batch;
        Make("b");
    };
    Frame();
    // b wakes inside a's Update, but gets neither Start nor Update nor LateUpdate in the frame
    // that made it.
    EXPECT_EQ(g_calls, (Calls{"a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate"}));
    g_calls.clear();
    Frame();
    // Starts run ahead of the frame's updates, so b:Start comes even before a:Update.
    EXPECT_EQ(g_calls, (Calls{"b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledInItsOwnStartGetsNoUpdateUntilEnabled) {
    auto* a = Make("a");
    a->onStart = [](Recorder& self) { self.SetEnabled(false); };
    Frame();
    // Disabling in Start takes effect at once: the Update and LateUpdate that would follow in the
    // same frame are dropped.
    EXPECT_EQ(g_calls, (Calls{"a:Awake", "a:OnEnable", "a:Start", "a:OnDisable"}));
    g_calls.clear();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    a->SetEnabled(true);
    Frame();
    // Start is not repeated after enabling again; it runs once in a component's life.
    EXPECT_EQ(g_calls, (Calls{"a:OnEnable", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
    auto* go = vk::CreateObject("parent");
    go->SetActive(false);
    auto* child = vk::CreateObject("child", go);
    // The child is active itself, but its parent is not, so adding the component wakes nothing.
    // The tag stays at its default "r".
    auto* r = child->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(r->awoken());
    go->SetActive(true);
    EXPECT_EQ(g_calls, (Calls{"r:Awake", "r:OnEnable"}));
    g_calls.clear();
    go->SetActive(false);
    // Awake has already run by now, so switching off brings OnDisable alone.
    EXPECT_EQ(g_calls, (Calls{"r:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching the parent off leaves the child's own flag as it was, which is why the child comes
    // back with the parent.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, DestroyImmediateReadsNullAtOnceAndGetsNoFurtherCalls) {
    auto* a = Make("a");
    auto* b = Make("b");
    vk::Ref<Recorder> rb = b;
    vk::Ref<vk::GameObject> gb = b->gameObject();
    Frame();
    g_calls.clear();
    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        vk::DestroyImmediate(gb.get());
        EXPECT_FALSE(rb);
        EXPECT_FALSE(gb);
    };
    Frame();
    // OnDisable and OnDestroy run inside the DestroyImmediate call, before a's LateUpdate, and b
    // misses the Update it was due in this frame.
    EXPECT_EQ(g_calls, (Calls{"a:Update", "b:OnDisable", "b:OnDestroy", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectThatDestroysItselfMidHookStaysSafe) {
    auto* a = Make("a");
    a->onUpdate = [](Recorder& self) {
        vk::DestroyImmediate(self.gameObject());
        // Still valid memory until the frame ends.
        self.tag = "after";
        // Records the bare name "a" as the last entry. Hooks reaching the object after this point
        // would be recorded as "after:...", and the second frame shows that there are none.
        g_calls.push_back(self.gameObject()->name);
    };
    Frame();
    Frame();
    EXPECT_EQ(g_calls, (Calls{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:OnDisable", "a:OnDestroy", "a"}));
}

TEST_F(LifecycleTest, ApplicationPauseAndShutdownReachAwakeComponents) {
    Make("a");
    auto* inactive = vk::CreateObject("off");
    inactive->SetActive(false);
    // This component never woke, so it hears neither pause nor resume nor shutdown.
    inactive->AddComponent<Recorder>()->tag = "off";
    Frame();
    g_calls.clear();
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(g_calls, (Calls{"a:Pause", "a:Resume"}));
    g_calls.clear();
    engine.Shutdown();
    engine.Shutdown();  // once only
    // Shutdown tells components to pause, so that they can save their state; it brings no
    // OnDisable or OnDestroy here.
    EXPECT_EQ(g_calls, (Calls{"a:Pause"}));
}

TEST_F(LifecycleTest, HierarchyLookupsAndChildDestroyWithParent) {
    auto* root = vk::CreateObject("root");
    auto* panel = vk::CreateObject("Panel", root);
    auto* button = vk::CreateObject("Button", panel);
    button->AddComponent<Recorder>()->tag = "btn";
    // FindChild takes a path below the object it is called on, while GameObject::Find starts at a
    // root's name.
    EXPECT_EQ(root->FindChild("Panel/Button"), button);
    EXPECT_EQ(root->FindChild("Panel/Nope"), nullptr);
    EXPECT_EQ(vk::GameObject::Find("root/Panel"), panel);
    EXPECT_NE(root->GetComponentInChildren<Recorder>(), nullptr);
    // The search upwards begins with the object itself, so the button finds its own component.
    EXPECT_EQ(button->GetComponentInParent<Recorder>(), button->GetComponent<Recorder>());
    vk::Ref<vk::GameObject> keep = button;
    Frame();
    g_calls.clear();
    // Only the root is destroyed; the button two levels down goes with it and gets its closing
    // hooks.
    vk::Destroy(root);
    Frame();
    EXPECT_FALSE(keep);
    EXPECT_EQ(g_calls, (Calls{"btn:Update", "btn:LateUpdate", "btn:OnDisable", "btn:OnDestroy"}));
}

TEST_F(LifecycleTest, SiblingOrderCanBeChanged) {
    auto* root = vk::CreateObject("root");
    auto* a = vk::CreateObject("a", root);
    auto* b = vk::CreateObject("b", root);
    auto* c = vk::CreateObject("c", root);
    // The order goes from a, b, c to b, c, a here, and then to c, b, a when c moves to the front.
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->GetChild(2), a);
    c->SetAsFirstSibling();
    EXPECT_EQ(c->GetSiblingIndex(), 0);
}

TEST(Transform, WorldPositionThroughParentsAndReparenting) {
    // No fixture here, so the engine has to be made before the first object.
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    auto* parent = vk::CreateObject("p");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localScale = {2, 2, 1};
    auto* child = vk::CreateObject("c", parent);
    child->transform.localPosition = {1, 1, 0};
    // The parent's scale comes first and its position after: 1 * 2 + 10 = 12 for x, 1 * 2 + 0 = 2
    // for y. The inverse undoes this: (14 - 10) / 2 = 2 and 4 / 2 = 2.
    EXPECT_FLOAT_EQ(child->transform.position().x, 12);
    EXPECT_FLOAT_EQ(child->transform.position().y, 2);
    vk::Vec3 local = parent->transform.InverseTransformPoint({14, 4, 0});
    EXPECT_FLOAT_EQ(local.x, 2);
    EXPECT_FLOAT_EQ(local.y, 2);
    // With true the child keeps its place in the world, so without a parent its local values
    // become the world ones: x 12 and scale 2.
    child->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(child->transform.localPosition.x, 12);
    EXPECT_FLOAT_EQ(child->transform.localScale.x, 2);
    // A zero scale must not poison the inverse with infinities.
    parent->transform.localScale = {0, 0, 0};
    vk::Vec3 p = parent->transform.InverseTransformPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Transform, RefusesToParentUnderOwnDescendant) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vktest::LogCapture log;
    auto* a = vk::CreateObject("a");
    auto* b = vk::CreateObject("b", a);
    // Would close a loop of parents. The call is refused with a log entry and a stays a root.
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(log.Contains("cannot become a child of itself"));
}

}  // namespace
