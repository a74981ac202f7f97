/*
 * Keeps popups by name in a cache and a stack, and supplies the two animations that bring them on
 * and off. Popup loads or reuses an instance, first ends a hide still running on it, then pushes,
 * activates and shows it. Close pops the top name and runs one finishing step, either at once or
 * from the animation's callback. A pending record shared by both routes lets that step run once.
 * Scene changes empty the stack first, and OnSceneLoaded picks up the next scene's own controller.
 */
#include "ui/popup_controller.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/text.hpp"
#include "platform/tween/shortcuts_gui.hpp"

namespace Tiny {

// Close acts on the top of the stack, so the calling popup must be the top one for this to close
// it. Its own doAnimation flag decides whether the hide is animated.
void Controller::OnClose() {
    if (PopupController* popups = PopupController::Instance.get()) popups->Close(doAnimation);
}

// ---------------------------------------------------------------- PopupController

void PopupController::Awake() {
    if (Instance && Instance.get() != this) {
        // Marks a duplicate that did not join sceneLoaded, so its OnDestroy has nothing to undo.
        inert_ = true;
        vk::Destroy(gameObject());
        return;
    }
    auto& loaded = vk::Engine::Get().scenes().sceneLoaded;
    // Leaving before joining keeps a single subscription even if Awake runs again on the same
    // instance; two would activate the scene controller twice per load.
    loaded.Leave(this, &PopupController::OnSceneLoaded);
    loaded.Join(this, &PopupController::OnSceneLoaded);
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
    if (_toast) _toast->gameObject()->SetActive(false);
}

void PopupController::OnDestroy() {
    if (inert_) return;
    // The engine may already be gone at shutdown, hence Current() with a check rather than Get().
    if (vk::Engine* engine = vk::Engine::Current())
        engine->scenes().sceneLoaded.Leave(this, &PopupController::OnSceneLoaded);
}

Controller* PopupController::GetOrLoadPopup(const std::string& name) {
    if (auto it = popupCache.find(name); it != popupCache.end()) {
        // A null entry has two meanings. If the name is in withoutController_, the template has no
        // Controller and null is the lasting answer; otherwise the popup object was destroyed and
        // must be made anew.
        if (it->second || withoutController_.count(name)) {
            vk::Log::Info("load popup: " + name);
            return it->second.get();
        }
        popupCache.erase(it);  // destroyed since: load it again
    }
    // With the default resourcesPath, "Setting" becomes "Popups/Setting"; an empty resourcesPath
    // uses the bare name. The cache is keyed by the bare name, not by this path.
    std::string path = resourcesPath.empty() ? name : resourcesPath + "/" + name;
    if (!vk::SceneManager::HasTemplate(path)) {
        vk::Log::Error("Cannot load popup: " + path);
        return nullptr;
    }
    vk::GameObject* go = vk::Instantiate(path, _root.get());
    if (!go) {
        vk::Log::Error("Cannot load popup: " + path);
        return nullptr;
    }
    Controller* popup = go->GetComponent<Controller>();
    // Without this note, each later request would instantiate another copy of the template.
    if (!popup) withoutController_.insert(name);
    popupCache[name] = popup;
    vk::Log::Info("new popup: " + path);
    return popup;
}

void PopupController::FinishPendingHide(const std::string& name) {
    auto it = pendingHides_.find(name);
    if (it == pendingHides_.end()) return;
    // The local pointer keeps the record alive after its map entry is erased, since finish is
    // still to be called from it.
    std::shared_ptr<PendingHide> pending = it->second;
    pendingHides_.erase(it);
    if (pending->done) return;
    // Set before Stop and finish, so a late animation callback sees it and returns instead of
    // finishing the hide a second time.
    pending->done = true;
    if (Controller* popup = popupCache[name].get())
        if (popup->SceneAnimation) popup->SceneAnimation->Stop();
    // Runs after Stop has restored the resting look, and deactivates the popup. Popup then
    // activates it again, so its hooks see a complete hide followed by a fresh show.
    if (pending->finish) pending->finish();
}

void PopupController::Popup(const std::string& name, vk::Data data) {
    Controller* popup = GetOrLoadPopup(name);
    if (!popup) {
        vk::Log::Error("cannot load new popup!");
        return;
    }
    // A hide still running would deactivate the popup we are about to show.
    FinishPendingHide(name);
    popupStack.push_back(name);
    popup->gameObject()->SetActive(true);
    popup->OnActived(data);
    if (popup->doAnimation && popup->SceneAnimation) {
        // The callback may fire after the popup was destroyed, so it holds a checked reference
        // instead of the raw pointer.
        vk::Ref<Controller> ref = popup;
        popup->SceneAnimation->Show([ref, data] {
            if (ref) ref->OnShown(data);
        });
    } else {
        popup->OnShown(data);
    }
}

// With nothing open, the callback still runs at once, so a caller can rely on it to continue.
void PopupController::Close(bool animate, std::function<void()> callback) {
    if (popupStack.empty()) {
        if (callback) callback();
        return;
    }
    std::string name = popupStack.back();
    // Popped before any hook runs, so Current() and a nested Close called from OnHidden already
    // see the popup underneath.
    popupStack.pop_back();
    vk::Ref<Controller> popup = popupCache[name];
    // Shared by the immediate and animated routes. If the popup has been destroyed meanwhile its
    // hooks are skipped, but the caller's callback still runs.
    auto finish = [popup, callback] {
        if (Controller* p = popup.get()) {
            p->OnHidden();
            p->gameObject()->SetActive(false);
            p->OnDeactived();
        }
        if (callback) callback();
    };
    if (animate && popup && popup->SceneAnimation) {
        auto pending = std::make_shared<PendingHide>();
        pending->finish = finish;
        // Recorded before Hide is called, because the base SceneAnimation calls back at once and
        // the callback looks for this entry.
        pendingHides_[name] = pending;
        vk::Ref<PopupController> self = this;
        popup->SceneAnimation->Hide([self, name, pending] {
            if (pending->done) return;
            pending->done = true;
            if (PopupController* c = self.get()) {
                auto it = c->pendingHides_.find(name);
                // A later hide of the same popup may have replaced the entry, so the record is
                // erased only if it is this one.
                if (it != c->pendingHides_.end() && it->second == pending) c->pendingHides_.erase(it);
            }
            pending->finish();
        });
        return;
    }
    finish();
}

// Unanimated closes finish before the next begins. A popup whose hide animation is already running
// has left the stack and is not touched.
void PopupController::CloseAll() {
    while (!popupStack.empty()) Close(false);
}

void PopupController::Toast(const std::string& text) {
    // The active object doubles as the busy flag: a toast requested while another is up is
    // dropped, not queued. With the present constants one lasts 0.15 + 1.0 + 0.15 = 1.3 seconds.
    if (!_toast || !_toastText || _toast->gameObject()->activeSelf()) return;
    vk::Tweens::Kill(_toast.get(), false);
    toastSequence_.Kill(false);
    _toast->alpha = 0;
    _toast->gameObject()->SetActive(true);
    _toastText->text = text;
    vk::Ref<PopupController> self = this;
    toastSequence_ = vk::Tweens::MakeSequence();
    toastSequence_.Append(vk::Tweens::Fade(*_toast, 1, kToastFade))
        .AppendInterval(kToastHold)
        .Append(vk::Tweens::Fade(*_toast, 0, kToastFade));
    toastSequence_.SetTarget(_toast.get()).OnComplete([self] {
        if (self) self->HideToast();
    });
}

void PopupController::HideToast() {
    if (_toast) _toast->gameObject()->SetActive(false);
}

void PopupController::Scene(const std::string& sceneName) {
    CloseAll();
    if (Controller* c = sceneController.get()) {
        c->OnHidden();
        c->OnDeactived();
    }
    // Cleared before the load, so a controller set by OnSceneLoaded is not wiped afterwards, and
    // Current() stops naming the retired one.
    sceneController.reset();
    vk::Engine::Get().scenes().LoadScene(sceneName, vk::LoadSceneMode::Single);
}

std::string PopupController::Current() const {
    if (!popupStack.empty()) return popupStack.back();
    if (Controller* c = sceneController.get()) return c->SceneName();
    return "Empty";
}

// Takes the first root object that has a Controller and ignores later ones. Scene controllers get
// no data and no show animation, so OnShown follows OnActived directly.
void PopupController::OnSceneLoaded(vk::Scene* scene) {
    if (!scene) return;
    for (vk::GameObject* root : scene->GetRootGameObjects()) {
        if (Controller* c = root->GetComponent<Controller>()) {
            sceneController = c;
            c->OnActived({});
            c->OnShown({});
            return;
        }
    }
}

// ---------------------------------------------------------------- animations

namespace {
// Works on its own copy, so the stored resting position passed in stays unchanged.
vk::Vec3 WithY(vk::Vec3 v, float y) {
    v.y = y;
    return v;
}

// Fades the backdrop from one alpha to another. False, with the callback run
// at once, when there is no panel to animate.
bool FadeBackdrop(const vk::Ref<vk::CanvasGroup>& background, float from, float to, float duration,
                  const vk::Ref<vk::CanvasGroup>& panel, std::function<void()>& callback) {
    if (background) {
        background->alpha = from;
        vk::Tweens::Fade(*background, to, duration).SetUpdate(true);
    }
    // On true the callback is left untouched for the caller to attach to its panel tween; on false
    // it has already run and the caller must return.
    if (panel) return true;
    if (callback) callback();
    return false;
}

// Back to the resting look, with no tween left running.
void RestBackdrop(const vk::Ref<vk::CanvasGroup>& background, float alpha) {
    if (!background) return;
    vk::Tweens::Kill(background.get());
    background->alpha = alpha;
}
}  // namespace

// Captures the resting look, which Show, Hide and Stop all work from. It has to be read before the
// first animation moves the panel or changes the alpha.
void BotToTopAnimation::Awake() {
    if (Panel) panelPosition = Panel->transform().localPosition;
    if (Background) backgroundAlpha = Background->alpha;
}

void BotToTopAnimation::Show(std::function<void()> callback) {
    if (!FadeBackdrop(Background, 0, backgroundAlpha, duration, Panel, callback)) return;
    vk::Transform& t = Panel->transform();
    // A panel resting at y = 200 starts at -800 and rises back to 200; x and z keep their resting
    // values.
    t.localPosition = WithY(panelPosition, panelPosition.y - kShowDrop);
    vk::Tween move =
        vk::Tweens::LocalMoveY(t, panelPosition.y, duration).SetEase(vk::Ease::OutBack).SetUpdate(true);
    if (callback) move.OnComplete(std::move(callback));
}

void BotToTopAnimation::Hide(std::function<void()> callback) {
    if (!FadeBackdrop(Background, backgroundAlpha, 0, duration, Panel, callback)) return;
    vk::Transform& t = Panel->transform();
    // Starts from rest rather than from the current spot, so the travel is the same 5000 units
    // each time.
    t.localPosition = panelPosition;
    vk::Tween move = vk::Tweens::LocalMoveY(t, panelPosition.y - kHideDrop, duration)
                         .SetEase(vk::Ease::InSine)
                         .SetUpdate(true);
    if (callback) move.OnComplete(std::move(callback));
}

void BotToTopAnimation::Stop() {
    RestBackdrop(Background, backgroundAlpha);
    if (Panel) {
        // The move tween runs on the transform, not on the CanvasGroup, so it is killed through
        // the transform before the position is reset.
        vk::Tweens::Kill(&Panel->transform());
        Panel->transform().localPosition = panelPosition;
    }
}

// Only the alphas are captured; the resting scale is taken to be 1 on each axis.
void ZoomAnimation::Awake() {
    if (Background) backgroundAlpha = Background->alpha;
    if (Panel) panelAlpha = Panel->alpha;
}

void ZoomAnimation::Show(std::function<void()> callback) {
    if (!FadeBackdrop(Background, 0, backgroundAlpha, duration, Panel, callback)) return;
    vk::Transform& t = Panel->transform();
    t.localScale = vk::Vec3{0, 0, 0};
    vk::Tweens::Scale(t, vk::Vec3{1, 1, 1}, 0.8f * duration).SetEase(vk::Ease::OutBack).SetUpdate(true);
    Panel->alpha = 0;
    vk::Tween fade = vk::Tweens::Fade(*Panel, panelAlpha, duration).SetUpdate(true);
    // The callback rides on the fade because it outlasts the scaling: 0.25 against 0.2 seconds at
    // the default duration.
    if (callback) fade.OnComplete(std::move(callback));
}

void ZoomAnimation::Hide(std::function<void()> callback) {
    if (!FadeBackdrop(Background, backgroundAlpha, 0, duration, Panel, callback)) return;
    vk::Transform& t = Panel->transform();
    t.localScale = vk::Vec3{1, 1, 1};
    vk::Tweens::Scale(t, vk::Vec3{0, 0, 0}, 0.8f * duration).SetEase(vk::Ease::InBack).SetUpdate(true);
    Panel->alpha = panelAlpha;
    vk::Tween fade = vk::Tweens::Fade(*Panel, 0, duration).SetUpdate(true);
    // Again tied to the longer tween, so Close's finishing step deactivates the popup after the
    // panel has both shrunk and faded.
    if (callback) fade.OnComplete(std::move(callback));
}

void ZoomAnimation::Stop() {
    RestBackdrop(Background, backgroundAlpha);
    if (Panel) {
        // Scale and fade run on different targets, the transform and the CanvasGroup, so each
        // needs its own kill; a survivor would overwrite the values restored below.
        vk::Tweens::Kill(&Panel->transform());
        vk::Tweens::Kill(Panel.get());
        Panel->transform().localScale = vk::Vec3{1, 1, 1};
        Panel->alpha = panelAlpha;
    }
}

}  // namespace Tiny
