/*
 * Counts tapped tiles against thresholds taken from the number of note groups and shows the level
 * reached. Taps are ignored until HandleNoteParsed has built the thresholds. After that a tap
 * moves the bar and may raise the level, which lights a marker, pops the icons in, updates the
 * session and is announced through OnStarChange.
 */
#include "ui/gui_start_in_game.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/game_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/tween/shortcuts_gui.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_data.hpp"

namespace {
constexpr float kStagger = 0.15f;
constexpr float kPopSeconds = 0.25f;
constexpr float kHoldSeconds = 1.5f;
constexpr float kFadeSeconds = 0.5f;
constexpr float kStepPunchSeconds = 0.25f;
}  // namespace

// ---------------------------------------------------------------- markers

void StepBox::ResetStep() {
    if (!icon) return;
    icon->sprite = type == TYPE::STAR ? starDeactive : crownDeactive;
    icon->transform().localScale = normalScale;
}

void StepBox::Active() {
    if (!icon) return;
    icon->sprite = type == TYPE::STAR ? starActive : crownActive;
    // Set before the punch, which swings around the scale it starts from.
    icon->transform().localScale = activeScale;
    punch_.Kill();
    punch_ = vk::Tweens::PunchScale(icon->transform(), punchStrength, kStepPunchSeconds, 10, 1)
                 .SetLoops(2, vk::LoopType::Yoyo);
}

// ---------------------------------------------------------------- the bar

void GUIStartInGame::OnEnable() {
    crownTweens.reserve(kMaxLevel);  // a level's icons pop in without growing the list mid-play
    UpdateStar(0);
    TileData::OnTileTapped.Join(this, &GUIStartInGame::HandleTileTapped);
    GamePlayCtrl::OnNoteParsed.Join(this, &GUIStartInGame::HandleNoteParsed);
}

void GUIStartInGame::OnDisable() {
    TileData::OnTileTapped.Leave(this, &GUIStartInGame::HandleTileTapped);
    GamePlayCtrl::OnNoteParsed.Leave(this, &GUIStartInGame::HandleNoteParsed);
}

void GUIStartInGame::OnDestroy() {
    for (auto& t : crownTweens) t.Kill();
    crownTweens.clear();
}

void GUIStartInGame::HandleNoteParsed(const NoteGroupList& groups) {
    int n = static_cast<int>(groups.size());
    // Integer division rounds down: 100 groups give 0, 33, 66, 100, 150, 200 and 300, so here the
    // crowns need more taps than there are groups.
    starThresholds = {0, n / 3, 2 * (n / 3), n, n + n / 2, 2 * n, 3 * n};
    if (currentPercent) currentPercent->SetFillAmount(0);
}

void GUIStartInGame::HandleTileTapped(TileData*) {
    // Nothing to count against before the song is read.
    if (starThresholds.size() != kMaxLevel + 1) return;
    // The tile itself is not looked at, so whatever raises the event counts as one tap.
    tappedTiles += 1;
    if (starLevel >= kMaxLevel) return;
    // One level at most per tap, even where thresholds coincide: a single group gives 0, 0, 0, 1,
    // 1, 2, 3, and the first two taps raise one level each.
    if (tappedTiles >= starThresholds[starLevel + 1]) {
        starLevel += 1;
        UpdateStar(starLevel);
        if (starLevel - 1 < static_cast<int>(listStepBox.size()))
            if (StepBox* box = listStepBox[starLevel - 1].get()) box->Active();
        if (auto* hub = GameServices::instance.get()) {
            // Written before OnStarChange is raised, so a listener that reads the session finds
            // the new level there.
            hub->sessionData.star = starLevel;
            char line[64];
            int n = std::snprintf(line, sizeof line, "-----> Star level %d, score %d", starLevel,
                                  hub->sessionData.score);
            // snprintf returns the length the full line would have had, or a negative value on
            // error; the clamp keeps the view within the 63 characters the buffer can hold.
            vk::Log::Info(std::string_view(line, static_cast<std::size_t>(std::clamp(n, 0, 63))));
        }
        OnStarChange.Raise(starLevel);
    }
    if (starLevel < kMaxLevel) {
        // The taps of a step share one sixth of the bar: with 90 groups the first step spans 30
        // taps, each adding 1/180. A tap that raises the level already moves at the next step's
        // rate.
        int span = starThresholds[starLevel + 1] - starThresholds[starLevel];
        // A song of fewer than three groups has empty steps: such a step fills its sixth at once.
        if (span > 0)
            progress += (1.0f / 6.0f) / static_cast<float>(span);
        else
            progress = static_cast<float>(starLevel) / 6.0f;
    } else {
        // Set outright, since the small additions may not sum to exactly 1.
        progress = 1;
    }
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (currentPercent) currentPercent->SetFillAmount(progress);
}

void GUIStartInGame::UpdateStar(int level) {
    vk::GameObject* display = starVS ? starVS->gameObject() : nullptr;
    if (level <= 0 || level > kMaxLevel) {
        if (display) display->SetActive(false);
        return;
    }
    // Sequences from the previous level are brought to their end first, so they do not work on the
    // same icons as the new ones.
    for (auto& t : crownTweens)
        if (t.IsPlaying()) t.Complete();
    crownTweens.clear();
    if (display) {
        display->SetActive(true);
        starVS->SetState(level - 1);
    }
    float k = 0;
    for (auto& ref : start_crowns) {
        vk::Image* image = ref.get();
        // Missing or inactive icons take no place in the stagger, so the visible ones follow each
        // other without gaps.
        if (!image || !image->gameObject()->activeSelf() || !image->gameObject()->activeInHierarchy())
            continue;
        image->transform().localScale = {0, 0, 0};
        image->color.a = 1;
        vk::Sequence s = vk::Tweens::MakeSequence();
        // The second icon waits 0.15 seconds, grows for 0.25, holds for 1.5 and fades for 0.5, so
        // it is gone after 2.4 seconds.
        s.AppendInterval(k * kStagger)
            .Append(vk::Tweens::Scale(image->transform(), 1.0f, kPopSeconds).SetEase(vk::Ease::OutExpo))
            .AppendInterval(kHoldSeconds)
            .Append(vk::Tweens::Fade(*image, 0, kFadeSeconds));
        crownTweens.push_back(s);
        k += 1;
    }
}
