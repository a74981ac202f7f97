/*
 * Lays out the screen shown after a song and connects its buttons to ResultScreen. BuildResult
 * runs when the scene is loaded; it creates the screen component first, then hands it each widget
 * it has to fill, so the strings given here are only starting values. Texts and cards hang from
 * the top edge, while the two navigation pills stand on the bottom edge.
 */
#include "scenes/result_scene.hpp"

#include <string>

#include "core/screen_transition.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/result_screen.hpp"
#include "ui/star_crown_layout.hpp"
#include "visualstate/vs_builder.hpp"

namespace scenes {
namespace {
using namespace kit;

constexpr vk::Vec2 kTop{0.5f, 1};
// With centred pivots the ad pill ends 1230 + 70 = 1300 units below the top, and the replay pill
// begins 430 + 80 = 510 above the bottom. The canvas therefore needs at least 1810 units of height
// to keep them apart.
constexpr vk::Vec2 kMainPill{720, 160};
constexpr vk::Vec2 kSecondPill{720, 140};

// Joins the kit's Label and Place in one call. Bold and centred are the defaults here, so plain or
// left-aligned text has to ask for it.
vk::Text* Text(vk::GameObject* parent, const char* name, const char* text, int size, vk::Color color, vk::Vec2 box,
               vk::Vec2 anchor, vk::Vec2 position, vk::FontStyle style = vk::FontStyle::Bold,
               vk::TextAnchor align = vk::TextAnchor::MiddleCenter) {
    vk::Text* label = Label(parent, name, text, size, color, style, align);
    Place(label->gameObject(), anchor, box, position);
    return label;
}

// Three big stars, or three crowns from level 4 on.
StarCrownLayout* StarRow(vk::GameObject* parent) {
    // Icons sit at x = -168, 0 and 168, which leaves 168 - 132 = 36 units between neighbours.
    constexpr float kIcon = 132, kGap = 168;
    auto* row = vk::CreateObject("StarBar", parent);
    Place(row, kTop, {3 * kGap, kIcon}, {0, -420});
    auto* layout = row->AddComponent<StarCrownLayout>();
    // Both bars stretch over the same row and overlap exactly; the layout component receives the
    // two and not a choice made here. Icons join rdr from left to right, so an index there is a
    // position in the row.
    auto bar = [&](const char* name, vk::SpritePtr lit) {
        auto* go = vk::CreateObject(name, row);
        Stretch(go);
        auto* state = go->AddComponent<StarCrowState>();
        state->sActive = lit;
        state->sInactive = vk::ProceduralArt::Ring(kIcon - 8, 10);
        for (int k = 0; k < 3; ++k) {
            // The middle one stands a little higher, as on a podium.
            float y = k == 1 ? 24.f : 0.f;
            state->rdr.push_back(
                Shape(go, "Icon" + std::to_string(k), lit, {kIcon, kIcon}, kGold, {0.5f, 0.5f}, {(k - 1) * kGap, y}));
        }
        return state;
    };
    layout->starBar = bar("Stars", vk::ProceduralArt::Star(kIcon));
    layout->crownBar = bar("Crowns", vk::ProceduralArt::Crown(kIcon, kIcon));
    return layout;
}

void BuildResult(vk::Scene&) {
    auto* canvas = vk::CreateObject("ResultCanvas");
    vk::RectTransform::Ensure(canvas);
    // Below the popup canvas at 100 and the fade at 1000, so both cover this screen.
    canvas->AddComponent<vk::Canvas>()->sortingOrder = 5;
    auto* screen = canvas->AddComponent<ResultScreen>();
    Ground(canvas);

    screen->songNameUI = Text(canvas, "SongName", "", kHeading, kInk, {960, 90}, kTop, {0, -190});
    screen->songNameUI->supportRichText = false;  // catalogue names come from outside
    Text(canvas, "Caption", "Song complete", kCaption, kMuted, {960, 60}, kTop, {0, -270}, vk::FontStyle::Normal);
    screen->starBar = StarRow(canvas);

    screen->scoreUI = Text(canvas, "Score", "0", 120, kInk, {960, 160}, kTop, {0, -640});

    // The best chip: muted "BEST" and the best score, or green "NEW BEST".
    constexpr vk::Vec2 kChip{520, 96};
    auto* chip = vk::CreateObject("NewBest", canvas);
    Place(chip, kTop, kChip, {0, -790});
    Rounded(chip, kChip, kChip.y / 2, kDivider)->raycastTarget = false;
    screen->bestText = Text(chip, "Label", "BEST", kCaption, kInk, {240, 80}, {0.5f, 0.5f}, {-110, 0});
    screen->tileUI = Text(chip, "Value", "0", kBody, kInk, {240, 80}, {0.5f, 0.5f}, {120, 0});
    // Each value list follows the order of States: first Best, then NewBest. The first argument of
    // Member names the chip's child, with an empty path for the chip itself, so renaming "Label"
    // or "Value" above means changing it here too. Only colours are switched; the wording goes
    // through bestText.
    screen->newBest = vs::VisualStateBuilder(chip)
                          .States({"Best", "NewBest"})
                          .Transition(0.2f)
                          .Member("", "Image", "color", {kDivider, kGreen})
                          .Member("Label", "Text", "color", {kMuted, vk::Color::White()})
                          .Member("Value", "Text", "color", {kInk, vk::Color::White()})
                          .Build();

    // The diamonds this play won.
    constexpr vk::Vec2 kCardSize{880, 190};
    auto* card = vk::CreateObject("Diamonds", canvas);
    Place(card, kTop, kCardSize, {0, -1010});
    Rounded(card, kCardSize, 24, kCard)->raycastTarget = false;
    Text(card, "Label", "Diamonds won", kBody, kInk, {480, 90}, {0, 0.5f}, {290, 0}, vk::FontStyle::Normal,
         vk::TextAnchor::MiddleLeft);
    // The count a gap after its diamond, its box ending at the card's inner margin.
    Icon(card, "Icon", vk::ShapeKind::Diamond, 76, kDiamond, {1, 0.5f}, {-236, 0});
    // Measured from the card's right edge, the diamond covers 274 to 198 and this box 174 to 24,
    // so the gap and the margin are both 24. Left alignment keeps the number beside the diamond
    // whatever its length.
    screen->diamondUI = Text(card, "Value", "+0", kHeading, kInk, {150, 90}, {1, 0.5f}, {-99, 0},
                             vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);

    // The rewarded ad that grants the diamonds once more.
    auto [adButton, adLabel] = Pill(canvas, "AdRewardDiamond", "Watch an ad", kSecondPill, kAccent, false);
    Place(adButton->gameObject(), kTop, kSecondPill, {0, -1230});
    // Moved left of centre to make room for the diamond and the amount on the right.
    vk::RectTransform::Of(adLabel->gameObject())->SetAnchoredPosition({-40, 0});
    Icon(adButton->gameObject(), "Play", vk::ShapeKind::Play, 50, kAccent, {0.5f, 0.5f}, {-270, 0});
    Icon(adButton->gameObject(), "Diamond", vk::ShapeKind::Diamond, 50, kDiamond, {0.5f, 0.5f}, {170, 0});
    screen->doubleDiamondText = Text(adButton->gameObject(), "Amount", "+5", kBody, kAccent, {140, 90},
                                     {0.5f, 0.5f}, {255, 0});
    adButton->onClick.Join(screen, &ResultScreen::AdRewardDiamond);

    auto [replay, replayLabel] = Pill(canvas, "Replay", "Play again", kMainPill, kAccent);
    Place(replay->gameObject(), {0.5f, 0}, kMainPill, {0, 430});
    (void)replayLabel;
    replay->onClick.Join(screen, &ResultScreen::Replay);
    // The screen keeps the object itself, not just the click handler, so it can act on the whole
    // button.
    screen->replay = replay->gameObject();

    auto [home, homeLabel] = Pill(canvas, "Home", "Song list", kSecondPill, kInk, false);
    Place(home->gameObject(), {0.5f, 0}, kSecondPill, {0, 240});
    (void)homeLabel;
    home->onClick.Join(screen, &ResultScreen::GoHome);
}

}  // namespace

void RegisterResult() {
    vk::SceneManager::Register(SceneConstant::RESULT, BuildResult);
}

}  // namespace scenes
