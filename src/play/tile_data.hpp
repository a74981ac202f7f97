#pragma once
// The base of every board tile. A tile's position is the middle of its
// bottom edge; its sprite's drawn size is the tile's size.
#include <functional>
#include <memory>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/input/pointer.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite.hpp"
#include "play/note_groups.hpp"

class TileData : public vk::Component, public vk::IPointerDownHandler, public vk::IPointerUpHandler {
  public:
    // Every accepted tap on any tile.
    static inline vk::Event<TileData*> OnTileTapped;
    // A tile finished: a short tile on its tap, a long tile held to its top.
    static inline vk::Event<TileData*> OnTileFinished;
    // The finger left the start tile.
    static inline vk::Event<> OnTileStartUp;

    vk::Ref<vk::SpriteRenderer> sprite;
    std::shared_ptr<NoteGroup> noteData;  // none for the start tile
    int note_index = 0;
    int lane = 0;
    bool isTapped = false;
    bool isFinish = false;
    vk::Ref<vk::Camera> cameraTarget;
    vk::Ref<TileData> tileDual;
    // Set by the board on its tiles: whether this tile may be hit now.
    std::function<bool(TileData*)> CanHit;
    vk::Vec2 tileSize;

    void OnPointerDown(vk::PointerEventData& e) override;
    void OnPointerUp(vk::PointerEventData& e) override;

    virtual void OnTileUp() {}
    virtual void OnInit(vk::Vec3 position, vk::Vec2 size, std::shared_ptr<NoteGroup> group, int index,
                        int lane);
    virtual void OnTileFinish();
    virtual void OnTileTap(vk::Vec3 screenPoint);

    float GetTopTile() const;
    vk::Vec2 GetSize() const { return tileSize; }
    void ResetAlpha();

    // Whether a press now would be taken (not tapped, and the board allows it).
    bool CanTakePress();

    void OnEnable() override;
    void OnDisable() override;
    ~TileData() override;

  private:
    int pressPointer_ = -1;  // the pointer whose press was taken
};
