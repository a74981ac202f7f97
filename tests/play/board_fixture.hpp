#pragma once
// A board camera over a 540 x 960 screen with the board templates
// registered: 50 pixels per world unit, world y 0 on the bottom edge, x 0
// in the middle.
#include <string>

#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "play/themes.hpp"
#include "play/tile_kinds.hpp"
#include "scenes/board_templates.hpp"
#include "support/test_support.hpp"
#include "ui/gui_start_in_game.hpp"

class BoardFixture : public vktest::EngineTest {
  protected:
    BoardFixture() {
        static const bool registered = [] {
            scenes::RegisterBoardTemplates();
            return true;
        }();
        (void)registered;
        vk::Display::SetSize(540, 960);
        vk::Input::Install(engine);
        camGo = vk::CreateObject("BoardCamera");
        camGo->transform.SetPosition({0, 9.6f, -10});
        cam = camGo->AddComponent<vk::Camera>();
        cam->orthographicSize = 9.6f;
        cam->SetAspect(0.5625f);
        Frame();
    }
    ~BoardFixture() override {
        TileData::OnTileTapped.Clear();
        TileData::OnTileFinished.Clear();
        TileData::OnTileStartUp.Clear();
        GUIStartInGame::OnStarChange.Clear();
    }

    template <class T>
    T* Make(const std::string& theme, const char* kind) {
        vk::GameObject* go = vk::Instantiate("Themes/" + theme + "/" + kind);
        return go ? go->GetComponent<T>() : nullptr;
    }

    vk::Vec2 Screen(vk::Vec3 world) const { return cam->WorldToScreenPoint(world).xy(); }

    // Moves the camera (and so the board under a resting finger) up by dy.
    void Scroll(float dy) { camGo->transform.Translate({0, dy, 0}); }

    vk::GameObject* camGo = nullptr;
    vk::Camera* cam = nullptr;
};
