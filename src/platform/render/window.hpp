#pragma once
// The app's frame: a resizable portrait window (or, headless, an off-screen
// target), its renderer as Renderer::Current(), the board's sprite pass, a
// Render-phase system that draws each frame and an EndFrame system that
// paces frames to Time::targetFrameRate() on the real clock.
//
//   auto window = vk::AppWindow::Open(vk::AppOptions::Get(), engine);
//   ... run frames ...
//   window->SaveScreenshot("out.png");
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/options.hpp"
#include "platform/render/renderer.hpp"

struct SDL_Window;
struct SDL_Surface;

namespace vk {

class AppWindow {
  public:
    // Null (logged) only when no renderer at all can be made. A window that
    // cannot open falls back to off-screen frames with an error line.
    static std::unique_ptr<AppWindow> Open(const AppOptions& options, Engine& engine,
                                           const std::string& title = kTitle);
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    static constexpr const char* kTitle = "Piano Velkari 2";

    Renderer& renderer() { return *renderer_; }
    SDL_Window* sdl() const { return window_; }
    bool offscreen() const { return window_ == nullptr; }
    // Why a run that asked for a window shows none to a player: no window
    // opened, or only on a video driver without a display (dummy,
    // offscreen). Empty when the window is on a display, or headless.
    const std::string& noDisplayReason() const { return noDisplay_; }

    // The window's icon, drawn in code: a paper square with tiles on lanes.
    static SDL_Surface* MakeIcon(int size);

    // The last rendered frame as a PNG; false (logged) on failure.
    bool SaveScreenshot(const std::string& path);

    // Frames per second used when the target frame rate is unset (-1) in a
    // window, so an idle menu does not spin a core.
    static constexpr int kDefaultWindowedRate = 60;

    // Seconds to wait after a frame that ended at `now` (real clock) so
    // frames start `period` apart. A frame that used its whole period or
    // more waits for nothing: the next one starts at once and the schedule
    // restarts from there (no burst to catch up). So does a frame followed
    // by a scene build (`buildNext`): the build makes the next frame long,
    // and waiting first would only delay the new screen. `next` is the
    // schedule, 0 before the first frame.
    static double PaceWait(double& next, double now, double period, bool buildNext = false);

  private:
    AppWindow() = default;
    void RenderFrame();
    void Pace();

    Engine* engine_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    int renderSystem_ = 0, paceSystem_ = 0;
    bool videoInit_ = false;
    double nextFrame_ = 0;
    std::string noDisplay_;
};

}  // namespace vk
