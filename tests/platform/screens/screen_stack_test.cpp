/*
 * Runs a ScreenManager inside a test engine and checks the order in which screens are announced,
 * handed data, shown, hidden and unloaded. Each test asks the manager for a change, lets frames
 * pass with Settle so the load can finish, and compares the g_events log with the expected
 * sequence. Recorder components in the registered scenes, the test manager and the callbacks given
 * to the manager all write to that one log, so their order relative to each other is tested too.
 * Tests clear it before the step they look at.
 */
#include "platform/screens/screen_stack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "support/test_support.hpp"

namespace {

// Global because the scene builder and the captureless callbacks have no fixture to reach. It
// outlives a test, so the fixture empties it first.
std::vector<std::string> g_events;

// Records every hook with its screen's name.
class Recorder : public vk::ScreenController {
  public:
    // DataAs gives null for another type, so the text stays "none" unless an int or a string was
    // passed: 42 is logged as "StackA:handover 42".
    void OnHandOver(const vk::Data& data) override {
        std::string text = "none";
        if (auto* i = vk::DataAs<int>(data)) text = std::to_string(*i);
        if (auto* s = vk::DataAs<std::string>(data)) text = *s;
        g_events.push_back(screenName() + ":handover " + text);
    }
    void OnShown() override { g_events.push_back(screenName() + ":shown"); }
    void OnHidden() override { g_events.push_back(screenName() + ":hidden"); }
    void OnBackKey() override { g_events.push_back(screenName() + ":back"); }
};

// Sets the loading scene's name before the base Awake runs and reads it back afterwards, so a test
// can tell that the base class kept the value.
class TestManager : public vk::ScreenManager {
  public:
    std::string seenLoading;
    int started = 0;
    void Awake() override {
        loadingSceneName = "Loading";
        ScreenManager::Awake();
        seenLoading = loadingSceneName;
    }
    void OnStarted() override {
        ScreenManager::OnStarted();
        ++started;
        g_events.push_back("started");
    }
};

// One builder serves several scene names; the events stay distinguishable because Recorder asks
// for its screenName() when a hook runs.
void Screen(vk::Scene&) {
    vk::CreateObject("Root")->AddComponent<Recorder>();
}

class ScreenStackTest : public vktest::EngineTest {
  protected:
    ScreenStackTest() {
        g_events.clear();
        for (const char* n : {"StackA", "StackB", "StackPopup"}) vk::SceneManager::Register(n, Screen);
        // The menu has no Recorder, so loading or hiding it adds nothing to g_events.
        vk::SceneManager::Register("StackMenu", [](vk::Scene&) { vk::CreateObject("MenuRoot"); });
        mgr = vk::CreateObject("Manager")->AddComponent<TestManager>();
        mgr->screenStartChange.Join([](std::string name) { g_events.push_back("start " + name); });
        // This first frame gets the manager through OnStarted, which logs "started"; tests
        // comparing the whole log clear it afterwards.
        Frame();
    }
    // Loads finish at the end of a later frame.
    void Settle() { Frames(2); }
    // Not owned here. The manager's object lives in the persistent scene, so the pointer stays
    // good while the tests change scenes.
    TestManager* mgr;
};

TEST_F(ScreenStackTest, CreationStepAndStartHook) {
    EXPECT_EQ(mgr->seenLoading, "Loading");
    EXPECT_EQ(mgr->started, 1);
    EXPECT_EQ(vk::ScreenManager::Instance(), mgr);
    EXPECT_EQ(mgr->gameObject()->scene(), engine.scenes().persistentScene());
}

TEST_F(ScreenStackTest, ReplaceHandsTheDataOverBeforeShowingAndThenCallsBack) {
    g_events.clear();
    mgr->ReplaceScreen("StackA", 42, [] { g_events.push_back("active"); });
    EXPECT_EQ(g_events, std::vector<std::string>{"start StackA"});  // announced at once, loaded later
    Settle();
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"start StackA", "StackA:handover 42", "StackA:shown", "active"}));
    EXPECT_EQ(mgr->topName(), "StackA");
    EXPECT_EQ(log.Count("INFO screen: StackA"), 1);
    vk::Scene* a = engine.scenes().GetSceneByName("StackA");
    ASSERT_NE(a, nullptr);
    // The Ref is taken while StackA is still loaded; it turns false once the object is destroyed,
    // which a plain pointer could not tell.
    vk::Ref<vk::GameObject> aRoot(a->GetRootGameObjects().at(0));

    g_events.clear();
    // The fourth argument is kept with StackB and runs when StackB itself is left, so "b gone" is
    // absent from the next check and appears after "StackB:hidden" further down.
    mgr->ReplaceScreen("StackB", std::string("song"), {}, [] { g_events.push_back("b gone"); });
    Settle();
    EXPECT_EQ(g_events, (std::vector<std::string>{"start StackB", "StackA:hidden", "StackB:handover song",
                                                  "StackB:shown"}));
    EXPECT_FALSE(aRoot);
    // The old root is already gone by now, but the scene is looked up by name only after one more
    // frame.
    Frame();
    EXPECT_EQ(engine.scenes().GetSceneByName("StackA"), nullptr);
    EXPECT_EQ(engine.scenes().activeScene(), engine.scenes().GetSceneByName("StackB"));
    EXPECT_EQ(mgr->depth(), 1);

    g_events.clear();
    mgr->ReplaceScreen("StackA");
    Settle();
    EXPECT_EQ(g_events, (std::vector<std::string>{"start StackA", "StackB:hidden", "b gone",
                                                  "StackA:handover none", "StackA:shown"}));
}

