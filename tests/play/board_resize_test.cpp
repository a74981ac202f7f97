// The play screen in a real (dummy-driver) window that is resized: the board
// keeps its portrait shape, letterboxed and centred, and draws nothing on the
// bars. Each case keeps its screenshot in test_artifacts.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "../platform/render/render_test_util.hpp"
#include "gameplay_fixture.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/gui.hpp"
#include "platform/render/window.hpp"
#include "scenes/gameplay_scene.hpp"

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

constexpr Px kBar{0x0d, 0x0e, 0x11, 255};
constexpr Px kStrip{230, 40, 40, 255};

bool IsAccent(Px p) {
    return p.b > 150 && p.b > p.r + 60;
}

struct Case {
    const char* name;
    int startW, startH;
    int w, h;        // the size it is resized to; the start size again: no resize
    vk::Rect board;  // where the board must be, in pixels
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BoardResizeTest : public boardtest::BoardTest, public ::testing::WithParamInterface<Case> {
  protected:
    ~BoardResizeTest() override {
        gui.reset();
        window.reset();
        if (shot) SDL_FreeSurface(shot);
    }

    void Open(int w, int h) {
        vk::AppOptions options;
        options.width = w;
        options.height = h;
        options.screenshot =
            (ArtifactDir() / (std::string("board_resize_") + GetParam().name + ".png")).string();
        window = vk::AppWindow::Open(options, engine);
        ASSERT_TRUE(window && !window->offscreen());
        gui = std::make_unique<vk::GuiLayer>(window->renderer());
        // A strip along the top of a canvas fitted to the board, as the play's interface would have.
        auto* canvasGo = vk::CreateObject("HudCanvas");
        auto* canvas = canvasGo->AddComponent<vk::Canvas>();
        canvas->fitAspect = scenes::kBoardAspect;
        canvas->sortingOrder = 1000;  // over the play's own interface
        auto* strip = vk::CreateObject("Strip", canvasGo);
        auto* rect = vk::RectTransform::Ensure(strip);
        rect->SetAnchors({0, 1}, {1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetSizeDelta({0, 60});
        rect->SetAnchoredPosition({0, 0});
        auto* image = strip->AddComponent<vk::Image>();
        image->color = vk::Color(kStrip.r / 255.f, kStrip.g / 255.f, kStrip.b / 255.f, 1);
        image->raycastTarget = false;
    }

    std::string options() const {
        return (ArtifactDir() / (std::string("board_resize_") + GetParam().name + ".png")).string();
    }

    // The length of the run of accent pixels through (x, y) along the row, or the column.
    int Run(int x, int y, bool row) const {
        int n = 0;
        for (int k = row ? x : y; k >= 0 && IsAccent(row ? At(shot, k, y) : At(shot, x, k)); --k) ++n;
        int limit = row ? shot->w : shot->h;
        for (int k = (row ? x : y) + 1; k < limit && IsAccent(row ? At(shot, k, y) : At(shot, x, k)); ++k)
            ++n;
        return n;
    }

    std::unique_ptr<vk::AppWindow> window;
    std::unique_ptr<vk::GuiLayer> gui;
    SDL_Surface* shot = nullptr;
};

TEST_P(BoardResizeTest, TheBoardFollowsTheWindowLetterboxedAndCentred) {
    const Case& c = GetParam();
    Open(c.startW, c.startH);
    StartSong(boardtest::EvenSong(20, 1.0f, 0.5f));
    Frame();
    if (c.w != c.startW || c.h != c.startH) {
        SDL_SetWindowSize(window->sdl(), c.w, c.h);
        Frames(2);
    }
    ASSERT_EQ(vk::Display::width(), c.w);
    ASSERT_EQ(vk::Display::height(), c.h);
    vk::Rect view = Camera()->pixelRect();
    EXPECT_EQ(view, c.board);
    ASSERT_TRUE(window->SaveScreenshot(options()));
    shot = IMG_Load(options().c_str());
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, c.w);
    ASSERT_EQ(shot->h, c.h);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    shot = rgba;

    // The start tile keeps the portrait board's proportions: a quarter of the
    // board wide, a quarter of its height tall, on screen in its lane.
    TileStart* start = StartTile();
    // Measured below its label.
    vk::Vec2 centre = Camera()->WorldToScreenPoint(start->transform().position() + vk::Vec3(0, 1.0f, 0)).xy();
    int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    ASSERT_TRUE(IsAccent(At(shot, cx, cy))) << At(shot, cx, cy);
    int across = Run(cx, cy, true);
    EXPECT_NEAR(across, c.board.width / 4, 4);
    EXPECT_NEAR(Run(cx - across * 4 / 10, cy, false), c.board.height / 4, 4);  // beside the label
    // Every lane's centre is inside the board.
    for (float lane : ctrl->alignCamera->lanes) {
        float x = Camera()->WorldToScreenPoint({lane, 0, 0}).x;
        EXPECT_GT(x, c.board.x);
        EXPECT_LT(x, c.board.xMax());
    }

    // The bars hold nothing: not the music line, not the interface.
    int lineY = static_cast<int>(Camera()->WorldToScreenPoint({0, MusicLineY(), 0}).y);
    int stripY = static_cast<int>(c.board.y) + 10;
    EXPECT_FALSE(rendertest::Near(At(shot, static_cast<int>(c.board.center().x), lineY), kBar, 8));
    EXPECT_TRUE(rendertest::Near(At(shot, static_cast<int>(c.board.x) + 10, stripY), kStrip, 8));
    EXPECT_TRUE(rendertest::Near(At(shot, static_cast<int>(c.board.xMax()) - 10, stripY), kStrip, 8));
    if (c.board.x > 0) {
        for (int x : {static_cast<int>(c.board.x) / 2, c.w - static_cast<int>(c.board.x) / 2}) {
            EXPECT_TRUE(rendertest::Near(At(shot, x, lineY), kBar, 2)) << x << " " << At(shot, x, lineY);
            EXPECT_TRUE(rendertest::Near(At(shot, x, stripY), kBar, 2)) << x << " " << At(shot, x, stripY);
        }
    }
    if (c.board.y > 0) {
        int x = c.w / 2;
        for (int y : {static_cast<int>(c.board.y) / 2, c.h - static_cast<int>(c.board.y) / 2})
            EXPECT_TRUE(rendertest::Near(At(shot, x, y), kBar, 2)) << y << " " << At(shot, x, y);
    }

    // A touch on a bar is no touch on a lane; one on the board is.
    int hits = 0;
    auto token = ctrl->alignCamera->OnCameraHit.Join([&](int, vk::Vec3) { ++hits; });
    vk::Vec2 onBar = c.board.x > 0 ? vk::Vec2{c.board.x / 2, c.board.center().y}
                                   : vk::Vec2{c.board.center().x, c.board.y / 2};
    if (c.board.x > 0 || c.board.y > 0) {
        vk::Input::InjectTap(onBar);
        Frame();
        EXPECT_EQ(hits, 0);
    }
    vk::Input::InjectTap({c.board.x + 5, c.board.y + c.board.height * 0.3f});
    Frame();
    EXPECT_EQ(hits, 1);
    ctrl->alignCamera->OnCameraHit.Leave(token);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardResizeTest,
                         ::testing::Values(Case{"narrowed_400x1100", 540, 960, 400, 1100, {0, 194, 400, 711}},
                                           Case{
                                               "landscape_to_portrait", 960, 540, 540, 960, {0, 0, 540, 960}},
                                           Case{"landscape_start", 960, 540, 960, 540, {328, 0, 304, 540}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
