#pragma once
// The interface on screen: the draw pass over every root canvas, and the hit
// tester that finds the topmost interface graphic under a window point.
//
//   vk::GuiLayer gui(renderer);   // while alive, canvases draw and take hits
#include <optional>

#include "platform/engine/object.hpp"
#include "platform/render/renderer.hpp"

union SDL_Event;

namespace vk {

class GuiLayer {
  public:
    explicit GuiLayer(Renderer& renderer);
    ~GuiLayer();
    GuiLayer(const GuiLayer&) = delete;
    GuiLayer& operator=(const GuiLayer&) = delete;

    // Fits every canvas to the window and runs their layouts.
    static void UpdateLayout();
    // Draws every root canvas, lowest sorting order first.
    static void Draw(Renderer& renderer);
    // The topmost graphic under a y-down window point that takes hits, or
    // null. Groups that let input through and masks that cut the point away
    // are skipped; anything hit stops the search, so a blocking panel shields
    // what lies below it.
    static GameObject* HitTest(Vec2 screenPoint);
    // The window point at the middle of an interface object's rectangle.
    static std::optional<Vec2> ScreenPointOf(GameObject* go);
    // Typed text and editing keys for the focused input field, a press
    // elsewhere that ends its editing, and the mouse wheel over a scroll
    // area. SDL's events reach it through an event watch.
    static void HandleEvent(const SDL_Event& e);
    // Puts HitTest in the input layer, above the board, and sends typed text
    // to the focused input field (once per process; every canvas asks).
    static void RegisterWithInput();

  private:
    Renderer& renderer_;
    int pass_ = 0;
};

}  // namespace vk
