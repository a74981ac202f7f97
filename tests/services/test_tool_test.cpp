/*
 * Builds the developer panel in a test scene and checks how it opens, when its switches count,
 * what its notification button schedules and how it looks. Taps on TestButton add to a static
 * counter that opens the panel at 25, and opening sets TestTool::opened, which the switch queries
 * depend on. Since that state is static, the fixture resets it before and after each test. A panel
 * built without permission must stay shut by every route.
 */
#include "services/test_tool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/localization.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/services/notifications_fake.hpp"
#include "scenes/developer_panel.hpp"
#include "services/local_push_service.hpp"
#include "support/screenshot.hpp"
#include "support/test_support.hpp"

namespace {

class PanelTest : public vktest::EngineTest {
  protected:
    PanelTest() {
        vk::SetDataDir(dir.path());
        Reset();
    }
    ~PanelTest() override { Reset(); }
    static void Reset() {
        TestTool::Instance = nullptr;
        TestTool::opened = false;
        TestButton::tapCount = 0;
        LocalPushService::Instance = nullptr;
        Localization::Reset();
    }
    // The tool is returned even when allowed is false, so a test can still set its fields and show
    // that they have no effect.
    TestTool* Build(bool allowed) {
        vk::ActivationBatch batch;
        canvas = scenes::BuildDeveloperPanel(allowed);
        return canvas->GetComponent<TestTool>();
    }
    // Clicks are raised directly on the button, with no pointer input involved. A failed ASSERT_NE
    // leaves only this helper, and the calling test carries on.
    void Tap(int times) {
        auto* target = canvas->FindChild("TestButton");
        ASSERT_NE(target, nullptr);
        for (int i = 0; i < times; ++i) target->GetComponent<vk::Button>()->onClick.Raise();
    }
    // A null root counts as not shown, so this also works when no panel was built.
    bool Shown(TestTool* tool) { return tool->root && tool->root->activeInHierarchy(); }

    vktest::TempDir dir;
    vk::GameObject* canvas = nullptr;
};

// The counter isn't reset by opening or closing: tap 24 does nothing, tap 25 opens, and after a
// close tap 26 opens again at once.
TEST_F(PanelTest, TwentyFiveTapsOpenThePanelAndLaterTapsOpenItAgain) {
    TestTool* tool = Build(true);
    Frame();
    Tap(24);
    EXPECT_FALSE(Shown(tool));
    EXPECT_FALSE(TestTool::opened);
    Tap(1);
    EXPECT_TRUE(Shown(tool));
    EXPECT_TRUE(TestTool::opened);
    canvas->FindChild("DeveloperPanel/Card/CloseButton")->GetComponent<vk::Button>()->onClick.Raise();
    EXPECT_FALSE(Shown(tool));
    Tap(1);  // the 26th
    EXPECT_TRUE(Shown(tool));
    EXPECT_EQ(TestButton::tapCount, 26);
}

// Developer mode plays locked songs free: a player's build must not be able to reach it.
TEST_F(PanelTest, WithoutTheDeploymentSettingThePanelNeverOpens) {
    TestTool* tool = Build(false);
    Frame();
    EXPECT_EQ(canvas->FindChild("TestButton"), nullptr);  // nothing to tap
    EXPECT_EQ(canvas->FindChild("DeveloperPanel"), nullptr);  // nor a panel built for nothing
    // The scene has no button here, so a loose one is clicked 30 times, past the threshold of 25,
    // and then Open is called directly to bypass the counter as well.
    TestButton button;
    for (int i = 0; i < 30; ++i) button.OnClick();
    TestTool::Open();
    EXPECT_FALSE(Shown(tool));
    EXPECT_FALSE(TestTool::opened);
    // Both fields are forced on, so the false answers can't come from switches that were merely
    // off.
    tool->devMode = tool->removeAds = true;
    EXPECT_FALSE(TestTool::IsDevMode());
    EXPECT_FALSE(TestTool::IsRemoveAds());
}

TEST_F(PanelTest, TheSwitchesCountOnlyOnceThePanelWasOpened) {
    TestTool* tool = Build(true);
    Frame();
    struct Case {
        const char* what;
        bool removeAds, devMode;
        bool isRemoveAds, isDevMode;
    };
    // Developer mode implies removed ads: the last row leaves removeAds false and still expects
    // IsRemoveAds to be true. The reverse doesn't hold.
    const Case cases[] = {
        {"off", false, false, false, false},
        {"remove ads", true, false, true, false},
        {"developer mode", false, true, true, true},
    };
    // The switches hold values before the panel is ever opened: nothing counts yet.
    tool->removeAdToggle->SetIsOn(true);
    tool->devModeToggle->SetIsOn(true);
    // Moving a toggle has already written the tool's fields, so the false answers on the next line
    // come from the panel not having been opened.
    EXPECT_TRUE(tool->removeAds && tool->devMode);
    EXPECT_FALSE(TestTool::IsRemoveAds() || TestTool::IsDevMode());
    TestTool::Open();
    TestTool::Close();  // they keep counting after the panel is closed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool->removeAdToggle->SetIsOn(c.removeAds);
        tool->devModeToggle->SetIsOn(c.devMode);
        EXPECT_EQ(TestTool::IsRemoveAds(), c.isRemoveAds);
        EXPECT_EQ(TestTool::IsDevMode(), c.isDevMode);
    }
}

