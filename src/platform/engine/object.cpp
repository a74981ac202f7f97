/*
 * Keeps the scene tree: transforms are combined along the parent chain, ownership moves between
 * parents and scenes, and activation spreads down to components. A placed object is owned by one
 * list, either its parent's children_ or its scene's roots_, and parent_ and scene_ must agree
 * with that list. SetParent, SetActive and CreateObject finish in UpdateActiveInHierarchy, which
 * runs OnDisable itself and leaves waking to the engine. Hooks can call back into these methods,
 * so flags and links are written before a hook runs.
 */
#include "platform/engine/object.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {

// Handles share the Life block, which outlives the object, so a Ref can still read the flag and
// give null.
Object::~Object() { life_->alive = false; }

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const {
    return owner_ && owner_->parent() ? &owner_->parent()->transform : nullptr;
}

Mat2D Transform::WorldMatrix() const {
    Mat2D m = LocalMatrix();
    // Each ancestor multiplies on the left, so the object's own map applies first and the root's
    // last.
    for (GameObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent())
        m = p->transform.LocalMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Mat2D m = WorldMatrix();
    // Depth is outside the 2D matrix: z values are simply added up, untouched by any ancestor's
    // scale or rotation.
    float z = localPosition.z;
    for (GameObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent())
        z += p->transform.localPosition.z;
    return {m.tx, m.ty, z};
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    // The parent's inverse turns the world point into the parent's space, where localPosition is
    // measured. A parent with a zero scale only has its translation undone.
    Vec2 local = p->WorldMatrix().Inverse().Apply(world.xy());
    localPosition = {local.x, local.y, world.z - p->position().z};
}

// Multiplies axis by axis and ignores rotation, so it is not exact when a rotated object sits
// under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent()) {
        s.x *= p->transform.localScale.x;
        s.y *= p->transform.localScale.y;
        s.z *= p->transform.localScale.z;
    }
    return s;
}

float Transform::worldRotationZ() const {
    float r = localEulerAngles.z;
    for (GameObject* p = owner_ ? owner_->parent() : nullptr; p; p = p->parent())
        r += p->transform.localEulerAngles.z;
    return r;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec2 local = WorldMatrix().Inverse().Apply(world.xy());
    return {local.x, local.y, world.z - position().z};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec2 w = WorldMatrix().Apply(local.xy());
    return {w.x, w.y, local.z + position().z};
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }

// The explicit clears set the order. Left to the members' own destruction, components_ would go
// first because it is declared last.
GameObject::~GameObject() {
    // Children first, then components: a component may look at its children while it dies.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}


int GameObject::GetSiblingIndex() const {
    // Siblings are the parent's children or, for a root, the scene's roots. An object with neither
    // reports 0.
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list || list->empty()) return;
    int from = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == index) return;
    auto self = std::move((*list)[from]);
    list->erase(list->begin() + from);
    // The index is the final place, counted after the removal. Moving A to 2 in A B C D leaves B C
    // D, then gives B C A D.
    list->insert(list->begin() + index, std::move(self));
}

