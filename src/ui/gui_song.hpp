#pragma once
// The caption over the board before the play starts: the song's name and the
// player's best score for it. It hides once the start tile is released.
#include "platform/engine/object.hpp"
#include "platform/gui/text.hpp"

class ScrollText;

class GUISong : public vk::Component {
  public:
    vk::Ref<vk::Text> songNameUI;
    vk::Ref<ScrollText> songNameScroll;  // runs a long name round; songNameUI is its lead copy
    vk::Ref<vk::Text> highScoreUI;
    vk::Ref<vk::GameObject> bg;

    void HideBanner();

    void OnEnable() override;
    void OnDisable() override;
};
