// Renders a board in each theme off screen, checks a few pixels and keeps the
// pictures in test_artifacts beside the test executable.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../platform/render/render_test_util.hpp"
#include "board_fixture.hpp"
#include "platform/render/renderer.hpp"
#include "play/align_camera.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"
#include "play/tile_pool.hpp"

using rendertest::At;
using rendertest::Px;

namespace {

std::filesystem::path ArtifactDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

int Brightness(Px p) {
    return (p.r + p.g + p.b) / 3;
}

class BoardScreenshot : public BoardFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    BoardScreenshot() {
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        vk::Sprites::InstallPass(*renderer);
        auto* screen = vk::CreateObject("GamePlay");
        screen_ = screen;
        align = screen->AddComponent<AlignCamera>();
        align->AlignCameraWithRatio(cam);
        auto* settingGo = vk::CreateObject("ThemeSetting", camGo);
        settingGo->transform.localPosition = {0, 0, 10};
        setting = settingGo->AddComponent<ThemeSetting>();
        scenes::ConfigureThemeSetting(*setting);
        pool = screen->AddComponent<TilePool>();
        pool->poolTf = vk::CreateObject("Pool", screen);
        pool->poolTf->transform.localPosition = {0, -100, 0};
        scenes::ConfigureTilePool(*pool, screen);
        board = vk::CreateObject("Tiles", screen);
    }
    ~BoardScreenshot() override {
        if (shot) SDL_FreeSurface(shot);
    }

    template <class T>
    T* Put(T* tile, int lane, float y, float height) {
        tile->gameObject()->SetParent(board);
        tile->OnInit({align->lanes[lane], y, 0}, {align->linePadding, height}, nullptr, 1, lane);
        tile->cameraTarget = cam;
        return tile;
    }

    // The theme's board with a start tile, a short tile and a long tile held
    // from y 5 (its fill up to y 7); the lanes' x for the rest.
    const std::vector<float>& ThemeWithStartShortAndHeldTiles(const std::string& themeName) {
        setting->LoadTheme(themeName);
        pool->CachePoolTileForNewGame(setting->currentTheme.get());
        Put(pool->GetTileStart(), 3, 1.6f, 4.8f);
        Put(pool->GetTileShort(), 0, 7, 4.8f);
        TileLong* held = Put(pool->GetTileLong(), 1, 2, 9.6f);
        held->OnTileTap(cam->WorldToScreenPoint({align->lanes[1], 5, 0}));
        return align->lanes;
    }

