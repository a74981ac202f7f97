#pragma once
// Sprites in the world: a picture (part of a texture), materials with named
// float parameters, and the sprite renderer component.
//
// World units are y-up. A sprite's natural size is its rect in texels over
// pixelsPerUnit; its pivot (0..1 over the rect, (0, 0) = bottom-left) sits
// at the object's position. The renderer's drawn size starts as the natural
// size and, once set, stays as set (tiles stretch their nine-sliced sprite).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/render/renderer.hpp"

namespace vk {

class Camera;

struct Sprite {
    std::string name;
    TexturePtr texture;
    Rect rect;  // texels; zero size: the whole texture
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Borders border;  // nine-slice borders in texels

    // The rect, with the zero-size default resolved.
    Rect textureRect() const;
    // Natural size in world units.
    Vec2 size() const;
};
using SpritePtr = std::shared_ptr<Sprite>;

SpritePtr MakeSprite(TexturePtr texture, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                     Borders border = {}, std::string name = "");

// Shading kinds we draw: a plain tinted picture, or a radial arc that hides
// the part of the picture run out so far ("_Arc2": degrees, clockwise from
// 12 o'clock; 0 shows all, 360 nothing).
enum class Shading { Plain, RadialArc };

class Material {
  public:
    explicit Material(Shading shading = Shading::Plain, std::string name = "");
    Shading shading() const { return shading_; }
    const std::string& name() const { return name_; }

    bool HasFloat(const std::string& param) const;
    // 0 for a parameter never set.
    float GetFloat(const std::string& param) const;
    void SetFloat(const std::string& param, float value);

    // The shared default material of every new renderer.
    static const std::shared_ptr<Material>& Default();

  private:
    Shading shading_;
    std::string name_;
    std::map<std::string, float> floats_;
};
using MaterialPtr = std::shared_ptr<Material>;

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public Component {
  public:
    SpritePtr sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    // Shared: every renderer using the material shows its parameters.
    MaterialPtr sharedMaterial = Material::Default();

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Drawn size in the object's own units.
    Vec2 size() const;
    void SetSize(Vec2 size);

    // The drawn rectangle in the object's own coordinates (y-up), pivot at 0.
    Rect localBounds() const;

    // Active, enabled renderers of every loaded scene in drawing order:
    // sorting order, then hierarchy (scene order, depth first).
    static void CollectInDrawOrder(std::vector<SpriteRenderer*>& out);
    // Draws one renderer through a camera.
    void DrawWith(Renderer& r, const Camera& camera) const;

  private:
    Vec2 size_;
    bool sizeSet_ = false;
};

namespace Sprites {
// Adds the board pass (every enabled camera, then its sprites) to a renderer.
// Returns the pass id.
int InstallPass(Renderer& r);
// Draws every camera's view now (what the pass does).
void DrawAll(Renderer& r);
}  // namespace Sprites

}  // namespace vk