// The large index is clamped to the last place.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        // The first living child with the name wins, active or not, and there is no backtracking:
        // for "A/B" with two children named A, only the first is searched for B.
        for (auto& ch : cur->children_)
            if (ch->IsAlive() && ch->name == part) {
                next = ch.get();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& ch : children_) ch->SetSceneRecursive(s);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Walking up from the new parent and meeting this object means it would become its own
    // ancestor, and every parent walk would loop forever.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("SetParent: an object cannot become a child of itself: " + name);
            return;
        }
    }
    // Taken before the move, because all three are worked out through the old ancestors.
    float worldRot = transform.worldRotationZ();
    Vec3 worldScale = transform.lossyScale();
    Vec3 worldPos = transform.position();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> self;
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (list) {
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                list->erase(it);
                break;
            }
    }
    // With no parent or scene list holding it, there is no owning pointer to hand over, so nothing
    // is changed.
    if (!self) {
        Log::Error("SetParent: object is not in a scene: " + name);
        return;
    }
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else if (targetScene) {
        targetScene->roots_.push_back(std::move(self));
    }
    SetSceneRecursive(targetScene);

    if (worldPositionStays) {
        transform.SetPosition(worldPos);
        Transform* p = transform.parent();
        float pr = p ? p->worldRotationZ() : 0;
        Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
        transform.localEulerAngles.z = worldRot - pr;
        // World scale 2 under a parent of scale 4 gives local scale 0.5. A zero parent scale
        // cannot be divided out, so the world value is kept.
        transform.localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    // Comes last because it can run hooks, which then see the new parent, scene and transform.
    UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : targetScene != nullptr);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes; it takes effect once the parent becomes
    // active.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
    UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && scene_ != nullptr && IsAlive();
    // Stops here when nothing changes, so hooks run only on a real transition and the subtree is
    // not walked again.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine* e = Engine::Current();
    if (now) {
        // Indexed, with the size read each time, because a hook may add components and reallocate
        // the vector.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (!c->IsAlive() || !e) continue;
            if (e->batching())
                e->QueueWake(c);
            else
                e->Wake(c);
            if (!activeInHierarchy_) return;  // a hook turned us off again
        }
        // Passes the current flag rather than true: if one child's hook turns this object off, the
        // remaining children are not switched on.
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    } else {
        if (e) e->StopRoutinesOfObject(this);
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            // Only components whose OnEnable ran get OnDisable. Clearing the flag first keeps a
            // nested call from running it twice.
            if (c->IsAlive() && c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
    }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before the engine sees the component, so its hooks can already reach their object.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    Engine* e = Engine::Current();
    if (!e) return;
    e->Register(raw);
    if (activeInHierarchy_) {
        if (e->batching())
            e->QueueWake(raw);
        else
            e->Wake(raw);
    }
}

GameObject* GameObject::Find(const std::string& name) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    std::string first = name, rest;
    if (auto slash = name.find('/'); slash != std::string::npos) {
        first = name.substr(0, slash);
        rest = name.substr(slash + 1);
    }
    for (Scene* s : e->scenes().loadedScenes()) {
        // The first part of the name is matched against active roots only. For "Panel/Button", a
        // root Panel without an active Button is passed over and the search goes on to later roots
        // and scenes.
        for (GameObject* root : s->GetRootGameObjects()) {
            if (!root->activeInHierarchy()) continue;
            if (root->name == first) {
                if (rest.empty()) return root;
                if (GameObject* g = root->FindChild(rest); g && g->activeInHierarchy()) return g;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!IsAlive() || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    // Before waking, only the flag is stored.
    if (!awoken_) return;
    if (e && !enabledCalled_) {
        // Set before the hook, so an OnEnable that disables its own component still gets the
        // matching OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!e && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return Engine::Get().StartRoutine(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllCoroutines() {
    if (Engine* e = Engine::Current()) e->StopRoutinesOf(this);
}

DelayHandle Component::Invoke(float seconds, std::function<void()> fn, bool unscaled) {
    return Engine::Get().Delay(this, seconds, std::move(fn), unscaled);
}

// ---------------------------------------------------------------- free functions

GameObject* CreateObject(const std::string& name, GameObject* parent) {
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    if (parent) {
        // Linked directly rather than through SetParent: a new object has no world pose to keep
        // and starts at its parent's origin.
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(go));
        raw->UpdateActiveInHierarchy(parent->activeInHierarchy_);
        return raw;
    }
    Engine& e = Engine::Get();
    Scene* s = e.scenes().activeScene();
    // The first root object made without an active scene brings its own scene into being.
    if (!s) {
        s = e.scenes().CreateScene("Main");
        e.scenes().SetActiveScene(s);
    }
    raw->scene_ = s;
    s->roots_.push_back(std::move(go));
    raw->UpdateActiveInHierarchy(true);
    return raw;
}

void Destroy(Object* target) {
    if (target)
        if (Engine* e = Engine::Current()) e->Destroy(target);
}

void DestroyImmediate(Object* target) {
    if (target)
        if (Engine* e = Engine::Current()) e->DestroyImmediate(target);
}

void DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    while (go->parent()) go = go->parent();
    Engine& e = Engine::Get();
    Scene* from = go->scene();
    Scene* to = e.scenes().persistentScene();
    // Nothing to move for an object in no scene or already in the persistent one.
    if (!from || from == to) return;
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == go) {
            auto self = std::move(*it);
            roots.erase(it);
            to->roots_.push_back(std::move(self));
            break;
        }
    }
    // Activation is left alone, so the move runs no OnEnable or OnDisable.
    go->SetSceneRecursive(to);
}

}  // namespace vk
