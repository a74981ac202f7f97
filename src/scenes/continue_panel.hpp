#pragma once
// The continue offer's panel on the play screen, over the HUD.
class GUIContinue;

namespace scenes {
GUIContinue* BuildContinuePanel();
}  // namespace scenes
