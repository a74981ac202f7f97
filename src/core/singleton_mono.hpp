#pragma once
// Base of the services that exist once and outlive scene changes. The first
// copy wins; a later copy destroys its own object at its creation step.
#include "platform/engine/object.hpp"

template <class T>
class SingletonMono : public vk::Component {
public:
    static inline vk::Ref<T> instance;
    static T* Instance() { return instance.get(); }

    void Awake() override { Claim(); }

protected:
    // The creation step. False when this copy lost: its object is already
    // destroyed and an override must stop at once.
    bool Claim() {
        if (T* live = instance.get(); live && live != static_cast<T*>(this)) {
            vk::DestroyImmediate(gameObject());
            return false;
        }
        instance = static_cast<T*>(this);
        vk::DontDestroyOnLoad(gameObject());
        return true;
    }
};
