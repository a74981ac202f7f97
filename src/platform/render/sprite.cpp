/*
 * Turns the sprite renderers of the loaded scenes into quads for the board pass. The installed
 * pass calls DrawAll, which gathers the active renderers once in draw order, then goes camera by
 * camera: bars, clip, background, sprites. DrawThrough makes the quad for both DrawAll and
 * DrawWith, from the sprite's size, pivot and material. The gathering and drawing lists are
 * statics reused between frames, so these functions must run on one thread and not nest.
 */
#include "platform/render/sprite.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/engine/engine.hpp"
#include "platform/render/camera.hpp"

namespace vk {

// A rect without area, even if just one side is zero, counts as unset and gives the whole texture.
Rect Sprite::textureRect() const {
    if (rect.width > 0 && rect.height > 0) return rect;
    if (!texture) return {};
    return {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

// Texels over pixels per unit: 200 x 50 texels at 100 give 2 x 0.5 units. A zero or negative
// density counts as 100, which also keeps the division defined.
Vec2 Sprite::size() const {
    Rect r = textureRect();
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return {r.width / ppu, r.height / ppu};
}

SpritePtr MakeSprite(TexturePtr texture, Vec2 pivot, float pixelsPerUnit, Borders border, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    s->name = std::move(name);
    return s;
}

Material::Material(Shading shading, std::string name) : shading_(shading), name_(std::move(name)) {}

bool Material::HasFloat(const std::string& param) const {
    return floats_.count(param) != 0;
}

// An unset parameter reads as 0, just like one set to 0; HasFloat tells them apart.
float Material::GetFloat(const std::string& param) const {
    auto it = floats_.find(param);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::SetFloat(const std::string& param, float value) {
    floats_[param] = value;
}

// One instance, made on the first call and shared by all callers, so a SetFloat on it reaches each
// of them.
const std::shared_ptr<Material>& Material::Default() {
    static const auto m = std::make_shared<Material>(Shading::Plain, "Sprites-Default");
    return m;
}

// A size given through SetSize wins over the sprite's own, even when it is zero.
Vec2 SpriteRenderer::size() const {
    if (sizeSet_) return size_;
    return sprite ? sprite->size() : Vec2{};
}

void SpriteRenderer::SetSize(Vec2 s) {
    size_ = s;
    sizeSet_ = true;
}

// The pivot is a fraction of the size and lands on the local origin: size 2 x 4 with pivot (0.5,
// 0) spans x -1 to 1 and y 0 to 4.
Rect SpriteRenderer::localBounds() const {
    Vec2 s = size();
    Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The pointers in out are borrowed, so they hold only while their objects live.
void SpriteRenderer::CollectInDrawOrder(std::vector<SpriteRenderer*>& out) {
    out.clear();
    Engine* e = Engine::Current();
    if (!e) return;
    // Kept between frames: the walk allocates nothing once they are big enough.
    static std::vector<Scene*> scenes;
    static std::vector<GameObject*> roots;
    e->scenes().loadedScenes(scenes);
    for (Scene* scene : scenes) {
        scene->GetRootGameObjects(roots);
        for (GameObject* root : roots) root->GetComponentsInChildren<SpriteRenderer>(out);
    }
    // Erasing keeps the remaining order, so an index in out still ranks by hierarchy position.
    std::erase_if(out, [](SpriteRenderer* s) { return !s->isActiveAndEnabled(); });
    // Sorting order, then hierarchy position, as one key: std::sort on it is stable
    // without the scratch buffer stable_sort would allocate every frame.
    static std::vector<std::pair<std::int64_t, SpriteRenderer*>> keyed;
    keyed.clear();
    // Order 2 at index 5 becomes 2 * 2^32 + 5; order -1 at index 7 becomes -4294967289, below any
    // key of order 0. The index makes each key unique.
    for (std::size_t i = 0; i < out.size(); ++i)
        keyed.emplace_back(static_cast<std::int64_t>(out[i]->sortingOrder) * (std::int64_t{1} << 32) +
                               static_cast<std::int64_t>(i),
                           out[i]);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
}

namespace {
// One renderer through a camera's world-to-screen matrix, worked out once per camera by the pass.
void DrawThrough(const SpriteRenderer& s, Renderer& r, const Mat2D& worldToScreen) {
    const SpritePtr& sprite = s.sprite;
    const Color& color = s.color;
    if (!sprite || !sprite->texture || color.a <= 0) return;
    Quad q;
    q.texture = sprite->texture.get();
    q.source = sprite->textureRect();
    q.rect = s.localBounds();
    // The right-hand matrix applies first: local to world, then world to screen.
    q.transform = worldToScreen * s.gameObject()->transform.WorldMatrix();
    q.color = color;
    q.yUp = true;
    q.flipX = s.flipX;
    q.flipY = s.flipY;
    const Material* m = s.sharedMaterial.get();
    if (m && m->shading() == Shading::RadialArc) {
        // The arc is the part removed, in degrees: 90 leaves a slice 270 wide starting at 3
        // o'clock. This case comes first, so a radial sprite ignores its borders.
        float gone = Clamp(m->GetFloat("_Arc2"), 0.f, 360.f);
        r.DrawRadial(q, gone, 360.f - gone);
        return;
    }
    if (s.drawMode == SpriteDrawMode::Sliced && !sprite->border.empty()) {
        float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
        // Borders are in texels and the rect in units: at 100 pixels per unit a 12 texel border is
        // 0.12 units wide, however far the sprite is stretched.
        r.DrawNineSlice(q, sprite->border, 1.f / ppu);
        return;
    }
    r.Draw(q);
}
}  // namespace

// Sets no clip, draws no background and doesn't check whether the renderer is active.
void SpriteRenderer::DrawWith(Renderer& r, const Camera& camera) const {
    DrawThrough(*this, r, camera.WorldToScreenMatrix());
}

namespace Sprites {

void DrawAll(Renderer& r) {
    static std::vector<SpriteRenderer*> list;  // reused: no allocation per frame
    static std::vector<Camera*> cameras;
    Camera::allCameras(cameras);
    if (cameras.empty()) return;
    SpriteRenderer::CollectInDrawOrder(list);
    for (Camera* cam : cameras) {
        Rect area = cam->pixelRect();
        // Bars fill the whole target, so they must come before the clip and the background that
        // covers their middle.
        if (cam->letterbox && cam->barColor.a > 0) {
            Quad bars;
            bars.rect = {0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())};
            bars.color = cam->barColor;
            r.Draw(bars);
        }
        // A letterboxed view draws nothing over its bars.
        if (cam->letterbox) r.PushClip(area);
        if (cam->backgroundColor.a > 0) {
            Quad bg;
            bg.rect = area;
            bg.color = cam->backgroundColor;
            r.Draw(bg);
        }
        const Mat2D view = cam->WorldToScreenMatrix();
        for (SpriteRenderer* s : list) DrawThrough(*s, r, view);
        // Tests the same flag as the push, so the clip stack is level again before the next
        // camera.
        if (cam->letterbox) r.PopClip();
    }
    // Drops the pointers but keeps the storage for the next frame.
    list.clear();
}

// Returns the id RemovePass takes. Each call adds another pass, so installing twice draws
// everything twice.
int InstallPass(Renderer& r) {
    return r.AddPass(kBoardPass, [](Renderer& g) { DrawAll(g); });
}

}  // namespace Sprites

}  // namespace vk
