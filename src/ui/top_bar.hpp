#pragma once
// The top bar's counters, each rewritten from the profile whenever it changes.
#include <cstdint>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

namespace vk {
class Image;
class Text;
}  // namespace vk

class TopBarElement : public vk::Component {
  public:
    enum class ElementType : std::int32_t { Level = 0, Diamond = 1, Tile = 2, Life = 3, FreeRevive = 4 };

    ElementType eType = ElementType::Level;  // set on the object
    vk::Ref<vk::Text> typeValueText;

    virtual void UpdateCounter();

    void OnEnable() override;
    void OnDisable() override;

  private:
    vk::ListenerToken profileToken_ = 0;
};

class TopBarLevel : public TopBarElement {
  public:
    vk::Ref<vk::Image> fillImg;  // progress within the current level

    void UpdateCounter() override;
    // Bound to the level counter's button.
    void OnElementClicked();
};

// Marks the bar itself.
class TopBarGUI : public vk::Component {};
