#pragma once
// Multicast events. Listeners are called in the order they joined; leaving
// removes the last matching listener; a raise works on a snapshot, so
// listeners may join or leave during it; a listener whose owner object is
// destroyed is never called.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/block_pool.hpp"
#include "platform/engine/object.hpp"

namespace vk {

using ListenerToken = std::uint64_t;

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A copy takes the listeners, not a raise that may be under way.
    Event(const Event& o) : listeners_(o.listeners_), nextToken_(o.nextToken_) {}
    Event& operator=(const Event& o) {
        listeners_ = o.listeners_;
        nextToken_ = o.nextToken_;
        return *this;
    }

    // A listener with no owner; leave it by its token.
    ListenerToken Join(Handler fn) { return Add(nullptr, {}, std::move(fn)); }

    // A listener that is skipped once owner is destroyed.
    ListenerToken Join(const Object* owner, Handler fn) { return Add(owner, {}, std::move(fn)); }

    // A member function: leave it with the same owner and function.
    template <class C>
    ListenerToken Join(C* owner, void (C::*method)(Args...)) {
        const Object* life = nullptr;
        if constexpr (std::is_base_of_v<Object, C>) life = owner;
        return Add(life, KeyOf(owner, method), [owner, method](Args... a) { (owner->*method)(a...); });
    }

    void Leave(ListenerToken token) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if ((*it)->token == token) {
                listeners_.erase(std::next(it).base());
                return;
            }
        }
    }

    template <class C>
    void Leave(C* owner, void (C::*method)(Args...)) {
        std::string key = KeyOf(owner, method);
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if ((*it)->key == key) {
                listeners_.erase(std::next(it).base());
                return;
            }
        }
    }

    // Every listener of this owner.
    void LeaveAll(const Object* owner) {
        std::erase_if(listeners_, [&](auto& l) { return l->ownerPtr == owner; });
    }

    void Raise(Args... args) const {
        if (listeners_.empty()) return;
        // The outermost raise snapshots into a kept buffer, so raising allocates nothing once warm;
        // a raise from inside a listener takes its own copy.
        std::vector<std::shared_ptr<Listener>> local;
        bool outer = !raising_;
        auto& snapshot = outer ? scratch_ : local;
        snapshot = listeners_;
        struct Done {
            const Event* e;
            bool outer;
            ~Done() {
                if (!outer) return;
                e->scratch_.clear();
                e->raising_ = false;
            }
        } done{this, outer};
        if (outer) raising_ = true;
        for (auto& l : snapshot) {
            if (l->hasOwner && !l->owner->alive) continue;
            l->fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    std::size_t Count() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }
    void Clear() { listeners_.clear(); }

  private:
    struct Listener {
        ListenerToken token;
        bool hasOwner;
        const Object* ownerPtr;
        std::shared_ptr<Life> owner;
        std::string key;
        Handler fn;
    };

    template <class C, class M>
    static std::string KeyOf(C* owner, M method) {
        std::string k(sizeof(owner) + sizeof(method), '\0');
        std::memcpy(k.data(), &owner, sizeof(owner));
        std::memcpy(k.data() + sizeof(owner), &method, sizeof(method));
        return k + typeid(C).name();
    }

    ListenerToken Add(const Object* owner, std::string key, Handler fn) {
        // Pooled: a widget that joins and leaves on every transition allocates nothing once warm.
        auto l = block_pool::MakeShared<Listener>();
        l->token = ++nextToken_;
        l->hasOwner = owner != nullptr;
        l->ownerPtr = owner;
        if (owner) l->owner = owner->life();
        l->key = std::move(key);
        l->fn = std::move(fn);
        ListenerToken token = l->token;
        listeners_.push_back(std::move(l));
        return token;
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    mutable std::vector<std::shared_ptr<Listener>> scratch_;
    mutable bool raising_ = false;
    ListenerToken nextToken_ = 0;
};

}  // namespace vk
