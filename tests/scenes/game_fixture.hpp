#pragma once
// One start of the whole game on its own data folder and the manual clock,
// drawn off screen, with the network stepped between frames.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/screen_transition.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/gui.hpp"
#include "platform/input/input.hpp"
#include "platform/net/http.hpp"
#include "platform/render/renderer.hpp"
#include "platform/screens/screen_stack.hpp"
#include "scenes/scenes.hpp"

namespace gametest {

struct Game {
    explicit Game(const std::filesystem::path& data, int width = 540, int height = 960) {
        vk::SetDataDir(data);
        vk::Canvas::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        vk::Input::Install(engine);
        renderer = vk::Renderer::CreateOffscreen(width, height);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
        engine.scenes().LoadSceneNow(scenes::kFirstScene);
    }
    ~Game() { engine.Shutdown(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Frames(int n) {
        for (int k = 0; k < n; ++k) {
            vk::HttpRequest::WaitForActivity(1);
            engine.Step(1.0 / 60);
        }
    }
    std::string Top() {
        auto* m = vk::ScreenManager::Instance();
        return m ? m->topName() : "";
    }
    // Frames until the screen is on top, then the fade's.
    bool WaitFor(const std::string& screen) {
        for (int k = 0; k < 600 && Top() != screen; ++k) Frames(1);
        Frames(30);
        return Top() == screen;
    }
    template <class F>
    bool Until(F done) {
        for (int k = 0; k < 2000 && !done(); ++k) Frames(1);
        return done();
    }
    // Past start-up: the tutorial on a first start, else the song list.
    void Started() {
        if (!WaitFor(SceneConstant::GAMEPLAY) && Top() != SceneConstant::SONGLIST) WaitFor(SceneConstant::SONGLIST);
    }

    vk::Engine engine{std::make_unique<vk::ManualClock>()};
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
};

}  // namespace gametest
