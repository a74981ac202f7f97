#pragma once
// The persistent menu layer: its frame with the bottom bar (songs,
// leaderboards, challenge, settings) over the menu screens.
namespace vk {
class GameObject;
}

namespace scenes {
// The "Menu" scene's root: the frame's canvas with the bottom bar and the developer panel.
vk::GameObject* BuildMenuLayer(bool developerPanel);
}  // namespace scenes
