#include "play/tile_free_revive.hpp"

#include <algorithm>

#include "core/game_services.hpp"
#include "platform/engine/time.hpp"
#include "platform/input/input.hpp"
#include "play/tile_data.hpp"
#include "services/analytic_helper.hpp"

namespace {
constexpr float kStep = 4.8f;
constexpr float kHeartScale = 0.25f;
constexpr float kTouchCost = 1.0f;  // seconds a new touch takes off

// The heart keeps its size on screen whatever the overlay's scale; a side of
// no size leaves nothing to show instead of an endless scale.
float Inverse(float size) {
    return size > 0 ? kHeartScale / size : 0.0f;
}
}  // namespace

void TileFreeRevive::OnEnable() {
    TileData::OnTileTapped.Leave(this, &TileFreeRevive::OnReviveTapped);
    TileData::OnTileTapped.Join(this, &TileFreeRevive::OnReviveTapped);
}

void TileFreeRevive::OnDisable() {
    TileData::OnTileTapped.Leave(this, &TileFreeRevive::OnReviveTapped);
}

void TileFreeRevive::Start() {
    // Shown when the screen loads so it is set up; hidden until a miss.
    if (!isRunning) Hide();
}

void TileFreeRevive::UpdateTile(TileData* tile) {
    if (!tile) return;
    vk::Vec3 at = tile->transform().position();
    overlayPosition = {at.x, at.y + kStep / 2};
    float width = tile->sprite ? tile->sprite->size().x : tile->GetSize().x;
    overlaySize = {width, kStep};
    transform().SetPosition({overlayPosition.x, overlayPosition.y, 0});
    transform().localScale = {overlaySize.x, overlaySize.y, 0};
    if (auto* h = heart.get())
        h->transform().localScale = {Inverse(overlaySize.x), Inverse(overlaySize.y), 0};
    isRunning = true;
    timeLeft = reviveDuration;
    shownFrame_ = vk::Time::frameCount();
    SetFill(0);
    gameObject()->SetActive(true);
}

void TileFreeRevive::Update() {
    if (!isRunning || timeLeft <= 0) return;
    // The frame's input has run already: a tap that took the missed tile
    // hid the overlay before this step, so it is never also counted here.
    // Nor does the touch that made the miss in this same frame cost a second.
    bool newTouch = vk::Input::touchCount() > 0 && vk::Input::GetTouch(0).phase == vk::TouchPhase::Began;
    if (newTouch && vk::Time::frameCount() != shownFrame_)
        timeLeft -= kTouchCost;
    else
        timeLeft -= vk::Time::deltaTime();
    if (timeLeft <= 0) {
        timeLeft = 0;
        OnCancelRevive.Raise();
        Hide();
        isRunning = false;
    }
    float left = reviveDuration > 0 ? std::clamp(timeLeft / reviveDuration, 0.0f, 1.0f) : 0.0f;
    SetFill((1 - left) * 360);
}

void TileFreeRevive::SetFill(float angle) {
    auto* r = spriteRenderer.get();
    if (!r || !r->sharedMaterial) return;
    if (r->sharedMaterial->HasFloat(kArcParameter) && r->sharedMaterial->GetFloat(kArcParameter) == angle)
        return;
    r->sharedMaterial->SetFloat(kArcParameter, angle);
}

void TileFreeRevive::OnReviveTapped(TileData*) {
    // Before its first frame hides it the overlay is shown but offers nothing.
    if (!isRunning) return;
    if (auto* hub = GameServices::instance.get()) hub->MinusFreeRevive(1);
    Hide();
    if (auto* analytics = AnalyticHelper::Instance()) analytics->Log("free_revive_click");
}

void TileFreeRevive::Hide() {
    gameObject()->SetActive(false);
}
