#pragma once
// The free-revive offer over a missed tile: a heart and a circular
// countdown of 5 s. Tapping the missed tile in time spends one free revive;
// every new touch elsewhere costs a whole second.
#include "platform/engine/event.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/render/sprite.hpp"

class TileData;

class TileFreeRevive : public vk::Component {
  public:
    static constexpr const char* kArcParameter = "_Arc2";
    // The countdown ran out; the continue offer takes over.
    static inline vk::Event<> OnCancelRevive;

    vk::Ref<vk::SpriteRenderer> spriteRenderer;  // its material draws the run-out arc
    vk::Ref<vk::SpriteRenderer> heart;           // a child of the overlay
    vk::Vec2 overlayPosition;
    vk::Vec2 overlaySize;
    float reviveDuration = 5;
    float timeLeft = 0;
    bool isRunning = false;

    // Covers the lowest step of the missed tile and starts the countdown.
    void UpdateTile(TileData* tile);
    // Degrees of the circle run out: 0 full time left, 360 none.
    void SetFill(float angle);

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void OnReviveTapped(TileData* tile);
    void Hide();
    long shownFrame_ = -1;
};
