// The executable: parses flags, starts the platform, runs the first scene.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/gui.hpp"
#include "platform/engine/random.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_script.hpp"
#include "platform/net/curl_api.hpp"
#include "platform/render/window.hpp"
#include "platform/services/backend_host.hpp"
#include "scenes/scenes.hpp"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = vk::AppOptions::Parse(args, error);
    if (!parsed) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), vk::AppOptions::Usage());
        return 2;
    }
    vk::AppOptions& opt = vk::AppOptions::Get();
    opt = *parsed;
    if (opt.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (!opt.logFile.empty() && !vk::Log::OpenFile(opt.logFile)) {
        std::fprintf(stderr, "cannot open log file: %s\n", opt.logFile.c_str());
        return 2;
    }
    std::vector<vk::InputScript::Step> script;
    if (!opt.inputScript.empty()) {
        auto steps = vk::InputScript::Load(opt.inputScript, error);
        if (!steps) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        script = std::move(*steps);
    }
    if (opt.seed >= 0) vk::Random::Seed(static_cast<std::uint32_t>(opt.seed));
    vk::InitDataDir();
    // Requests go through libcurl, opened beside the start rather than loaded before main.
    vk::curl::OpenAhead();
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    int code = 0;
    {
        vk::Engine engine(nullptr, opt.fixedStep);
        auto window = vk::AppWindow::Open(opt, engine);
        if (!window) return 1;
        // A window no screen shows would play to nobody: say so and how to run without one.
        if (!window->noDisplayReason().empty()) {
            const std::string message = "No window could be opened: " + window->noDisplayReason() +
                                        ". To run without a display, start the game with --headless "
                                        "(frames are drawn off screen; --frames N stops after N frames).";
            vk::Log::Error(message);
            vk::Log::CloseFile();
            return 1;
        }
        // The bars beside the portrait canvas in a landscape window are ink, as the board's are.
        window->renderer().clearColor = vk::Color::Hex(0x0d0e11);
        vk::GuiLayer gui(window->renderer());  // the interface draws over the board
        // Before the input system, so each step's events are read in its own frame.
        // A script's pictures, each of the last frame drawn, as --screenshot saves the end's.
        if (!opt.inputScript.empty())
            vk::InputScript::Install(engine, std::move(script), [&window, &code](const std::string& file) {
                if (!window->SaveScreenshot(file)) code = 1;
            });
        vk::Input::Install(engine);
        vk::AudioSystem::Start();
        scenes::RegisterAll();
        vk::Log::Info("velkari starting");
        engine.scenes().LoadSceneNow(scenes::kFirstScene);
        for (long frame = 0; !g_stop && !engine.quitRequested(); ++frame) {
            if (opt.frames >= 0 && frame >= opt.frames) break;
            engine.RunFrame();
        }
        if (!opt.screenshot.empty() && !window->SaveScreenshot(opt.screenshot)) code = 1;
        engine.Shutdown();
        vk::BackendHost::Stop();
        vk::AudioSystem::Stop();
        vk::Log::Info("velkari stopped");
    }
    vk::Log::CloseFile();
    return code;
}
