#pragma once
// The menu layer's frame. Start-up waits for its ready flag.
#include "platform/engine/object.hpp"

class MenuScreen : public vk::Component {
public:
    static inline bool loaded = false;  // set when the menu layer is first enabled
    void OnEnable() override { loaded = true; }
};
