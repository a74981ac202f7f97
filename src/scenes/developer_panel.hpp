#pragma once
// The hidden developer panel of the menu layer, on its own canvas above the
// screens and popups. Without the deployment's "developerPanel" setting
// there is no tap target and the panel never opens.
namespace vk {
class GameObject;
}

namespace scenes {
inline constexpr int kDeveloperCanvasOrder = 500;
vk::GameObject* BuildDeveloperPanel(bool allowed);
}  // namespace scenes
