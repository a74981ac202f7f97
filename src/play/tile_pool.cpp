/*
 * Keeps tiles ready so that play seldom has to create any. CachePoolTileForNewGame picks the
 * templates and fills both queues; the getters take from the front, and RecycleTile returns a tile
 * to the back and under poolTf.
 */
#include "play/tile_pool.hpp"

#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"

void TileQueue::push_back(value_type v) {
    if (count_ == ring_.size()) {
        std::vector<value_type> bigger(ring_.empty() ? 16 : ring_.size() * 2);
        // Copying in queue order unwinds the wrap, which is why head_ can restart at 0.
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move((*this)[i]);
        ring_ = std::move(bigger);
        head_ = 0;
    }
    // With 16 slots, head_ at 14 and 3 tiles held, the next one goes to slot 17 % 16 = 1.
    ring_[(head_ + count_) % ring_.size()] = std::move(v);
    ++count_;
}

void TileQueue::pop_front() {
    if (count_ == 0) return;
    // Drops the handle now rather than when the slot is next written.
    ring_[head_].reset();
    head_ = (head_ + 1) % ring_.size();
    --count_;
}

void TilePool::CachePoolTileForNewGame(GamePlayThemes* theme) {
    if (theme) {
        if (auto* t = theme->GetTileData<TileShort>()) _tileShort = t;
        if (auto* t = theme->GetTileData<TileLong>()) _tileLong = t;
        // The marker and the start tile are single instances, so they are made at once and join no
        // queue.
        if (auto* t = theme->GetTileData<TileWrong>())
            _tileWrong = dynamic_cast<TileWrong*>(CreateTile(t, nullptr));
        if (auto* t = theme->GetTileData<TileStart>())
            _tileStart = dynamic_cast<TileStart*>(CreateTile(t, nullptr));
    }
    for (int i = 0; i < kPreparedPerKind; ++i) {
        CreateTile(_tileShort.get(), &shortQueue);
        CreateTile(_tileLong.get(), &longQueue);
    }
}

TileData* TilePool::CreateTile(TileData* tileTemplate, TileQueue* queue) {
    if (!tileTemplate) {
        vk::Log::Error("TilePool: no template for a tile");
        return nullptr;
    }
    vk::GameObject* go = vk::Instantiate(tileTemplate->gameObject(), poolTf.get());
    if (!go) return nullptr;
    go->transform.localPosition = vk::Vec3::zero();
    go->transform.localScale = vk::Vec3::one();
    auto* tile = go->GetComponent<TileData>();
    if (tile && queue) queue->push_back(tile);
    return tile;
}

TileData* TilePool::Take(TileQueue& queue, TileData* tileTemplate) {
    // Tiles destroyed with their scene leave dead handles behind.
    while (!queue.empty() && !queue.front()) queue.pop_front();
    // CreateTile puts the new tile in the queue itself, so it is then taken like any other; a
    // queue still empty means creation failed.
    if (queue.empty()) CreateTile(tileTemplate, &queue);
    if (queue.empty()) return nullptr;
    TileData* tile = queue.front().get();
    queue.pop_front();
    return tile;
}

TileShort* TilePool::GetTileShort() {
    return dynamic_cast<TileShort*>(Take(shortQueue, _tileShort.get()));
}

TileLong* TilePool::GetTileLong() {
    return dynamic_cast<TileLong*>(Take(longQueue, _tileLong.get()));
}

void TilePool::RecycleTile(TileData* tile) {
    if (!tile) return;
    // Whatever is not a TileShort goes to the long queue, so pass only short and long tiles.
    if (dynamic_cast<TileShort*>(tile))
        shortQueue.push_back(tile);
    else
        longQueue.push_back(tile);
    tile->gameObject()->SetParent(poolTf.get(), true);
    tile->transform().localPosition = vk::Vec3::zero();
}
