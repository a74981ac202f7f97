#pragma once
// The diamond tile: now and then placed two lanes beside a single tile in
// the same row; a tap on it wins one diamond for the play.
#include <functional>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/text.hpp"
#include "platform/tween/tween.hpp"
#include "play/tile_data.hpp"

class GamePlayCtrl;
class TilePool;

class TileBonus : public TileData {
  public:
    vk::Event<TileBonus*> OnCollect;  // after the diamond is counted
    vk::Ref<vk::GameObject> collectText;
    vk::Tween collectTween;

    // Keeps the template's drawn size: the size given is not applied.
    void OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                int lane) override;
    void OnTileTap(vk::Vec3 screenPoint) override;
    // The collect effect; callback runs when its fade ends.
    void DoCollect(std::function<void()> callback);

    void OnDestroy() override;

  private:
    // Kept here, so the fade's own callback captures only this tile (and allocates nothing).
    std::function<void()> collected_;
};

class BonusController : public vk::Component {
  public:
    TilePool* tilePool = nullptr;          // scene value
    GamePlayCtrl* gamePlayCtrl = nullptr;  // scene value
    vk::Ref<vk::GameObject> tilePoolParent;
    vk::Ref<vk::GameObject> camParent;  // moves with the camera
    vk::Ref<vk::GameObject> collectDiamondGroup;
    vk::Ref<vk::Text> collectDiamondText;
    float bonusChance = 0;
    int minNoteIndex = 10;
    int minTilesBetween = 50;
    int tilesSinceBonus = 0;
    // The draw of 0..999 for each chance; the shared generator unless a test sets it.
    std::function<int()> drawPerMille;

    TileBonus* tileBonus() const { return tileBonus_.get(); }
    bool IsActiveTileBonus() const;

    // For every placed tile that is not a pair's second: noteIndex is the tile's index + 1.
    void CheckBonusTile(TileData* tile, int noteIndex, int lane);
    void RemoveBonusTile();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void HandleBonusCollected(TileBonus* bonus);
    void HideBonusTile();
    vk::Ref<TileBonus> tileBonus_;
};
