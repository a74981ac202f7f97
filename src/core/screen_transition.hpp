/*
 * Declares the component that other code reaches through Instance to change screens, open popups
 * and follow scene changes. It holds a reference to the manager it joined and the state of the
 * change under way.
 */
#pragma once
// The game's single front to the screen stack: screen changes by name, with
// an optional fade of a full-screen layer.
#include <functional>
#include <string>

#include "platform/engine/any.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

namespace vk {
// Declared only by name here, which keeps the platform headers out of each file that includes this
// one.
class CanvasGroup;
class ScreenManager;
}

// ChangeScreen compares names as plain strings, so spelling and case must match exactly.
struct SceneConstant {
    static constexpr const char* MENU = "Menu";
    static constexpr const char* LOADING = "Loading";
    static constexpr const char* GAMEPLAY = "GamePlay";
    static constexpr const char* SONGLIST = "Songlist";
    static constexpr const char* RESULT = "Result";
    static constexpr const char* CHALLENGE = "Challenge";
    static constexpr const char* POPUP_CHALLENGE = "PopUpChallenge";
    static constexpr const char* LEADERBOARD = "Leaderboard";
    static constexpr const char* LEADERBOARD_EACH_SONG = "LeaderboardEachSong";
};

class ScreenTransition : public vk::Component {
public:
    // Raised when the manager reports a screen start, not by ChangeScreen itself.
    static inline vk::Event<const std::string&> OnSceneChange;
    // Set in Awake without a check, so a later copy takes the place of an earlier one.
    static inline vk::Ref<ScreenTransition> Instance;

    vk::Ref<vk::CanvasGroup> transitionGroup;  // the fade layer: alpha 0 clear, 1 covering
    // Changes only once a replacement has completed; until the first one it is empty.
    std::string currentScene;

    void ChangeScreen(const std::string& sceneName, bool smooth = false, std::function<void()> onComplete = {},
                      vk::Data data = {});
    void SmoothTransition(bool fadeIn, std::function<void()> onComplete, float duration);
    void OpenPopUp(const std::string& name, vk::Data data);
    void ClosePopUp();
    void ShowMenu();
    void HideMenu();
    void OnScreenStartChanged(std::string sceneName);

    // The screen a change is under way to; empty when none.
    const std::string& changingTo() const { return changingTo_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void JoinManager();
    vk::Ref<vk::ScreenManager> joined_;
    void Replace(const std::string& sceneName, std::function<void()> onComplete, vk::Data data, bool fadeOut);
    std::string changingTo_;
    // 0 means not joined.
    vk::ListenerToken startToken_ = 0;
};