// The panel is opened with developer mode on first, so the later false answers come from its
// destruction. The tool pointer must not be used after the destroy; only the static calls are.
TEST_F(PanelTest, ADestroyedPanelIsHarmless) {
    TestTool* tool = Build(true);
    Frame();
    TestTool::Open();
    tool->devMode = true;
    EXPECT_TRUE(TestTool::IsDevMode());
    vk::Destroy(canvas);
    Frame();
    TestTool::Open();
    TestTool::Close();
    EXPECT_FALSE(TestTool::IsDevMode());
    EXPECT_FALSE(TestTool::IsRemoveAds());
}

TEST_F(PanelTest, EachTestNotificationIsDueAMinuteAfterItsPress) {
    vk::FakeNotifier notifier;
    {
        vk::ActivationBatch batch;
        vk::CreateObject("LocalPushService")->AddComponent<LocalPushService>()->notifier = &notifier;
    }
    Localization::Init("key\tEnglish\n30\tCome back!\n", "English");
    TestTool* tool = Build(true);
    Frame();
    // Fixing the clock makes the press and the time noted for it the same instant, so the test's
    // own running time can't shift the result.
    vk::Device::SetNowOverride(std::chrono::system_clock::now());
    auto* button = canvas->FindChild("DeveloperPanel/Card/AddPushButton")->GetComponent<vk::Button>();
    const vk::Device::LocalTime first = vk::Device::LocalNow();
    button->onClick.Raise();
    // Now() returns the fixed time, so this moves it on by exactly 20 seconds. The second
    // notification is therefore due 80 seconds after the first press, but 60 after its own.
    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::seconds(20));
    const vk::Device::LocalTime second = vk::Device::LocalNow();
    tool->AddPush();
    // The real clock is restored before the assertions, since a failing ASSERT_EQ returns early
    // and would otherwise leave the override in place.
    vk::Device::SetNowOverride(std::nullopt);
    ASSERT_EQ(notifier.scheduled.size(), 2u);
    const vk::Device::LocalTime pressed[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const auto& n = notifier.scheduled[i];
        EXPECT_EQ(n.notification.title, "Piano Velkari 2");
        EXPECT_EQ(n.notification.text, "Come back!");
        EXPECT_EQ(n.notification.intentData, "");
        // The difference is in days, so it is multiplied by 86400 to give seconds; the tolerance
        // of 0.01 absorbs floating-point rounding.
        EXPECT_NEAR((vk::Device::WallClockDays(n.notification.fireTime) - vk::Device::WallClockDays(pressed[i])) * 86400,
                    60, 0.01);
    }
}

// What a tester sees: the card with its two switches (one on) and the test button.
TEST_F(PanelTest, RendersThePanel) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    // The canvas size matches the renderer's, so the pixel positions below can be read as layout
    // positions.
    vk::Canvas::SetScreenSize({540, 960});
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    renderer->clearColor = vk::Color::Hex(0xF9F6EF);
    vk::GuiLayer gui(*renderer);
    TestTool* tool = Build(true);
    Frame();
    Tap(25);
    tool->removeAdToggle->SetIsOn(true);
    Frames(2);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, "developer_panel.png");
    ASSERT_TRUE(shot.ok());
    // The card spans 444 x 710 window pixels around the middle: 48..492, 125..835.
    EXPECT_FALSE(shot.At(20, 480, 0xF9F6EF, 20));                  // the backdrop dims the screen
    // This point is 12 pixels in from the card's left edge at 48 and 15 up from its bottom at 835.
    EXPECT_TRUE(shot.At(60, 820, 0xFFFDF8, 6));                    // the card
    EXPECT_GT(shot.Count(60, 130, 320, 190, 0x25282E, 30), 200);   // "Developer"
    EXPECT_GT(shot.Count(374, 252, 456, 294, 0x3F8BF4), 1000);     // remove ads: on
    EXPECT_GT(shot.Count(374, 356, 456, 398, 0xDED6C7), 1000);     // developer mode: off
    EXPECT_GT(shot.Count(374, 356, 414, 398, 0xFFFDF8, 6), 500);   // its knob on the left
    // Together with the line above, this tells the switch's state by the knob's place, not just by
    // the track colour.
    EXPECT_EQ(shot.Count(420, 370, 450, 384, 0xFFFDF8, 6), 0);     // and not on the right
    EXPECT_GT(shot.Count(120, 450, 420, 515, 0x3F8BF4), 400);      // the outlined test button and its label
    // The audio tests: the reverb drop-down showing its first preset, the tempo button, the empty bar.
    EXPECT_GT(shot.Count(256, 623, 456, 673, 0xDED6C7, 12), 300);
    EXPECT_GT(shot.Count(270, 632, 400, 664, 0x25282E, 40), 40);
    EXPECT_GT(shot.Count(256, 680, 456, 736, 0x3F8BF4), 400);
    EXPECT_GT(shot.Count(90, 771, 450, 780, 0xDED6C7, 12), 2000);
    // The same strip as the line above, now without one pixel of the accent colour: the bar has
    // its track but no filled part.
    EXPECT_EQ(shot.Count(90, 771, 450, 780, 0x3F8BF4), 0);
}

}  // namespace
