#include "play/tile_data.hpp"

#include <algorithm>
#include <vector>

#include "platform/input/input.hpp"

namespace {

std::vector<TileData*>& LiveTiles() {
    static std::vector<TileData*> tiles;
    return tiles;
}

// Tiles overlap in a lane (a long tile reaching over the next one, a tapped
// tile not yet recycled). The press goes to the topmost tile under it that
// can take it; with none, the ordinary board test decides.
vk::GameObject* TileHit(vk::Vec2 screen) {
    auto cameras = vk::Camera::allCameras();
    if (cameras.empty() || LiveTiles().empty()) return nullptr;
    std::vector<TileData*> tiles;
    for (TileData* t : LiveTiles())
        if (t->isActiveAndEnabled()) tiles.push_back(t);
    auto order = [](const TileData* t) {
        auto* s = t->GetComponent<vk::SpriteRenderer>();
        return s ? s->sortingOrder : 0;
    };
    std::stable_sort(tiles.begin(), tiles.end(),
                     [&](TileData* a, TileData* b) { return order(a) > order(b); });
    for (auto c = cameras.rbegin(); c != cameras.rend(); ++c) {
        if ((*c)->OnBars(screen)) continue;  // on the bars beside the board
        vk::Vec3 world = (*c)->ScreenToWorldPoint({screen.x, screen.y, 0});
        for (TileData* t : tiles) {
            auto* area = t->GetComponent<vk::HitArea>();
            if (!area || !area->isActiveAndEnabled() || !area->ContainsWorld(world)) continue;
            if (t->CanTakePress()) return t->gameObject();
        }
    }
    return nullptr;
}

void EnsureTileHitTester() {
    static bool added = false;
    if (added) return;
    added = true;
    vk::Input::AddHitTester(vk::kBoardHitPriority + 1, TileHit);
}

}  // namespace

void TileData::OnEnable() {
    EnsureTileHitTester();
    auto& v = LiveTiles();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void TileData::OnDisable() {
    std::erase(LiveTiles(), this);
}

TileData::~TileData() {
    std::erase(LiveTiles(), this);
}

bool TileData::CanTakePress() {
    if (isTapped) return false;
    return !CanHit || CanHit(this);
}

void TileData::OnPointerDown(vk::PointerEventData& e) {
    if (!CanTakePress()) return;
    pressPointer_ = e.pointerId;
    OnTileTap({e.position.x, e.position.y, 0});
}

void TileData::OnPointerUp(vk::PointerEventData& e) {
    // Only the finger that made the taken press ends it: a second finger
    // landing on a held tile must not release it.
    if (e.pointerId != pressPointer_) return;
    pressPointer_ = -1;
    OnTileUp();
}

void TileData::OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                      int lane_) {
    transform().SetPosition(position);
    if (sprite) sprite->SetSize(size);
    isTapped = false;
    isFinish = false;
    pressPointer_ = -1;
    noteData = std::move(group);
    note_index = index;
    lane = lane_;
    tileSize = size;
    ResetAlpha();
}

void TileData::OnTileTap(vk::Vec3) {
    isTapped = true;
    OnTileTapped.Raise(this);
}

void TileData::OnTileFinish() {
    OnTileFinished.Raise(this);
    if (sprite) sprite->SetAlpha(0.2f);
    isFinish = true;
}

float TileData::GetTopTile() const {
    float y = transform().position().y;
    return sprite ? y + sprite->size().y : y;
}

void TileData::ResetAlpha() {
    if (sprite) sprite->SetAlpha(1);
}
