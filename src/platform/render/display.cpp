#include "platform/render/display.hpp"

#include "platform/data/device.hpp"

// One screen-size fact for the whole app: the device's.
namespace vk::Display {
int width() {
    return Device::ScreenWidth();
}
int height() {
    return Device::ScreenHeight();
}
void SetSize(int w, int h) {
    Device::SetScreenSize(w > 0 ? w : 1, h > 0 ? h : 1);
}
}  // namespace vk::Display
