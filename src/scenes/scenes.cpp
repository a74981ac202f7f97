#include "scenes/scenes.hpp"

#include "platform/engine/scene.hpp"

namespace scenes {

void RegisterAll() {
    vk::SceneManager::Register(kFirstScene, [](vk::Scene&) {});
}

}  // namespace scenes
