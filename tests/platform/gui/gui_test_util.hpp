/*
 * Sets up the scene the interface tests start from: the constructor sizes the window before it
 * makes the canvas, so the first layout sees that size. Rect hangs an object below the canvas or a
 * given parent, With adds a component to what Rect returned, and Layout runs the pass that applies
 * groups, fitters and window changes. The window size is static state, which is why the destructor
 * sets it again.
 */
#pragma once
// A canvas on a 1080x1920 window (scale 1) and helpers to hang rectangles on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/gui.hpp"
#include "support/test_support.hpp"

namespace guitest {

struct RectDesc {
    vk::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    // size is a size delta: where the anchors differ it adds to the span between them, so -40
    // across 1080 gives 1040.
    vk::Vec2 pos{0, 0}, size{100, 100};
};

class GuiTest : public vktest::EngineTest {
  protected:
    GuiTest() {
        vk::Canvas::SetScreenSize({1080, 1920});
        vk::ActivationBatch batch;
        canvasObject = vk::CreateObject("Canvas");
        canvas = canvasObject->AddComponent<vk::Canvas>();
        vk::RectTransform::Ensure(canvasObject);
        canvas->UpdateLayout();
    }
    ~GuiTest() override { vk::Canvas::SetScreenSize({540, 960}); }

    // A null parent means the canvas.
    vk::RectTransform* Rect(const std::string& name, vk::GameObject* parent, const RectDesc& s = {}) {
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject(name, parent ? parent : canvasObject);
        auto* rt = vk::RectTransform::Ensure(go);
        rt->SetAnchors(s.anchorMin, s.anchorMax);
        rt->SetPivot(s.pivot);
        rt->SetSizeDelta(s.size);
        rt->SetAnchoredPosition(s.pos);
        return rt;
    }
    template <class T>
    T* With(vk::RectTransform* rt) {
        vk::ActivationBatch batch;
        return rt->gameObject()->AddComponent<T>();
    }
    void Layout() { vk::GuiLayer::UpdateLayout(); }
    // A y-down window point from y-up interface space.
    static vk::Vec2 Screen(vk::Vec2 world) { return vk::WorldToScreen(world); }

    vk::GameObject* canvasObject = nullptr;
    vk::Canvas* canvas = nullptr;
};

// A plain hit target that draws nothing.
class HitBox : public vk::Graphic {
  protected:
    void OnDraw(const vk::DrawState&) override {}
};

}  // namespace guitest
