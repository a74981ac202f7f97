/*
 * Checks how the pool stocks, lends and takes back board tiles. CachePoolTileForNewGame takes
 * templates from a theme, or keeps the scene's own where the theme has none, and puts copies of
 * them into one queue of short and one of long tiles. GetTileShort and GetTileLong take from the
 * front, and RecycleTile puts tiles back at the end. An empty queue makes a new tile on demand, so
 * the stock grows to the largest number out at once and then stays level. TileQueue is also tested
 * by itself.
 */
#include "play/tile_pool.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "board_fixture.hpp"

namespace {

class TilePoolTest : public BoardFixture {
  protected:
    TilePoolTest() {
        auto* screen = vk::CreateObject("GamePlay");
        auto* settingGo = vk::CreateObject("ThemeSetting", camGo);
        setting = settingGo->AddComponent<ThemeSetting>();
        scenes::ConfigureThemeSetting(*setting);
        pool = screen->AddComponent<TilePool>();
        pool->poolTf = vk::CreateObject("Pool", screen);
        scenes::ConfigureTilePool(*pool, screen);
        // Remembered now, because caching a theme replaces the pool's _tileShort and _tileLong
        // with the theme's templates.
        sceneShort = pool->_tileShort.get();
        sceneLong = pool->_tileLong.get();
    }
    // Counts tiles of one kind in the whole scene, hidden ones and a theme's templates included,
    // but not the scene's own two. Tests therefore compare differences rather than the bare
    // number.
    int Count(bool shortKind) {
        int n = 0;
        for (auto* root : engine.scenes().activeScene()->GetRootGameObjects())
            for (auto* t : root->GetComponentsInChildren<TileData>(true)) {
                if (t == sceneShort || t == sceneLong) continue;
                if (shortKind ? dynamic_cast<TileShort*>(t) != nullptr
                              : dynamic_cast<TileLong*>(t) != nullptr)
                    ++n;
            }
        return n;
    }
    ThemeSetting* setting = nullptr;
    TilePool* pool = nullptr;
    TileData* sceneShort = nullptr;
    TileData* sceneLong = nullptr;
};

TEST_F(TilePoolTest, PreparesSevenOfEachFromTheThemeUnderThePool) {
    setting->LoadTheme("Rain");
    GamePlayThemes* theme = setting->currentTheme.get();
    ASSERT_NE(theme, nullptr);
    pool->CachePoolTileForNewGame(theme);
    EXPECT_EQ(pool->_tileShort.get(), theme->GetTileData<TileShort>());
    EXPECT_EQ(pool->_tileLong.get(), theme->GetTileData<TileLong>());
    ASSERT_EQ(pool->shortQueue.size(), 7u);
    ASSERT_EQ(pool->longQueue.size(), 7u);
    for (auto& t : pool->shortQueue) {
        EXPECT_NE(dynamic_cast<TileShort*>(t.get()), nullptr);
        EXPECT_EQ(t->gameObject()->parent(), pool->poolTf.get());
        EXPECT_EQ(t->transform().localPosition, vk::Vec3::zero());
        EXPECT_TRUE(t->gameObject()->activeInHierarchy());
        // Copies of the rain theme's tile, not the scene's own.
        EXPECT_EQ(t->gameObject()->templatePath(), "Themes/Rain/TileShort");
    }
    for (auto& t : pool->longQueue) EXPECT_NE(dynamic_cast<TileLong*>(t.get()), nullptr);
    ASSERT_TRUE(pool->GetTileStart());
    ASSERT_TRUE(pool->GetTileWrong());
    EXPECT_EQ(pool->GetTileStart()->gameObject()->parent(), pool->poolTf.get());
    EXPECT_EQ(pool->GetTileWrong()->gameObject()->templatePath(), "Themes/Rain/TileWrong");
    EXPECT_EQ(pool->GetTileBonus(), nullptr);
}

TEST_F(TilePoolTest, QueuesAreFirstInFirstOutAndGrowWhenEmpty) {
    setting->LoadTheme("Normal");
    // Taken after the theme is loaded, so its template is in the base and the differences count
    // copies alone.
    const int base = Count(true);
    pool->CachePoolTileForNewGame(setting->currentTheme.get());
    std::vector<TileShort*> out;
    for (int i = 0; i < 7; ++i) out.push_back(pool->GetTileShort());
    EXPECT_TRUE(pool->shortQueue.empty());
    EXPECT_EQ(Count(true) - base, 7);
    // An eighth one on the board is made on the spot.
    TileShort* eighth = pool->GetTileShort();
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(Count(true) - base, 8);
    // Back in the order they came back.
    pool->RecycleTile(out[3]);
    pool->RecycleTile(out[1]);
    EXPECT_EQ(pool->GetTileShort(), out[3]);
    EXPECT_EQ(pool->GetTileShort(), out[1]);
    EXPECT_EQ(Count(true) - base, 8);
}

TEST_F(TilePoolTest, RecycledTilesMoveUnderThePoolUnchanged) {
    setting->LoadTheme("Normal");
    pool->CachePoolTileForNewGame(setting->currentTheme.get());
    auto* board = vk::CreateObject("Board");
    TileLong* t = pool->GetTileLong();
    t->gameObject()->SetParent(board);
    t->OnInit({1.35f, 30, 0}, {2.7f, 9.6f}, nullptr, 4, 2);
    // Recycling moves the tile but leaves this flag and the active switch as they were. A tile
    // taken again still has its old state until whoever takes it sets it up anew.
    t->isTapped = true;
    pool->RecycleTile(t);
    EXPECT_EQ(t->gameObject()->parent(), pool->poolTf.get());
    EXPECT_EQ(t->transform().localPosition, vk::Vec3::zero());
    EXPECT_TRUE(t->isTapped);
    EXPECT_TRUE(t->gameObject()->activeSelf());
    EXPECT_EQ(pool->longQueue.back().get(), t);
    // Anything but a short tile goes to the long queue.
    TileStart* start = pool->GetTileStart();
    // The queue is chosen by one question, short or not, so a start tile too ends up among the
    // long ones.
    pool->RecycleTile(start);
    EXPECT_EQ(pool->longQueue.back().get(), start);
}

TEST_F(TilePoolTest, NoTileIsMadeOnceWarmedUp) {
    setting->LoadTheme("Normal");
    pool->CachePoolTileForNewGame(setting->currentTheme.get());
    const int objects = Count(true) + Count(false);
    // A board of up to 15 tiles, mixed, recycled as they pass, for many rounds.
    std::vector<TileData*> board;
    for (int round = 0; round < 200; ++round) {
        // The first round puts out six long and six short tiles. After that the board holds 11 at
        // each refill, an odd number, so one short tile is added per round until the board is all
        // short. Twelve short tiles are then out against seven prepared, so five more are made
        // during the warm-up.
        while (board.size() < 12) {
            if (board.size() % 2)
                board.push_back(pool->GetTileShort());
            else
                board.push_back(pool->GetTileLong());
        }
        pool->RecycleTile(board.front());
        board.erase(board.begin());
    }
    const int afterWarmUp = Count(true) + Count(false);
    for (int round = 0; round < 500; ++round) {
        // Two of three tiles are short, and the board never holds more than 12, so the stock from
        // the warm-up is enough and the total must not move.
        TileData* t = (round % 3) ? static_cast<TileData*>(pool->GetTileShort()) : pool->GetTileLong();
        board.push_back(t);
        pool->RecycleTile(board.front());
        board.erase(board.begin());
    }
    EXPECT_GE(afterWarmUp, objects);
    EXPECT_EQ(Count(true) + Count(false), afterWarmUp);
}

TEST_F(TilePoolTest, ThemeWithoutSomeKindsKeepsTheScenesOwn) {
    auto* bare = vk::CreateObject("Bare")->AddComponent<GamePlayThemes>();
    auto* startTemplate = Make<TileStart>("Normal", "TileStart");
    bare->tileDatas.emplace_back(startTemplate);
    auto* sceneWrong = Make<TileWrong>("Normal", "TileWrong");
    pool->_tileWrong = sceneWrong;
    pool->CachePoolTileForNewGame(bare);
    EXPECT_EQ(pool->_tileShort.get(), sceneShort);
    EXPECT_EQ(pool->_tileLong.get(), sceneLong);
    EXPECT_EQ(pool->_tileWrong.get(), sceneWrong);
    ASSERT_TRUE(pool->_tileStart);
    // The start tile is a copy of the theme's template, while _tileShort, _tileLong and _tileWrong
    // here still point at the scene's own objects.
    EXPECT_NE(pool->_tileStart.get(), startTemplate);
    EXPECT_EQ(pool->shortQueue.size(), 7u);
    EXPECT_EQ(pool->shortQueue.front()->gameObject()->templatePath(), "Themes/Normal/TileShort");
    // No theme at all: the scene's templates still fill the queues.
    pool->CachePoolTileForNewGame(nullptr);
    // Caching adds to what is there and does not empty the queue first: 7 and 7 make 14.
    EXPECT_EQ(pool->shortQueue.size(), 14u);
}

TEST_F(TilePoolTest, TileQueueKeepsOrderAcrossWrapsAndGrowth) {
    std::vector<vk::Ref<TileData>> tiles;
    // Five rounds push these 40 tiles once each and pop 15, which leaves 25: indices 15 to 39. As
    // no tile is repeated, its identity shows its place in the order.
    for (int i = 0; i < 40; ++i) tiles.push_back(vk::CreateObject("t")->AddComponent<TileShort>());
    TileQueue q;
    std::size_t next = 0, taken = 0;
    // Push ahead, pop behind: the ring wraps many times and grows twice.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 8; ++i) q.push_back(tiles[next++ % tiles.size()]);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(q.front().get(), tiles[taken++ % tiles.size()].get());
            q.pop_front();
        }
    }
    EXPECT_EQ(q.size(), 25u);
    std::size_t k = taken;
    for (auto& t : q) EXPECT_EQ(t.get(), tiles[k++ % tiles.size()].get());
    EXPECT_EQ(q.back().get(), tiles[(next - 1) % tiles.size()].get());
    while (!q.empty()) q.pop_front();
    q.pop_front();  // popping an empty queue does nothing
    EXPECT_TRUE(q.empty());
}

}  // namespace
