/*
 * Builds the continue offer as a hidden object tree and returns the GUIContinue that runs it. The
 * component sits on the canvas root, which stays active, while all that is seen hangs under one
 * child panel that starts inactive, so hiding the panel does not switch off the component. The
 * parts it works with are handed over through its fields, and the taps reach it through onClick.
 * Its sorting order of 20 puts it over the HUD's 10 and under the loading overlay's 50.
 */
#include "scenes/continue_panel.hpp"

#include "platform/engine/object.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/procedural_art.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/gui_continue.hpp"
#include "ui/interaction_effect.hpp"

namespace scenes {
namespace {
using namespace kit;

// Positions on the card count from its centre, so y runs from 580 at the top edge to -580 at the
// bottom one. Going down: title, hint, ring (330 to -70), diamond button (-95 to -245), ad button
// (-275 to -425) and skip (-440 to -550). Moving one means checking the gaps to its neighbours,
// which are as small as 15.
constexpr vk::Vec2 kCardSize{880, 1160};
constexpr vk::Vec2 kPillSize{680, 150};
constexpr float kRing = 400, kRingWidth = 30;

vk::Text* Centered(vk::GameObject* parent, const char* name, const char* text, int size, vk::Color color,
                   vk::Vec2 box, vk::Vec2 position, vk::FontStyle style = vk::FontStyle::Bold) {
    // Label sets the look of the text; Place then fixes its box, measured from the centre of the
    // parent.
    vk::Text* label = Label(parent, name, text, size, color, style);
    Place(label->gameObject(), {0.5f, 0.5f}, box, position);
    return label;
}

}  // namespace

GUIContinue* BuildContinuePanel() {
    auto* root = vk::CreateObject("ContinueCanvas");
    vk::RectTransform::Ensure(root);
    root->AddComponent<vk::Canvas>()->sortingOrder = 20;
    auto* offer = root->AddComponent<GUIContinue>();

    auto* panel = vk::CreateObject("CanvasContinue", root);
    Stretch(panel);
    offer->canvasContinue = panel;

    // Taps beside the card take a second off the countdown each.
    auto* backdrop = vk::CreateObject("Background", panel);
    Stretch(backdrop);
    auto* dim = backdrop->AddComponent<vk::Image>();
    dim->color = kBackdrop;
    auto* bgButton = backdrop->AddComponent<vk::Button>();
    bgButton->targetGraphic = dim;
    bgButton->onClick.Join(offer, &GUIContinue::OnBackgroundClick);

    // The card takes its own taps, so they do not count as background ones.
    auto* card = vk::CreateObject("Card", panel);
    Place(card, {0.5f, 0.5f}, kCardSize, {0, 0});
    RoundedPanel(card, kCardSize, 24, kCard);

    Centered(card, "Title", "Continue?", kTitle, kInk, {800, 100}, {0, 470});
    Centered(card, "Hint", "Play on from the tile you missed", kCaption, kMuted, {800, 60}, {0, 390},
             vk::FontStyle::Normal);

    Shape(card, "RingTrack", vk::ProceduralArt::Ring(kRing, kRingWidth), {kRing, kRing}, kDivider, {0.5f, 0.5f},
          {0, 130});
    // Same sprite, size and place as the track, so the track shows wherever the fill has run out.
    vk::Image* fill = Shape(card, "RingFill", vk::ProceduralArt::Ring(kRing, kRingWidth), {kRing, kRing}, kAccent,
                            {0.5f, 0.5f}, {0, 130});
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Radial360;
    fill->fillOrigin = 2;  // from the top, running out clockwise
    offer->imageFill = fill;
    offer->textCountdown = Centered(card, "Countdown", "5", 120, kInk, {300, 160}, {0, 130});

    // Pay with diamonds: the label on the left, the price on the right.
    auto [payButton, payLabel] = Pill(card, "DiamondGroup", "Continue", kPillSize, kAccent);
    Place(payButton->gameObject(), {0.5f, 0.5f}, kPillSize, {0, -170});
    vk::RectTransform::Of(payLabel->gameObject())->SetAnchoredPosition({-120, 0});
    Icon(payButton->gameObject(), "Diamond", vk::ShapeKind::Diamond, 64, kPaper, {0.5f, 0.5f}, {140, 0});
    offer->textDiamond = Centered(payButton->gameObject(), "Price", "-2", kBody, vk::Color::White(), {140, 100},
                                  {235, 0});
    payButton->onClick.Join(offer, &GUIContinue::ContinueWithDiamond);
    // The group is the whole button, so switching it off takes label, icon and price along.
    offer->diamondGroup = payButton->gameObject();

    // Or watch an ad.
    auto [adButton, adLabel] = Pill(card, "AdButton", "Watch an ad", kPillSize, kAccent, false);
    Place(adButton->gameObject(), {0.5f, 0.5f}, kPillSize, {0, -350});
    vk::RectTransform::Of(adLabel->gameObject())->SetAnchoredPosition({40, 0});
    Icon(adButton->gameObject(), "Play", vk::ShapeKind::Play, 56, kAccent, {0.5f, 0.5f}, {-185, 0});
    adButton->onClick.Join(offer, &GUIContinue::ShowAdForContinue);

    // Skip shows once the ring is half empty.
    auto* skip = vk::CreateObject("SkipButton", card);
    Place(skip, {0.5f, 0.5f}, {420, 110}, {0, -495});
    auto* skipHit = skip->AddComponent<vk::Image>();
    // Fully transparent: the button gets a 420 by 110 target graphic while only the text is seen.
    skipHit->color = vk::Color(0, 0, 0, 0);
    auto* skipButton = skip->AddComponent<vk::Button>();
    skipButton->targetGraphic = skipHit;
    skip->AddComponent<InteractionEffect>();
    Stretch(Label(skip, "Text", "No, thanks", kBody, kMuted, vk::FontStyle::Bold)->gameObject());
    skipButton->onClick.Join(offer, &GUIContinue::SkipBtnClicked);
    offer->skipBtn = skip;

    panel->SetActive(false);
    return offer;
}

}  // namespace scenes
