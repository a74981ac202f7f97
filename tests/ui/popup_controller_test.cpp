/*
 * Drives a popup controller through a headless engine and checks its stack of names, its cache of
 * instances, its scene controller and its toast. Test templates put a recording controller on each
 * popup, and every hook it receives goes into one shared list as text. A test opens or closes
 * something, runs frames when an animation or a scene load needs them, then takes the list and
 * compares it. Taking the list also empties it, so each comparison covers only what happened since
 * the one before. The fixture clears the list and the controller's static instance, because both
 * outlive a single test.
 */
#include "ui/popup_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "support/test_support.hpp"

namespace {

// The list is a function static because the recorders are built inside template callbacks that
// have no access to the fixture. It lasts for the whole process, so the fixture empties it before
// each test.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// An int becomes its digits, an empty value "-", and a value of another type "?". Popup("Plain",
// 5) therefore reads "OnShown 5", while a scene controller, which is opened without data, reads
// "OnShown -".
std::string DataText(const vk::Data& d) {
    if (const int* v = vk::DataAs<int>(d)) return std::to_string(*v);
    return d.has_value() ? "?" : "-";
}

// Records every hook with the object's active flag at that moment.
class Recorder : public Tiny::Controller {
  public:
    // The suffix is what lets the tests pin down when the object is switched off. "Plain.OnHidden"
    // followed by "Plain.OnDeactived (inactive)" means that the switch happened between the two
    // hooks.
    void Note(const std::string& what) {
        Events().push_back(name() + "." + what + (gameObject()->activeSelf() ? "" : " (inactive)"));
    }
    void OnHidden() override { Note("OnHidden"); }
    void OnDeactived() override { Note("OnDeactived"); }
    void OnShown(const vk::Data& d) override { Note("OnShown " + DataText(d)); }
    void OnActived(const vk::Data& d) override { Note("OnActived " + DataText(d)); }
};

// Background and panel groups under a full-size root, and an optional animation.
template <class Animation>
void BuildAnimated(vk::GameObject& root, bool doAnimation) {
    vk::RectTransform::Ensure(&root);
    auto* popup = root.AddComponent<Recorder>();
    auto* background = vk::CreateObject("Background", &root);
    vk::RectTransform::Ensure(background);
    auto* bg = background->AddComponent<vk::CanvasGroup>();
    // The resting values 0.8, 0.9 and y = 40 are deliberately not 0 or 1. A show that ended on a
    // fixed default instead of the template's own values would fail the checks.
    bg->alpha = 0.8f;
    auto* panel = vk::CreateObject("Panel", &root);
    vk::RectTransform::Ensure(panel)->SetAnchoredPosition({0, 40});
    auto* group = panel->AddComponent<vk::CanvasGroup>();
    group->alpha = 0.9f;
    auto* animation = root.AddComponent<Animation>();
    animation->Background = bg;
    animation->Panel = group;
    popup->SceneAnimation = animation;
    // Set apart from SceneAnimation, so a popup can own an animation and still open without it, as
    // RiseOff does.
    popup->doAnimation = doAnimation;
}

// Registration is static in SceneManager, so one pass serves the whole process. The "TestPopups/"
// prefix has to match the resourcesPath set in the fixture, since the controller looks up the
// path, a slash and the popup's name.
void RegisterTestTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    vk::SceneManager::RegisterTemplate("TestPopups/Plain",
                                       [](vk::GameObject& root) { root.AddComponent<Recorder>(); });
    vk::SceneManager::RegisterTemplate("TestPopups/Other",
                                       [](vk::GameObject& root) { root.AddComponent<Recorder>(); });
    vk::SceneManager::RegisterTemplate(
        "TestPopups/Rise", [](vk::GameObject& r) { BuildAnimated<Tiny::BotToTopAnimation>(r, true); });
    vk::SceneManager::RegisterTemplate(
        "TestPopups/RiseOff", [](vk::GameObject& r) { BuildAnimated<Tiny::BotToTopAnimation>(r, false); });
    vk::SceneManager::RegisterTemplate(
        "TestPopups/Zoom", [](vk::GameObject& r) { BuildAnimated<Tiny::ZoomAnimation>(r, true); });
    // Has a child but no controller, for the case where a template loads and still gives nothing
    // that can be opened.
    vk::SceneManager::RegisterTemplate("TestPopups/Bare",
                                       [](vk::GameObject& root) { vk::CreateObject("Child", &root); });
    // The recorder here sits on a scene object, not on a popup. The popup controller picks it up
    // as its sceneController when the scene loads.
    vk::SceneManager::Register("TestSceneWithController",
                               [](vk::Scene&) { vk::CreateObject("Lobby")->AddComponent<Recorder>(); });
    vk::SceneManager::Register("TestSceneWithout", [](vk::Scene&) { vk::CreateObject("Nothing"); });
}

