/*
 * Runs a screen change as up to three steps: fade the layer in, replace the screen through the
 * manager, fade the layer out. ChangeScreen records the target in changingTo_ and refuses repeats,
 * Replace hands over to the manager, and the manager's callback settles currentScene. Callbacks
 * that may outlive the component hold a Ref to it and test it first. Separately, JoinManager links
 * the manager's start event to OnSceneChange.
 */
#include "core/screen_transition.hpp"

#include "platform/engine/log.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/screens/screen_stack.hpp"
#include "platform/tween/tween.hpp"

namespace {
// Used for both the fade in and the fade out of a smooth change.
constexpr float kFade = 0.2f;
}

void ScreenTransition::Awake() { Instance = this; }

void ScreenTransition::OnEnable() { JoinManager(); }

// The manager may be made after this service (the first scene makes it
// last): the join is tried again before each change and at the first frame.
void ScreenTransition::JoinManager() {
    vk::ScreenManager* m = vk::ScreenManager::Instance();
    // Nothing to do without a manager, or when already joined to this one. A different manager
    // gets a new join, after the old one is left, so that two managers do not both report.
    if (!m || (startToken_ && joined_.get() == m)) return;
    if (vk::ScreenManager* old = joined_.get()) old->screenStartChange.Leave(startToken_);
    startToken_ = m->screenStartChange.Join(this, [this](std::string name) { OnScreenStartChanged(name); });
    joined_ = m;
}

void ScreenTransition::Start() { JoinManager(); }

void ScreenTransition::OnDisable() {
    if (vk::ScreenManager* m = joined_.get()) m->screenStartChange.Leave(startToken_);
    // With the token at 0 and the reference empty, the next OnEnable joins afresh.
    startToken_ = 0;
    joined_.reset();
}

void ScreenTransition::OnScreenStartChanged(std::string sceneName) {
    if (!OnSceneChange.empty()) OnSceneChange.Raise(sceneName);
}

void ScreenTransition::ChangeScreen(const std::string& sceneName, bool smooth, std::function<void()> onComplete,
                                    vk::Data data) {
    // The current screen, or one a change is already under way to: a double
    // press must not load a screen twice.
    if (currentScene == sceneName || changingTo_ == sceneName) {
        vk::Log::Warn("Scene is ready");
        return;
    }
    // Set before the fade starts, so a second press during the fade is already refused.
    changingTo_ = sceneName;
    if (!smooth) {
        Replace(sceneName, std::move(onComplete), std::move(data), false);
        return;
    }
    vk::Ref<ScreenTransition> self = this;
    SmoothTransition(
        true,
        [self, sceneName, onComplete = std::move(onComplete), data = std::move(data)]() mutable {
            if (self) self->Replace(sceneName, std::move(onComplete), std::move(data), true);
        },
        kFade);
}

void ScreenTransition::Replace(const std::string& sceneName, std::function<void()> onComplete, vk::Data data,
                               bool fadeOut) {
    JoinManager();
    auto* manager = vk::ScreenManager::Instance();
    if (!manager) {
        vk::Log::Error("ChangeScreen: no screen manager for " + sceneName);
        // Lets the same name be asked for again after the failure, but leaves the mark of a newer
        // change to another screen.
        if (changingTo_ == sceneName) changingTo_.clear();
        return;
    }
    vk::Ref<ScreenTransition> self = this;
    manager->ReplaceScreen(sceneName, std::move(data), [self, sceneName, onComplete = std::move(onComplete), fadeOut] {
        // Runs while currentScene still holds the previous name. The callback might also destroy
        // this component, so self is tested only afterwards.
        if (onComplete) onComplete();
        if (!self) return;
        self->currentScene = sceneName;
        // If "Result" was asked for while "Menu" was loading, the end of "Menu" must not clear the
        // mark for "Result".
        if (self->changingTo_ == sceneName) self->changingTo_.clear();
        if (fadeOut) self->SmoothTransition(false, nullptr, kFade);
    });
}

void ScreenTransition::SmoothTransition(bool fadeIn, std::function<void()> onComplete, float duration) {
    // Without a fade layer the callback runs at once, so a smooth change still goes through.
    if (!transitionGroup) {
        if (onComplete) onComplete();
        return;
    }
    // The tween is bound to the group, so it stops if the group goes first.
    vk::CanvasGroup* group = transitionGroup.get();
    // Stops a fade still running on this group, or two tweens would write alpha against each
    // other. The new one starts from the alpha reached so far.
    vk::Tweens::Kill(group, false);
    vk::Tweens::To(
        group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, fadeIn ? 1.f : 0.f,
        duration)
        .OnComplete([onComplete = std::move(onComplete)] {
            if (onComplete) onComplete();
        });
}

// Like the three calls below, does nothing when there is no manager.
void ScreenTransition::OpenPopUp(const std::string& name, vk::Data data) {
    if (auto* m = vk::ScreenManager::Instance()) m->OpenPopup(name, std::move(data));
}

void ScreenTransition::ClosePopUp() {
    if (auto* m = vk::ScreenManager::Instance()) m->Close(false);
}

void ScreenTransition::ShowMenu() {
    if (auto* m = vk::ScreenManager::Instance()) m->ShowMenu();
}

void ScreenTransition::HideMenu() {
    if (auto* m = vk::ScreenManager::Instance()) m->HideMenu();
}
