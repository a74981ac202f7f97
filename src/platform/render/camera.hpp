#pragma once
// Orthographic camera. Screen points are pixels with the origin at the top-left
// (the same as pointer positions); world units are y-up. The view is
// 2 x orthographicSize high and aspect times that wide, centred on the
// camera's position. Rotation of the camera object is not applied.
#include <vector>

#include "platform/engine/object.hpp"

namespace vk {

class Camera : public Component {
  public:
    float orthographicSize = 5;
    float depth = 0;  // higher draws later (above)
    // Filled over the camera's view before its sprites; clear: none.
    Color backgroundColor = Color::Clear();
    // Letterboxed: the view keeps its set aspect, as large as fits and centred
    // on the screen, whatever the window's shape; its sprites are clipped to
    // it and the bars beside it are filled with barColor.
    bool letterbox = false;
    Color barColor = Color::Clear();

    // Width over height: set explicitly, or the screen's (Display) until then.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }

    // The view on the screen: the whole screen unless letterboxed.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // A screen point on the bars beside a letterboxed view: it shows nothing of this camera's world.
    bool OnBars(Vec2 screen) const;

    // z: screen z is added to the camera's z (and dropped on the way back).
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // World (x, y) -> screen pixels.
    Mat2D WorldToScreenMatrix() const;

    // The first enabled camera (by when it was enabled), or null.
    static Camera* main();
    // Enabled cameras by depth, then enable order.
    static std::vector<Camera*> allCameras();
    // The same into a kept list, for per-frame callers.
    static void allCameras(std::vector<Camera*>& out);

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

  private:
    float aspect_ = 0;
};

}  // namespace vk
