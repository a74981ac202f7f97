// A long tile held with the real pointer path: SDL mouse events in SDL's own queue.
#include <SDL.h>

#include "gameplay_fixture.hpp"

namespace {

using boardtest::BoardTest;
using boardtest::Song;

class PointerHoldTest : public BoardTest {
  protected:
    // A constructor cannot use ASSERT, so the result of the SDL start is kept in videoOk for the
    // test body to check. The queue is emptied because events left from earlier would be read
    // ahead of the pushed ones.
    PointerHoldTest() {
        videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~PointerHoldTest() override {
        // SDL counts the starts of a subsystem, so a quit is paired only with a start that
        // succeeded.
        if (videoOk) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void PushButton(Uint32 type, vk::Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        // A failed ASSERT here leaves only this helper; the test that called it runs on.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    bool videoOk = false;
};

TEST_F(PointerHoldTest, ALongTileHeldStillWithTheMouseFillsAndFinishes) {
    ASSERT_TRUE(videoOk);
    StartSong(Song({{1.0f, 48}, {1.5f, 48 * 4}, {3.0f, 48}, {3.5f, 48}}));
    ASSERT_TRUE(vk::Input::InjectTapOn(StartTile()->gameObject()));
    Frames(2);
    ctrl->activeTiles.front()->OnTileTap({});
    Frame();
    auto* tile = dynamic_cast<TileLong*>(ctrl->activeTiles[1]);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(RunUntil([&] { return tile->transform().position().y < MusicLineY(); }));
    // The press lands one world unit above the tile's position. The point is computed once and
    // used for the release too, so the pointer stays still while the tile moves on.
    vk::Vec2 at = Camera()->WorldToScreenPoint(tile->transform().position() + vk::Vec3(0, 1, 0)).xy();
    PushButton(SDL_MOUSEBUTTONDOWN, at);
    Frame();
    ASSERT_TRUE(tile->isTapped);
    float first = tile->fill->size().y;
    int finished = 0;
    auto token = TileData::OnTileFinished.Join([&](TileData* t) { finished += t == tile ? 1 : 0; });
    std::vector<float> fills;
    for (int i = 0; i < 40 && !tile->isFinish; ++i) {
        Frame();
        fills.push_back(tile->fill->size().y);
    }
    // The handler captures locals of this test by reference, so it must leave the static event
    // before they go out of scope.
    TileData::OnTileFinished.Leave(token);
    PushButton(SDL_MOUSEBUTTONUP, at);
    Frame();
    EXPECT_GT(fills.size(), 3u);
    EXPECT_GT(fills[2], first);
    EXPECT_TRUE(tile->isFinish);
    EXPECT_EQ(finished, 1);
}

}  // namespace
