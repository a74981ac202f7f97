#pragma once
// The screen stack: every screen is a scene built by name. One screen is
// shown at a time, scene popups stack over it, and a menu layer (a scene kept
// across screen changes) can be shown or hidden over everything. The back
// key goes to the top screen or popup. Each screen or popup shown logs one
// line, "screen: <name>".
//
// Loads go through the scene manager, so a change completes at the end of a
// later frame; the data handed with it reaches the new screen's controller
// before the screen counts as shown.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/any.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

namespace vk {

class Scene;

// On a root object of a screen's scene (or below one): the stack's hooks.
class ScreenController : public Component {
  public:
    // The data given with the change, before the screen is shown.
    virtual void OnHandOver(const Data& /*data*/) {}
    virtual void OnShown() {}
    // Just before the screen's scene goes.
    virtual void OnHidden() {}
    virtual void OnBackKey() {}
    // The scene name this screen was opened by.
    const std::string& screenName() const { return screenName_; }

  private:
    friend class ScreenManager;
    std::string screenName_;
};

// The game subclasses it; its creation step and start hook are virtual.
class ScreenManager : public Component {
  public:
    // The latest live manager.
    static ScreenManager* Instance();

    // Set by a subclass before it runs this class's creation step.
    std::string loadingSceneName;

    // Raised when a change to a screen starts, with the screen's name.
    Event<std::string> screenStartChange;

    // Creation step: becomes the instance and lives across scene changes.
    void Awake() override;
    // Set-up, then OnStarted.
    void Start() override;
    void OnDestroy() override;
    // The start hook, after the manager's own set-up.
    virtual void OnStarted() {}

    // Loads the menu layer; it lives across every screen change.
    void LoadMenu(const std::string& sceneName);
    void ShowMenu() { SetMenuShown(true); }
    void HideMenu() { SetMenuShown(false); }
    bool menuShown() const { return menuShown_; }
    bool menuLoaded() const { return menuLoaded_; }

    // Replaces the top screen (closing any popups over it). onActive runs once
    // the new screen is shown; onDeactive when it is later hidden.
    void ReplaceScreen(const std::string& sceneName, Data data = {}, std::function<void()> onActive = {},
                       std::function<void()> onDeactive = {});
    // Opens a scene as a popup over the top.
    void OpenPopup(const std::string& sceneName, Data data = {}, std::function<void()> onActive = {},
                   std::function<void()> onDeactive = {});
    // Closes the top popup; the last screen is never closed. Immediately: its
    // objects die now rather than at the end of the frame.
    void Close(bool immediately = false, std::function<void()> onClosed = {});

    // The back key (the input layer's back-key event calls it): reaches the top screen's controller.
    void HandleBackKey();

    // The top's scene name, empty when nothing is shown.
    std::string topName() const;
    ScreenController* topController() const;
    int depth() const { return static_cast<int>(stack_.size()); }
    // Changes asked for and not yet loaded.
    int pendingLoads() const { return pending_; }

  private:
    struct Entry {
        std::string name;
        Scene* scene = nullptr;
        Ref<ScreenController> controller;
        bool popup = false;
        std::function<void()> onDeactive;
    };
    void Load(const std::string& sceneName, bool popup, Data data, std::function<void()> onActive,
              std::function<void()> onDeactive);
    void Finish(Scene* scene, const std::string& name, bool popup, const Data& data,
                const std::function<void()>& onActive, std::function<void()> onDeactive);
    void Hide(Entry& e, bool immediately);
    void SetMenuShown(bool shown);
    void OnSceneUnloaded(Scene* s);

    std::vector<Entry> stack_;
    std::vector<Ref<GameObject>> menuRoots_;
    bool menuShown_ = true;
    bool menuLoaded_ = false;
    bool menuRequested_ = false;
    int pending_ = 0;
    ListenerToken unloadToken_ = 0;
    ListenerToken backToken_ = 0;
};

}  // namespace vk
