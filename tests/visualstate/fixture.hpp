#pragma once
// A small widget to switch looks on: a background image, a label, a canvas
// group and a flag child.
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "support/test_support.hpp"
#include "visualstate/visual_state.hpp"
#include "visualstate/vs_builder.hpp"

namespace vstest {

class WidgetTest : public vktest::EngineTest {
  protected:
    WidgetTest() {
        vs::VisualStateHelper::instance = nullptr;
        root = vk::CreateObject("Widget");
        vk::RectTransform::Ensure(root);
        bg = root->AddComponent<vk::Image>();
        group = root->AddComponent<vk::CanvasGroup>();
        auto* l = vk::CreateObject("Label", root);
        label = l->AddComponent<vk::Text>();
        badge = vk::CreateObject("Badge", root);
    }
    ~WidgetTest() override { vs::VisualStateHelper::instance = nullptr; }

    vk::GameObject* root;
    vk::Image* bg;
    vk::CanvasGroup* group;
    vk::Text* label;
    vk::GameObject* badge;
};

}  // namespace vstest
