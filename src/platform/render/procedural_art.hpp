#pragma once
// Sprites drawn from shapes in code: white pictures with anti-aliased edges
// (analytic coverage from a signed distance), tinted by whoever draws them.
//
// Sizes are in reference pixels of the 1080 x 1920 interface; the texture's
// resolution follows the window (window height / 1920 texels per reference
// pixel), so shapes stay crisp at any window size. The sprite's natural size
// is width / 100 by height / 100 world units whatever the resolution.
// Results are cached by shape and resolution.
//
//   auto tile = vk::ProceduralArt::RoundedRect(200, 400, 24);  // nine-sliced: stretch it
//   auto ring = vk::ProceduralArt::Ring(300, 30);
//   auto heart = vk::ProceduralArt::Icon(vk::ShapeKind::Heart, 96);
#include <cstddef>

#include "platform/render/sprite.hpp"

namespace vk {

enum class ShapeKind {
    RoundedRect,  // radius: corner radius; nine-slice borders follow it
    Circle,
    Ring,  // thickness: ring width
    Star,  // points, innerRatio
    Crown,
    Diamond,
    Arrow,  // pointing right, turned by angle (degrees, counter-clockwise)
    // Simple icons.
    Heart,
    Play,
    Pause,
    Close,
    Check,
    Plus,
    Lock,
    Chevron,  // pointing left (a back button), turned by angle
    Gear,
};

struct ShapeDesc {
    ShapeKind kind = ShapeKind::RoundedRect;
    float width = 100, height = 100;  // reference pixels
    float radius = 0;                 // RoundedRect corners
    float thickness = 0;              // Ring width; RoundedRect/Circle outline when > 0
    int points = 5;                   // Star
    float innerRatio = 0.45f;         // Star: inner radius over outer
    float angle = 0;                  // Arrow, Chevron
};

namespace ProceduralArt {

SpritePtr Get(const ShapeDesc& desc);

SpritePtr RoundedRect(float width, float height, float radius, float outline = 0);
// The same rounded rect for drawing nine-sliced only: the same corners and
// edges, with the straight middle cut to two texels each way, so a big panel
// costs what a small one does. Drawn sliced at any size it shows the same
// pixels as RoundedRect's; drawn whole or filled it would not.
SpritePtr RoundedRectSliced(float width, float height, float radius, float outline = 0);
SpritePtr Circle(float diameter);
SpritePtr Ring(float diameter, float thickness);
SpritePtr Star(float diameter, int points = 5, float innerRatio = 0.45f);
SpritePtr Crown(float width, float height);
SpritePtr Diamond(float width, float height);
SpritePtr Arrow(float width, float height, float angleDegrees = 0);
// Heart, Play, Pause, Close, Check, Plus, Lock, Chevron, Gear in a square box.
SpritePtr Icon(ShapeKind kind, float size, float angleDegrees = 0);

// Texels per reference pixel: from the window height unless set (0: follow the window).
float resolutionScale();
void SetResolutionScale(float scale);
// The shape's coverage (0..1) at a point, in reference pixels from the box's
// bottom-left; what the texture holds, before resolution.
float Coverage(const ShapeDesc& desc, float x, float y);
// Coverage at the centres of a w x h grid, texelsPerPixel texels per reference
// pixel, top row first: out[row * w + col] is exactly
// Coverage(desc, (col + 0.5) / texelsPerPixel, (h - row - 0.5) / texelsPerPixel),
// with the runs well inside or outside the shape filled without asking it.
void CoverageGrid(const ShapeDesc& desc, int w, int h, float texelsPerPixel, float* out);
std::size_t cacheSize();
void ClearCache();

}  // namespace ProceduralArt

}  // namespace vk