TEST_F(ScreenStackTest, APopupOverAScreenTakesTheBackKeyUntilClosed) {
    mgr->ReplaceScreen("StackA");
    Settle();
    g_events.clear();
    mgr->OpenPopup("StackPopup", 7);
    Settle();
    // No "start" entry here: opening a popup does not raise screenStartChange, and the active
    // scene remains the one underneath.
    EXPECT_EQ(g_events, (std::vector<std::string>{"StackPopup:handover 7", "StackPopup:shown"}));
    EXPECT_EQ(mgr->depth(), 2);
    EXPECT_EQ(mgr->topName(), "StackPopup");
    EXPECT_EQ(log.Count("INFO screen: StackPopup"), 1);
    EXPECT_EQ(engine.scenes().activeScene(), engine.scenes().GetSceneByName("StackA"));

    g_events.clear();
    vk::Input::Install(engine);
    vk::Input::InjectBackKey();  // the device's back key, handled in the next frame's input phase
    Frame();
    bool closed = false;
    mgr->Close(false, [&] { closed = true; });
    // Checked without a frame in between, so the callback has to run before Close returns.
    EXPECT_TRUE(closed);
    // Called directly this time; with the popup closed the key goes to StackA.
    mgr->HandleBackKey();
    EXPECT_EQ(g_events, (std::vector<std::string>{"StackPopup:back", "StackPopup:hidden", "StackA:back"}));
    Frame();
    EXPECT_EQ(engine.scenes().GetSceneByName("StackPopup"), nullptr);

    // The last screen is never closed.
    mgr->Close();
    EXPECT_EQ(mgr->topName(), "StackA");
    EXPECT_TRUE(log.Contains("the last screen stays"));
}

TEST_F(ScreenStackTest, ReplacingClosesThePopupsOverTheOldScreen) {
    mgr->ReplaceScreen("StackA");
    Settle();
    mgr->OpenPopup("StackPopup");
    Settle();
    g_events.clear();
    mgr->ReplaceScreen("StackB");
    Settle();
    // The old stack is taken down from the top, popup first, and all of it is hidden before the
    // new screen gets its data.
    EXPECT_EQ(g_events, (std::vector<std::string>{"start StackB", "StackPopup:hidden", "StackA:hidden",
                                                  "StackB:handover none", "StackB:shown"}));
    EXPECT_EQ(mgr->depth(), 1);
}

TEST_F(ScreenStackTest, TheMenuLayerStaysAcrossReplacesAndShowsAndHides) {
    // The wish to hide is remembered until the load is done, so the menu arrives loaded but
    // inactive.
    mgr->HideMenu();  // asked before it has loaded
    mgr->LoadMenu("StackMenu");
    Settle();
    ASSERT_TRUE(mgr->menuLoaded());
    vk::Ref<vk::GameObject> menu(vk::GameObject::Find("MenuRoot"));
    EXPECT_FALSE(menu);  // hidden: Find sees active objects only
    mgr->ShowMenu();
    menu = vk::GameObject::Find("MenuRoot");
    ASSERT_TRUE(menu);
    // Going back to StackA at the end also covers returning to a screen that was replaced before.
    for (const char* s : {"StackA", "StackB", "StackA"}) {
        mgr->ReplaceScreen(s);
        Settle();
    }
    engine.scenes().LoadSceneNow("StackB");  // even a plain scene change keeps it
    EXPECT_TRUE(menu);
    EXPECT_TRUE(menu->activeInHierarchy());
    mgr->HideMenu();
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(mgr->menuShown());
    mgr->LoadMenu("StackMenu");  // a second load is refused
    Settle();
    EXPECT_TRUE(log.Contains("already loaded"));
}

TEST_F(ScreenStackTest, AnUnknownScreenLeavesTheCurrentOneInPlace) {
    mgr->ReplaceScreen("StackA");
    Settle();
    g_events.clear();
    mgr->ReplaceScreen("NoSuchScreen");
    mgr->OpenPopup("NoSuchPopup");
    Settle();
    EXPECT_TRUE(g_events.empty());  // no notification, no hooks
    EXPECT_EQ(mgr->topName(), "StackA");
    EXPECT_TRUE(log.Contains("Screen not found: NoSuchScreen"));
    // A name that is not registered must not stay behind as a pending load.
    EXPECT_EQ(mgr->pendingLoads(), 0);
}

TEST_F(ScreenStackTest, AScreenUnloadedBehindTheStacksBackLeavesIt) {
    mgr->ReplaceScreen("StackA");
    Settle();
    engine.scenes().LoadSceneNow("StackB");  // a plain scene change drops StackA
    // The stack drops the entry although neither Close nor ReplaceScreen was called, and an empty
    // stack has a null top controller.
    EXPECT_EQ(mgr->depth(), 0);
    EXPECT_EQ(mgr->topController(), nullptr);
    mgr->HandleBackKey();  // nothing to reach, nothing breaks
}

}  // namespace