class PopupTest : public vktest::EngineTest {
  protected:
    PopupTest() {
        RegisterTestTemplates();
        Events().clear();
        // Must come before the controller is added below. A controller that finds another one in
        // Instance is destroyed, as the last test shows, so a leftover pointer would cost this
        // test its own controller.
        Tiny::PopupController::Instance = nullptr;
        // Lives until the constructor ends, so root, toast and label are assigned while the batch
        // is still open. The toast test relies on the outcome: it finds the toast already hidden
        // before it runs a frame itself.
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("PopupCanvas");
        vk::RectTransform::Ensure(go);
        go->AddComponent<vk::Canvas>();
        root = vk::CreateObject("Root", go);
        vk::RectTransform::Ensure(root)->SetAnchors({0, 0}, {1, 1});
        toast = vk::CreateObject("Toast", go)->AddComponent<vk::CanvasGroup>();
        toastText = vk::CreateObject("Text", toast->gameObject())->AddComponent<vk::Text>();
        popups = go->AddComponent<Tiny::PopupController>();
        popups->resourcesPath = "TestPopups";
        popups->_root = root;
        popups->_toast = toast;
        popups->_toastText = toastText;
    }
    // The static pointer would otherwise still point at this test's controller after its engine is
    // gone.
    ~PopupTest() override { Tiny::PopupController::Instance = nullptr; }

