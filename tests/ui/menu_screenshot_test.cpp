// What a player sees of the song list and the menu popups, drawn off screen
// at 540 x 960 and kept as pictures in test_artifacts beside the executable.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "menu_fixture.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/renderer.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/item_song.hpp"
#include "ui/popup_names.hpp"

namespace {
using namespace menutest;
namespace kit = scenes::kit;

std::filesystem::path ArtifactDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

class MenuScreenshotTest : public MenuTest {
  protected:
    void SetUp() override {
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
        renderer->clearColor = vk::Color::Hex(0xFF00FF);  // anything left undrawn shows
        gui = std::make_unique<vk::GuiLayer>(*renderer);
    }
    void TearDown() override {
        if (shot) SDL_FreeSurface(shot);
    }
    // The catalogue of the screenshots: each price kind, bought and not, a played song.
    void Catalogue() {
        config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{"hot", 3}};
        SongList songs{Song(1, "free", 0, "hot,piano"), Song(2, "diamond", 30, "hot"), Song(3, "ads", 0, "hot"),
                       Song(4, "diamond", 20, "hot,guitar"), Song(5, "free", 0, "mp3")};
        const char* names[] = {"Twinkle Twinkle Little Star", "Für Elise", "Canon in D", "The Entertainer",
                               "Ode to Joy"};
        for (int k = 0; k < 5; ++k) songs[k]->songName = names[k];
        Ready(std::move(songs));
        user().BuySong(4);
        user().diamond = 25;
        user().UpdateSongPlayed(1, 120, 2, 40);
        user().UpdateSongPlayed(4, 300, 5, 90);
    }
    void Shoot(const std::string& name) {
        renderer->RenderFrame();
        ASSERT_TRUE(renderer->SavePNG((ArtifactDir() / name).string()));
        if (shot) SDL_FreeSurface(shot);
        shot = renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
    }
    vk::Color Pixel(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return vk::Color::Hex((r << 16) | (g << 8) | b);
    }
    static bool Near(vk::Color a, vk::Color b, float tolerance = 0.08f) {
        return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
    }
    // Pixels of a colour in a window rectangle.
    int Count(int x0, int y0, int x1, int y1, vk::Color c, float tolerance = 0.08f) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(Pixel(x, y), c, tolerance);
        return n;
    }
    static vk::Color Dimmed(vk::Color c) {
        vk::Color d = kit::kBackdrop;
        return {c.r * (1 - d.a) + d.r * d.a, c.g * (1 - d.a) + d.g * d.a, c.b * (1 - d.a) + d.b * d.a, 1};
    }
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    SDL_Surface* shot = nullptr;
};

