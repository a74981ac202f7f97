/*
 * Helpers from which the scenes put their interface together in code. Most of them create a child,
 * set its rect, add a component and return that component for the caller to adjust. They build on
 * each other: Icon goes through Shape to Place, and Pill joins Rounded, Label and Stretch. The one
 * thing shared between calls is the ground's texture, kept in the texture cache.
 */
#include "scenes/ui_kit.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/localization.hpp"
#include "ui/fit_text.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/render/texture.hpp"
#include "ui/interaction_effect.hpp"
#include "ui/scroll_text.hpp"

namespace scenes::kit {

// Whatever the label says at the time of the call becomes the default text, so the text must be
// set first. The refresh runs before returning, so a caller can fit or measure the result at once.
// A null label is handed back as it is.
vk::Text* Localize(vk::Text* label, const char* key) {
    if (!label) return label;
    auto* localized = label->gameObject()->AddComponent<LocalizedText>();
    localized->targetText = label;
    localized->key = key;
    localized->defaultText = label->text;
    localized->checkChange = true;
    localized->Refresh();
    return label;
}

// Fits once right away, so call it after the label has its text and its box. A null label comes
// back untouched.
vk::Text* FitOneLine(vk::Text* label, int smallest) {
    if (!label) return label;
    auto* fit = label->gameObject()->AddComponent<FitText>();
    fit->target = label;
    fit->smallest = smallest;
    fit->Fit();
    return label;
}

vk::RectTransform* Stretch(vk::GameObject* go, float inset) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors({0, 0}, {1, 1});
    // The inset is for one side and so counts twice: 10 in a parent of 984 x 522 leaves 964 x 502.
    rect->SetSizeDelta({-2 * inset, -2 * inset});
    // Clears an offset left by an earlier placing, which would shift the box off its parent.
    rect->SetAnchoredPosition({0, 0});
    return rect;
}

vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position) {
    auto* rect = vk::RectTransform::Ensure(go);
    // With both anchors on one point the size is absolute, and the position runs from that point
    // to the pivot. Anchor {1, 0.5}, width 210 and x of -129 put the right edge of a centred box
    // 24 inside the parent.
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

vk::Text* Label(vk::GameObject* parent, const std::string& name, const std::string& text, int size, vk::Color color,
                vk::FontStyle style, vk::TextAnchor alignment) {
    auto* go = vk::CreateObject(name, parent);
    // The rect gets no size or place here: the caller follows up with Place or Stretch.
    vk::RectTransform::Ensure(go);
    auto* label = go->AddComponent<vk::Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = style;
    label->color = color;
    label->alignment = alignment;
    // Lets a press on the words reach the button behind them.
    label->raycastTarget = false;
    return label;
}

namespace {
// Leaves the raycast setting alone, so a caller that wants mere decoration switches it off on the
// result.
vk::Image* SlicedImage(vk::GameObject* go, vk::SpritePtr sprite, vk::Color color) {
    auto* image = go->AddComponent<vk::Image>();
    image->sprite = std::move(sprite);
    image->type = vk::Image::Type::Sliced;
    image->color = color;
    return image;
}
}  // namespace

vk::Image* Rounded(vk::GameObject* go, vk::Vec2 size, float radius, vk::Color color, float outline) {
    // The size goes only into the picture; the object's rect is not touched and has to be set
    // separately.
    return SlicedImage(go, vk::ProceduralArt::RoundedRect(size.x, size.y, radius, outline), color);
}

vk::Image* RoundedPanel(vk::GameObject* go, vk::Vec2 size, float radius, vk::Color color, float outline) {
    return SlicedImage(go, vk::ProceduralArt::RoundedRectSliced(size.x, size.y, radius, outline), color);
}

vk::Image* Shape(vk::GameObject* parent, const std::string& name, vk::SpritePtr sprite, vk::Vec2 size,
                 vk::Color color, vk::Vec2 anchor, vk::Vec2 position) {
    auto* go = vk::CreateObject(name, parent);
    Place(go, anchor, size, position);
    auto* image = go->AddComponent<vk::Image>();
    image->sprite = std::move(sprite);
    // The image type is left as it is, unlike the sliced boxes above, since the sprite is drawn
    // for the very size it is shown at.
    image->color = color;
    image->raycastTarget = false;
    return image;
}

vk::Image* Icon(vk::GameObject* parent, const std::string& name, vk::ShapeKind kind, float size, vk::Color color,
                vk::Vec2 anchor, vk::Vec2 position) {
    return Shape(parent, name, vk::ProceduralArt::Icon(kind, size), {size, size}, color, anchor, position);
}

vk::RawImage* Ground(vk::GameObject* parent) {
    auto* go = vk::CreateObject("Ground", parent);
    Stretch(go);
    auto* image = go->AddComponent<vk::RawImage>();
    image->raycastTarget = false;
    constexpr int kHeight = 256;
    const char* key = "Menu/Ground";
    // The gradient is made on the first call only; later calls find it under the key. The key says
    // nothing of the colours, so a cached picture is reused whatever they are.
    image->texture = vk::TextureCache::Get(key);
    if (!image->texture) {
        std::vector<std::uint8_t> px(kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            // Samples the middle of each row: the first gives t = 0.002 and the last 0.998. Row 0
            // is the top colour's end. One pixel of width is enough, as the picture is stretched
            // across the parent.
            float t = (static_cast<float>(y) + 0.5f) / kHeight;
            const vk::Color c{kGroundTop.r + (kGroundBottom.r - kGroundTop.r) * t,
                              kGroundTop.g + (kGroundBottom.g - kGroundTop.g) * t,
                              kGroundTop.b + (kGroundBottom.b - kGroundTop.b) * t, 1};
            // Rounds to the nearest step, where a bare cast would cut off the fraction: 0.5 gives
            // 128 and not 127.
            px[y * 4 + 0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            px[y * 4 + 1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            px[y * 4 + 2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
            px[y * 4 + 3] = 255;
        }
        image->texture = vk::TextureCache::Put(key, vk::Texture::FromRGBA(1, kHeight, px.data()));
    }
    return image;
}

std::pair<vk::Button*, vk::Text*> Pill(vk::GameObject* parent, const std::string& name, const std::string& text,
                                       vk::Vec2 size, vk::Color color, bool filled) {
    auto* go = vk::CreateObject(name, parent);
    // Only the size is set; the caller places the pill, or a layout group does by the preferred
    // size below.
    vk::RectTransform::Ensure(go)->SetSizeDelta(size);
    auto* element = go->AddComponent<vk::LayoutElement>();
    element->preferredWidth = size.x;
    element->preferredHeight = size.y;
    auto* button = go->AddComponent<vk::Button>();
    // Half the height as radius makes the ends round, 55 for a height of 110. Unfilled, the pill
    // is an outline of 5 and its label takes the pill's colour instead of white.
    button->targetGraphic = Rounded(go, size, size.y / 2, color, filled ? 0 : 5);
    go->AddComponent<InteractionEffect>();
    auto* label = Label(go, "Text", text, kBody, filled ? vk::Color::White() : color, vk::FontStyle::Bold);
    Stretch(label->gameObject());
    return {button, label};
}

ScrollText* Marquee(vk::GameObject* parent, const std::string& name, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position,
                    int fontSize, vk::Color color, vk::FontStyle style) {
    auto* box = vk::CreateObject(name, parent);
    Place(box, anchor, size, position);
    box->AddComponent<vk::RectMask>();
    auto* marquee = box->AddComponent<ScrollText>();
    marquee->content = vk::RectTransform::Of(box);
    marquee->padding = 0;
    marquee->spacing = 80;
    marquee->speed = 90;
    // Two equal labels, both empty at first, are handed to the ScrollText in order. They may
    // overflow their rects, and the mask on the box cuts off what sticks out.
    for (int k = 0; k < 2; ++k) {
        vk::Text* copy = Label(box, "Text" + std::to_string(k), "", fontSize, color, style, vk::TextAnchor::MiddleLeft);
        copy->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
        auto* rect = vk::RectTransform::Of(copy->gameObject());
        // Anchor and pivot on the left, so x = 0 is the box's left edge and the text starts there
        // however wide the box is made later.
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        rect->SetPivot({0, 0.5f});
        rect->SetSizeDelta({size.x, size.y});
        marquee->listText.push_back(copy);
    }
    return marquee;
}

vk::GameObject* Podium(vk::GameObject* parent, float size, vk::Color color, vk::Vec2 anchor, vk::Vec2 position) {
    auto* go = vk::CreateObject("Podium", parent);
    Place(go, anchor, {size, size}, position);
    // Three steps of 0.3 and two gaps of 0.05 fill the width exactly: at size 56 the steps are
    // 16.8 wide with 2.8 between them.
    const float w = size * 0.3f, gap = size * 0.05f;
    const float heights[] = {0.6f, 0.95f, 0.42f};
    for (int k = 0; k < 3; ++k) {
        auto* step = vk::CreateObject("Step" + std::to_string(k), go);
        float h = size * heights[k];
        // Anchored to the bottom edge and raised by half its height, each step stands on that
        // edge, whatever its height.
        Place(step, {0.5f, 0}, {w, h}, {(static_cast<float>(k) - 1) * (w + gap), h / 2});
        Rounded(step, {w, h}, size * 0.06f, color)->raycastTarget = false;
    }
    return go;
}

}  // namespace scenes::kit
