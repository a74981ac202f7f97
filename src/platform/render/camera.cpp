/*
 * Maps points between screen pixels and world units, and keeps a shared list of enabled cameras.
 * OnEnable and OnDisable edit that list, while main and allCameras read it and skip cameras that
 * are not active at that moment. Both directions of the mapping start from pixelRect and aspect,
 * so a letterboxed view shifts and scales them alike.
 */
#include "platform/render/camera.hpp"

#include <algorithm>

#include "platform/render/display.hpp"

namespace vk {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    return static_cast<float>(Display::width()) / static_cast<float>(Display::height());
}

Rect Camera::pixelRect() const {
    if (letterbox && aspect_ > 0) return Display::Fit(aspect_);
    return {0, 0, static_cast<float>(Display::width()), static_cast<float>(Display::height())};
}

bool Camera::OnBars(Vec2 p) const {
    if (!letterbox) return false;
    Rect screen{0, 0, static_cast<float>(Display::width()), static_cast<float>(Display::height())};
    return screen.Contains(p) && !pixelRect().Contains(p);
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

// Undoes WorldToScreenMatrix by hand: the point becomes a fraction of the view, then an offset
// from the camera in half-sizes. The y term is reversed because screen y runs down.
Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec3 c = transform().position();
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    Rect view = pixelRect();
    float u = (s.x - view.x) / view.width, v = (s.y - view.y) / view.height;
    return {c.x + (u * 2.f - 1.f) * halfW, c.y + (1.f - v * 2.f) * halfH, c.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 c = transform().position();
    Mat2D m = WorldToScreenMatrix();
    Vec2 p = m.Apply(w.xy());
    return {p.x, p.y, w.z - c.z};
}

Mat2D Camera::WorldToScreenMatrix() const {
    Vec3 c = transform().position();
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    Rect view = pixelRect();
    float W = view.width, H = view.height;
    // A zero-sized view maps everything to the view's centre rather than dividing by zero.
    float a = halfW != 0 ? W / (2.f * halfW) : 0.f;
    float d = halfH != 0 ? -H / (2.f * halfH) : 0.f;
    // With a 1080 x 1920 view, size 5 and the camera at (0, 0), both scales are 192 in size, and
    // world (1, 1) lands on pixel (732, 768).
    return {a, 0, 0, d, view.x + W / 2.f - a * c.x, view.y + H / 2.f - d * c.y};
}

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    allCameras(out);
    return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Insertion by depth keeps enable order among equals without stable_sort's scratch buffer.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

void Camera::OnEnable() {
    auto& v = Enabled();
    // A second enable keeps the camera's first place, on which main depends.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

Camera::~Camera() {
    // Keeps the list free of dead pointers when no OnDisable came first.
    std::erase(Enabled(), this);
}

}  // namespace vk
