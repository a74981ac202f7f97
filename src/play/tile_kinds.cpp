/*
 * Gives each kind of tile its own answer to a press, a hold and a release, on top of the shared
 * state in TileData. A short tile finishes within its tap. A long tile fills from Update while
 * held, and ends either finished or released, after which Update leaves it alone.
 */
#include "play/tile_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <string>

void TileShort::OnTileTap(vk::Vec3 screenPoint) {
    TileData::OnTileTap(screenPoint);
    OnTileFinish();
}

// ---------------------------------------------------------------- long

int TileLong::PointsFor(float drawnHeight) {
    // nearbyint rounds halves to the even neighbour.
    float n = std::nearbyint(drawnHeight / 4.8f - 1.0f);
    // A height of 14.4 is three steps and gives 2 points; a single step of 4.8 gives 0, which is
    // raised to 1.
    return static_cast<int>(std::clamp(n, 1.0f, 10.0f));
}

void TileLong::OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                      int lane_) {
    TileData::OnInit(position, size, std::move(group), index, lane_);
    ResetFill(size);
    released = false;
    if (scoreTM) scoreTM->SetText("");
}

void TileLong::ResetFill(vk::Vec2 size) {
    if (fill) fill->SetSize({size.x, 0.001f});
    // At a height of 14.4 the tail is 14.4 - 2 - 2.4 = 10 long.
    if (tail) tail->SetSize({1.3f, size.y - fillOffset - 2.4f});
    if (anchor) anchor->SetActive(true);
}

// The touch point stays where the tap was on screen. The fill grows because the camera and the
// tile move relative to each other, so the same screen point falls higher on the tile each frame.
void TileLong::UpdateFill() {
    vk::Camera* cam = cameraTarget ? cameraTarget.get() : vk::Camera::main();
    if (!cam || !fill) return;
    vk::Vec3 world = cam->ScreenToWorldPoint(touchScreenPos);
    vk::Vec3 local = transform().InverseTransformPoint(world);
    fill->SetSize({fill->size().x, local.y + fillOffset});
}

void TileLong::OnTileTap(vk::Vec3 screenPoint) {
    touchScreenPos = screenPoint;
    UpdateFill();
    TileData::OnTileTap(screenPoint);
}

void TileLong::Update() {
    if (!isTapped || isFinish || released) return;
    float full = sprite ? sprite->size().y : 0;
    if (fill && fill->size().y >= full)
        OnTileFinish();
    else
        UpdateFill();
}

void TileLong::OnTileUp() {
    // Letting go early is final: the fill stays where it was and the tile can no longer finish.
    if (isTapped && !released && !isFinish) released = true;
}

void TileLong::OnTileFinish() {
    if (tail) tail->SetSize({0, 0});
    if (fill) fill->SetSize({0, 0});
    TileData::OnTileFinish();
    float height = sprite ? sprite->size().y : 0;
    if (scoreTM) {
        auto& t = scoreTM->transform();
        t.localPosition.y = height;
        std::string text = std::to_string(PointsFor(height));
        text.insert(text.begin(), '+');
        scoreTM->SetText(text);
    }
    if (anchor) anchor->SetActive(false);
}

// ---------------------------------------------------------------- start, wrong

void TileStart::OnTileUp() {
    // Listeners are told while the tile is still active.
    OnTileStartUp.Raise();
    gameObject()->SetActive(false);
}

void TileWrong::OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                       int lane_) {
    TileData::OnInit(position, size, std::move(group), index, lane_);
    if (animation) animation->Play();
    // Must follow the base OnInit, which sets the alpha back to 1.
    if (sprite) sprite->SetAlpha(0.5f);
}
