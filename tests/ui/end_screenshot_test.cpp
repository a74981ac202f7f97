// What a player sees at the end of a play: the continue offer over the
// board and the result screen, drawn off screen and kept in test_artifacts.
#include <memory>

#include "end_fixture.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "support/screenshot.hpp"
#include "ui/result_screen.hpp"

namespace {
using endtest::EndTest;
namespace kit = scenes::kit;

unsigned Rgb(vk::Color c) {
    auto ch = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

class EndShot : public EndTest, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    void SetUp() override {
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        auto [width, height] = GetParam();
        w = width;
        h = height;
        vk::Display::SetSize(w, h);
        vk::Canvas::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        vk::ProceduralArt::SetResolutionScale(static_cast<float>(h) / 1920.0f);
        LoadBoard();
        offer = Find<GUIContinue>();
        renderer = vk::Renderer::CreateOffscreen(w, h);
        ASSERT_NE(renderer, nullptr);
        renderer->clearColor = vk::Color::Hex(0xFF00FF);  // anything left undrawn shows
        vk::Sprites::InstallPass(*renderer);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
    }
    void TearDown() override {
        gui.reset();
        vk::ProceduralArt::SetResolutionScale(0.5f);
        vk::Display::SetSize(540, 960);
        vk::Canvas::SetScreenSize({540, 960});
    }
    std::string Name(const char* what) const {
        return std::string(what) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    }
    // A point of the reference canvas on this screen.
    int X(float ref) const { return static_cast<int>(ref * static_cast<float>(w) / 1080.0f); }
    int Y(float ref) const { return static_cast<int>(ref * static_cast<float>(h) / 1920.0f); }

    int w = 540, h = 960;
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
};

TEST_P(EndShot, TheContinueOfferSitsOverTheDimmedBoard) {
    profile->user_data->total_free_revive = 0;
    Play();
    MissATile();
    Wait(1.05f + 3.0f);  // past half: the skip button shows too
    ASSERT_TRUE(offer->panelShown());
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, Name("continue_panel"));
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.Count(0, 0, w, h, 0xFF00FF, 2), 0);
    // The card, its ring running out in the accent, the diamond pill, the outlined ad pill, the skip text.
    EXPECT_TRUE(shot.At(X(540 - 400), Y(960), Rgb(kit::kCard), 6));
    EXPECT_GT(shot.Count(X(340), Y(960 - 130 - 200), X(740), Y(960 - 130 + 200), Rgb(kit::kAccent), 24), 40);
    EXPECT_GT(shot.Count(X(340), Y(960 - 130 - 200), X(740), Y(960 - 130 + 200), Rgb(kit::kDivider), 12), 40);
    EXPECT_TRUE(shot.At(X(540 - 300), Y(960 + 170), Rgb(kit::kAccent), 24));
    EXPECT_TRUE(shot.At(X(540 - 300), Y(960 + 350), Rgb(kit::kCard), 6));
    EXPECT_GT(shot.Count(X(240), Y(960 + 495 - 40), X(840), Y(960 + 495 + 40), Rgb(kit::kMuted), 40), 20);
    // Beside the card the board shows through, dimmed under the ink backdrop.
    unsigned beside = shot.Pixel(X(40), Y(300));
    EXPECT_LT(((beside >> 16) & 255) + ((beside >> 8) & 255) + (beside & 255), 3u * 140);
}

TEST_P(EndShot, TheResultScreenShowsTheFinishedPlay) {
    scenes::RegisterResult();
    profile->user_data->UpdateSongPlayed(7, 900, 1, 100);
    SessionGameData& s = hub->sessionData;
    s.Clear();
    s.song = std::make_shared<SongDataModel>(7, "Twinkle Twinkle Little Star", "Traditional", "free", 0, "hot", "",
                                             "");
    s.score = 1234;
    s.star = 2;
    s.sessionTapCount = 520;
    s.collectedDiamonds = 2;
    s.playTime = 80;
    engine.scenes().LoadSceneNow("Result");
    Wait(1.5f);  // the count-up and the best chip's look are done
    auto* screen = Find<ResultScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->scoreUI->text, "1234");
    EXPECT_EQ(screen->bestText->text, "NEW BEST");
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, Name("result_screen"));
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.Count(0, 0, w, h, 0xFF00FF, 2), 0);
    EXPECT_TRUE(shot.At(2, 2, Rgb(kit::kGroundTop), 6));
    // Two gold stars of three, the green new-best chip, the diamond card, the accent replay pill.
    EXPECT_GT(shot.Count(X(200), Y(300), X(880), Y(540), Rgb(kit::kGold), 30), 200);
    EXPECT_GT(shot.Count(X(280), Y(750), X(800), Y(830), Rgb(kit::kGreen), 20), 200);
    EXPECT_TRUE(shot.At(X(540 - 420), Y(1010), Rgb(kit::kCard), 6));
    EXPECT_GT(shot.Count(X(620), Y(970), X(1000), Y(1050), Rgb(kit::kDiamond), 30), 20);
    // A clear gap between the diamond and its count.
    int gapW = X(802) - X(786), gapH = Y(1035) - Y(985);
    EXPECT_GE(shot.Count(X(786), Y(985), X(802), Y(1035), Rgb(kit::kCard), 6), gapW * gapH * 9 / 10);
    EXPECT_GT(shot.Count(X(806), Y(985), X(956), Y(1035), Rgb(kit::kInk), 40), 20);
    EXPECT_TRUE(shot.At(X(540 - 320), Y(1920 - 430), Rgb(kit::kAccent), 24));
    EXPECT_GT(shot.Count(X(180), Y(1920 - 240 - 70), X(900), Y(1920 - 240 + 70), Rgb(kit::kInk), 40), 40);
}

// A name too long for one line at the heading size: smaller, on two lines, every word shown.
TEST_P(EndShot, TheResultScreenFitsALongSongName) {
    scenes::RegisterResult();
    SessionGameData& s = hub->sessionData;
    s.Clear();
    s.song = std::make_shared<SongDataModel>(
        7, "Variations on a Theme by Somebody Rather Famous, Second Movement", "Someone", "free", 0, "hot", "", "");
    s.score = 321;
    s.star = 1;
    engine.scenes().LoadSceneNow("Result");
    Wait(1.5f);
    auto* screen = Find<ResultScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_LT(screen->songNameUI->fontSize, kit::kHeading);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, Name("result_screen_long_name"));
    ASSERT_TRUE(shot.ok());
    // Two lines of ink in the name's box, each about as wide as the box, the caption still below.
    const int top = Y(190 - 45), mid = Y(190), bottom = Y(190 + 45);
    for (auto [y0, y1] : {std::pair{top, mid}, std::pair{mid, bottom}}) {
        EXPECT_GT(shot.Count(X(60), y0, X(300), y1, Rgb(kit::kInk), 60), 10);
        EXPECT_GT(shot.Count(X(780), y0, X(1020), y1, Rgb(kit::kInk), 60), 10);
    }
    EXPECT_GT(shot.Count(X(300), Y(270 - 30), X(780), Y(270 + 30), Rgb(kit::kMuted), 40), 20);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndShot,
                         ::testing::Values(std::pair{540, 960}, std::pair{360, 640}, std::pair{1080, 1920}));

}  // namespace
