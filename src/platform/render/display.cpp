#include "platform/render/display.hpp"

#include <algorithm>
#include <cmath>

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
Rect Fit(float aspect) {
    float w = static_cast<float>(width()), h = static_cast<float>(height());
    if (!(aspect > 0) || w <= 0 || h <= 0) return {0, 0, w, h};
    // Whole pixels, so the view's edges and the bars beside it never share one.
    float fw = std::min(w, std::round(h * aspect));
    float fh = std::min(h, std::round(fw / aspect));
    if (fw < w) fh = h;
    float x = std::floor((w - fw) / 2), y = std::floor((h - fh) / 2);
    return {x, y, fw, fh};
}
}  // namespace vk::Display
