#pragma once
// The play screen: the board, its sound and the song loading overlay.

namespace scenes {
// Registers the "GamePlay" scene builder.
void RegisterGamePlay();
}  // namespace scenes
