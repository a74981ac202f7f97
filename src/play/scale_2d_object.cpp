#include "play/scale_2d_object.hpp"

#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"

void Scale2DObject::Start() {
    // The shape of the view it decorates: the board's, which need not be the window's.
    vk::Camera* cam = vk::Camera::main();
    float h = static_cast<float>(vk::Display::height());
    if (h <= 0 || referenceAspect <= 0) return;
    float aspect = cam ? cam->aspect() : static_cast<float>(vk::Display::width()) / h;
    float f = aspect / referenceAspect;
    transform().localScale = transform().localScale * f;
}
