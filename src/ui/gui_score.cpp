/*
 * Turns taps and finished long tiles into points in the session record, and shows the total and
 * the badge. GUIScore listens to the tile events while enabled, updates the score, combo and tap
 * count there, then passes the outcome to PerfectGroup and redraws the number. In PerfectGroup a
 * punch leads into a fade when it completes, and a new tap interrupts both. The session record is
 * looked up afresh on each use, and without it nothing is scored.
 */
#include "ui/gui_score.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "platform/tween/shortcuts_gui.hpp"
#include "play/align_camera.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_kinds.hpp"

namespace {
constexpr float kHalfStep = 2.4f;
constexpr vk::Vec3 kPunch{0.1f, 0.1f, 0};
constexpr float kPunchSeconds = 0.15f;
constexpr float kFadeDelay = 0.5f;
constexpr float kFadeSeconds = 0.5f;

// Decimal digits into a label without a new string once its buffer is big enough.
void SetNumber(vk::Text& label, const char* prefix, int value) {
    // Room enough for any 32-bit int, whose longest form is 11 characters with the sign, so
    // to_chars cannot run out of space.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::size_t n = static_cast<std::size_t>(end - digits);
    label.text.assign(prefix);
    label.text.append(digits, n);
}

void SetAlpha(vk::Graphic& g, float a) {
    g.color.a = a;
}
}  // namespace

// ---------------------------------------------------------------- the badge

void PerfectGroup::Start() {
    if (status) status->gameObject()->SetActive(false);
    if (combo) combo->text.clear();
}

void PerfectGroup::Punch(vk::Tween& punch, vk::Transform& t, bool statusFade) {
    punch.Kill();
    // A punch stopped midway leaves the scale off, so it returns to 1 before the next one starts
    // from it.
    t.localScale = {1, 1, 1};
    // A tween made earlier keeps the callback it was given then, so each handle must be passed
    // with the same statusFade every time.
    if (punch) {
        punch.Restart();
        return;
    }
    // Small captures: the tween copies its callback at each completion.
    punch = vk::Tweens::PunchScale(t, kPunch, kPunchSeconds, 10, 1);
    if (statusFade)
        punch.OnComplete([this] { FadeOutStatus(); });
    else
        punch.OnComplete([this] { FadeOutCombo(); });
}

void PerfectGroup::UpdateStatus(bool isPerfect, int comboCount, bool show) {
    vk::RichText* label = combo.get();
    // After a miss the badge is left to finish its own fade.
    if (!show) {
        if (label) label->text.clear();
        return;
    }
    if (isPerfect) {
        if (visualState) visualState->SetState(1);
        // The caller passes the run less one: the first perfect tap shows no number, the third
        // shows X2.
        if (label && comboCount > 0) {
            SetNumber(*label, "X", comboCount);
            // A fade left from the previous tap would go on dimming the new number, so it is
            // stopped and the alpha restored first.
            comboFade_.Kill();
            SetAlpha(*label, 1);
            Punch(comboPunch_, label->transform(), false);
        }
    } else {
        if (visualState) visualState->SetState(0);
        if (label) label->text.clear();
    }
    if (vk::CanvasGroup* group = status.get()) {
        if (!group->gameObject()->activeSelf()) group->gameObject()->SetActive(true);
        statusFade_.Kill();
        group->alpha = 1;
        Punch(statusPunch_, group->transform(), true);
    }
}

// Runs when the punch completes. With 0.15 seconds of punch, 0.5 of delay and 0.5 of fading, the
// badge is gone about 1.15 seconds after the last tap.
void PerfectGroup::FadeOutStatus() {
    vk::CanvasGroup* group = status.get();
    if (!group) return;
    if (statusFade_)
        statusFade_.Restart();
    else
        statusFade_ = vk::Tweens::Fade(*group, 0, kFadeSeconds).SetDelay(kFadeDelay);
}

void PerfectGroup::FadeOutCombo() {
    vk::RichText* label = combo.get();
    if (!label) return;
    if (comboFade_)
        comboFade_.Restart();
    else
        comboFade_ = vk::Tweens::Fade(*label, 0, kFadeSeconds).SetDelay(kFadeDelay);
}

void PerfectGroup::OnDestroy() {
    // The punches' callbacks capture this, so they must stop with the component.
    for (vk::Tween* t : {&statusPunch_, &statusFade_, &comboPunch_, &comboFade_}) t->Kill();
}

// ---------------------------------------------------------------- the score

SessionGameData* GUIScore::Session() {
    auto* hub = GameServices::instance.get();
    return hub ? &hub->sessionData : nullptr;
}

