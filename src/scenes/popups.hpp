#pragma once
// The popup layer and the popup templates.
namespace vk {
class GameObject;
}

namespace scenes {
// Registers the "Popups/..." templates.
void RegisterPopups();
// The persistent canvas that carries the popup controller, its root and its toast.
vk::GameObject* BuildPopupLayer();
inline constexpr int kPopupCanvasOrder = 100;  // over the menu layer, under the fade
}  // namespace scenes
