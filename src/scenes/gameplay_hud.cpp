#include "scenes/gameplay_hud.hpp"

#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/procedural_art.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"
#include "play/tile_pool.hpp"
#include "scenes/board_templates.hpp"

namespace scenes {
namespace {

// Colours of the game's look.
constexpr vk::Color kInk = vk::Color::Hex(0x1A1C21);
constexpr vk::Color kPaper = vk::Color::Hex(0xE7E7E8);
constexpr vk::Color kCyan = vk::Color::Hex(0x35C9E8);
// HUD panels sit on either theme's ground and on dark tiles: ink glass reads on all.
constexpr vk::Color kPanel = vk::Color::Hex(0x1A1C21, 0.72f);

constexpr float kMargin = 48;

vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position,
                         vk::Vec2 pivot = {0.5f, 0.5f}) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

// The HUD never takes a touch: the board below it must get them all.
vk::Image* Picture(vk::GameObject* go, vk::SpritePtr sprite, vk::Color color, bool sliced = false) {
    auto* image = go->AddComponent<vk::Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    image->type = sliced ? vk::Image::Type::Sliced : vk::Image::Type::Simple;
    image->raycastTarget = false;
    return image;
}

vk::Image* Panel(vk::GameObject* go, vk::Vec2 size, float radius) {
    return Picture(go, vk::ProceduralArt::RoundedRect(size.x, size.y, radius), kPanel, true);
}

vk::Text* Label(vk::GameObject* go, int size, vk::Color color,
                vk::TextAnchor align = vk::TextAnchor::MiddleCenter) {
    auto* label = go->AddComponent<vk::Text>();
    label->fontSize = size;
    label->fontStyle = vk::FontStyle::Bold;
    label->color = color;
    label->alignment = align;
    label->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
    label->raycastTarget = false;
    return label;
}

// The diamonds won in this play, top right; hidden until the first.
void BuildDiamondGroup(vk::GameObject* hud, BonusController& bonus) {
    constexpr vk::Vec2 kSize{230, 104};
    auto* group = vk::CreateObject("CollectDiamond", hud);
    Place(group, {1, 1}, kSize, {-kMargin - kSize.x / 2, -kMargin - 150 - kSize.y / 2});
    Panel(group, kSize, 52);
    auto* icon = vk::CreateObject("Diamond", group);
    Place(icon, {0, 0.5f}, {70, 60}, {62, 0});
    Picture(icon, vk::ProceduralArt::Diamond(70, 60), kCyan);
    auto* count = vk::CreateObject("Count", group);
    Place(count, {0, 0.5f}, {120, 80}, {108, 0}, {0, 0.5f});
    auto* text = Label(count, 56, kPaper, vk::TextAnchor::MiddleLeft);
    text->text.assign(1, '0');
    bonus.collectDiamondGroup = group;
    bonus.collectDiamondText = text;
}

}  // namespace

void BuildGamePlayHud(GamePlayCtrl& ctrl, TilePool& pool, vk::GameObject* tiles, vk::Camera& camera) {
    // The bonus tile waits with the idle tiles; a collected one rides with the camera while it fades.
    if (auto* go = vk::Instantiate(kBonusTilePath, pool.poolTf.get()))
        pool._tileBonus = go->GetComponent<TileBonus>();
    auto* bonus = vk::CreateObject("BonusController")->AddComponent<BonusController>();
    bonus->tilePool = &pool;
    bonus->gamePlayCtrl = &ctrl;
    bonus->tilePoolParent = tiles;
    bonus->camParent = vk::CreateObject("BonusCollect", camera.gameObject());
    ctrl.bonusController = bonus;

    ctrl.tileFreeRevive = BuildFreeRevive(nullptr);

    auto* hud = vk::CreateObject("HUD");
    vk::RectTransform::Ensure(hud);
    hud->AddComponent<vk::Canvas>()->sortingOrder = 10;
    BuildDiamondGroup(hud, *bonus);
    (void)kInk;
}

}  // namespace scenes
