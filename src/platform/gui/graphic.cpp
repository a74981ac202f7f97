/*
 * Draws interface pictures as renderer quads and answers whether a point lies on one. DrawNow
 * calls the concrete class's OnDraw, which builds a quad in local units from the object's
 * RectTransform and pairs it with ScreenMatrix, so the renderer gets both shape and placement.
 * Without a RectTransform nothing is drawn or hit. Image and RawImage share this path and differ
 * in how they choose the part of the texture to show.
 */
#include "platform/gui/graphic.hpp"

#include "platform/engine/log.hpp"

namespace vk {

void Graphic::Awake() {
    RectTransform::Ensure(gameObject());
}

void Graphic::DrawNow(const DrawState& state) {
    // The mark is cleared after OnDraw, so OnDraw can still read dirty(); a SetAllDirty made
    // during OnDraw is wiped with it.
    OnDraw(state);
    dirty_ = false;
}

bool Graphic::Raycast(Vec2 world) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(world);
}

Mat2D Graphic::ScreenMatrix(const DrawState& state) const {
    RectTransform* rt = rectTransform();
    return rt ? state.worldToScreen * rt->WorldMatrix() : state.worldToScreen;
}

namespace {
Rect SourceOf(const Sprite* s) {
    return s && s->texture ? s->textureRect() : Rect{};
}
// Interface units per texel: a sprite made for 100 texels per unit shows at its texel size.
float BorderScale(const Sprite* s) {
    // A sprite of 200 texels per unit gives 0.5, so its 10-texel border is 5 units wide. The
    // caller must pass a sprite that is not null.
    return s->pixelsPerUnit > 0 ? 100 / s->pixelsPerUnit : 1;
}
}  // namespace

void Image::OnDraw(const DrawState& state) {
    RectTransform* rt = rectTransform();
    if (!rt || !state.renderer) return;
    Quad q;
    q.texture = sprite ? sprite->texture.get() : nullptr;
    q.source = SourceOf(sprite.get());
    q.rect = rt->rect();
    q.transform = ScreenMatrix(state);
    q.color = DrawColor(state, color);
    q.yUp = true;
    if (q.color.a <= 0 || q.rect.width <= 0 || q.rect.height <= 0) return;

    // Shrinks the longer side and centres the result. A square sprite in a 200 by 100 rectangle
    // gets a width of 100 and moves 50 to the right. The size checks above and here keep both
    // divisions away from zero.
    if (preserveAspect && q.texture && q.source.width > 0 && q.source.height > 0) {
        float want = q.source.width / q.source.height;
        float have = q.rect.width / q.rect.height;
        if (have > want) {
            float w = q.rect.height * want;
            q.rect.x += (q.rect.width - w) / 2;
            q.rect.width = w;
        } else {
            float h = q.rect.width / want;
            q.rect.y += (q.rect.height - h) / 2;
            q.rect.height = h;
        }
    }

    switch (type) {
        case Type::Simple:
            state.renderer->Draw(q);
            return;
        case Type::Sliced:
            if (sprite && q.texture && !sprite->border.empty())
                state.renderer->DrawNineSlice(q, sprite->border, BorderScale(sprite.get()));
            else
                state.renderer->Draw(q);
            return;
        case Type::Filled:
            break;
    }

    float f = fillAmount_;
    if (f <= 0) return;
    // True when there is a texture. Its source is then cut along with the rectangle, so a partial
    // fill reveals the picture instead of squeezing it.
    bool whole = q.texture != nullptr;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            float w = q.rect.width * f;
            float sw = q.source.width * f;
            if (fillOrigin == Right) {
                // The left edge moves before width is overwritten, because xMax depends on the old
                // width. With f 0.25, a 200-wide rectangle at 0 keeps 150 to 200.
                q.rect.x = q.rect.xMax() - w;
                if (whole) q.source.x = q.source.xMax() - sw;
            }
            q.rect.width = w;
            if (whole) q.source.width = sw;
            state.renderer->Draw(q);
            return;
        }
        case FillMethod::Vertical: {
            // Local y points up; texture rows run top to bottom.
            float h = q.rect.height * f;
            float sh = q.source.height * f;
            // A top fill raises the rectangle and keeps the first texture rows; a bottom fill
            // leaves the rectangle and moves the source to the last rows.
            if (fillOrigin == Top) {
                q.rect.y = q.rect.yMax() - h;
            } else if (whole) {
                q.source.y = q.source.yMax() - sh;
            }
            q.rect.height = h;
            if (whole) q.source.height = sh;
            state.renderer->Draw(q);
            return;
        }
        case FillMethod::Radial360: {
            if (f >= 1) {
                state.renderer->Draw(q);
                return;
            }
            static constexpr float kStart[4] = {180, 90, 0, 270};  // bottom, right, top, left
            // The mask keeps the index inside the table for any int: 5 becomes 1.
            float start = kStart[fillOrigin & 3];
            float sweep = 360 * f;
            // An anticlockwise fill begins a sweep earlier and ends at the origin: from the bottom
            // with f 0.25 it covers 90 to 180 degrees.
            state.renderer->DrawRadial(q, fillClockwise ? start : start - sweep, sweep);
            return;
        }
    }
}

bool RawImage::LoadPNG(const void* bytes, std::size_t size) {
    TexturePtr t = bytes && size ? Texture::FromPNG(bytes, size) : nullptr;
    if (!t) {
        Log::Warn("RawImage: not a picture, texture unchanged");
        return false;
    }
    texture = std::move(t);
    SetAllDirty();
    return true;
}

void RawImage::OnDraw(const DrawState& state) {
    RectTransform* rt = rectTransform();
    if (!rt || !state.renderer) return;
    Quad q;
    q.texture = texture.get();
    q.rect = rt->rect();
    q.transform = ScreenMatrix(state);
    q.color = DrawColor(state, color);
    q.yUp = true;
    if (texture) {
        float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        // uv y runs up from the bottom of the picture.
        q.source = {uvRect.x * tw, (1 - uvRect.y - uvRect.height) * th, uvRect.width * tw,
                    uvRect.height * th};
    }
    if (q.color.a <= 0 || q.rect.width <= 0 || q.rect.height <= 0) return;
    state.renderer->Draw(q);
}

}  // namespace vk
