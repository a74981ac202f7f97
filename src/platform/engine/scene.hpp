#pragma once
// Scenes built by registered builder functions, and templates made by
// registered factories. Objects a builder or factory creates are woken
// (Awake, OnEnable) only after it returns, so fields it sets are in place.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

namespace vk {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Into out (emptied first), so a caller every frame can keep its buffer.
    void GetRootGameObjects(std::vector<GameObject*>& out) const;
    bool persistent() const { return persistent_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;
    friend GameObject* CreateObject(const std::string&, GameObject*);
    friend void DontDestroyOnLoad(GameObject*);
    std::string name_;
    bool persistent_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Scene&)>;
// Fills root, an object already named after the template's last path part.
using TemplateFactory = std::function<void(GameObject& root)>;

class SceneManager {
public:
    // Registries are global: builders are registered once per process.
    static void Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    static void RegisterTemplate(const std::string& path, TemplateFactory factory);
    static bool HasTemplate(const std::string& path);

    // Loads at the end of this frame; done gets the new scene, or null if no
    // builder has that name (logged).
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single,
                   std::function<void(Scene*)> done = {});
    // Loads now (start-up, tests).
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(Scene* scene);  // at the end of the frame
    // An empty scene, made now.
    Scene* CreateScene(const std::string& name);

    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* s) { active_ = s; }
    Scene* persistentScene() const { return persistent_; }
    Scene* GetSceneByName(const std::string& name) const;
    std::vector<Scene*> loadedScenes() const;
    void loadedScenes(std::vector<Scene*>& out) const;  // out emptied first
    bool IsLoading() const { return !pending_.empty(); }

    // After a scene's objects are woken.
    Event<Scene*> sceneLoaded;
    Event<Scene*> sceneUnloaded;

private:
    friend class Engine;
    friend GameObject* Instantiate(const std::string&, GameObject*);
    struct Pending {
        std::string name;
        LoadSceneMode mode;
        std::function<void(Scene*)> done;
        long frame;  // requested in this frame; done at the end of a later one
    };
    void ProcessPending();
    void DestroyScene(Scene* s);
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<Pending> pending_;
    std::vector<Scene*> unloads_;
};

// Makes an object from a template (null and an error line if none has that
// path). Under parent, else at the root of the active scene.
GameObject* Instantiate(const std::string& templatePath, GameObject* parent = nullptr);
// A copy of a live object made from a template: the factory runs again and
// the copy takes the original's name, transform and active flag.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);

// While alive, components added anywhere are woken only when it ends.
class ActivationBatch {
public:
    ActivationBatch();
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;
};

}  // namespace vk
