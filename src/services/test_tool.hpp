#pragma once
// The hidden developer panel: 25 taps on an out-of-the-way target open it.
// Its switches turn interstitials off and let locked songs play free; they
// count only once the panel was opened in this run, and nothing is stored.
// The panel opens only where the deployment allows it ("developerPanel").
#include "platform/engine/object.hpp"

namespace vk {
class Toggle;
}

class TestButton : public vk::Component {
  public:
    static constexpr int kTapsToOpen = 25;
    static inline int tapCount = 0;

    void OnClick();
};

class TestTool : public vk::Component {
  public:
    static inline vk::Ref<TestTool> Instance;

    vk::Ref<vk::GameObject> root;
    vk::Ref<vk::Toggle> removeAdToggle;
    bool removeAds = false;
    vk::Ref<vk::Toggle> devModeToggle;
    bool devMode = false;
    static inline bool opened = false;
    // The deployment's "developerPanel" setting, set on the scene object; off: the panel never opens.
    bool allowed = false;

    void Awake() override;
    void Start() override;

    static void Open();
    static void Close();
    void OnClose();
    void ToggleRemoveAds();
    void ToggleDevMode();
    // A test reminder one minute from now.
    void AddPush();

    static bool IsRemoveAds();
    static bool IsDevMode();
};

class TestFileSave : public vk::Component {};
