/*
 * Turns a string into a sprite on the label's own object, keeping one rendered picture per
 * distinct text in the texture cache. SetText and Awake both lead to Refresh, which finds or adds
 * the renderer, copies the colour and order to it and fits the picture to lineHeight.
 */
#include "play/tile_label.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/engine/log.hpp"
#include "platform/render/texture.hpp"

namespace {

constexpr int kPixelSize = 64;

TTF_Font* LabelFont() {
    static TTF_Font* font = nullptr;
    // The first outcome is final, so a missing font is logged once and not looked for again on
    // each label.
    static bool tried = false;
    if (tried) return font;
    tried = true;
    if (TTF_Init() != 0) {
        vk::Log::Error(std::string("Board labels: font engine failed: ") + TTF_GetError());
        return nullptr;
    }
    font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", kPixelSize);
    if (!font) vk::Log::Error(std::string("Board labels: cannot open the font: ") + TTF_GetError());
    return font;
}

vk::TexturePtr LabelTexture(const std::string& text) {
    std::string key = "TileLabel/" + text;
    if (auto tex = vk::TextureCache::Get(key)) return tex;
    TTF_Font* font = LabelFont();
    if (!font) return nullptr;
    // Rendered in white because the key holds only the text: labels of different colours share the
    // picture and tint it through their renderer.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    auto tex = vk::Texture::FromSurface(s);
    SDL_FreeSurface(s);
    return tex ? vk::TextureCache::Put(key, tex) : nullptr;
}

}  // namespace

void TileLabel::Awake() {
    Refresh();
}

void TileLabel::SetText(const std::string& text) {
    // The same text does no work, so lineHeight, color and sortingOrder must be set before it.
    if (text == text_ && renderer_) return;
    text_ = text;
    Refresh();
}

void TileLabel::Refresh() {
    if (!renderer_) {
        renderer_ = GetComponent<vk::SpriteRenderer>();
        if (!renderer_) renderer_ = gameObject()->AddComponent<vk::SpriteRenderer>();
    }
    renderer_->color = color;
    renderer_->sortingOrder = sortingOrder;
    if (text_.empty()) {
        renderer_->SetEnabled(false);  // the sprite stays for the next text
        return;
    }
    auto tex = LabelTexture(text_);
    if (!tex) {
        renderer_->SetEnabled(false);
        return;
    }
    // A picture 72 pixels high on a 0.9 line gets 80 pixels per unit and so stands 0.9 units high.
    float ppu = static_cast<float>(tex->height()) / lineHeight;
    // Recycled tiles show their points again and again: reshape the label's own sprite instead of making one.
    if (renderer_->sprite && renderer_->sprite.use_count() == 1) {
        // A use count of 1 means that no one else holds this sprite, so changing it in place
        // alters no other picture.
        renderer_->sprite->texture = tex;
        renderer_->sprite->rect = {};
        renderer_->sprite->pixelsPerUnit = ppu;
    } else {
        renderer_->sprite = vk::MakeSprite(tex, {0.5f, 0.5f}, ppu);
    }
    renderer_->SetSize(renderer_->sprite->size());
    renderer_->SetEnabled(true);
}
