#pragma once
// The screen's size in pixels, as the window last reported it (the --size
// options until then). Cameras take their aspect from it. The same fact as
// Device::ScreenWidth/ScreenHeight (platform/data/device.hpp).
namespace vk::Display {
int width();
int height();
void SetSize(int width, int height);
}  // namespace vk::Display
