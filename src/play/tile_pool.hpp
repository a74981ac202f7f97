#pragma once
// The tiles of a play, made from the theme's templates before the song runs
// and reused: short and long tiles in first-in, first-out queues, one start
// tile, one wrong-tap marker and one bonus tile.
#include <deque>

#include "platform/engine/object.hpp"
#include "play/themes.hpp"
#include "play/tile_kinds.hpp"

class TileBonus;

class TilePool : public vk::Component {
  public:
    static constexpr int kPreparedPerKind = 7;

    vk::Ref<TileData> _tileShort;  // the scene's, or the theme's when it has one
    vk::Ref<TileData> _tileLong;
    vk::Ref<vk::GameObject> poolTf;  // parent of idle tiles, out of sight
    vk::Ref<TileWrong> _tileWrong;
    vk::Ref<TileStart> _tileStart;
    vk::Ref<TileBonus> _tileBonus;  // an object of the scene
    std::deque<vk::Ref<TileData>> shortQueue;
    std::deque<vk::Ref<TileData>> longQueue;

    void CachePoolTileForNewGame(GamePlayThemes* theme);
    TileShort* GetTileShort();
    TileLong* GetTileLong();
    TileStart* GetTileStart() const { return _tileStart.get(); }
    TileWrong* GetTileWrong() const { return _tileWrong.get(); }
    TileBonus* GetTileBonus() const { return _tileBonus.get(); }
    void RecycleTile(TileData* tile);

  private:
    TileData* CreateTile(TileData* tileTemplate, std::deque<vk::Ref<TileData>>* queue);
    TileData* Take(std::deque<vk::Ref<TileData>>& queue, TileData* tileTemplate);
};
