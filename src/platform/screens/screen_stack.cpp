/*
 * Keeps a stack of entries, each holding a loaded scene, its controller and its hide callback. A
 * request checks the name, counts itself as pending and starts an additive load; the load's
 * callback then updates the stack and runs the hooks. A replacement empties the stack first, while
 * a popup is pushed on top. An entry leaves the stack before its hide hooks run, so those hooks
 * see the state without it. The manager listens for unloaded scenes and the back key from Awake
 * until OnDestroy.
 */
#include "platform/screens/screen_stack.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/input/input.hpp"

namespace vk {
namespace {
Ref<ScreenManager> g_instance;

// Searches root by root and returns the first match. A scene without a controller gives null; its
// entry still stacks and its callbacks still run, only the controller hooks are skipped.
ScreenController* FindController(Scene* s) {
    for (GameObject* root : s->GetRootGameObjects())
        if (auto* c = root->GetComponentInChildren<ScreenController>(true)) return c;
    return nullptr;
}
}  // namespace

ScreenManager* ScreenManager::Instance() {
    return g_instance.get();
}

void ScreenManager::Awake() {
    if (g_instance && g_instance.get() != this)
        Log::Warn("A second screen manager takes over the screen stack");
    g_instance = this;
    DontDestroyOnLoad(gameObject());
    unloadToken_ = Engine::Get().scenes().sceneUnloaded.Join(this, [this](Scene* s) { OnSceneUnloaded(s); });
    backToken_ = Input::OnBackKey().Join(this, [this] { HandleBackKey(); });
}

void ScreenManager::Start() {
    OnStarted();
}

void ScreenManager::OnDestroy() {
    // The engine is looked up with Current and tested, since it may already be gone when this
    // runs.
    if (Engine* e = Engine::Current()) e->scenes().sceneUnloaded.Leave(unloadToken_);
    Input::OnBackKey().Leave(backToken_);
    // A manager that was taken over must not clear the pointer, which by then names its successor.
    if (g_instance.get() == this) g_instance.reset();
}

// ---------------------------------------------------------------- menu layer

void ScreenManager::LoadMenu(const std::string& sceneName) {
    // The flag is set at the request, not at the end of the load, so a second call is also refused
    // while the first load is still running.
    if (menuRequested_) {
        Log::Warn("The menu layer is already loaded: " + sceneName);
        return;
    }
    if (!SceneManager::IsRegistered(sceneName)) {
        Log::Error("Menu scene not found: " + sceneName);
        return;
    }
    menuRequested_ = true;
    // The callback runs later and tests this reference, so a manager destroyed in the meantime is
    // left alone.
    Ref<ScreenManager> self(this);
    Engine::Get().scenes().LoadScene(sceneName, LoadSceneMode::Additive, [self](Scene* s) {
        if (!self || !s) return;
        // Its objects move to the kept scene, so no scene change can take them.
        for (GameObject* root : s->GetRootGameObjects()) {
            self->menuRoots_.emplace_back(root);
            DontDestroyOnLoad(root);
            // HideMenu may have been called before the load finished; the roots then start hidden.
            if (!self->menuShown_) root->SetActive(false);
        }
        self->menuLoaded_ = true;
        Engine::Get().scenes().UnloadScene(s);
    });
}

void ScreenManager::SetMenuShown(bool shown) {
    // Stored even while there are no roots yet, because the load callback reads it.
    menuShown_ = shown;
    for (auto& r : menuRoots_)
        if (r) r->SetActive(shown);
}

// ---------------------------------------------------------------- screens

void ScreenManager::ReplaceScreen(const std::string& sceneName, Data data, std::function<void()> onActive,
                                  std::function<void()> onDeactive) {
    Load(sceneName, false, std::move(data), std::move(onActive), std::move(onDeactive));
}

void ScreenManager::OpenPopup(const std::string& sceneName, Data data, std::function<void()> onActive,
                              std::function<void()> onDeactive) {
    Load(sceneName, true, std::move(data), std::move(onActive), std::move(onDeactive));
}

void ScreenManager::Load(const std::string& sceneName, bool popup, Data data, std::function<void()> onActive,
                         std::function<void()> onDeactive) {
    // An unknown name leaves the current screen where it is.
    if (!SceneManager::IsRegistered(sceneName)) {
        Log::Error("Screen not found: " + sceneName);
        return;
    }
    // Raised before the load starts, so listeners run while the old screen is still on the stack.
    // Popups do not raise it.
    if (!popup) screenStartChange.Raise(sceneName);
    ++pending_;
    Ref<ScreenManager> self(this);
    Engine::Get().scenes().LoadScene(
        sceneName, LoadSceneMode::Additive,
        [self, sceneName, popup, data = std::move(data), onActive = std::move(onActive),
         onDeactive = std::move(onDeactive)](Scene* s) mutable {
            if (!self) return;
            // Counted down before Finish, so the hooks no longer see this load as pending, and a
            // load that gave no scene is counted off too.
            --self->pending_;
            self->Finish(s, sceneName, popup, data, onActive, std::move(onDeactive));
        });
}

void ScreenManager::Finish(Scene* scene, const std::string& name, bool popup, const Data& data,
                           const std::function<void()>& onActive, std::function<void()> onDeactive) {
    if (!scene) return;  // the scene manager has logged it
    SceneManager& sm = Engine::Get().scenes();
    if (!popup) {
        // Whatever the new screen replaces goes: popups from the top down, then the old screen.
        while (!stack_.empty()) {
            // Moved out and popped before Hide, because a hook may change the stack and a
            // reference into the vector could then dangle.
            Entry e = std::move(stack_.back());
            stack_.pop_back();
            Hide(e, true);
        }
        // A popup skips this and leaves the active scene as it was.
        sm.SetActiveScene(scene);
    }
    Entry e;
    e.name = name;
    e.scene = scene;
    e.controller = FindController(scene);
    e.popup = popup;
    e.onDeactive = std::move(onDeactive);
    // Pushed before the hooks, so topController already gives the new controller inside them. The
    // stack gets a copy; the local entry stays valid if a hook changes the stack.
    stack_.push_back(e);
    if (ScreenController* c = e.controller.get()) {
        c->screenName_ = name;
        c->OnHandOver(data);
    }
    Log::Info("screen: " + name);
    // Read through the reference again, since OnHandOver may have destroyed the controller.
    if (ScreenController* c = e.controller.get()) c->OnShown();
    if (onActive) onActive();
}

// Expects an entry already taken off the stack. Both hooks run before anything is destroyed, so
// they can still use the scene's objects.
void ScreenManager::Hide(Entry& e, bool immediately) {
    if (ScreenController* c = e.controller.get()) c->OnHidden();
    if (e.onDeactive) e.onDeactive();
    Engine& engine = Engine::Get();
    if (immediately)
        for (GameObject* root : e.scene->GetRootGameObjects()) engine.DestroyImmediate(root);
    engine.scenes().UnloadScene(e.scene);
}

void ScreenManager::Close(bool immediately, std::function<void()> onClosed) {
    // Tests the kind of the top entry, not the depth. When refused, onClosed is not called.
    if (stack_.empty() || !stack_.back().popup) {
        Log::Warn("Nothing to close: the last screen stays");
        return;
    }
    Entry e = std::move(stack_.back());
    stack_.pop_back();
    Hide(e, immediately);
    if (onClosed) onClosed();
}

void ScreenManager::HandleBackKey() {
    if (ScreenController* c = topController()) c->OnBackKey();
}

std::string ScreenManager::topName() const {
    return stack_.empty() ? std::string() : stack_.back().name;
}

// Null means either an empty stack or a top scene without a controller, so callers must test it.
ScreenController* ScreenManager::topController() const {
    return stack_.empty() ? nullptr : stack_.back().controller.get();
}

// Removes the entry wherever it sits in the stack. Scenes that went through Hide have been popped
// before and match nothing here.
void ScreenManager::OnSceneUnloaded(Scene* s) {
    // A scene someone else unloaded leaves the stack without hooks: its objects are already dead.
    std::erase_if(stack_, [s](const Entry& e) { return e.scene == s; });
}

}  // namespace vk
