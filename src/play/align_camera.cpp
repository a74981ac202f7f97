#include "play/align_camera.hpp"

#include <string>

namespace {

// A marker the scene did not provide is made under the camera, so it still
// moves with the view.
vk::GameObject* Marker(vk::Ref<vk::GameObject>& slot, const std::string& name, vk::Camera* camera) {
    if (!slot) slot = vk::CreateObject(name, camera->gameObject());
    return slot.get();
}

}  // namespace

void AlignCamera::OnEnable() {
    vk::BackgroundReceiver::OnEnable();
    instance = this;
}

void AlignCamera::AlignCameraWithRatio(vk::Camera* camera) {
    if (!camera) return;
    boardCamera = camera;
    float a = camera->aspect();
    float s = camera->orthographicSize;
    vk::Vec3 c = camera->transform().position();
    Marker(left, "Left", camera)->transform.SetPosition({c.x - a * s, 0, 0});
    Marker(right, "Right", camera)->transform.SetPosition({c.x + a * s, 0, 0});
    Marker(top, "Top", camera)->transform.SetPosition({0, c.y + s, 0});
    Marker(bottom, "Bottom", camera)->transform.SetPosition({0, c.y - s, 0});
    float leftX = left->transform.position().x;
    linePadding = (right->transform.position().x - leftX) * 0.25f;
    while (lines.size() < 3) lines.emplace_back(nullptr);
    for (int k = 0; k < 3; ++k) {
        auto& line = lines[static_cast<std::size_t>(k)];
        Marker(line, "Line" + std::to_string(k), camera)
            ->transform.SetPosition({leftX + linePadding * static_cast<float>(k + 1), 0, 0});
    }
    // Appended, not replaced: the board reads the first four.
    lanes.push_back(leftX + linePadding * 0.5f);
    for (int k = 0; k < 3; ++k)
        lanes.push_back(lines[static_cast<std::size_t>(k)]->transform.position().x + linePadding * 0.5f);
}

int AlignCamera::LaneAt(float x) const {
    for (int k = static_cast<int>(lines.size()) - 1; k >= 0; --k) {
        const auto& line = lines[static_cast<std::size_t>(k)];
        if (line && line->transform.position().x < x) return k + 1;
    }
    return 0;
}

void AlignCamera::OnPointerDown(vk::PointerEventData& e) {
    vk::Camera* cam = boardCamera.get();
    if (!cam) return;  // not aligned yet: no lanes to report
    if (cam->OnBars(e.position)) return;  // the bars beside the board are no lane
    vk::Vec3 p = cam->ScreenToWorldPoint({e.position.x, e.position.y, 0});
    int lane = LaneAt(p.x);
    if (!OnCameraHit.empty()) OnCameraHit.Raise(lane, p);
}
