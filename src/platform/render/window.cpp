#include "platform/render/window.hpp"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/engine/log.hpp"
#include "platform/render/display.hpp"
#include "platform/render/sprite.hpp"

namespace vk {

std::unique_ptr<AppWindow> AppWindow::Open(const AppOptions& options, Engine& engine,
                                           const std::string& title) {
    std::unique_ptr<AppWindow> w(new AppWindow());
    w->engine_ = &engine;
    // Touches are pointers of their own; no mouse copies of them, no touch copies of the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        w->videoInit_ = true;
    } else {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
    }
    const int width = options.width > 0 ? options.width : 540;
    const int height = options.height > 0 ? options.height : 960;
    if (!options.headless && w->videoInit_) {
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!w->window_) {
            Log::Error(std::string("window: cannot open a window (") + SDL_GetError() +
                       "), rendering off screen");
        } else {
            w->renderer_ = Renderer::CreateForWindow(w->window_);
            if (!w->renderer_) {
                SDL_DestroyWindow(w->window_);
                w->window_ = nullptr;
            }
        }
    }
    if (!w->renderer_) w->renderer_ = Renderer::CreateOffscreen(width, height);
    if (!w->renderer_) return nullptr;
    // A windowed run keeps a copy of each frame only when it must save one.
    w->renderer_->captureFrames = w->window_ && !options.screenshot.empty();
    Display::SetSize(w->renderer_->width(), w->renderer_->height());
    Renderer::SetCurrent(w->renderer_.get());
    Sprites::InstallPass(*w->renderer_);
    AppWindow* self = w.get();
    w->renderSystem_ = engine.AddSystem(Phase::Render, [self] { self->RenderFrame(); });
    w->paceSystem_ = engine.AddSystem(Phase::EndFrame, [self] { self->Pace(); });
    Log::Info(std::string("window: ") + std::to_string(w->renderer_->width()) + "x" +
              std::to_string(w->renderer_->height()) + (w->window_ ? "" : " off screen"));
    return w;
}

AppWindow::~AppWindow() {
    if (engine_) {
        engine_->RemoveSystem(renderSystem_);
        engine_->RemoveSystem(paceSystem_);
    }
    if (Renderer::Current() == renderer_.get()) Renderer::SetCurrent(nullptr);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void AppWindow::RenderFrame() {
    // A resized window changes the screen size seen by cameras and the interface.
    int w = renderer_->width(), h = renderer_->height();
    if (w != Display::width() || h != Display::height()) Display::SetSize(w, h);
    renderer_->RenderFrame();
}

void AppWindow::Pace() {
    // Manual-clock runs (tests, --fixed-step) never wait.
    if (engine_->manualClock()) return;
    int fps = engine_->targetFrameRate();
    if (fps <= 0) fps = window_ ? kDefaultWindowedRate : 0;
    if (fps <= 0) return;
    const double period = 1.0 / fps;
    double now = RealClock().Now();
    if (nextFrame_ == 0 || now - nextFrame_ > period) nextFrame_ = now;  // late: do not catch up in a burst
    nextFrame_ += period;
    double wait = nextFrame_ - now;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

bool AppWindow::SaveScreenshot(const std::string& path) {
    bool ok = renderer_->SavePNG(path);
    if (ok) Log::Info("screenshot saved: " + path);
    return ok;
}

}  // namespace vk
