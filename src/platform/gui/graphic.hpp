#pragma once
// Things the interface draws: the Graphic base, images and raw images.
#include <cstddef>
#include <memory>

#include "platform/engine/object.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/texture.hpp"

namespace vk {

// What the draw walk hands each graphic.
struct DrawState {
    Renderer* renderer = nullptr;
    float alpha = 1;       // canvas groups' alpha above the graphic
    Mat2D worldToScreen;   // y-up interface space -> y-down window pixels
    Rect clip;             // current clip in window pixels
    bool clipped = false;  // whether clip applies
};

class Graphic : public Component {
  public:
    Color color = Color::White();
    // Whether the graphic catches pointer hits.
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
    // Asks for everything to be rebuilt (cached text textures, geometry) before the next draw.
    void SetAllDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }

    void Awake() override;
    // Called by the draw walk; clears the dirty mark.
    void DrawNow(const DrawState& state);
    // Whether a world point hits this graphic (its rectangle, by default).
    virtual bool Raycast(Vec2 world) const;

  protected:
    virtual void OnDraw(const DrawState& state) = 0;
    // Local rect -> window pixels for this graphic.
    Mat2D ScreenMatrix(const DrawState& state) const;
    Color DrawColor(const DrawState& state, Color c) const { return {c.r, c.g, c.b, c.a * state.alpha}; }

  private:
    bool dirty_ = false;
};

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom,
    // 1 right, 2 top, 3 left (where the fill starts).
    enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

    SpritePtr sprite;  // null: a solid colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float f) { fillAmount_ = Clamp01(f); }

  protected:
    void OnDraw(const DrawState& state) override;

  private:
    float fillAmount_ = 1;
};

class RawImage : public Graphic {
  public:
    TexturePtr texture;  // null: a solid colour
    Rect uvRect{0, 0, 1, 1};

    // Decodes PNG bytes into texture; false (the old texture kept) if they are not a picture.
    bool LoadPNG(const void* bytes, std::size_t size);

  protected:
    void OnDraw(const DrawState& state) override;
};

}  // namespace vk
