/*
 * Offers a bonus tile beside an ordinary one, counts a diamond when it is tapped and plays the
 * collect effect. The controller borrows one tile from the pool at Start and reuses it, so the
 * tile's active flag also says whether it is in use. CheckBonusTile draws for a bonus, places the
 * tile and joins its OnCollect event. A tap counts the diamond first and then raises that event;
 * the handler moves the tile under camParent, starts its fade and refreshes the counter. The tile
 * is hidden again after the fade, once it has scrolled off the bottom, or by RemoveBonusTile.
 */
#include "play/tile_bonus.hpp"

#include <string>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "platform/engine/random.hpp"
#include "platform/tween/shortcuts_gui.hpp"
#include "play/align_camera.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_pool.hpp"

namespace {
constexpr float kCollectDelay = 0.15f;
constexpr float kCollectFade = 0.15f;
constexpr float kGrowIn = 0.25f;
}  // namespace

// ---------------------------------------------------------------- the tile

void TileBonus::OnInit(vk::Vec3 position, vk::Vec2, std::shared_ptr<NoteGroup> group, int index, int lane_) {
    transform().SetPosition(position);
    isTapped = false;
    isFinish = false;
    noteData = std::move(group);
    note_index = index;
    lane = lane_;
    // The tile is reused, so the text shown and the alpha faded by an earlier DoCollect must be
    // undone here.
    if (collectText) collectText->SetActive(false);
    if (sprite) sprite->SetAlpha(1);
}

// The base call sets isTapped, which makes CanTakePress refuse further presses, so one placement
// gives one diamond. Without the hub nothing is counted and OnCollect is not raised, so no collect
// effect starts either.
void TileBonus::OnTileTap(vk::Vec3 screenPoint) {
    TileData::OnTileTap(screenPoint);
    if (auto* hub = GameServices::instance.get()) {
        hub->sessionData.collectedDiamonds += 1;
        OnCollect.Raise(this);
    }
}

// The fade waits 0.15 s and lasts 0.15 s, so the callback runs about 0.3 s after the tap. With no
// sprite there is nothing to fade and the callback runs at once, before the punch starts.
void TileBonus::DoCollect(std::function<void()> callback) {
    collectTween.Kill();
    if (sprite) {
        sprite->SetAlpha(1);
        collected_ = std::move(callback);
        collectTween = vk::Tweens::Fade(*sprite, 0, kCollectFade)
                           .SetDelay(kCollectDelay)
                           .OnComplete([this] {
                               collectTween = {};
                               // The callback is moved out and the member cleared before the call,
                               // so a callback that starts another collect does not have its new
                               // one overwritten.
                               std::function<void()> done = std::move(collected_);
                               collected_ = nullptr;
                               if (done) done();
                           });
    } else if (callback) {
        callback();
    }
    vk::Tweens::PunchScale(transform(), {1, 1, 0}, kCollectFade, 10, 1);
    if (collectText) collectText->SetActive(true);
}

void TileBonus::OnDestroy() {
    collectTween.Kill();
    // The punch's handle is not kept, so it is stopped through its target.
    vk::Tweens::Kill(&transform());
}

// ---------------------------------------------------------------- the controller

void BonusController::Start() {
    if (tilePool) tileBonus_ = tilePool->GetTileBonus();
    if (auto* bonus = tileBonus_.get()) bonus->gameObject()->SetActive(false);
    if (collectDiamondGroup) collectDiamondGroup->SetActive(false);
    if (collectDiamondText) {
        collectDiamondText->text.assign(1, '0');  // assign: g++ 12 warns falsely on = "0"
        collectDiamondText->SetAllDirty();
    }
    // Without the service bonusChance keeps the value it already had.
    if (auto* config = RemoteConfigService::Instance.get())
        bonusChance = config->remoteConfig.bonusDiamondPercent;
}

bool BonusController::IsActiveTileBonus() const {
    TileBonus* bonus = tileBonus_.get();
    return bonus && bonus->gameObject()->activeSelf();
}