TEST_F(MenuScreenshotTest, TheSongListShowsTheBarTabsAndPricedRows) {
    Catalogue();
    transition->ChangeScreen(SceneConstant::SONGLIST);
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(Shoot("songlist.png"));
    EXPECT_EQ(Count(0, 0, 540, 960, vk::Color::Hex(0xFF00FF), 0.02f), 0);  // nothing left undrawn
    // Window pixels are half the canvas's. The ground at the left edge, top and bottom.
    EXPECT_TRUE(Near(Pixel(4, 70), kit::kGroundTop, 0.03f));
    EXPECT_TRUE(Near(Pixel(4, 950), kit::kGroundBottom, 0.03f));
    // The top bar: its chips, the diamond and the counters' ink.
    EXPECT_GT(Count(24, 20, 516, 66, kit::kCard, 0.02f), 8000);
    EXPECT_GT(Count(160, 20, 256, 66, kit::kDiamond), 200);
    EXPECT_GT(Count(160, 20, 256, 66, kit::kInk, 0.15f), 60);
    EXPECT_GT(Count(375, 20, 450, 66, kit::kRed), 200);  // the free revives' heart
    // The tabs: the first one active in the accent.
    EXPECT_GT(Count(34, 90, 182, 136, kit::kAccent), 3000);
    EXPECT_GT(Count(196, 90, 344, 136, kit::kCard, 0.02f), 3000);
    // The rows below the 285-pixel header: cards with names, a play pill and a price pill.
    int card = 0, play = 0, price = 0, diamonds = 0, ink = 0;
    for (int y = 440; y < 960; ++y) {
        card += Count(30, y, 510, y + 1, kit::kCard, 0.02f);
        play += Count(396, y, 506, y + 1, kit::kAccent, 0.05f);
        price += Count(396, y, 506, y + 1, kit::kInk, 0.05f);
        diamonds += Count(396, y, 506, y + 1, kit::kDiamond, 0.08f);
        ink += Count(80, y, 340, y + 1, kit::kInk, 0.15f);
    }
    EXPECT_GT(card, 60000);
    EXPECT_GT(play, 3000);
    EXPECT_GT(price, 2000);
    EXPECT_GT(diamonds, 150);
    EXPECT_GT(ink, 1500);  // the song names
    // The third row's ad pill: its word keeps clear of the pill's round right end.
    EXPECT_GT(Count(400, 720, 500, 760, kit::kAccentDeep, 0.05f), 2000);
    EXPECT_GT(Count(440, 728, 497, 752, vk::Color::White(), 0.1f), 80);
    EXPECT_GE(Count(496, 732, 501, 748, kit::kAccentDeep, 0.05f), 76);  // only the pill's own blue
}

TEST_F(MenuScreenshotTest, TheMenuPopupsOverTheList) {
    Catalogue();
    transition->ChangeScreen(SceneConstant::SONGLIST);
    Frames(30);
    struct Case {
        std::string popup;
        vk::Data data;
        const char* file;
        vk::Color button;  // the main action's colour
        int buttonY;       // a row of window pixels through it
        int panelY;        // a point of the bare panel, 20 pixels inside its left edge
    } cases[] = {
        {PopupNames::SETTING, {}, "popup_setting.png", kit::kAccent, 495, 700},
        {PopupNames::RATING, {}, "popup_rating.png", kit::kAccent, 620, 560},
        {PopupNames::WATCH_ADS, {}, "popup_watch_ads.png", kit::kGreen, 630, 560},
        {PopupNames::SONG_LIST, SongList{}, "popup_song_list.png", kit::kAccent, 245, 800},  // a row's play pill
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.popup);
        if (c.popup == PopupNames::SONG_LIST) c.data = SongList{hub->songs[0], hub->songs[1], hub->songs[2]};
        popups->Popup(c.popup, c.data);
        Frames(40);
        ASSERT_NO_FATAL_FAILURE(Shoot(c.file));
        // The screen behind is dimmed at the corners; the panel is paper.
        EXPECT_TRUE(Near(Pixel(4, 950), Dimmed(kit::kGroundBottom), 0.05f));
        int panelX = c.popup == PopupNames::SONG_LIST ? 26 : 70;
        EXPECT_TRUE(Near(Pixel(panelX, c.panelY), kit::kCard, 0.03f));
        EXPECT_GT(Count(60, c.buttonY - 10, 500, c.buttonY + 10, c.button, 0.05f), 1000);
        // The title in ink near the panel's top, clear of the close button.
        EXPECT_GT(Count(80, 0, 460, 960, kit::kInk, 0.12f), 400);
        int titles = 0;
        for (vk::Scene* scene : engine.scenes().loadedScenes())
            for (vk::GameObject* root : scene->GetRootGameObjects())
                for (vk::Text* title : root->GetComponentsInChildren<vk::Text>()) {
                    vk::GameObject* go = title->gameObject();
                    vk::GameObject* closeGo = go->parent() ? go->parent()->FindChild("CloseButton") : nullptr;
                    if (go->name != "Title" || !closeGo || !go->activeInHierarchy()) continue;
                    ++titles;
                    vk::Rect box = vk::RectTransform::Of(go)->WorldBounds();
                    float scale = box.width / vk::RectTransform::Of(go)->size().x;
                    float textRight = box.center().x + title->preferredWidth() / 2 * scale;
                    EXPECT_LT(textRight, vk::RectTransform::Of(closeGo)->WorldBounds().x) << title->text;
                }
        EXPECT_EQ(titles, 1);
        popups->CloseAll();
        Frames(40);
    }
}

