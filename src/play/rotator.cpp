#include "play/rotator.hpp"

#include "platform/engine/time.hpp"

void Rotator::Update() {
    if (speed == 0) return;
    vk::Vec3 angles = transform().localEulerAngles;
    // The turned local angles are applied as world angles.
    float parentZ = transform().parent() ? transform().parent()->worldRotationZ() : 0;
    transform().localEulerAngles = {angles.x, angles.y, angles.z + speed * vk::Time::deltaTime() - parentZ};
}