    // World (x, y) to a pixel: 50 pixels per unit, y 0 at the bottom row.
    Px Pixel(float x, float y) const {
        vk::Vec2 p = Screen({x, y, 0});
        return At(shot, static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<vk::Renderer> renderer;
    AlignCamera* align = nullptr;
    ThemeSetting* setting = nullptr;
    TilePool* pool = nullptr;
    vk::GameObject* board = nullptr;
    SDL_Surface* shot = nullptr;
    vk::GameObject* screen_ = nullptr;
    vk::GameObject* screen() const { return screen_; }
};

TEST_P(BoardScreenshot, ShowsEveryKindOfTile) {
    const std::string themeName = GetParam();
    const bool rain = themeName == "Rain";
    const auto& lanes = ThemeWithStartShortAndHeldTiles(themeName);
    auto* left = Put(pool->GetTileShort(), 0, 13, 4.8f);
    auto* right = Put(pool->GetTileShort(), 2, 13, 4.8f);
    left->tileDual = right;
    right->tileDual = left;
    Put(pool->GetTileLong(), 3, 9, 9.6f);
    Put(pool->GetTileWrong(), 2, 6, 4.8f);
    Frame();
    renderer->RenderFrame();
    shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(renderer->SavePNG((ArtifactDir() / ("board_" + themeName + ".png")).string()));

    // The ground: light in the normal theme, dark in the rain; a lane divider shows on it.
    Px ground = Pixel(-2.7f, 18.8f);
    if (rain)
        EXPECT_LT(Brightness(ground), 90) << ground;
    else
        EXPECT_GT(Brightness(ground), 210) << ground;
    EXPECT_GT(std::abs(Brightness(Pixel(0, 18.8f)) - Brightness(Pixel(0.3f, 18.8f))), 8);

    // Short tiles, the pair's two included, are near black.
    for (auto [x, y] : {std::pair{lanes[0], 9.4f}, {lanes[0], 15.4f}, {lanes[2], 15.4f}}) {
        Px p = Pixel(x, y);
        EXPECT_LT(Brightness(p), 50) << x << "," << y << " " << p;
    }
    // The held long tile: bright fill at the bottom, the lighter hold track above it, dark body beside it.
    Px fill = Pixel(lanes[1] + 0.8f, 3);
    if (rain)
        EXPECT_GT(fill.g, fill.r + 60) << fill;
    else
        EXPECT_GT(fill.b, fill.r + 60) << fill;
    Px track = Pixel(lanes[1], 8.5f);
    Px body = Pixel(lanes[1] + 1.0f, 8.5f);
    EXPECT_GT(Brightness(track), Brightness(body) + 40) << track << body;
    EXPECT_LT(Brightness(body), 50) << body;

    // The start tile is coloured and carries a light label.
    Px start = Pixel(lanes[3] + 0.9f, 2.4f);
    EXPECT_GT(std::max(start.b, start.g), start.r + 60) << start;
    int light = 0;
    for (float x = lanes[3] - 1; x <= lanes[3] + 1; x += 0.04f)
        for (float y = 3.7f; y <= 4.3f; y += 0.04f)
            if (Brightness(Pixel(x, y)) > 225) ++light;
    EXPECT_GT(light, 20);

    // The wrong-tap marker is a see-through red.
    Px wrong = Pixel(lanes[2], 8.5f);
    EXPECT_GT(wrong.r, wrong.g + 40) << wrong;
}

TEST_P(BoardScreenshot, ShowsTheBonusTileAndTheFreeReviveCountdown) {
    const std::string themeName = GetParam();
    setting->LoadTheme(themeName);
    pool->CachePoolTileForNewGame(setting->currentTheme.get());
    const auto& lanes = align->lanes;
    auto* bonus = vk::Instantiate(scenes::kBonusTilePath, board)->GetComponent<TileBonus>();
    auto* beside = Put(pool->GetTileShort(), 0, 11, 4.8f);
    bonus->OnInit({lanes[2], 11, 0}, beside->tileSize, nullptr, 12, 2);
    TileData* missed = Put(pool->GetTileLong(), 1, 2, 9.6f);
    TileFreeRevive* revive = scenes::BuildFreeRevive(screen());
    Frame();
    revive->UpdateTile(missed);
    Frame();
    revive->SetFill(90);  // a quarter run out
    renderer->RenderFrame();
    shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(renderer->SavePNG((ArtifactDir() / ("board_special_" + themeName + ".png")).string()));

    // The diamond is cyan on the bonus tile, whose glass body is lighter than the dark tile beside it.
    Px gem = Pixel(lanes[2], 13.4f);
    EXPECT_GT(gem.b, gem.r + 80) << gem;
    EXPECT_GT(gem.g, gem.r + 60) << gem;
    Px glass = Pixel(lanes[2] + 1.0f, 12);
    EXPECT_GT(Brightness(glass), Brightness(Pixel(lanes[0] + 1.0f, 12)) + 40) << glass;

    // The countdown covers the missed tile's lowest step in accent blue, its run-out quarter
    // (12 to 3 o'clock) shows the dark tile, and the light heart sits in the middle.
    Px left = Pixel(lanes[1] - 0.8f, 3.4f);
    EXPECT_GT(left.b, left.r + 80) << left;
    Px gone = Pixel(lanes[1] + 0.8f, 6.2f);
    EXPECT_LT(Brightness(gone), 60) << gone;
    Px heart = Pixel(lanes[1], 4.4f);
    EXPECT_GT(Brightness(heart), 200) << heart;
    Px above = Pixel(lanes[1] + 1.0f, 8.5f);  // the tile's second step is not covered
    EXPECT_LT(std::abs(above.b - above.r), 40) << above;
}

// The board drawn from kept copies at screen size, and scaled by SDL as it is drawn: the same frame.
TEST_P(BoardScreenshot, KeptCopiesDrawTheSameBoard) {
    const std::string themeName = GetParam();
    const auto& lanes = ThemeWithStartShortAndHeldTiles(themeName);
    Put(pool->GetTileLong(), 3, 9, 9.6f);
    Put(pool->GetTileWrong(), 2, 6, 4.8f);
    Put(pool->GetTileShort(), 0, 17.5f, 4.8f);  // half above the top edge
    auto* bonus = vk::Instantiate(scenes::kBonusTilePath, board)->GetComponent<TileBonus>();
    bonus->OnInit({lanes[2], 12, 0}, {align->linePadding, 4.8f}, nullptr, 12, 2);
    Frame();
    SDL_Surface* frames[2] = {};
    for (int kept = 0; kept < 2; ++kept) {
        renderer->keepScaledCopies = kept == 1;
        renderer->RenderFrame();
        renderer->RenderFrame();
        frames[kept] = renderer->ReadPixels();
        ASSERT_NE(frames[kept], nullptr);
    }
    EXPECT_GT(renderer->keptCopies(), 0u);
    EXPECT_TRUE(renderer->SavePNG((ArtifactDir() / ("board_kept_" + themeName + ".png")).string()));
    int worst = 0, differing = 0;
    for (int y = 0; y < frames[0]->h; ++y)
        for (int x = 0; x < frames[0]->w; ++x) {
            Px a = At(frames[0], x, y), b = At(frames[1], x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differing += d > 2;
        }
    // SDL's blending paths round a little differently: a few levels at most.
    EXPECT_LE(worst, 4) << differing << " pixels differ by more than 2";
    SDL_FreeSurface(frames[0]);
    SDL_FreeSurface(frames[1]);
}

INSTANTIATE_TEST_SUITE_P(Themes, BoardScreenshot, ::testing::Values("Normal", "Rain"));

}  // namespace
