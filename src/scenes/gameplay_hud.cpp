/*
 * Builds what the play screen shows around the board and connects it to the controller and the
 * tile pool it is given. The bonus tile and its controller come first, because the diamond counter
 * writes its widgets into that controller. The rest goes on one canvas that lets touches through:
 * the level bar with its pop-in icons, the score with its hit badge, and the song caption. Each
 * builder makes the objects, adds the component that drives them and fills that component's
 * fields. Looks that change as a whole, such as the level icons and the badge's word, are set up
 * as named visual states.
 */
#include "scenes/gameplay_hud.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/texture.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"
#include "play/tile_pool.hpp"
#include "scenes/board_templates.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/gui_score.hpp"
#include "ui/gui_song.hpp"
#include "ui/gui_start_in_game.hpp"
#include "ui/scroll_text.hpp"
#include "visualstate/vs_builder.hpp"

namespace scenes {
namespace {

using namespace kit;

// HUD panels sit on either theme's ground and on dark tiles: ink glass reads on all.
constexpr vk::Color kGlass = vk::Color::Hex(0x1A1C21, 0.74f);
// For markers not yet reached; the low alpha ends up in the painted texture itself.
constexpr vk::Color kDim = vk::Color::Hex(0xE7E7E8, 0.32f);
constexpr float kMargin = 48;
constexpr int kScoreSize = 110;

// A shape painted in one colour, for widgets that switch looks by sprite.
vk::SpritePtr Painted(const vk::ShapeDesc& desc, vk::Color color, const std::string& key) {
    // Textures are rasterised at the current resolution scale, but at no less than a quarter. A 64
    // by 47.36 crown gives 64 by 47 pixels at scale 1 and 32 by 24 at 0.5. The lower limit of 1
    // keeps a tiny shape from giving an empty texture.
    float scale = std::max(vk::ProceduralArt::resolutionScale(), 0.25f);
    int w = std::max(1, static_cast<int>(std::lround(desc.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(desc.height * scale)));
    // The key holds the name and the pixel size, not the shape or the colour. Each name must
    // therefore stand for one shape in one colour: reusing "StarOn" with another colour at the
    // same size would return the first texture.
    std::string cacheKey = "HUD/" + key + "/" + std::to_string(w) + "x" + std::to_string(h);
    vk::TexturePtr tex = vk::TextureCache::Get(cacheKey);
    if (!tex) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<float> cover(n);
        // Fills one float per pixel with how much of it the shape covers.
        vk::ProceduralArt::CoverageGrid(desc, w, h, scale, cover.data());
        std::vector<std::uint8_t> px(n * 4);
        const std::uint8_t r = vk::UnitByte(color.r), g = vk::UnitByte(color.g), b = vk::UnitByte(color.b);
        for (std::size_t i = 0; i < n; ++i) {
            // The colour is the same in each pixel, even where nothing is covered, so a filtered
            // edge does not pick up a foreign colour. Only alpha follows the shape: a fully
            // covered pixel in kDim gets 0.32 of 255, about 82.
            px[i * 4 + 0] = r;
            px[i * 4 + 1] = g;
            px[i * 4 + 2] = b;
            px[i * 4 + 3] = vk::UnitByte(cover[i] * color.a);
        }
        tex = vk::TextureCache::Put(cacheKey, vk::Texture::FromRGBA(w, h, px.data()));
    }
    // The texture is shared through the cache, while the sprite around it is made anew on each
    // call.
    return vk::MakeSprite(tex);
}

vk::ShapeDesc StarShape(float size) {
    vk::ShapeDesc d;
    d.kind = vk::ShapeKind::Star;
    d.width = d.height = size;
    return d;
}
vk::ShapeDesc CrownShape(float size) {
    vk::ShapeDesc d;
    d.kind = vk::ShapeKind::Crown;
    d.width = size;
    // Crowns are lower than wide. The same 0.74 sizes the marker boxes in the star bar, so the two
    // have to change together or the crowns are drawn distorted.
    d.height = size * 0.74f;
    return d;
}

vk::GameObject* Node(const std::string& name, vk::GameObject* parent, vk::Vec2 anchor, vk::Vec2 size,
                     vk::Vec2 pos) {
    auto* go = vk::CreateObject(name, parent);
    Place(go, anchor, size, pos);
    return go;
}

// The diamonds won in this play, top right; hidden until the first.
void BuildDiamondGroup(vk::GameObject* hud, BonusController& bonus) {
    // The group keeps the margin of 48 to the right edge. Its centre is 48 + 196 = 244 down, so it
    // starts at 192, which is 32 below the star bar's lower edge at 160.
    constexpr vk::Vec2 kSize{230, 104};
    auto* group = Node("CollectDiamond", hud, {1, 1}, kSize, {-kMargin - kSize.x / 2, -kMargin - 196});
    Rounded(group, kSize, kSize.y / 2, kGlass);
    Shape(group, "Diamond", vk::ProceduralArt::Diamond(70, 60), {70, 60}, kDiamond, {0, 0.5f}, {64, 0});
    auto* count = Label(group, "Count", "", 56, kPaper, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    auto* rect = vk::RectTransform::Of(count->gameObject());
    rect->SetAnchors({0, 0.5f}, {0, 0.5f});
    // With the pivot on its left edge the number starts at x = 110 whatever its width, just right
    // of the diamond, which ends at 64 + 35 = 99.
    rect->SetPivot({0, 0.5f});
    rect->SetSizeDelta({120, 80});
    rect->SetAnchoredPosition({110, 0});
    count->text.assign(1, '0');
    bonus.collectDiamondGroup = group;
    bonus.collectDiamondText = count;
}

// The bar of the play's level across the top: its fill and six markers.
GUIStartInGame* BuildStarBar(vk::GameObject* hud) {
    constexpr vk::Vec2 kPanel{900, 112};
    // The track sits 20 left of the panel's centre because the last marker is centred on its right
    // end and sticks out by 32. That leaves 70 free on the left of the panel and 78 on the right.
    constexpr vk::Vec2 kTrack{720, 26};
    auto* panel = Node("StarBar", hud, {0.5f, 1}, kPanel, {0, -kMargin - kPanel.y / 2});
    RoundedPanel(panel, kPanel, 40, kGlass);
    auto* bar = panel->AddComponent<GUIStartInGame>();

    auto* track = Node("Track", panel, {0.5f, 0.5f}, kTrack, {-20, 0});
    Rounded(track, kTrack, kTrack.y / 2, vk::Color::Hex(0xE7E7E8, 0.18f));
    auto* fillGo = Node("Fill", track, {0.5f, 0.5f}, kTrack, {0, 0});
    auto* fill = Rounded(fillGo, kTrack, kTrack.y / 2, kGold);
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    bar->currentPercent = fill;

    constexpr float kIcon = 64;
    // Painted once here and shared by all the markers, which switch between the sprites.
    auto starOn = Painted(StarShape(kIcon), kGold, "StarOn");
    auto starOff = Painted(StarShape(kIcon), kDim, "StarOff");
    auto crownOn = Painted(CrownShape(kIcon), kGold, "CrownOn");
    auto crownOff = Painted(CrownShape(kIcon), kDim, "CrownOff");
    for (int k = 1; k <= GUIStartInGame::kMaxLevel; ++k) {
        // Levels 1 to 3 are stars and those above are crowns. The divisor 6 below and the six
        // looks further down have to agree with kMaxLevel; otherwise the markers no longer end at
        // the track's end and the value lists no longer match the states.
        bool crown = k > 3;
        // Marker k marks the end of its sixth of the track: with a width of 720 the first is at
        // -240, the third at 0 and the sixth at 360. None stands at the left end, where the bar is
        // empty.
        float x = -kTrack.x / 2 + kTrack.x * static_cast<float>(k) / 6.0f;
        auto* marker = Node("Step" + std::to_string(k), track, {0.5f, 0.5f},
                            {kIcon, crown ? kIcon * 0.74f : kIcon}, {x, 0});
        auto* icon = marker->AddComponent<vk::Image>();
        icon->raycastTarget = false;
        auto* box = marker->AddComponent<StepBox>();
        box->type = crown ? StepBox::TYPE::CROWN : StepBox::TYPE::STAR;
        box->starActive = starOn;
        box->starDeactive = starOff;
        box->crownActive = crownOn;
        box->crownDeactive = crownOff;
        box->icon = icon;
        // Called after type, sprites and icon are set, so that the reset has them to work with.
        box->ResetStep();
        // Added in level order, so level k is at index k - 1.
        bar->listStepBox.emplace_back(box);
    }

    // The level's icons pop in large over the board at each new level: one
    // look per level shows its stars or crowns, centred.
    constexpr float kGap = 180;
    auto* display = Node("StarDisplay", hud, {0.5f, 1}, {600, 200}, {0, -640});
    vs::VisualStateBuilder looks(display);
    // The states are in level order. Each value list given to Member below must hold one entry per
    // state in this same order.
    looks.States({"Star1", "Star2", "Star3", "Crown1", "Crown2", "Crown3"});
    for (int k = 0; k < 6; ++k) {
        bool crown = k >= 3;
        int index = k % 3;  // 0..2 within its row
        std::string name = (crown ? "Crown" : "Star") + std::to_string(index + 1);
        vk::SpritePtr sprite = crown ? vk::ProceduralArt::Crown(170, 126) : vk::ProceduralArt::Star(170);
        auto* icon = Shape(display, name, sprite, crown ? vk::Vec2{170, 126} : vk::Vec2{170, 170}, kGold,
                           {0.5f, 0.5f}, {0, 0});
        bar->start_crowns.emplace_back(icon);
        std::vector<vk::Value> shown, at;
        for (int level = 1; level <= GUIStartInGame::kMaxLevel; ++level) {
            // An icon shows when the level belongs to its row and reaches its index. At level 2
            // these are the first two stars; at level 5 the count is 5 - 3 = 2, so the first two
            // crowns show and no star does. For a crown at a star level the count is zero or less,
            // and the row test hides it anyway.
            bool sameRow = crown == (level > 3);
            int count = crown ? level - 3 : level;
            shown.emplace_back(sameRow && index < count);
            // The cap of 3 is for stars at crown levels, where the count runs up to 6. The offset
            // centres the shown icons: one stands at 0, two at -90 and 90, three at -180, 0 and
            // 180. Places worked out for hidden icons have no effect.
            float n = static_cast<float>(std::min(count, 3));
            at.emplace_back(vk::Vec2{(static_cast<float>(index) - (n - 1) / 2) * kGap, 0});
        }
        looks.Member(name, "GameObject", "m_IsActive", std::move(shown));
        looks.Member(name, "RectTransform", "anchoredPosition", std::move(at));
    }
    // Built only after the loop, when both members of each icon have been added.
    bar->starVS = looks.Build();
    return bar;
}

GUIScore* BuildScore(vk::GameObject* hud) {
    constexpr vk::Vec2 kPill{420, 156};
    // The column under the star bar is stacked with gaps of 24: the bar ends at 160, the score
    // spans 184 to 340 and the badge 364 to 460. Both offsets repeat the bar's height of 112, so a
    // change to the bar must be made in each.
    auto* pill = Node("Score", hud, {0.5f, 1}, kPill, {0, -kMargin - 112 - 24 - kPill.y / 2});
    Rounded(pill, kPill, kPill.y / 2, kGlass);
    auto* score = pill->AddComponent<GUIScore>();
    auto* labelGo = Node("ScoreText", pill, {0.5f, 0.5f}, kPill, {0, 0});
    auto* label = labelGo->AddComponent<vk::RichText>();
    label->fontSize = kScoreSize;
    label->fontStyle = vk::FontStyle::Bold;
    label->color = kPaper;
    label->alignment = vk::TextAnchor::MiddleCenter;
    // A long score runs past the pill on both sides instead of wrapping to a second line.
    label->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
    label->raycastTarget = false;
    label->text.assign(1, '0');
    label->glyphCache = true;  // a new score most frames: drawn from its digits
    score->scoreTM = label;

    // The badge under the score; its combo rides on it.
    constexpr vk::Vec2 kBadge{520, 96};
    auto* badge =
        Node("Perfect", hud, {0.5f, 1}, kBadge, {0, -kMargin - 112 - 24 - kPill.y - 24 - kBadge.y / 2});
    auto* perfect = badge->AddComponent<PerfectGroup>();
    auto* status = Node("Status", badge, {0.5f, 0.5f}, kBadge, {0, 0});
    auto* group = status->AddComponent<vk::CanvasGroup>();
    group->blocksRaycasts = false;
    Rounded(status, kBadge, kBadge.y / 2, kGlass);
    auto* word = Label(status, "Label", "PERFECT", kHeading, kGold, vk::FontStyle::Bold);
    // The word's box spans -250 to 50 and the combo's starts at 147 - 85 = 62, so the two stay 12
    // apart.
    vk::RectTransform::Of(word->gameObject())->SetSizeDelta({300, 80});
    vk::RectTransform::Of(word->gameObject())->SetAnchoredPosition({-100, 0});
    perfect->status = group;
    // A tap off the music line's step is still a hit: a plainer word in paper.
    perfect->visualState = vs::VisualStateBuilder(status)
                               .States({"Good", "Perfect"})
                               .Member("Label", "Text", "text", {std::string("GOOD"), std::string("PERFECT")})
                               .Member("Label", "Text", "color", {kPaper, kGold})
                               .Build();
    // Starts a gap after the word, so a combo of three or four digits does not run into it.
    auto* comboGo = Node("Combo", badge, {0.5f, 0.5f}, {170, 80}, {147, 0});
    auto* combo = comboGo->AddComponent<vk::RichText>();
    combo->fontSize = 48;
    combo->fontStyle = vk::FontStyle::Bold;
    combo->color = kAccentLight;
    combo->alignment = vk::TextAnchor::MiddleLeft;
    combo->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
    combo->raycastTarget = false;
    combo->glyphCache = true;
    perfect->combo = combo;
    score->perfectGroup = perfect;
    return score;
}

// The caption over the board until the start tile is released.
GUISong* BuildCaption(vk::GameObject* hud) {
    constexpr vk::Vec2 kPanel{880, 250};
    auto* panel = Node("GUISong", hud, {0.5f, 0.5f}, kPanel, {0, 120});
    auto* caption = panel->AddComponent<GUISong>();
    auto* bg = Node("Bg", panel, {0.5f, 0.5f}, kPanel, {0, 0});
    RoundedPanel(bg, kPanel, 24, kGlass);
    ScrollText* name = Marquee(panel, "SongName", {0.5f, 0.5f}, {kPanel.x - 96, 80}, {0, 40}, kHeading,
                               kPaper, vk::FontStyle::Bold);
    name->padding = 0;
    name->centred = true;  // over the best line, which is centred
    name->smallest = kCaption;
    auto* best = Label(panel, "HighScore", "", kBody, kAccentLight, vk::FontStyle::Bold);
    vk::RectTransform::Of(best->gameObject())->SetSizeDelta({kPanel.x - 96, 64});
    vk::RectTransform::Of(best->gameObject())->SetAnchoredPosition({0, -56});
    caption->songNameScroll = name;
    // The marquee must already hold a text here, because front() on an empty list is undefined.
    caption->songNameUI = name->listText.front();
    caption->highScoreUI = best;
    caption->bg = bg;
    return caption;
}

}  // namespace

// Expects pool.poolTf to be set, since the bonus tile is created under it. If the template gives
// no object, pool._tileBonus is left as it was.
void BuildGamePlayHud(GamePlayCtrl& ctrl, TilePool& pool, vk::GameObject* tiles, vk::Camera& camera) {
    // The bonus tile waits with the idle tiles; a collected one rides with the camera while it fades.
    if (auto* go = vk::Instantiate(kBonusTilePath, pool.poolTf.get()))
        pool._tileBonus = go->GetComponent<TileBonus>();
    auto* bonus = vk::CreateObject("BonusController")->AddComponent<BonusController>();
    bonus->tilePool = &pool;
    bonus->gamePlayCtrl = &ctrl;
    bonus->tilePoolParent = tiles;
    // A child of the camera, so what is put under it keeps its place on screen while the board
    // scrolls.
    bonus->camParent = vk::CreateObject("BonusCollect", camera.gameObject());
    ctrl.bonusController = bonus;

    ctrl.tileFreeRevive = BuildFreeRevive(nullptr);

    auto* hud = vk::CreateObject("HUD");
    vk::RectTransform::Ensure(hud);
    auto* hudCanvas = hud->AddComponent<vk::Canvas>();
    hudCanvas->sortingOrder = 10;
    hudCanvas->fitAspect = kBoardAspect;  // over the board, never over the bars beside it
    // Every touch goes through the HUD to the board below it.
    auto* through = hud->AddComponent<vk::CanvasGroup>();
    through->blocksRaycasts = false;
    through->interactable = false;
    BuildStarBar(hud);
    BuildScore(hud);
    // The one builder that needs the controller. What the others return is not used here: their
    // components live on in the scene.
    BuildDiamondGroup(hud, *bonus);
    BuildCaption(hud);
}

}  // namespace scenes
