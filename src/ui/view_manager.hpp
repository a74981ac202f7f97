#pragma once
// The menu's panel switcher: one panel of a group shown at a time by id,
// with the previous one remembered for a back step; panel variants that
// hide themselves or only switch their own object; and the avatar picture
// loaded through the cached downloader, and the profile panel.
#include <memory>
#include <string>
#include <vector>

#include "core/web_request.hpp"
#include "platform/engine/object.hpp"
#include "platform/render/texture.hpp"
#include "platform/tween/animation.hpp"

namespace vk {
class RawImage;
class Text;
}  // namespace vk

class ViewElement;

class ViewManager : public vk::Component {
  public:
    enum class TypeView : std::int32_t { View = 0, Dialog = 1 };

    vk::Ref<vk::GameObject> groupView;
    static inline vk::Ref<ViewManager> instance;
    std::string homeView = "ViewHome";
    std::string currentView;  // empty until a panel is shown
    std::string lastView;
    std::vector<vk::Ref<ViewElement>> panelViews;

    // By value: the id may be one of this switcher's own fields, which showing changes.
    void ShowView(std::string viewID);
    void BackToLastView();
    void HideAllView();
    void ShowDialog(const std::string&) {}

    void Awake() override;
};

class ViewElement : public vk::Component {
  public:
    ViewManager::TypeView typeView = ViewManager::TypeView::View;
    std::string viewID;
    bool blockCacheLastView = false;
    std::vector<vk::Ref<vk::GameObject>> subViewActive;
    std::vector<vk::Ref<vk::GameObject>> subViewInActive;
    vk::Ref<vk::Animation> anim;
    vk::ClipRef show;
    vk::ClipRef hide;

    virtual void UpdateState() {}
    virtual void SetViewState(bool on);
    virtual void PlayAnimation(bool on);

    // Authoring: a panel without an id takes its class name.
    void OnValidate();

  protected:
    virtual const char* ClassName() const { return "ViewElement"; }
};

// A panel that hides itself 2 s of real time after each show.
class DialogMessage : public ViewElement {
  public:
    static constexpr float kAutoHide = 2.0f;
    void SetViewState(bool on) override;
    void AutoHide() { SetViewState(false); }

  protected:
    const char* ClassName() const override { return "DialogMessage"; }
};

// A panel that only switches its own object.
class ViewMessageDialog : public ViewElement {
  public:
    void SetViewState(bool on) override;

  protected:
    const char* ClassName() const override { return "ViewMessageDialog"; }
};

class ViewHome : public ViewElement {
  protected:
    const char* ClassName() const override { return "ViewHome"; }
};
class ViewSetting : public ViewElement {
  protected:
    const char* ClassName() const override { return "ViewSetting"; }
};
class ViewSongList : public ViewElement {
  protected:
    const char* ClassName() const override { return "ViewSongList"; }
};
class ViewChallenge : public ViewElement {
  protected:
    const char* ClassName() const override { return "ViewChallenge"; }
};

// Loads a picture from an address into an image; only the last address asked for counts.
class AvatarBox : public vk::Component {
  public:
    vk::Ref<vk::RawImage> avatar;
    const std::string& currentUrl() const { return currentUrl_; }

    void UpdateData(const std::string& url);
    void OnAvatarProgress(float) {}
    void OnAvatarLoaded(std::shared_ptr<const WebRequest::RequestResult> result);

  private:
    std::string currentUrl_;
};

// The player's social picture and display name, with the social login (and logout) buttons.
class ViewProfile : public vk::Component {
  public:
    vk::Ref<AvatarBox> avatarBox;
    vk::Ref<vk::Text> nameTxt;
    // Shown while logged out, and while logged in.
    vk::Ref<vk::GameObject> loginButton;
    vk::Ref<vk::GameObject> logoutButton;

    void Start() override;
    void OnSocialLoginChanged(bool) { RefreshProfile(); }
    void RefreshProfile();
    void BtnLoginSocial_Click();
    void BtnLogoutSocial_Click();
    void OnLoginResult(bool ok);
};