    // The cast holds for templates that add a Recorder, which is each one here except Bare. The
    // lookup uses operator[], which on a standard map adds an empty entry for an unknown name, so
    // a test for a missing entry has to use count() instead.
    Recorder* Instance(const std::string& name) {
        return static_cast<Recorder*>(popups->popupCache[name].get());
    }
    // Copies before clearing, because Events() hands out a reference to the list itself.
    std::vector<std::string> Take() {
        auto e = Events();
        Events().clear();
        return e;
    }
    // Seconds of frames at 60 per second.
    void Run(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    vk::GameObject* root;
    vk::CanvasGroup* toast;
    vk::Text* toastText;
    Tiny::PopupController* popups;
};

using Strings = std::vector<std::string>;

// Without an animation the whole cycle is synchronous and no frame is run. Opening gives
// OnActived, then OnShown. Closing gives OnHidden while the object is still active, then the
// switch-off, OnDeactived, and the caller's callback last.
TEST_F(PopupTest, HookOrderWithoutAnimation) {
    popups->Popup("Plain", 5);
    EXPECT_EQ(Take(), (Strings{"Plain.OnActived 5", "Plain.OnShown 5"}));
    EXPECT_EQ(Instance("Plain")->gameObject()->parent(), root);

    bool called = false;
    popups->Close(true, [&] {
        Events().push_back("callback");
        called = true;
    });
    // No animation component: closed before Close returns, whatever animate says.
    EXPECT_TRUE(called);
    EXPECT_EQ(Take(), (Strings{"Plain.OnHidden", "Plain.OnDeactived (inactive)", "callback"}));
    EXPECT_FALSE(Instance("Plain")->gameObject()->activeSelf());
}

TEST_F(PopupTest, BotToTopShowsAndHidesOnUnscaledTime) {
    engine.SetTimeScale(0);  // the game is paused: the popup still animates
    popups->Popup("Rise", 7);
    auto* popup = Instance("Rise");
    auto* anim = static_cast<Tiny::BotToTopAnimation*>(popup->SceneAnimation.get());
    vk::Transform& panel = anim->Panel->transform();
    EXPECT_FLOAT_EQ(anim->panelPosition.y, 40);
    EXPECT_FLOAT_EQ(anim->backgroundAlpha, 0.8f);
    EXPECT_EQ(Take(), (Strings{"Rise.OnActived 7"}));
    // The show starts 1000 below the resting place, at -960, and the hide further down ends 5000
    // below it, at -4960. The two distances differ, so the end of a hide is not the start of the
    // next show.
    EXPECT_FLOAT_EQ(panel.localPosition.y, 40 - 1000);
    EXPECT_FLOAT_EQ(anim->Background->alpha, 0);

    // 0.25 s is 15 frames and lands inside the movement, so only bounds are checked. The next 18
    // frames bring the total to 0.55 s, past its end, where exact values hold.
    Run(0.25);
    EXPECT_GT(panel.localPosition.y, -960);
    EXPECT_LT(anim->Background->alpha, 0.8f);
    EXPECT_TRUE(Take().empty());
    Run(0.3);
    EXPECT_EQ(Take(), (Strings{"Rise.OnShown 7"}));
    EXPECT_FLOAT_EQ(panel.localPosition.y, 40);
    EXPECT_FLOAT_EQ(anim->Background->alpha, 0.8f);

    bool called = false;
    popups->Close(true, [&] { called = true; });
    EXPECT_FALSE(called);  // the caller returns before the popup is hidden
    // The name leaves the stack as soon as Close is called, while the object stays active until
    // the hide has played out. Current() therefore already ignores a popup that is still sliding
    // away.
    EXPECT_TRUE(popups->popupStack.empty());
    Run(0.25);
    EXPECT_LT(panel.localPosition.y, 40);
    EXPECT_GT(panel.localPosition.y, 40 - 5000);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    Run(0.3);
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(panel.localPosition.y, 40 - 5000);
    EXPECT_FLOAT_EQ(anim->Background->alpha, 0);
    EXPECT_EQ(Take(), (Strings{"Rise.OnHidden", "Rise.OnDeactived (inactive)"}));
}

TEST_F(PopupTest, DoAnimationDecidesOnlyForOpeningAndOnClose) {
    struct Case {
        const char* name;
        bool viaOnClose;
        bool closeAnimate;
        bool closedAtOnce;
    };
    const Case cases[] = {
        {"RiseOff", true, false, true},   // OnClose passes doAnimation (false)
        {"RiseOff", false, true, false},  // a caller's animate still plays the hide
        {"RiseOff", false, false, true}, {"Rise", true, false, false},  // OnClose passes doAnimation (true)
        {"Rise", false, false, true},
    };
    // Rows share cached instances: RiseOff is reopened twice and Rise once. The final checks of a
    // row make sure that the popup is closed before the next row opens one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.viaOnClose     ? " OnClose"
                                            : c.closeAnimate ? " animated"
                                                             : " plain"));
        popups->Popup(c.name, 1);
        // 36 frames let an animated opening finish, and the Take after it drops the opening's
        // hooks. What is compared below is then the closing alone, whose two hooks are the same
        // whether or not it is animated.
        Run(0.6);
        Take();
        auto* popup = Instance(c.name);
        if (c.viaOnClose)
            popup->OnClose();
        else
            popups->Close(c.closeAnimate);
        // Checked before another frame runs, which is what separates an immediate close from an
        // animated one.
        EXPECT_EQ(!popup->gameObject()->activeSelf(), c.closedAtOnce);
        Run(0.6);
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        EXPECT_EQ(Take(), (Strings{std::string(c.name) + ".OnHidden",
                                   std::string(c.name) + ".OnDeactived (inactive)"}));
    }
    // A popup whose doAnimation is false opens at once.
    popups->Popup("RiseOff", 2);
    EXPECT_EQ(Take(), (Strings{"RiseOff.OnActived 2", "RiseOff.OnShown 2"}));
}

