#pragma once
// What the play screen shows over and beside the board: the bonus tile and
// its diamond count, the free-revive overlay, and the HUD at the top.
class GamePlayCtrl;
class TilePool;
namespace vk {
class Camera;
class GameObject;
}  // namespace vk

namespace scenes {

// Builds them into the scene being loaded and hands the board its parts.
void BuildGamePlayHud(GamePlayCtrl& ctrl, TilePool& pool, vk::GameObject* tiles, vk::Camera& camera);

}  // namespace scenes
