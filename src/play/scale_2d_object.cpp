#include "play/scale_2d_object.hpp"

#include "platform/render/display.hpp"

void Scale2DObject::Start() {
    float w = static_cast<float>(vk::Display::width());
    float h = static_cast<float>(vk::Display::height());
    if (h <= 0 || referenceAspect <= 0) return;
    float f = (w / h) / referenceAspect;
    transform().localScale = transform().localScale * f;
}
