#pragma once
// A rectangular clip for everything below its object; switching the
// component off lets the children show (and be hit) outside it again.
#include "platform/engine/object.hpp"
#include "platform/gui/rect_transform.hpp"

namespace vk {

class RectMask : public Component {
  public:
    void Awake() override { RectTransform::Ensure(gameObject()); }
    // The clip in y-up interface space.
    Rect WorldClip() const {
        RectTransform* rt = RectTransform::Of(gameObject());
        return rt ? rt->WorldBounds() : Rect{};
    }
};

}  // namespace vk
