#include "platform/render/display.hpp"

namespace vk::Display {
namespace {
int g_width = 540, g_height = 960;
}
int width() { return g_width; }
int height() { return g_height; }
void SetSize(int w, int h) {
    g_width = w > 0 ? w : 1;
    g_height = h > 0 ? h : 1;
}
}  // namespace vk::Display
