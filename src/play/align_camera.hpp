#pragma once
// The board's four lanes across the camera's view, the markers of the view's
// edges, and the board background: a touch that hits no tile lands here.
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

class AlignCamera : public vk::BackgroundReceiver, public vk::IPointerDownHandler {
  public:
    static inline vk::Ref<AlignCamera> instance;
    // (lane 0..3, world point) of each background touch.
    vk::Event<int, vk::Vec3> OnCameraHit;

    vk::Ref<vk::GameObject> top, bottom, left, right;
    vk::Ref<vk::GameObject> musicLine;
    std::vector<vk::Ref<vk::GameObject>> lines;  // the three dividers, left to right
    std::vector<float> lanes;                    // lane centres' x, left to right
    float linePadding = 0;                       // one lane's width
    vk::Ref<vk::Camera> boardCamera;

    void AlignCameraWithRatio(vk::Camera* camera);
    // The lane of a world x: a point on a divider belongs to the lane on its left.
    int LaneAt(float x) const;

    void OnEnable() override;
    void OnPointerDown(vk::PointerEventData& e) override;
};
