// The menu layer's frame: the bottom bar per screen and its buttons, the
// menu bar's selection, and the header that follows the active song list.
#include <gtest/gtest.h>

#include <cmath>

#include "menu_fixture.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "scenes/menu_scene.hpp"
#include "ui/menu_screen.hpp"
#include "ui/popup_names.hpp"
#include "ui/tab_controller.hpp"
#include "visualstate/visual_state.hpp"

namespace {
using namespace menutest;

class MenuFrameTest : public MenuTest {
  protected:
    // This hides the base function of the same name, so the base registration has to be called
    // explicitly. The flag here is separate from the base's and covers just the two extra screens.
    static void SetUpTestSuite() {
        MenuTest::SetUpTestSuite();
        static bool registered = false;
        if (registered) return;
        registered = true;
        for (const char* n : {"Leaderboard", "Challenge"})
            vk::SceneManager::Register(n, [](vk::Scene&) { vk::CreateObject("screen"); });
    }
    void SetUp() override {
        // Cleared first, so that a true value later proves this layer set it and not one from an
        // earlier test.
        MenuScreen::loaded = false;
        Ready({Song(1), Song(2)});
        layer = scenes::BuildMenuLayer(false);
        // The tests change screens while holding pointers into the layer, so it has to survive
        // scene loads. That is also why TearDown destroys it by hand.
        vk::DontDestroyOnLoad(layer);
        Frame();
        screen = layer->GetComponent<MenuScreen>();
        bar = screen->menuBot.get();
        // A fatal failure in SetUp makes googletest skip the test body, which uses the bar without
        // checking it again.
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { vk::Destroy(layer); }
    // Changes screen and runs five frames for the transition to finish. The assertion leaves just
    // this helper when it fails; the calling test records the failure and carries on.
    void Go(const std::string& name) {
        transition->ChangeScreen(name);
        Frames(5);
        ASSERT_EQ(manager->topName(), name);
    }
    // Gives null when the bar has no child of that name or the child has no button.
    vk::Button* BarButton(const std::string& name) {
        auto* go = bar->gameObject()->FindChild(name);
        return go ? go->GetComponent<vk::Button>() : nullptr;
    }
    vk::GameObject* layer = nullptr;
    MenuScreen* screen = nullptr;
    MenuBottom* bar = nullptr;
};

TEST_F(MenuFrameTest, TheLayerIsReadyOnceEnabled) {
    EXPECT_TRUE(MenuScreen::loaded);
    EXPECT_EQ(screen->bottomMenuScenes, (std::vector<std::string>{"Songlist", "Leaderboard"}));
}

// The cases run in order on one bar, because a hidden bar keeps its last marking. GamePlay comes
// after Songlist and still reads 1 and 0; Result comes after Leaderboard and still reads 0 and 1.
// Reordering the rows would change the expected states.
TEST_F(MenuFrameTest, TheBottomBarShowsOnTheSongListAndTheLeaderboardsOnly) {
    struct Case {
        const char* screen;
        bool shown;
        int songlistState, challengeState;
    } cases[] = {
        {"Leaderboard", true, 0, 1}, {"Challenge", false, 0, 1}, {"Songlist", true, 1, 0},
        {"GamePlay", false, 1, 0},   {"Leaderboard", true, 0, 1}, {"Result", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Go(c.screen);
        EXPECT_EQ(bar->gameObject()->activeSelf(), c.shown);
        EXPECT_EQ(bar->songlistVS->state(), c.songlistState);
        EXPECT_EQ(bar->challengeVS->state(), c.challengeState);
    }
    // The looks: the marked button has its highlight.
    Go("Songlist");
    // The highlights tie each visual state to its button: songlistVS at 1 lights SonglistButton,
    // and challengeVS at 1 lights LeaderboardButton.
    EXPECT_TRUE(bar->gameObject()->FindChild("SonglistButton/Highlight")->activeSelf());
    EXPECT_FALSE(bar->gameObject()->FindChild("LeaderboardButton/Highlight")->activeSelf());
    Go("Leaderboard");
    EXPECT_FALSE(bar->gameObject()->FindChild("SonglistButton/Highlight")->activeSelf());
    EXPECT_TRUE(bar->gameObject()->FindChild("LeaderboardButton/Highlight")->activeSelf());
}

TEST_F(MenuFrameTest, ALayerEnabledOnAScreenTakesThatScreensBar) {
    Go("Challenge");
    layer->SetActive(false);
    Go("Leaderboard");  // no listener while disabled
    // This reads the bar's own flag, not its parent's, so it shows that the bar was still hidden
    // from Challenge and missed the change to Leaderboard. Enabling the layer must then catch up
    // with the current screen without a new change event.
    EXPECT_FALSE(bar->gameObject()->activeSelf());
    layer->SetActive(true);
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    EXPECT_EQ(bar->challengeVS->state(), 1);
}

// The run starts on Songlist and presses that button last, so each press leads to a screen other
// than the current one.
TEST_F(MenuFrameTest, TheBarsButtonsLogTheirTabAndChangeScreen) {
    struct Case {
        const char* button;
        const char* name;
        const char* screen;
    } cases[] = {
        {"LeaderboardButton", "leaderboard", "Leaderboard"},
        {"ChallengeButton", "challenge", "Challenge"},
        {"SonglistButton", "songlist", "Songlist"},
    };
    Go("Songlist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied before each press, so the count of one belongs to this press alone.
        recorder->events.clear();
        BarButton(c.button)->onClick.Raise();
        ASSERT_EQ(recorder->events.size(), 1u);
        EXPECT_EQ(recorder->events[0].name, "bottom_tab_click");
        // Parameters are a flat sequence of key and value, so a single pair makes two entries.
        ASSERT_EQ(recorder->events[0].params.size(), 2u);
        EXPECT_EQ(recorder->events[0].params[0].ToText(), "name");
        EXPECT_EQ(recorder->events[0].params[1].ToText(), c.name);
        // The event is checked before any frame runs, since it is logged during the press; the
        // screen needs frames to change.
        Frames(5);
        EXPECT_EQ(manager->topName(), c.screen);
    }
}

TEST_F(MenuFrameTest, SettingsOpensTheSettingPopupAndTheChallengeButtonItsScreen) {
    Go("Songlist");
    BarButton("SettingButton")->onClick.Raise();
    Frames(3);
    EXPECT_EQ(TopPopup(), PopupNames::SETTING);
    popups->CloseAll();
    // Dropped here so that the final check concerns GoChallenge alone. Calling it directly changes
    // screen without the bottom_tab_click event that the bar's button logs.
    recorder->events.clear();
    screen->GoChallenge();
    Frames(5);
    EXPECT_EQ(manager->topName(), "Challenge");
    EXPECT_TRUE(recorder->events.empty());
}

// ---------------------------------------------------------------- menu bar

TEST_F(MenuFrameTest, TheMenuBarMarksTheButtonOfTheNamedView) {
    auto* root = vk::CreateObject("MenuBar");
    auto* gui = root->AddComponent<MenuBarGUI>();
    std::vector<MenuBarElement*> elements;
    for (const char* view : {"ViewHome", "ViewSetting", "ViewChallenge"}) {
        auto* go = vk::CreateObject(view, root);
        auto* wall = vk::CreateObject("Wall", go)->AddComponent<vk::Image>();
        auto* e = go->AddComponent<MenuBarElement>();
        e->viewTransition = view;
        // Called by hand to fill wallImg, which the selection below switches on and off.
        e->OnValidate();  // the first child's image
        EXPECT_EQ(e->wallImg.get(), wall);
        gui->menus.push_back(e);
        elements.push_back(e);
    }
    GameServices::OnSceneViewChanged.Raise("ViewSetting");
    EXPECT_FALSE(elements[0]->wallImg->enabled());
    EXPECT_TRUE(elements[1]->wallImg->enabled());
    EXPECT_FALSE(elements[2]->wallImg->enabled());
    // A name that matches no element clears the previous mark instead of leaving it in place.
    GameServices::OnSceneViewChanged.Raise("Nothing");
    for (auto* e : elements) EXPECT_FALSE(e->wallImg->enabled());

    MenuBarElement* hit = nullptr;
    auto token = MenuBarElement::MenuElementHit.Join([&](MenuBarElement* e) { hit = e; });
    elements[2]->MenuHit();
    EXPECT_EQ(hit, elements[2]);
    // The event is static and the handler refers to a local variable, so it has to leave before
    // the test ends. The emptiness check below also depends on it.
    MenuBarElement::MenuElementHit.Leave(token);
    // Gone with the bar: no listener left behind.
    vk::Destroy(root);
    Frame();
    EXPECT_TRUE(GameServices::OnSceneViewChanged.empty());
    EXPECT_TRUE(MenuBarElement::MenuElementHit.empty());
}

// ---------------------------------------------------------------- header follower

class FitPosRectTest : public vktest::EngineTest {
  protected:
    FitPosRectTest() {
        // Lasts to the end of the constructor, so the follower has its header, dock and disc
        // before it becomes active.
        vk::ActivationBatch batch;
        auto* root = vk::CreateObject("Root");
        vk::RectTransform::Ensure(root)->SetSizeDelta({1080, 1920});
        header = Rect(root, "Header", {1080, 570});
        dock = Rect(root, "Dock", {1080, 570});
        // The tests place the header at -900 when the list is unscrolled, so this dock leaves it
        // 600 units to travel.
        dock->SetAnchoredPosition({0, -300});
        auto* discGo = vk::CreateObject("Disc", header->gameObject());
        vk::RectTransform::Ensure(discGo);
        disc = discGo->AddComponent<vk::CanvasGroup>();
        follower = root->AddComponent<FitPosRect>();
        follower->me = header;
        follower->fit = dock;
        follower->disc = disc;
        for (int k = 0; k < 2; ++k) lists[k] = List(root, "List" + std::to_string(k));
    }
    static vk::RectTransform* Rect(vk::GameObject* parent, const std::string& name, vk::Vec2 size) {
        auto* r = vk::RectTransform::Ensure(vk::CreateObject(name, parent));
        r->SetSizeDelta(size);
        return r;
    }
    // A list 1000 high whose content is pivoted at its top edge.
    SonglistScrollView* List(vk::GameObject* parent, const std::string& name) {
        auto* go = vk::CreateObject(name, parent);
        auto* rect = vk::RectTransform::Ensure(go);
        rect->SetSizeDelta({1080, 1000});
        auto* view = go->AddComponent<SonglistScrollView>();
        view->rectTransform = rect;
        view->rectMask = go->AddComponent<vk::RectMask>();
        auto* content = Rect(go, "Content", {1080, 5000});
        // The content stretches across its parent, so its width delta is added to the parent's
        // width. That is why the 1080 given at creation is set back to 0 below.
        content->SetAnchors({0, 1}, {1, 1});
        // With the pivot and anchors at the top edge, the content's y position is the scroll
        // offset itself: 0 at the top, positive when scrolled down.
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 5000});
        view->scrollRect = go->AddComponent<vk::ScrollRect>();
        view->scrollRect->content = content;
        return view;
    }
    static vk::RectTransform* Content(SonglistScrollView* l) { return l->scrollRect->content.get(); }
    vk::RectTransform *header, *dock;
    vk::CanvasGroup* disc;
    FitPosRect* follower;
    SonglistScrollView* lists[2];
};

TEST_F(FitPosRectTest, TheHeaderFollowsTheListDocksAndFadesItsDisc) {
    TabController::OnChangeElement.Raise("hot", lists[0]);
    EXPECT_EQ(follower->target.get(), Content(lists[0]));
    struct Case {
        float offset, headerY, alpha, scale;
        bool docked;
    } cases[] = {
        {0, -900, 1, 1, false},   {300, -600, 0.5f, 1.5f, false}, {600, -300, 0, 2, true},
        {800, -300, 0, 2, true},  {-100, -1000, 1, 1, false},     {150, -750, 0.75f, 1.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Content(lists[0])->SetAnchoredPosition({0, c.offset});
        Frame();
        EXPECT_FLOAT_EQ(header->anchoredPosition().y, c.headerY);
        EXPECT_FLOAT_EQ(follower->anchoredPos.y, c.headerY);
        EXPECT_NEAR(disc->alpha, c.alpha, 1e-5);
        EXPECT_NEAR(follower->discColor.a, c.alpha, 1e-5);
        EXPECT_NEAR(disc->transform().localScale.x, c.scale, 1e-5);
        EXPECT_NEAR(follower->discScale.y, c.scale, 1e-5);
        // The list is clipped just while the header is docked. The row at -100 follows a docked
        // one, so it also checks that the mask is switched off again.
        EXPECT_EQ(lists[0]->rectMask->enabled(), c.docked);
    }
}

TEST_F(FitPosRectTest, ADockAtTheRestPlaceKeepsTheDiscWhole) {
    // The distance equal to the dock's: the ratio's division would be 0 / 0.
    dock->SetAnchoredPosition({0, -900});
    TabController::OnChangeElement.Raise("hot", lists[0]);
    for (float offset : {0.f, 200.f, -50.f}) {
        SCOPED_TRACE(offset);
        Content(lists[0])->SetAnchoredPosition({0, offset});
        Frame();
        EXPECT_FALSE(std::isnan(disc->alpha));
        EXPECT_FLOAT_EQ(disc->alpha, 1);
        EXPECT_FLOAT_EQ(disc->transform().localScale.x, 1);
        // With nothing left to travel, scrolling down cannot raise the header above -900, but
        // pulling the list down by 50 still takes it to -950.
        EXPECT_FLOAT_EQ(header->anchoredPosition().y, offset >= 0 ? -900 : -900 - 50);
    }
}

// The old offset of 2000 is carried over but limited to what the new list can scroll, its height
// less the view's 1000. A height of 1500 allows 500, 3000 allows the full 2000, and 800 is shorter
// than the view, so it starts at 0.
TEST_F(FitPosRectTest, ANewListStartsAtTheOffsetOfTheOneThatWasShown) {
    struct Case {
        float newHeight, expected;
    } cases[] = {{1500, 500}, {3000, 2000}, {800, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newHeight);
        // Without this the list from the previous case would still be active, and the first switch
        // below would already carry an offset over.
        follower->target.reset();
        follower->activeList.reset();
        Content(lists[0])->SetSizeDelta({0, 5000});
        Content(lists[0])->SetAnchoredPosition({0, 2000});
        Content(lists[1])->SetSizeDelta({0, c.newHeight});
        Content(lists[1])->SetAnchoredPosition({0, 0});
        // The first switch only takes the list.
        follower->OnTabContentChanged("hot", lists[0]);
        EXPECT_FLOAT_EQ(Content(lists[0])->anchoredPosition().y, 2000);
        // The handler is called directly and no frame runs, so the values checked come from the
        // switch itself and not from the per-frame following.
        follower->OnTabContentChanged("mp3", lists[1]);
        EXPECT_FLOAT_EQ(Content(lists[1])->anchoredPosition().y, c.expected);
        EXPECT_FLOAT_EQ(follower->anchoredPos.y, c.expected);
        EXPECT_EQ(follower->activeList.get(), lists[1]);
        EXPECT_EQ(follower->target.get(), Content(lists[1]));
    }
}

// No tab event has been raised, so the follower has no target and must leave a header placed
// elsewhere untouched.
TEST_F(FitPosRectTest, NothingMovesWithoutAList) {
    header->SetAnchoredPosition({0, -123});
    Frame();
    EXPECT_FLOAT_EQ(header->anchoredPosition().y, -123);
    EXPECT_FLOAT_EQ(follower->anchoredPos.y, 0);
}

}  // namespace