TEST_F(PopupTest, ZoomGrowsAndFadesThePanel) {
    popups->Popup("Zoom", 3);
    auto* anim = static_cast<Tiny::ZoomAnimation*>(Instance("Zoom")->SceneAnimation.get());
    EXPECT_FLOAT_EQ(anim->panelAlpha, 0.9f);
    EXPECT_FLOAT_EQ(anim->Panel->transform().localScale.x, 0);
    EXPECT_FLOAT_EQ(anim->Panel->alpha, 0);
    Take();
    // 13 frames, just over 0.2 s: the scale has arrived while the fade is still under way. OnShown
    // waits for the longer of the two, so nothing has been recorded yet.
    Run(0.2 + 1.0 / 60);  // the scale takes 0.8 of the fade's time
    EXPECT_FLOAT_EQ(anim->Panel->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(anim->Panel->transform().localScale.y, 1);
    EXPECT_LT(anim->Panel->alpha, 0.9f);
    EXPECT_TRUE(Take().empty());
    Run(0.1);
    EXPECT_EQ(Take(), (Strings{"Zoom.OnShown 3"}));
    EXPECT_FLOAT_EQ(anim->Panel->alpha, 0.9f);

    popups->Close(true);
    Run(0.2 + 1.0 / 60);
    EXPECT_FLOAT_EQ(anim->Panel->transform().localScale.x, 0);
    // The panel has shrunk to nothing, but the fade is still running and the object stays active
    // until that ends as well.
    EXPECT_TRUE(Instance("Zoom")->gameObject()->activeSelf());
    Run(0.1);
    EXPECT_FALSE(Instance("Zoom")->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(anim->Panel->alpha, 0);
}

TEST_F(PopupTest, ReopeningDuringTheHideEndsTheHideFirst) {
    popups->Popup("Rise", 1);
    Run(0.6);
    auto* popup = Instance("Rise");
    auto* anim = static_cast<Tiny::BotToTopAnimation*>(popup->SceneAnimation.get());
    Take();
    int closed = 0;
    popups->Close(true, [&] { ++closed; });
    // 12 frames in, the hide is still running, since the earlier test needs more than 0.25 s to
    // see it finish.
    Run(0.2);
    popups->Popup("Rise", 2);
    // The interrupted close completes now, once, before the new opening.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Take(), (Strings{"Rise.OnHidden", "Rise.OnDeactived (inactive)", "Rise.OnActived 2"}));
    // Long enough for both the new show and what was left of the old hide. If the hide had
    // survived, it would switch the popup off again or call back a second time.
    Run(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(Take(), (Strings{"Rise.OnShown 2"}));
    // The panel returns to 40 and 0.8, not to the place or alpha where the hide left it. The
    // resting values are kept from the template and are not read again at each opening.
    EXPECT_FLOAT_EQ(anim->Panel->transform().localPosition.y, 40);
    EXPECT_FLOAT_EQ(anim->Background->alpha, 0.8f);
    EXPECT_EQ(popups->Current(), "Rise");
}

TEST_F(PopupTest, OneInstancePerNameAndMissingTemplates) {
    popups->Popup("Plain", 1);
    auto* first = Instance("Plain");
    popups->Close(false);
    popups->Popup("Plain", 2);
    EXPECT_EQ(Instance("Plain"), first);
    // The first opening logs "new popup" and the second "load popup", so a count of one each shows
    // that the second came from the cache.
    EXPECT_EQ(log.Count("new popup: TestPopups/Plain"), 1);
    EXPECT_EQ(log.Count("load popup: Plain"), 1);
    EXPECT_EQ(root->childCount(), 1);

    Take();
    log.Clear();
    popups->Popup("Missing", 3);
    EXPECT_TRUE(log.Contains("ERROR Cannot load popup: TestPopups/Missing"));
    EXPECT_TRUE(log.Contains("cannot load new popup!"));
    EXPECT_EQ(popups->popupStack, (Strings{"Plain"}));
    // A path with no template leaves no entry behind, and the stack keeps Plain on top. This
    // differs from Bare below, whose empty entry stays and is found on the next request.
    EXPECT_EQ(popups->popupCache.count("Missing"), 0u);
    EXPECT_TRUE(Take().empty());

    // A template without a controller is remembered as none.
    popups->Popup("Bare", 4);
    EXPECT_EQ(popups->popupCache.count("Bare"), 1u);
    EXPECT_EQ(popups->popupCache["Bare"], nullptr);
    log.Clear();
    popups->Popup("Bare", 5);
    EXPECT_TRUE(log.Contains("load popup: Bare"));
    EXPECT_TRUE(log.Contains("cannot load new popup!"));
    EXPECT_EQ(popups->popupStack, (Strings{"Plain"}));
}

TEST_F(PopupTest, APopupDestroyedSinceIsLoadedAgain) {
    popups->Popup("Plain", 1);
    popups->Close(false);
    // The cache entry is still there but its object is gone. Unlike the empty entry of Bare, it
    // makes the controller build the popup anew, hence two "new popup" lines.
    vk::DestroyImmediate(Instance("Plain")->gameObject());
    Take();
    popups->Popup("Plain", 2);
    ASSERT_NE(Instance("Plain"), nullptr);
    EXPECT_EQ(log.Count("new popup: TestPopups/Plain"), 2);
    EXPECT_EQ(Take(), (Strings{"Plain.OnActived 2", "Plain.OnShown 2"}));
    EXPECT_EQ(popups->popupStack, (Strings{"Plain"}));
}

TEST_F(PopupTest, StackOfNamesAndCurrent) {
    EXPECT_EQ(popups->Current(), "Empty");
    int emptyCalls = 0;
    popups->Close(true, [&] { ++emptyCalls; });  // nothing open: still calls back
    EXPECT_EQ(emptyCalls, 1);

    popups->Popup("Plain", 1);
    popups->Popup("Other", 2);
    EXPECT_EQ(popups->Current(), "Other");
    popups->Popup("Other", 3);  // again: pushed twice, one instance re-initialised
    EXPECT_EQ(popups->popupStack, (Strings{"Plain", "Other", "Other"}));
    Take();
    // Takes one "Other" off the stack and hides the only instance. The second "Other" remains, so
    // Current() still names a popup that is not visible, until the next Close removes it and Plain
    // is current again.
    popups->Close(false);
    EXPECT_FALSE(Instance("Other")->gameObject()->activeSelf());
    EXPECT_EQ(popups->Current(), "Other");
    popups->Close(false);
    EXPECT_EQ(popups->Current(), "Plain");
    EXPECT_TRUE(Instance("Plain")->gameObject()->activeSelf());
    popups->Popup("Other", 4);
    popups->CloseAll();
    EXPECT_TRUE(popups->popupStack.empty());
    EXPECT_FALSE(Instance("Plain")->gameObject()->activeSelf());
    EXPECT_EQ(popups->Current(), "Empty");
}

TEST_F(PopupTest, SceneControllerAndSceneChange) {
    engine.scenes().LoadScene("TestSceneWithController");
    Frames(2);
    ASSERT_NE(popups->sceneController, nullptr);
    // No Popup call is involved: loading the scene is enough to run both opening hooks on its
    // controller.
    EXPECT_EQ(Take(), (Strings{"Lobby.OnActived -", "Lobby.OnShown -"}));
    EXPECT_EQ(popups->Current(), "Lobby");
    engine.scenes().LoadScene("TestSceneWithout", vk::LoadSceneMode::Additive);
    Frames(2);
    EXPECT_EQ(popups->Current(), "Lobby");  // a scene without one leaves it

    popups->Popup("Plain", 1);
    EXPECT_EQ(popups->Current(), "Plain");
    Take();
    popups->Scene("TestSceneWithout");
    // The open popup is closed first, then the scene's controller is told. Lobby's last line has
    // no "(inactive)": its object is not switched off, it goes with the scene. All of this happens
    // before the load itself, which takes the frames below.
    EXPECT_EQ(Take(), (Strings{"Plain.OnHidden", "Plain.OnDeactived (inactive)", "Lobby.OnHidden",
                               "Lobby.OnDeactived"}));
    EXPECT_EQ(popups->sceneController, nullptr);
    EXPECT_EQ(popups->Current(), "Empty");
    Frames(2);
    EXPECT_NE(engine.scenes().GetSceneByName("TestSceneWithout"), nullptr);
    EXPECT_EQ(engine.scenes().GetSceneByName("TestSceneWithController"), nullptr);
    // The controller and its popups live across the change.
    ASSERT_NE(Tiny::PopupController::Instance, nullptr);
    EXPECT_NE(Instance("Plain"), nullptr);
}

TEST_F(PopupTest, ToastShowsOneTextAtATime) {
    EXPECT_FALSE(toast->gameObject()->activeSelf());  // hidden at creation
    popups->Toast("first");
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toastText->text, "first");
    EXPECT_FLOAT_EQ(toast->alpha, 0);
    // The toast's timeline: fully visible by 0.2 s, a second text refused at 0.5 s, still active
    // at 1.2 s and gone by 1.4 s.
    Run(0.2);
    EXPECT_FLOAT_EQ(toast->alpha, 1);
    Run(0.3);
    popups->Toast("second");  // 0.5 s in: dropped
    EXPECT_EQ(toastText->text, "first");
    Run(0.7);
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    Run(0.2);  // past 1.3 s
    EXPECT_FALSE(toast->gameObject()->activeSelf());
    // The refused text was not queued either: the next toast starts from its own text.
    popups->Toast("third");
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    EXPECT_EQ(toastText->text, "third");

    // The sequence runs on game time: it stalls while the game is paused.
    engine.SetTimeScale(0);
    Run(2);
    EXPECT_TRUE(toast->gameObject()->activeSelf());
    engine.SetTimeScale(1);
    // The toast gets the full 1.4 s again, because the two paused seconds did not move its
    // sequence on.
    Run(1.4);
    EXPECT_FALSE(toast->gameObject()->activeSelf());

    // Without a label the call does nothing, and the toast object stays hidden instead of
    // appearing empty.
    popups->_toastText = nullptr;
    popups->Toast("no label");
    EXPECT_FALSE(toast->gameObject()->activeSelf());
}

TEST_F(PopupTest, ALaterControllerIsDestroyed) {
    auto* second = vk::CreateObject("SecondPopups")->AddComponent<Tiny::PopupController>();
    // A Ref compares equal to null once its object is destroyed. A plain pointer would dangle here
    // and could not be checked.
    vk::Ref<vk::GameObject> secondObject = second->gameObject();
    Frame();
    EXPECT_EQ(Tiny::PopupController::Instance, popups);
    EXPECT_EQ(secondObject, nullptr);
    // Still registered once for scene loads.
    engine.scenes().LoadScene("TestSceneWithController");
    // A second registration left behind by the destroyed controller would run Lobby's hooks twice,
    // and the list would hold four entries.
    Frames(2);
    EXPECT_EQ(Take(), (Strings{"Lobby.OnActived -", "Lobby.OnShown -"}));
}

}  // namespace
