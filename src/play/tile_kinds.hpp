#pragma once
// The board's tile kinds: short (one tap), long (held while its fill grows
// to the top), the start tile and the wrong-tap marker.
#include "platform/tween/animation.hpp"
#include "play/tile_data.hpp"
#include "play/tile_label.hpp"

class TileShort : public TileData {
  public:
    void OnTileTap(vk::Vec3 screenPoint) override;
};

class TileLong : public TileData {
  public:
    vk::Ref<vk::SpriteRenderer> fill;  // the held part, growing from the bottom
    vk::Ref<vk::SpriteRenderer> tail;  // the hold track inside the tile
    vk::Ref<vk::GameObject> anchor;    // shown until finished; may be absent
    vk::Ref<TileLabel> scoreTM;        // "+n" once finished
    vk::Vec3 touchScreenPos;
    float fillOffset = 2;
    bool released = false;

    void OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                int lane) override;
    void OnTileTap(vk::Vec3 screenPoint) override;
    void OnTileFinish() override;
    void OnTileUp() override;
    void Update() override;

    // The points a finished tile of this drawn height is worth: one per step beyond the first, 1 to 10.
    static int PointsFor(float drawnHeight);

  private:
    void ResetFill(vk::Vec2 size);
    void UpdateFill();
};

class TileStart : public TileData {
  public:
    void OnTileUp() override;
};

class TileWrong : public TileData {
  public:
    vk::Ref<vk::Animation> animation;  // played when the marker is placed

    void OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                int lane) override;
};
