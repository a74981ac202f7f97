/*
 * Counts taps to open the developer panel and answers whether its switches apply. Toggle handlers
 * copy the widget state into plain flags, and the static queries combine those flags with the
 * opened mark. Both queries go through Instance, which Awake sets.
 */
#include "services/test_tool.hpp"

#include "core/localization.hpp"
#include "platform/data/device.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/controls.hpp"
#include "services/local_push_service.hpp"

void TestButton::OnClick() {
    ++tapCount;
    // The count is not reset, so after the 25th tap each further tap opens the panel again.
    if (tapCount >= kTapsToOpen) TestTool::Open();
}

void TestTool::Awake() { Instance = this; }

void TestTool::Start() {
    // Set silently, so showing the stored flag does not fire the toggle's own change handler.
    if (removeAdToggle) removeAdToggle->SetIsOnWithoutNotify(removeAds);
    if (devModeToggle) devModeToggle->SetIsOnWithoutNotify(devMode);
}

void TestTool::Open() {
    TestTool* tool = Instance.get();
    // Returns before opened is set, so a disallowed panel cannot make the switches count.
    if (!tool || !tool->allowed) return;
    if (tool->root) tool->root->SetActive(true);
    opened = true;
}

void TestTool::Close() {
    if (TestTool* tool = Instance.get(); tool && tool->root) tool->root->SetActive(false);
}

void TestTool::OnClose() {
    if (root) root->SetActive(false);
}

void TestTool::ToggleRemoveAds() {
    if (removeAdToggle) removeAds = removeAdToggle->isOn();
}

void TestTool::ToggleDevMode() {
    if (devModeToggle) devMode = devModeToggle->isOn();
}

// A panel that went with its scene counts as off.
bool TestTool::IsRemoveAds() {
    TestTool* tool = Instance.get();
    // Developer mode implies removed ads, even with the ad switch off.
    return opened && tool && (tool->devMode || tool->removeAds);
}

bool TestTool::IsDevMode() {
    TestTool* tool = Instance.get();
    return opened && tool && tool->devMode;
}

void TestTool::AddPush() {
    LocalPushService* push = LocalPushService::Instance.get();
    if (!push) {
        vk::Log::Warn("TestTool: no notification service for the test reminder");
        return;
    }
    push->CreateNotification(vk::Device::ProductName(), Localization::Get("30", ""),
                             vk::AddToLocalTime(vk::Device::LocalNow(), 0, 60), "");
}