// Counts every call, even one that cannot place a bonus, and starts again only after a win. With
// minTilesBetween at 50 the 50th call is the first that may draw, and each later eligible call
// draws until one wins.
void BonusController::CheckBonusTile(TileData* tile, int noteIndex, int lane) {
    ++tilesSinceBonus;
    TileBonus* bonus = tileBonus_.get();
    if (!tile || noteIndex < minNoteIndex || tilesSinceBonus < minTilesBetween || !bonus ||
        bonus->gameObject()->activeSelf())
        return;
    int r = drawPerMille ? drawPerMille() : vk::Random::Range(0, 1000);
    // A chance of 0.05 wins for draws 0 to 49, which is 50 in 1000; a chance of 0 wins for none.
    if (!(static_cast<float>(r) / 1000.0f < bonusChance)) return;
    tilesSinceBonus = 0;
    bonus->gameObject()->SetParent(tilePoolParent.get());
    // Lanes 0, 1, 2 and 3 give 2, 3, 0 and 1, so the bonus stays on the board and off the tile's
    // own lane.
    int beside = lane < 2 ? lane + 2 : lane - 2;
    AlignCamera* align = gamePlayCtrl ? gamePlayCtrl->alignCamera : nullptr;
    float x = align && beside < static_cast<int>(align->lanes.size()) ? align->lanes[beside] : 0.0f;
    bonus->OnInit({x, tile->transform().position().y, 0}, tile->tileSize, tile->noteData, noteIndex, beside);
    bonus->cameraTarget = gamePlayCtrl ? gamePlayCtrl->gameCamera : nullptr;
    bonus->gameObject()->SetActive(true);
    // Leaving first keeps a single subscription; a second one would run the handler twice for one
    // tap.
    bonus->OnCollect.Leave(this, &BonusController::HandleBonusCollected);
    bonus->OnCollect.Join(this, &BonusController::HandleBonusCollected);
}

void BonusController::RemoveBonusTile() {
    if (TileBonus* bonus = tileBonus_.get()) {
        bonus->gameObject()->SetActive(false);
        bonus->OnCollect.Leave(this, &BonusController::HandleBonusCollected);
    }
}

void BonusController::Update() {
    TileBonus* bonus = tileBonus_.get();
    if (!bonus || !bonus->gameObject()->activeSelf()) return;
    AlignCamera* align = gamePlayCtrl ? gamePlayCtrl->alignCamera : nullptr;
    if (!align || !align->bottom) return;
    // The tile goes only when its top edge is below the board's bottom: placed at y 10 and 4.8
    // high, it is hidden once the bottom passes 14.8.
    if (align->bottom->transform.position().y > bonus->GetTopTile()) {
        bonus->gameObject()->SetActive(false);
        bonus->OnCollect.Leave(this, &BonusController::HandleBonusCollected);
    }
}

void BonusController::HandleBonusCollected(TileBonus* bonus) {
    if (!bonus) return;
    bonus->OnCollect.Leave(this, &BonusController::HandleBonusCollected);
    // camParent moves with the camera, so the tile does not scroll away during its fade.
    // CheckBonusTile puts it back under tilePoolParent.
    bonus->gameObject()->SetParent(camParent.get(), true);
    bonus->DoCollect([this] { HideBonusTile(); });
    // Only the first diamond makes the group grow in; while it is already shown, later ones just
    // change the number.
    if (vk::GameObject* group = collectDiamondGroup.get(); group && !group->activeSelf()) {
        vk::Tweens::Kill(&group->transform);
        group->transform.localScale = {0, 0, 0};
        group->SetActive(true);
        vk::Tweens::Scale(group->transform, 1.0f, kGrowIn).SetEase(vk::Ease::OutBack);
    }
    if (auto* text = collectDiamondText.get()) {
        auto* hub = GameServices::instance.get();
        text->text = std::to_string(hub ? hub->sessionData.collectedDiamonds : 0);
        text->SetAllDirty();
    }
}

void BonusController::HideBonusTile() {
    if (TileBonus* bonus = tileBonus_.get()) bonus->gameObject()->SetActive(false);
}

void BonusController::OnDestroy() {
    if (TileBonus* bonus = tileBonus_.get()) {
        bonus->OnCollect.Leave(this, &BonusController::HandleBonusCollected);
        // The fade's callback captures this controller, so it must not outlive it.
        bonus->collectTween.Kill();
    }
    if (vk::GameObject* group = collectDiamondGroup.get()) vk::Tweens::Kill(&group->transform);
}
