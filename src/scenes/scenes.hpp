#pragma once
// Registers every scene builder and template factory of the game.

namespace scenes {
void RegisterAll();
// The scene the executable starts in.
inline constexpr const char* kFirstScene = "Init";
}  // namespace scenes
