#pragma once
// The in-game star and crown bar (being filled in).
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

class GUIStartInGame : public vk::Component {
  public:
    // The new level when it rises: 1-3 stars, 4-6 crowns.
    static inline vk::Event<int> OnStarChange;
};
