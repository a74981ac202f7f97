#pragma once
// A still display of a star level: up to three stars, or from level 4 up to
// three crowns. The result screen and the song rows show it.
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/gui/graphic.hpp"

class StarCrowState : public vk::Component {
  public:
    std::vector<vk::Ref<vk::Image>> rdr;  // the row's icons
    vk::SpritePtr sActive, sInactive;

    // The first n icons lit; n past the row lights them all.
    void ShowState(int n);
};

class StarCrownLayout : public vk::Component {
  public:
    vk::Ref<StarCrowState> starBar, crownBar;

    void ShowStar(int level);
    void HideStarBar();
};
