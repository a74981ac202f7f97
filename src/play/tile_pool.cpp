#include "play/tile_pool.hpp"

#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"

void TilePool::CachePoolTileForNewGame(GamePlayThemes* theme) {
    if (theme) {
        if (auto* t = theme->GetTileData<TileShort>()) _tileShort = t;
        if (auto* t = theme->GetTileData<TileLong>()) _tileLong = t;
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

TileData* TilePool::CreateTile(TileData* tileTemplate, std::deque<vk::Ref<TileData>>* queue) {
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

TileData* TilePool::Take(std::deque<vk::Ref<TileData>>& queue, TileData* tileTemplate) {
    // Tiles destroyed with their scene leave dead handles behind.
    while (!queue.empty() && !queue.front()) queue.pop_front();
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
    if (dynamic_cast<TileShort*>(tile))
        shortQueue.push_back(tile);
    else
        longQueue.push_back(tile);
    tile->gameObject()->SetParent(poolTf.get(), true);
    tile->transform().localPosition = vk::Vec3::zero();
}
