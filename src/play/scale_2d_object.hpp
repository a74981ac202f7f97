#pragma once
// Scales a decoration laid out for one screen shape to the screen's, once.
#include "platform/engine/object.hpp"

class Scale2DObject : public vk::Component {
  public:
    float referenceAspect = 0.4864865f;  // 1080 x 2220 portrait

    void Start() override;
};
