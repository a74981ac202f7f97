#pragma once
// The screen's size in pixels, as the window last reported it (the --size
// options until then). Cameras take their aspect from it. The same fact as
// Device::ScreenWidth/ScreenHeight (platform/data/device.hpp).
#include "platform/engine/math.hpp"

namespace vk::Display {
int width();
int height();
void SetSize(int width, int height);
// The largest rectangle of this width over height centred on the screen, in
// whole pixels, origin top-left: a portrait view letterboxed or pillar-boxed.
Rect Fit(float aspect);
}  // namespace vk::Display