TEST_F(MenuScreenshotTest, TheHomeListHeadsWithTheLastSongAndTheWatchCell) {
    Catalogue();
    hub->lastSongPlayed = hub->songs[0];
    auto* canvas = vk::CreateObject("HomeCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>();
    kit::Ground(canvas);
    auto* home = vk::Instantiate(scenes::kHomeListTemplate, canvas);
    (void)home;
    Frames(10);
    ASSERT_NO_FATAL_FAILURE(Shoot("home_list.png"));
    EXPECT_GT(Count(120, 20, 420, 320, kit::kInk, 0.05f), 40000);  // the record
    EXPECT_GT(Count(200, 410, 340, 450, kit::kAccent, 0.05f), 4000);  // its play pill
    EXPECT_GT(Count(400, 525, 500, 570, kit::kGreen, 0.05f), 2000);  // the watch button
    EXPECT_GT(Count(30, 630, 510, 960, kit::kCard, 0.02f), 40000);   // song rows after it
}

TEST_F(MenuScreenshotTest, TheMenuFrameAddsTheBottomBarAndTheHeaderRidesTheList) {
    Catalogue();
    auto* layer = scenes::BuildMenuLayer(false);
    vk::DontDestroyOnLoad(layer);
    transition->ChangeScreen(SceneConstant::SONGLIST);
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(Shoot("songlist_menu.png"));
    EXPECT_EQ(Count(0, 0, 540, 960, vk::Color::Hex(0xFF00FF), 0.02f), 0);
    // The bar: a card 90 window pixels high across the bottom, over the rows.
    EXPECT_GT(Count(0, 872, 540, 960, kit::kCard, 0.02f), 30000);
    EXPECT_GT(Count(0, 866, 540, 872, kit::kDivider, 0.05f), 500);  // its hairline
    // The songs button lit in the accent, the others muted.
    EXPECT_GT(Count(0, 872, 135, 960, kit::kAccent, 0.08f), 500);
    EXPECT_GT(Count(0, 872, 135, 960, kit::kAccentDeep, 0.15f), 40);  // its caption
    for (int column = 1; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_LT(Count(column * 135, 872, column * 135 + 135, 960, kit::kAccent, 0.08f), 20);
        EXPECT_GT(Count(column * 135, 872, column * 135 + 135, 960, kit::kMuted, 0.08f), 300);
    }
    // The header at rest: its record whole.
    EXPECT_GT(Count(40, 190, 240, 390, kit::kInk, 0.05f), 15000);

    // Scrolled half the header's height: the header went up with the list,
    // under the bars, and its record is half faded and larger.
    auto* content = vk::GameObject::Find("SonglistCanvas/Lists")->GetComponentInChildren<vk::ScrollRect>()->content.get();
    content->SetAnchoredPosition({0, 285});
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Shoot("songlist_menu_scrolled.png"));
    EXPECT_TRUE(Near(Pixel(4, 70), kit::kGroundTop, 0.03f));  // the bars' ground still on top
    EXPECT_EQ(Count(0, 0, 540, 148, kit::kAccentDeep, 0.03f), 0);
    EXPECT_GT(Count(24, 152, 516, 270, kit::kAccent, 0.05f), 8000);  // the banner's lower half
    EXPECT_EQ(Count(40, 152, 240, 270, kit::kInk, 0.03f), 0);  // the record only shows blended
    vk::Destroy(layer);
}

}  // namespace
