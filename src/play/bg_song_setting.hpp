#pragma once
// The menu toggle for the menu music, with an on and an off icon.
#include "platform/engine/object.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/render/sprite.hpp"

class BgSongSetting : public vk::Component {
  public:
    // Scene values.
    vk::Ref<vk::Image> img;
    vk::SpritePtr on;
    vk::SpritePtr off;

    int state = 0;  // 0 on, 1 off

    void OnEnable() override;
    // Bound to the toggle's control.
    void OnChangeStateTap();

  private:
    void Refresh();
};
