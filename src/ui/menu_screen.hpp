#pragma once
// The menu layer's frame: the bottom tab bar, the settings and challenge
// buttons, a menu bar that marks a view's button, and the header that rides
// on the active song list. Start-up waits for its ready flag.
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/screens/screen_stack.hpp"

namespace vk {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace vk
namespace vs {
class VisualState;
}
class SonglistScrollView;

class MenuBottom : public vk::Component {
  public:
    vk::Ref<vs::VisualState> songlistVS;
    vk::Ref<vs::VisualState> challengeVS;

    void Show(bool songlistCurrent);
    void Hide();
    void OnSonglistTap();
    void OnLeaderboardClicked();
    void OnChallengeTap();
};

class MenuScreen : public vk::ScreenController {
  public:
    static inline bool loaded = false;  // set when the menu layer is first enabled
    vk::Ref<MenuBottom> menuBot;
    std::vector<std::string> bottomMenuScenes{"Songlist", "Leaderboard"};

    void CheckShowBottomMenu(const std::string& sceneName);
    void HandleSceneChange(const std::string& sceneName);
    void OnSettingClicked();
    void GoChallenge();

    void OnEnable() override;
    void OnDisable() override;

  private:
    vk::ListenerToken changeToken_ = 0;
};

class MenuBarElement : public vk::Component {
  public:
    static inline vk::Event<MenuBarElement*> MenuElementHit;
    std::string viewTransition;
    vk::Ref<vk::Image> wallImg;

    void MenuHit();
    void Select();
    void UnSelect();
    // Authoring: with no wall image set, the first child's image is taken.
    void OnValidate();
};

class MenuBarGUI : public vk::Component {
  public:
    std::vector<vk::Ref<MenuBarElement>> menus;

    void HandleSceneViewChanged(const std::string& viewName);
    void OnMenuElementHit(MenuBarElement*) {}

    void OnEnable() override;
    void OnDisable() override;

  private:
    vk::ListenerToken hitToken_ = 0, viewToken_ = 0;
};

class FitPosRect : public vk::Component {
  public:
    vk::Ref<vk::RectTransform> target;  // the active list's content
    vk::Ref<vk::RectTransform> me;      // the header
    vk::Ref<vk::RectTransform> fit;     // where the header docks
    float ANCHOR_DISTANCE = 900;
    vk::Ref<vk::CanvasGroup> disc;
    vk::Ref<SonglistScrollView> activeList;
    vk::Vec2 anchoredPos{0, 0};
    vk::Vec2 discScale{0, 0};
    vk::Color discColor = vk::Color::White();

    void OnTabContentChanged(const std::string& tabName, SonglistScrollView* list);
    // The disc's share of its full look for a header position: 1 at rest, 0 docked.
    float DiscRatio(float headerY) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    vk::ListenerToken tabToken_ = 0;
};
