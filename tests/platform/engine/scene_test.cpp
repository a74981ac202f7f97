/*
 * Tests scene loading and object templates. Scenes and templates are registered once for the suite
 * as builder functions under a name; the tests then load, add and unload them and look objects up
 * by name. Small components show what can't be seen from outside: the field value at waking, frame
 * calls after unloading, and objects made while a scene goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "support/test_support.hpp"

namespace {

// Sees its field at Awake: builders set fields before objects wake.
class Configured : public vk::Component {
public:
    int value = 0;
    // Starts at -1 so that a component that never woke differs from one that woke with value 0.
    int seenAtAwake = -1;
    void Awake() override { seenAtAwake = value; }
};

// Counts its frame calls, to show it is never reached once its scene is gone.
class Ticker : public vk::Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Leaves something behind when its object goes (an effect, a pooled stand-in).
class SpawnsOnDisable : public vk::Component {
public:
    void OnDisable() override { spawned = vk::CreateObject("left-behind")->AddComponent<Ticker>(); }
    // Static, because the spawner itself is gone when the test looks. The reference reads null
    // once the spawned object is destroyed, so it can't dangle.
    static inline vk::Ref<Ticker> spawned;
};

class SceneTest : public vktest::EngineTest {
protected:
    // Runs once before the suite's first test. The builders capture nothing, so they outlive each
    // test's engine.
    static void SetUpTestSuite() {
        vk::SceneManager::Register("TestA", [](vk::Scene&) {
            auto* go = vk::CreateObject("a-root");
            go->AddComponent<Configured>()->value = 7;
            vk::CreateObject("a-child", go);
        });
        vk::SceneManager::Register("TestB", [](vk::Scene&) { vk::CreateObject("b-root"); });
        vk::SceneManager::Register("TestSpawner", [](vk::Scene&) {
            vk::CreateObject("spawner")->AddComponent<SpawnsOnDisable>();
        });
        // A template's builder gets a root that already exists and only fills it in; the root is
        // named after the last part of the path, "Box".
        vk::SceneManager::RegisterTemplate("Popups/Box", [](vk::GameObject& root) {
            root.AddComponent<Configured>()->value = 3;
            vk::CreateObject("Title", &root);
        });
    }
};

TEST_F(SceneTest, LoadIsDeferredToALaterFrameAndReplacesAllButPersistentObjects) {
    // Loads at once and returns the scene, unlike LoadScene, which hands it to a callback later.
    auto* first = engine.scenes().LoadSceneNow("TestA");
    ASSERT_NE(first, nullptr);
    auto* cfg = vk::GameObject::Find("a-root")->GetComponent<Configured>();
    EXPECT_EQ(cfg->seenAtAwake, 7);

    auto* keeper = vk::CreateObject("keeper");
    // Takes the object out of the scene's fate, so a Single load leaves it alone.
    vk::DontDestroyOnLoad(keeper);
    vk::Ref<vk::GameObject> aRoot = vk::GameObject::Find("a-root");

    std::vector<std::string> loaded;
    engine.scenes().sceneLoaded.Join([&](vk::Scene* s) {
        // The event must come when the new scene's objects exist. The list ends as b-root only, so
        // the keeper does not count as a root of the new scene.
        for (auto* r : s->GetRootGameObjects()) loaded.push_back(r->name);
    });
    vk::Scene* done = nullptr;
    // Asked for during a frame: that frame ends with the old scene still there.
    vk::DelayedCall(nullptr, 0, [&] {
        engine.scenes().LoadScene("TestB", vk::LoadSceneMode::Single, [&](vk::Scene* s) { done = s; });
    });
    // This frame runs the delayed call, which only asks for the load. The second frame does the
    // swap: the callback gets the scene and the old root is gone.
    Frame();
    EXPECT_EQ(done, nullptr);
    EXPECT_TRUE(aRoot);
    Frame();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->name(), "TestB");
    EXPECT_FALSE(aRoot);
    EXPECT_EQ(loaded, (std::vector<std::string>{"b-root"}));
    EXPECT_NE(vk::GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(engine.scenes().activeScene(), done);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheCurrentSceneAndUnknownNameIsLogged) {
    engine.scenes().LoadSceneNow("TestA");
    auto* b = engine.scenes().LoadSceneNow("TestB", vk::LoadSceneMode::Additive);
    EXPECT_NE(vk::GameObject::Find("a-root"), nullptr);
    EXPECT_NE(vk::GameObject::Find("b-root"), nullptr);
    // An additive load does not take over as the active scene.
    EXPECT_NE(engine.scenes().activeScene(), b);
    engine.scenes().UnloadScene(b);
    Frame();
    EXPECT_EQ(vk::GameObject::Find("b-root"), nullptr);

    bool called = false;
    // A marker that is never followed: starting from a non-null value shows that the callback
    // really passed null.
    vk::Scene* result = reinterpret_cast<vk::Scene*>(1);
    engine.scenes().LoadScene("Nope", vk::LoadSceneMode::Single, [&](vk::Scene* s) {
        called = true;
        result = s;
    });
    Frames(2);
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(log.Contains("Scene 'Nope' is not registered"));
    // The unknown name is noticed before anything is unloaded, so a failed Single load leaves the
    // current scene in place.
    EXPECT_NE(vk::GameObject::Find("a-root"), nullptr);
}

TEST_F(SceneTest, ObjectMadeByAHookWhileItsSceneUnloadsGoesWithTheScene) {
    engine.scenes().LoadSceneNow("TestSpawner");
    // Replacing the spawner's scene disables the spawner, which creates an object in the middle of
    // the unloading. That object must fall with the old scene and not end up in TestB.
    engine.scenes().LoadSceneNow("TestB");
    ASSERT_TRUE(SpawnsOnDisable::spawned.get() == nullptr);
    // Some frames with TestB running, in which a leftover would still be found and updated.
    Frames(3);
    EXPECT_EQ(vk::GameObject::Find("left-behind"), nullptr);
    EXPECT_NE(vk::GameObject::Find("b-root"), nullptr);
}

TEST_F(SceneTest, TemplatesInstantiateCopyAndReportMissing) {
    auto* parent = vk::CreateObject("canvas");
    auto* box = vk::Instantiate("Popups/Box", parent);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, "Box");
    EXPECT_EQ(box->parent(), parent);
    // The builder sets 3 after adding the component, yet Awake already sees it, so the whole
    // template is built before it wakes.
    EXPECT_EQ(box->GetComponent<Configured>()->seenAtAwake, 3);
    EXPECT_NE(box->FindChild("Title"), nullptr);

    box->transform.localPosition = {5, 6, 0};
    box->SetActive(false);
    // The copy takes over the changed position and the inactive state. Being inactive from the
    // start, its components never wake, unlike those of the original.
    auto* copy = vk::Instantiate(box, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform.localPosition, (vk::Vec3{5, 6, 0}));
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->GetComponent<Configured>()->awoken());

    EXPECT_EQ(vk::Instantiate("Popups/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Template not found: Popups/Missing"));
    EXPECT_EQ(vk::Instantiate(parent), nullptr);  // not made from a template
}

}  // namespace
