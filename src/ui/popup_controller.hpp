#pragma once
// Template popups over whatever screen is current: one instance per name for
// the whole run, a stack of open names, optional show and hide animations,
// and a short toast text.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/any.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/tween/tween.hpp"

namespace vk {
class CanvasGroup;
class Scene;
class Text;
}  // namespace vk

namespace Tiny {

// A popup's show and hide animation. The base calls back at once.
class SceneAnimation : public vk::Component {
  public:
    virtual void Show(std::function<void()> callback) {
        if (callback) callback();
    }
    virtual void Hide(std::function<void()> callback) {
        if (callback) callback();
    }
    // Ends a running show or hide where it stands, without its callback, and
    // puts the popup back in its resting look.
    virtual void Stop() {}
};

// The base of every popup.
class Controller : public vk::Component {
  public:
    bool doAnimation = false;
    vk::Ref<Tiny::SceneAnimation> SceneAnimation;

    // After the popup was hidden, before its object is deactivated.
    virtual void OnHidden() {}
    virtual std::string SceneName() const { return name(); }
    // After the object was deactivated.
    virtual void OnDeactived() {}
    // Once fully shown (after the show animation, or at once).
    virtual void OnShown(const vk::Data& /*data*/) {}
    // Right after the object was activated, before any animation; popups read their data here.
    virtual void OnActived(const vk::Data& /*data*/) {}
    // The popup's own close request.
    virtual void OnClose();
};

class PopupController : public vk::Component {
  public:
    static inline vk::Ref<PopupController> Instance;

    std::string resourcesPath = "Popups";
    vk::Ref<vk::GameObject> _root;
    vk::Ref<vk::CanvasGroup> _toast;  // both unset: no toast
    vk::Ref<vk::Text> _toastText;
    std::vector<std::string> popupStack;  // the last is the top
    std::map<std::string, vk::Ref<Controller>> popupCache;
    vk::Ref<Controller> sceneController;

    void Popup(const std::string& name, vk::Data data = {});
    void Close(bool animate, std::function<void()> callback = {});
    void CloseAll();
    void Toast(const std::string& text);
    // Closes every popup, retires the scene controller and loads the scene in place of the current ones.
    void Scene(const std::string& sceneName);
    // The top popup's name, else the scene controller's, else "Empty".
    std::string Current() const;

    Controller* GetOrLoadPopup(const std::string& name);
    void HideToast();
    void OnSceneLoaded(vk::Scene* scene);

    void Awake() override;
    void OnDestroy() override;

    static constexpr float kToastFade = 0.15f;
    static constexpr float kToastHold = 1.0f;

  private:
    struct PendingHide {
        bool done = false;
        std::function<void()> finish;
    };
    // Ends a hide animation still running on that popup, as if it had finished.
    void FinishPendingHide(const std::string& name);

    bool inert_ = false;
    // Templates that made no controller: remembered as none, not loaded again.
    std::set<std::string> withoutController_;
    std::map<std::string, std::shared_ptr<PendingHide>> pendingHides_;
    vk::Sequence toastSequence_;
};

// The panel rises from below and leaves downwards; the background fades in step.
class BotToTopAnimation : public SceneAnimation {
  public:
    static constexpr float kShowDrop = 1000;
    static constexpr float kHideDrop = 5000;

    vk::Ref<vk::CanvasGroup> Background;
    vk::Ref<vk::CanvasGroup> Panel;
    float duration = 0.5f;
    float backgroundAlpha = 1;
    vk::Vec3 panelPosition;

    void Awake() override;
    void Show(std::function<void()> callback) override;
    void Hide(std::function<void()> callback) override;
    void Stop() override;
};

// The panel grows from nothing while it fades in; the background fades in step.
class ZoomAnimation : public SceneAnimation {
  public:
    vk::Ref<vk::CanvasGroup> Background;
    vk::Ref<vk::CanvasGroup> Panel;
    float duration = 0.25f;
    float backgroundAlpha = 1;
    float panelAlpha = 1;

    void Awake() override;
    void Show(std::function<void()> callback) override;
    void Hide(std::function<void()> callback) override;
    void Stop() override;
};

}  // namespace Tiny

// The rest of the game names the framework's classes without the namespace.
using Tiny::Controller;
using Tiny::PopupController;
