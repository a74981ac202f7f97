#pragma once
// The play screen: the board, its sound and the song loading overlay.

namespace scenes {
// The board's portrait shape. Its camera keeps to it in any window, letterboxed
// or pillar-boxed; a canvas of the play screen does too with
// canvas->fitAspect = kBoardAspect, so nothing is drawn over the bars.
inline constexpr float kBoardAspect = 1080.0f / 1920.0f;

// Registers the "GamePlay" scene builder.
void RegisterGamePlay();
}  // namespace scenes
