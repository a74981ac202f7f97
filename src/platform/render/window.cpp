/*
 * Opens the app's window, or falls back to an off-screen renderer, and hooks drawing and pacing
 * into the engine's frame. Open works in a fixed order: video, window, renderer, display size,
 * then the engine systems, which call back into this object through a raw pointer. Each frame,
 * RenderFrame passes the renderer's size to Display before drawing, and Pace sleeps by the
 * schedule PaceWait keeps in nextFrame_. The engine must outlive this object, because the
 * destructor removes both systems from it.
 */
#include "platform/render/window.hpp"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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
        if (!options.headless) w->noDisplay_ = std::string("video cannot start: ") + SDL_GetError();
    }
    const int width = options.width > 0 ? options.width : 540;
    const int height = options.height > 0 ? options.height : 960;
    if (!options.headless && w->videoInit_) {
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!w->window_) {
            w->noDisplay_ = std::string("the window did not open: ") + SDL_GetError();
            Log::Error(std::string("window: cannot open a window (") + SDL_GetError() +
                       "), rendering off screen");
        } else {
            if (SDL_Surface* icon = MakeIcon(64)) {
                // SDL keeps its own copy of the icon, so the surface can be freed at once.
                SDL_SetWindowIcon(w->window_, icon);
                SDL_FreeSurface(icon);
            }
            w->renderer_ = Renderer::CreateForWindow(w->window_);
            if (!w->renderer_) {
                // Without a renderer the window is useless. Clearing window_ makes offscreen()
                // true and lets the fallback below take over.
                SDL_DestroyWindow(w->window_);
                w->window_ = nullptr;
                w->noDisplay_ = "the window has no renderer";
            }
        }
        // These drivers open windows that no screen shows.
        const char* driver = SDL_GetCurrentVideoDriver();
        // An earlier reason is kept. The window itself stays in use on such a driver; only the
        // reason is recorded.
        if (w->noDisplay_.empty() && driver &&
            (std::string(driver) == "dummy" || std::string(driver) == "offscreen"))
            w->noDisplay_ = std::string("no display was found, the video driver is \"") + driver + "\"";
    }
    // Reached by headless runs and after a failure of video, window or window renderer.
    if (!w->renderer_) w->renderer_ = Renderer::CreateOffscreen(width, height);
    if (!w->renderer_) return nullptr;
    // A windowed run keeps a copy of each frame only when it must save one.
    w->renderer_->captureFrames = w->window_ && !options.screenshot.empty();
    Display::SetSize(w->renderer_->width(), w->renderer_->height());
    Renderer::SetCurrent(w->renderer_.get());
    Sprites::InstallPass(*w->renderer_);
    // The pointer stays valid when the unique_ptr is returned, since the object itself does not
    // move.
    AppWindow* self = w.get();
    w->renderSystem_ = engine.AddSystem(Phase::Render, [self] { self->RenderFrame(); });
    w->paceSystem_ = engine.AddSystem(Phase::EndFrame, [self] { self->Pace(); });
    Log::Info(std::string("window: ") + std::to_string(w->renderer_->width()) + "x" +
              std::to_string(w->renderer_->height()) + (w->window_ ? "" : " off screen"));
    return w;
}

// The systems go first because they call into this object. The renderer goes before the window it
// draws to, and both before video shuts down. Another renderer that has become current since is
// left in place.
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
    // With no rate set, a window runs at the default and an off-screen run does not wait at all.
    if (fps <= 0) fps = window_ ? kDefaultWindowedRate : 0;
    if (fps <= 0) return;
    const double wait = PaceWait(nextFrame_, RealClock().Now(), 1.0 / fps, engine_->scenes().IsLoading());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// With period 0.1 and next 10.0, the frame is due at 10.1. At now 10.04 it returns 0.06 and next
// becomes 10.1; at 10.13 it returns 0 and next becomes 10.13.
double AppWindow::PaceWait(double& next, double now, double period, bool buildNext) {
    const double due = next + period;
    if (next == 0 || now >= due || buildNext) {
        next = now;
        return 0;
    }
    // Steps from the schedule, not from now, so a sleep that wakes slightly late does not push
    // later frames back.
    next = due;
    return due - now;
}

// The caller owns the surface and frees it; null if SDL cannot make one. Proportions scale with
// size: at 64, a lane is 16 pixels wide and the corner radius is 14.08.
SDL_Surface* AppWindow::MakeIcon(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    // SDL gives the pitch in bytes, while px steps in 4-byte pixels.
    const int pitch = s->pitch / 4;
    const float radius = size * 0.22f;
    // Inside a rounded square of the given inset and corner radius.
    auto inside = [&](float x, float y, float x0, float y0, float x1, float y1, float r) {
        // Clamps the point to the rectangle shrunk by r, then requires it to lie within r of the
        // result, so only the corners are rounded. At size 64, (0.5, 0.5) clamps to (14.08,
        // 14.08); the squared distance, about 369, exceeds 198, so it is outside.
        const float cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
        const float cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    auto mix = [](int a, int b, float t) { return static_cast<Uint8>(a + (b - a) * t); };
    const float lane = size / 4.0f;
    // Two ink tiles and one accent tile, as on the board.
    struct Tile {
        // Lanes count from 0 at the left; top and bottom are fractions of the icon's height,
        // measured downwards.
        int lane;
        float top, bottom;
        bool accent;
    } tiles[] = {{0, 0.52f, 0.86f, false}, {2, 0.14f, 0.48f, false}, {3, 0.56f, 0.9f, true}};
    for (int y = 0; y < size; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(size - 1);
        for (int x = 0; x < size; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            // Pixels outside the rounded square keep alpha 0, which leaves the icon's corners
            // transparent.
            Uint8 r = 0, g = 0, b = 0, a = 0;
            if (inside(fx, fy, 0, 0, static_cast<float>(size), static_cast<float>(size), radius)) {
                r = mix(0xF9, 0xEC, t), g = mix(0xF6, 0xE6, t), b = mix(0xEF, 0xD8, t), a = 255;
                // Lines lie between lanes, at 16, 32 and 48 for size 64. The limit of 1.5 from
                // pixel centres makes each two pixels wide.
                for (int l = 1; l < 4; ++l)
                    if (std::abs(fx - l * lane) < size / 64.0f + 0.5f) r = 0xDE, g = 0xD6, b = 0xC7;
                // Tiles come after the lines so that they paint over the paper. At size 64 the
                // tile in lane 2 spans x 34 to 46, a gap of 2 on each side.
                for (const Tile& tile : tiles) {
                    const float x0 = tile.lane * lane + size / 32.0f, x1 = (tile.lane + 1) * lane - size / 32.0f;
                    if (!inside(fx, fy, x0, tile.top * size, x1, tile.bottom * size, size / 20.0f)) continue;
                    const float u = (fy - tile.top * size) / ((tile.bottom - tile.top) * size);
                    if (tile.accent)
                        r = mix(0x3F, 0x24, u), g = mix(0x8B, 0x69, u), b = mix(0xF4, 0xDD, u);
                    else
                        r = mix(0x25, 0x0D, u), g = mix(0x28, 0x0E, u), b = mix(0x2E, 0x11, u);
                }
            }
            // SDL_MapRGBA packs by the surface's format, so the byte order is right on any
            // platform.
            px[y * pitch + x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    }
    return s;
}

bool AppWindow::SaveScreenshot(const std::string& path) {
    bool ok = renderer_->SavePNG(path);
    if (ok) Log::Info("screenshot saved: " + path);
    return ok;
}

}  // namespace vk