bool GUIScore::IsPerfect(float tileY, float lineY) {
    // With the line at 10, a tile at 7 gives |7 + 2.4 - 10| = 0.6 and is perfect; a tile at 4
    // gives 3.6 and is not.
    return std::fabs(tileY + kHalfStep - lineY) < kHalfStep;
}

void GUIScore::OnEnable() {
    TileData::OnTileTapped.Join(this, &GUIScore::HandleTileTapped);
    TileData::OnTileFinished.Join(this, &GUIScore::HandleTileFinished);
    GamePlayCtrl::OnGameMissTile.Join(this, &GUIScore::HandleMissTile);
}

void GUIScore::OnDisable() {
    TileData::OnTileTapped.Leave(this, &GUIScore::HandleTileTapped);
    TileData::OnTileFinished.Leave(this, &GUIScore::HandleTileFinished);
    GamePlayCtrl::OnGameMissTile.Leave(this, &GUIScore::HandleMissTile);
}

void GUIScore::Start() {
    if (GamePlayCtrl* ctrl = GamePlayCtrl::instance.get()) gamePlayCtrl = ctrl;
    LoadPerfectConditions();
}

void GUIScore::OnDestroy() {
    punch_.Kill();
}

void GUIScore::LoadPerfectConditions() {
    // Without the service both lists stay as they are; while they are empty the bonus is 0.
    auto* config = RemoteConfigService::Instance.get();
    if (!config) return;
    listCombo = config->remoteConfig.conditionPerfectScore.listCombo;
    listScore = config->remoteConfig.conditionPerfectScore.listScore;
}

int GUIScore::GetPerfectBonus() const {
    SessionGameData* s = Session();
    int combo = s ? s->perfectCombo : 0;
    int result = 0;
    // A threshold without points (a configuration with the shorter second list) pays nothing extra.
    std::size_t n = std::min(listCombo.size(), listScore.size());
    // Entry 0 is skipped and a later match overwrites an earlier one, so thresholds must ascend.
    // With combos {0, 5, 10} and scores {0, 1, 2}, a combo of 7 pays 1.
    for (std::size_t i = 1; i < n; ++i)
        if (combo >= listCombo[i]) result = listScore[i];
    return result;
}

void GUIScore::HandleTileTapped(TileData* tile) {
    // Start and bonus tiles are left out entirely: no points, no tap counted, and the combo
    // neither grows nor breaks.
    if (!tile || dynamic_cast<TileStart*>(tile) || dynamic_cast<TileBonus*>(tile)) return;
    GamePlayCtrl* ctrl = gamePlayCtrl.get();
    SessionGameData* s = Session();
    if (!ctrl || !s) return;
    s->sessionTapCount += 1;
    float line = tile->transform().position().y;
    if (ctrl->alignCamera && ctrl->alignCamera->musicLine)
        line = ctrl->alignCamera->musicLine->transform.position().y;
    if (IsPerfect(tile->transform().position().y, line)) {
        // Raised before the bonus is read, so the tap that reaches a threshold is already paid at
        // its rate.
        s->perfectCombo += 1;
        s->score += GetPerfectBonus() + 1;
        if (PerfectGroup* p = perfectGroup.get()) p->UpdateStatus(true, s->perfectCombo - 1, true);
    } else {
        s->perfectCombo = 0;
        s->score += 1;
        if (PerfectGroup* p = perfectGroup.get()) p->UpdateStatus(false, 0, true);
    }
    RefreshScore();
}

void GUIScore::HandleTileFinished(TileData* tile) {
    // A null tile fails the cast as well, so it needs no check of its own.
    if (!dynamic_cast<TileLong*>(tile)) return;
    SessionGameData* s = Session();
    if (!s) return;
    // Points follow the height of the sprite, or the tile's own size when it has no sprite.
    float height = tile->sprite ? tile->sprite->size().y : tile->GetSize().y;
    s->score += TileLong::PointsFor(height);
    RefreshScore();
}

void GUIScore::HandleMissTile() {
    // A miss breaks the combo but takes no points away.
    if (SessionGameData* s = Session()) s->perfectCombo = 0;
    if (PerfectGroup* p = perfectGroup.get()) p->UpdateStatus(false, 0, false);
}

void GUIScore::RefreshScore() {
    vk::RichText* label = scoreTM.get();
    SessionGameData* s = Session();
    if (!label || !s) return;
    SetNumber(*label, "", s->score);
    // Same order as in PerfectGroup::Punch: stop, restore the scale, then restart, so quick taps
    // do not pile up distortion.
    punch_.Kill();
    label->transform().localScale = {1, 1, 1};
    if (punch_)
        punch_.Restart();
    else
        punch_ = vk::Tweens::PunchScale(label->transform(), kPunch, kPunchSeconds, 10, 1);
}
