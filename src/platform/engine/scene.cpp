/*
 * Builds scenes and template objects by running functions looked up by name, and takes scenes down
 * again. LoadScene and UnloadScene only queue requests, which ProcessPending carries out, unloads
 * first; LoadSceneNow and CreateScene act at once. The manager owns the scenes and each scene owns
 * its root objects, while the builders and factories sit in maps shared by the whole process.
 */
#include "platform/engine/scene.hpp"

#include <mutex>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {
namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser works whatever the initialisation order.
std::map<std::string, SceneBuilder>& builders() {
    static std::map<std::string, SceneBuilder> m;
    return m;
}
std::map<std::string, TemplateFactory>& factories() {
    static std::map<std::string, TemplateFactory> m;
    return m;
}
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    GetRootGameObjects(out);
    return out;
}

void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
    out.clear();
    // Dead objects can still sit in roots_, so the result may be shorter than rootCount().
    for (auto& r : roots_)
        if (r->IsAlive()) out.push_back(r.get());
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) { builders()[name] = std::move(builder); }
bool SceneManager::IsRegistered(const std::string& name) { return builders().count(name) != 0; }
void SceneManager::RegisterTemplate(const std::string& path, TemplateFactory factory) {
    factories()[path] = std::move(factory);
}
bool SceneManager::HasTemplate(const std::string& path) { return factories().count(path) != 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode, std::function<void(Scene*)> done) {
    pending_.push_back({name, mode, std::move(done), Engine::Get().frameCount()});
}

Scene* SceneManager::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    return scenes_.back().get();
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    // Looked up before anything is destroyed, so an unknown name leaves the current scenes as they
    // are.
    auto it = builders().find(name);
    if (it == builders().end()) {
        Log::Error("Scene '" + name + "' is not registered");
        return nullptr;
    }
    if (mode == LoadSceneMode::Single) {
        // The pointers are gathered first because DestroyScene erases from scenes_, which would
        // break a loop running over it.
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (!s->persistent_) old.push_back(s.get());
        for (Scene* s : old) DestroyScene(s);
    }
    Scene* scene = CreateScene(name);
    Scene* previousActive = active_;
    active_ = scene;  // objects the builder makes land here
    {
        // The inner block ends the batch while the new scene is still active, so objects made by
        // waking components land in it too, and sceneLoaded listeners come after that.
        ActivationBatch batch;
        it->second(*scene);
    }
    // With no previous active scene, an additive load leaves the new scene active.
    if (mode == LoadSceneMode::Additive && previousActive) active_ = previousActive;
    sceneLoaded.Raise(scene);
    return scene;
}

void SceneManager::UnloadScene(Scene* scene) {
    if (scene && !scene->persistent_) unloads_.push_back(scene);
}

void SceneManager::DestroyScene(Scene* s) {
    Engine& e = Engine::Get();
    // By index: a hook may make objects here while the scene goes; they go with it.
    for (std::size_t i = 0; i < s->roots_.size(); ++i) e.DestroyImmediate(s->roots_[i].get());
    for (auto& r : s->roots_) {
        r->SetSceneRecursive(nullptr);  // the scene goes now; the objects at the frame's end
        e.Bury(std::move(r));
    }
    s->roots_.clear();
    // Raised before the erase below, so listeners get a scene that still exists but has no roots
    // left.
    sceneUnloaded.Raise(s);
    if (active_ == s) active_ = nullptr;
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (it->get() == s) {
            scenes_.erase(it);
            break;
        }
    // The loop has no break, so the last non-persistent scene in the list becomes active; with
    // none left, active_ stays null.
    if (!active_) {
        for (auto& sc : scenes_)
            if (!sc->persistent_) active_ = sc.get();
    }
}

void SceneManager::ProcessPending() {
    if (!unloads_.empty()) {
        // Moved to a local list so that an unload requested by a hook during destruction goes into
        // the emptied queue for the next call.
        auto list = std::move(unloads_);
        unloads_.clear();
        for (Scene* s : list) {
            // A queued scene may already be gone, for instance when it was queued twice, so the
            // pointer is only compared with the existing scenes before use.
            for (auto& sc : scenes_)
                if (sc.get() == s) {
                    DestroyScene(s);
                    break;
                }
        }
    }
    long frame = Engine::Get().frameCount();
    std::vector<Pending> now, later;
    // A load requested in frame 7 is held back in frame 7 and can run from frame 8 on. Both lists
    // are settled before any builder runs, so requests made by builders or callbacks wait for a
    // later call.
    for (auto& p : pending_) (p.frame < frame ? now : later).push_back(std::move(p));
    pending_ = std::move(later);
    for (auto& p : now) {
        Scene* s = LoadSceneNow(p.name, p.mode);
        if (p.done) p.done(s);
    }
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    loadedScenes(out);
    return out;
}

void SceneManager::loadedScenes(std::vector<Scene*>& out) const {
    out.clear();
    for (auto& s : scenes_) out.push_back(s.get());
}

ActivationBatch::ActivationBatch() { Engine::Get().BeginBatch(); }
ActivationBatch::~ActivationBatch() { Engine::Get().EndBatch(); }

GameObject* Instantiate(const std::string& templatePath, GameObject* parent) {
    auto it = factories().find(templatePath);
    if (it == factories().end()) {
        Log::Error("Template not found: " + templatePath);
        return nullptr;
    }
    // "ui/Popup" gives "Popup". Without a slash, rfind returns npos and adding 1 wraps to 0, so
    // the whole path is the name.
    std::string name = templatePath.substr(templatePath.rfind('/') + 1);
    ActivationBatch batch;
    GameObject* go = CreateObject(name, parent);
    // This path is what lets the copying overload find the factory again.
    go->templatePath_ = templatePath;
    it->second(*go);
    return go;
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || !original->IsAlive()) return nullptr;
    if (original->templatePath().empty()) {
        Log::Error("Cannot copy an object that was not made from a template: " + original->name);
        return nullptr;
    }
    // Outlasts the batch inside the nested Instantiate, so the copy gets its name, transform and
    // active flag before its components wake.
    ActivationBatch batch;
    GameObject* go = Instantiate(original->templatePath(), parent);
    if (!go) return nullptr;
    go->name = original->name;
    // Beyond the fields set here the copy is as its factory made it; other changes made to the
    // original since then are not carried over.
    go->transform.localPosition = original->transform.localPosition;
    go->transform.localEulerAngles = original->transform.localEulerAngles;
    go->transform.localScale = original->transform.localScale;
    if (!original->activeSelf()) go->SetActive(false);
    return go;
}

}  // namespace vk
