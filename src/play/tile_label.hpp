#pragma once
// A line of text drawn on the board (a tile's caption or points), as a
// sprite whose picture is the rendered string.
#include <string>

#include "platform/engine/object.hpp"
#include "platform/render/sprite.hpp"

class TileLabel : public vk::Component {
  public:
    float lineHeight = 0.8f;  // world units of one line
    vk::Color color = vk::Color::White();
    int sortingOrder = 10;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);

    void Awake() override;

  private:
    void Refresh();
    std::string text_;
    vk::Ref<vk::SpriteRenderer> renderer_;
};
