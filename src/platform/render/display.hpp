#pragma once
// The screen's size in pixels, as the window last reported it (540 x 960
// until a window or a test sets it). Cameras take their aspect from it.
namespace vk::Display {
int width();
int height();
void SetSize(int width, int height);
}  // namespace vk::Display
