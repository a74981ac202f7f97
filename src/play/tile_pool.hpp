#pragma once
// The tiles of a play, made from the theme's templates before the song runs
// and reused: short and long tiles in first-in, first-out queues, one start
// tile, one wrong-tap marker and one bonus tile.
#include <cstddef>
#include <vector>

#include "platform/engine/object.hpp"
#include "play/themes.hpp"
#include "play/tile_kinds.hpp"

class TileBonus;

// First in, first out over a ring that only grows when full, so taking and
// recycling tiles allocates nothing once the pool is warm.
class TileQueue {
  public:
    using value_type = vk::Ref<TileData>;
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    value_type& front() { return ring_[head_]; }
    value_type& back() { return ring_[(head_ + count_ - 1) % ring_.size()]; }
    value_type& operator[](std::size_t i) { return ring_[(head_ + i) % ring_.size()]; }
    void push_back(value_type v);
    void pop_front();

    class iterator {
      public:
        iterator(TileQueue* q, std::size_t i) : q_(q), i_(i) {}
        value_type& operator*() const { return (*q_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

      private:
        TileQueue* q_;
        std::size_t i_;
    };
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }

  private:
    std::vector<value_type> ring_;
    std::size_t head_ = 0, count_ = 0;
};

class TilePool : public vk::Component {
  public:
    static constexpr int kPreparedPerKind = 7;

    vk::Ref<TileData> _tileShort;  // the scene's, or the theme's when it has one
    vk::Ref<TileData> _tileLong;
    vk::Ref<vk::GameObject> poolTf;  // parent of idle tiles, out of sight
    vk::Ref<TileWrong> _tileWrong;
    vk::Ref<TileStart> _tileStart;
    vk::Ref<TileBonus> _tileBonus;  // an object of the scene
    TileQueue shortQueue;
    TileQueue longQueue;

    void CachePoolTileForNewGame(GamePlayThemes* theme);
    TileShort* GetTileShort();
    TileLong* GetTileLong();
    TileStart* GetTileStart() const { return _tileStart.get(); }
    TileWrong* GetTileWrong() const { return _tileWrong.get(); }
    TileBonus* GetTileBonus() const { return _tileBonus.get(); }
    void RecycleTile(TileData* tile);

  private:
    TileData* CreateTile(TileData* tileTemplate, TileQueue* queue);
    TileData* Take(TileQueue& queue, TileData* tileTemplate);
};
