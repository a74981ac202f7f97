#pragma once
// Turns its object about z at a constant rate.
#include "platform/engine/object.hpp"

class Rotator : public vk::Component {
  public:
    float speed = 0;  // degrees per second

    void Update() override;
};
