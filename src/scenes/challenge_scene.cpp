/*
 * Builds the daily challenge screen, its list row and the name-entry popup object by object.
 * RegisterChallenge hands the scene manager one row template and two scene builders. Each scene
 * builder adds its controller component early, then creates the widgets, stores those the
 * controller needs in its fields and joins button clicks to its methods. The screen builder
 * instantiates the row template by name, so that template has to be registered before the scene is
 * built.
 */
#include "scenes/challenge_scene.hpp"

#include <string>

#include "core/screen_transition.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/text.hpp"
#include "play/rotator.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/challenge_screen.hpp"

namespace scenes {
namespace {
using namespace kit;

// Anchors are fractions of the parent with y running upwards, so an offset of -120 from kTop lies
// 120 units below the top edge.
constexpr vk::Vec2 kTop{0.5f, 1};
constexpr vk::Vec2 kMid{0.5f, 0.5f};
constexpr float kRowWidth = 960;
// The player's own entry in the list: the accent, paled so the motto stays readable.
constexpr vk::Color kOwnRow = vk::Color::Hex(0xDCEAFD);
// A text box sunk a little into its card.
constexpr vk::Color kFieldFill = vk::Color::Hex(0xF4F0E7);

// Makes the text through Label, then positions it with Place. The box comes before the anchor here
// but after it in Place; both are Vec2, so swapped arguments would still compile.
vk::Text* Text(vk::GameObject* parent, const char* name, const std::string& text, int size, vk::Color color,
               vk::Vec2 box, vk::Vec2 anchor, vk::Vec2 position, vk::FontStyle style = vk::FontStyle::Bold,
               vk::TextAnchor align = vk::TextAnchor::MiddleCenter) {
    vk::Text* label = Label(parent, name, text, size, color, style, align);
    Place(label->gameObject(), anchor, box, position);
    return label;
}

// One entry: rank disc, name over motto, score on the right.
void BuildRow(vk::GameObject& root) {
    // The height has to be the cell size the scroll view uses; whatever it has beyond the card's
    // fixed 156 becomes the gap between cards.
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, ChallengeScrollView::kCellSize});
    auto* row = root.AddComponent<ItemChallenge>();
    auto* card = vk::CreateObject("Card", &root);
    Place(card, kMid, {kRowWidth, 156}, {0, 0});
    row->card = Rounded(card, {kRowWidth, 156}, 12, kCard);
    // Lets a press on the card pass through to the list's clear image, which takes the drags.
    row->card->raycastTarget = false;
    row->cardColor = kCard;
    row->ownColor = kOwnRow;
    Shape(card, "Disc", vk::ProceduralArt::Circle(104), {104, 104}, kGroundBottom, {0, 0.5f}, {86, 0});
    row->index = Text(card, "Index", "1", kBody, kInk, {104, 80}, {0, 0.5f}, {86, 0});
    // Positions are box centres: 168 is the left edge and 280 half of the 560 width. Vertically
    // the name ends 4 below the card's middle and the motto starts 6 below it, so the lines don't
    // touch.
    row->name = Text(card, "Name", "", kBody, kInk, {560, 64}, {0, 0.5f}, {168 + 280, 28}, vk::FontStyle::Bold,
                     vk::TextAnchor::MiddleLeft);
    row->sub = Text(card, "Sub", "", kCaption, kMuted, {560, 52}, {0, 0.5f}, {168 + 280, -32},
                    vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    row->score = Text(card, "Score", "0", kHeading, kAccentDeep, {200, 80}, {1, 0.5f}, {-40 - 100, 0},
                      vk::FontStyle::Bold, vk::TextAnchor::MiddleRight);
    // Names and mottos are typed by players, so markup in them has to appear as plain characters
    // instead of styling the row.
    row->name->supportRichText = false;
    row->sub->supportRichText = false;
}

void BuildChallenge(vk::Scene&) {
    auto* canvas = vk::CreateObject("ChallengeCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>()->sortingOrder = 5;
    auto* screen = canvas->AddComponent<ChallengeScreen>();
    Ground(canvas);

    // Back to the song list (the bottom bar is not shown here).
    auto* backGo = vk::CreateObject("BackButton", canvas);
    Place(backGo, {0, 1}, {120, 120}, {48 + 60, -120});
    // Fully transparent, yet it is the button's target graphic: it gives a 120-unit area to press
    // around the 64-unit chevron.
    auto* backHit = Rounded(backGo, {120, 120}, 60, vk::Color(0, 0, 0, 0));
    Icon(backGo, "Icon", vk::ShapeKind::Chevron, 64, kInk, kMid, {-4, 0});
    auto* back = backGo->AddComponent<vk::Button>();
    back->targetGraphic = backHit;
    back->onClick.Join(screen, &ChallengeScreen::OnBackKey);

    Localize(Text(canvas, "Title", "Daily challenge", kTitle, kInk, {760, 110}, kTop, {0, -120}), "60");
    Icon(canvas, "Crown", vk::ShapeKind::Crown, 90, kGold, kTop, {0, -235});
    screen->songTxt = Text(canvas, "Song", "", kBody, kMuted, {960, 70}, kTop, {0, -325}, vk::FontStyle::Normal);
    screen->songTxt->supportRichText = false;

    // The player's own entry.
    constexpr vk::Vec2 kMeSize{kRowWidth, 170};
    auto* meGo = vk::CreateObject("Me", canvas);
    Place(meGo, kTop, kMeSize, {0, -480});
    Rounded(meGo, kMeSize, 24, kAccent)->raycastTarget = false;
    auto* me = meGo->AddComponent<ChallengeMe>();
    Shape(meGo, "Disc", vk::ProceduralArt::Circle(116), {116, 116}, vk::Color::White(), {0, 0.5f}, {92, 0});
    me->indexTxt = Text(meGo, "Index", "", kHeading, kAccentDeep, {116, 90}, {0, 0.5f}, {92, 0});
    // Shares the disc with the index text, which starts empty, so the two would overlap if shown
    // together. The whole object is kept so that it can be switched on and off.
    me->noEntry = Icon(meGo, "NoEntry", vk::ShapeKind::Play, 44, kAccent, {0, 0.5f}, {96, 0})->gameObject();
    me->nameTxt = Localize(Text(meGo, "Name", "Play today's song to enter", kBody, vk::Color::White(),
                                 {740, 90}, {0, 0.5f}, {180 + 370, 0}, vk::FontStyle::Bold,
                                 vk::TextAnchor::MiddleLeft),
                            "61");
    FitOneLine(me->nameTxt.get());
    screen->me = me;

    // The day's entries.
    auto* listGo = vk::CreateObject("List", canvas);
    auto* listRect = vk::RectTransform::Ensure(listGo);
    listRect->SetAnchors({0, 0}, {1, 1});
    constexpr float kListTop = 600, kListBottom = 270;
    // With the anchors stretched, the size is relative to the canvas: its height less 870. The
    // centre then has to move by (270 - 600) / 2 = -165. On a canvas 1920 high the list is 1050
    // tall, from 600 below the top to 270 above the bottom. That clears the player's card, which
    // ends at 565, and the play button, which reaches up to 230.
    listRect->SetSizeDelta({0, -(kListTop + kListBottom)});
    listRect->SetAnchoredPosition({0, (kListBottom - kListTop) / 2.f});
    listGo->AddComponent<vk::RectMask>();
    auto* content = vk::CreateObject("Content", listGo);
    vk::RectTransform::Ensure(content);
    auto* area = listGo->AddComponent<vk::ScrollRect>();
    area->content = vk::RectTransform::Of(content);
    area->horizontal = false;
    listGo->AddComponent<vk::Image>()->color = vk::Color(0, 0, 0, 0);  // catches drags between rows
    auto* scroller = listGo->AddComponent<vk::Scroller>();
    scroller->padding.top = 10;
    auto* view = listGo->AddComponent<ChallengeScrollView>();
    view->scroller = scroller;
    // The pattern row hangs under the list, not the scrolled content, and is switched off so that
    // it doesn't show as an entry. If instantiating yields null, cellViewPrefab is left unset.
    if (vk::GameObject* prefab = vk::Instantiate(kChallengeRowTemplate, listGo)) {
        prefab->SetActive(false);
        view->cellViewPrefab = prefab->GetComponent<ItemChallenge>();
    }
    screen->scrollCtrl = view;

    // No one has played today's song yet.
    auto* empty = vk::CreateObject("Empty", canvas);
    Place(empty, kMid, {880, 300}, {0, -120});
    Icon(empty, "Trophy", vk::ShapeKind::Crown, 110, kDivider, kTop, {0, -60});
    Localize(Text(empty, "Label", "No entries yet today. Be the first!", kBody, kMuted, {880, 80}, kMid, {0, -40},
                  vk::FontStyle::Normal),
             "70");
    // Finds the label by the name given to it above, so the two strings have to stay the same.
    FitOneLine(empty->FindChild("Label")->GetComponent<vk::Text>());
    empty->SetActive(false);
    screen->empty = empty;

    // Waiting for the server.
    auto* loading = vk::CreateObject("Loading", canvas);
    Place(loading, kMid, {600, 400}, {0, -120});
    auto* spinner = Shape(loading, "Spinner", vk::ProceduralArt::Ring(140, 18), {140, 140}, kAccent, kMid, {0, 60});
    spinner->gameObject()->AddComponent<Rotator>()->speed = -270;
    // A plain ring looks the same at any angle, so this dot makes the spin visible. It is a child
    // of the spinner and turns with it; -9, half the ring's 18 thickness, centres it on the band.
    Shape(spinner->gameObject(), "Dot", vk::ProceduralArt::Circle(30), {30, 30}, kAccentDeep, {0.5f, 1}, {0, -9});
    Localize(Text(loading, "Label", "Loading...", kBody, kMuted, {600, 70}, kMid, {0, -70}, vk::FontStyle::Normal),
              "62");
    // Left active, unlike Empty and Failed, so a freshly built screen starts out in the waiting
    // state.
    screen->loading = loading;

    // A request that failed: why, and another try.
    auto* failed = vk::CreateObject("Failed", canvas);
    Place(failed, kMid, {880, 520}, {0, -120});
    Rounded(failed, {880, 520}, 28, kCard)->raycastTarget = false;
    Icon(failed, "Icon", vk::ShapeKind::Close, 80, kRed, kTop, {0, -90});
    Localize(Text(failed, "Message", "Could not load the challenge.\nCheck your connection.", kBody, kInk,
                   {800, 160}, kMid, {0, 10}, vk::FontStyle::Normal),
              "63");
    auto [retry, retryLabel] = Pill(failed, "Retry", "Retry", {420, 130}, kAccent);
    Place(retry->gameObject(), {0.5f, 0}, {420, 130}, {0, 100});
    Localize(retryLabel, "64");
    retry->onClick.Join(screen, &ChallengeScreen::Request);
    failed->SetActive(false);
    screen->failed = failed;

    auto [play, playLabel] = Pill(canvas, "BtnChallenge", "Play the challenge", {720, 160}, kAccent);
    Place(play->gameObject(), {0.5f, 0}, {720, 160}, {0, 150});
    Localize(playLabel, "65");
    play->onClick.Join(screen, &ChallengeScreen::PlaySongChallenge);
    screen->btnChallenge = play->gameObject();
}

// Builds one input box and returns it for the popup to keep. The y value places the box's centre
// relative to the panel's top edge, and limit caps the characters that can be typed.
vk::InputField* Field(vk::GameObject* panel, const char* name, const char* hint, const char* hintKey,
                      std::size_t limit, float y) {
    constexpr vk::Vec2 kSize{720, 130};
    auto* box = vk::CreateObject(name, panel);
    Place(box, kTop, kSize, {0, y});
    auto* frame = Rounded(box, kSize, 24, kFieldFill);
    auto* outline = vk::CreateObject("Outline", box);
    Stretch(outline);
    // The outline covers the whole frame, so it ignores presses and leaves them to the frame
    // below.
    Rounded(outline, kSize, 24, kDivider, 3)->raycastTarget = false;
    auto* field = box->AddComponent<vk::InputField>();
    field->targetGraphic = frame;
    field->characterLimit = static_cast<int>(limit);
    field->caretColor = kAccent;
    field->textComponent = Text(box, "Text", "", kBody, kInk, {640, 90}, kMid, {0, 0}, vk::FontStyle::Normal,
                                vk::TextAnchor::MiddleLeft);
    field->textComponent->supportRichText = false;
    auto* placeholder = Localize(Text(box, "Placeholder", hint, kBody, kMuted, {640, 90}, kMid, {0, 0},
                                       vk::FontStyle::Italic, vk::TextAnchor::MiddleLeft),
                                  hintKey);
    field->placeholder = placeholder;
    return field;
}

void BuildPopUp(vk::Scene&) {
    auto* canvas = vk::CreateObject("PopUpChallengeCanvas");
    vk::RectTransform::Ensure(canvas);
    // Sorts above the challenge canvas, which uses 5, so the popup is drawn over it.
    canvas->AddComponent<vk::Canvas>()->sortingOrder = 40;
    auto* popup = canvas->AddComponent<ChallengePopUp>();
    auto* backdrop = vk::CreateObject("Background", canvas);
    Stretch(backdrop);
    // Covers the whole canvas and still takes presses, so taps outside the panel stop here instead
    // of reaching the screen beneath.
    backdrop->AddComponent<vk::Image>()->color = kBackdrop;

    constexpr vk::Vec2 kSize{880, 820};
    auto* panel = vk::CreateObject("Panel", canvas);
    Place(panel, kMid, kSize, {0, 0});
    Rounded(panel, kSize, 28, kCard);
    Localize(Text(panel, "Title", "Today's challenge", kHeading, kInk, {640, 100}, kTop, {0, -90}), "66");
    Localize(Text(panel, "Caption", "One miss ends the play", kCaption, kMuted, {760, 60}, kTop, {0, -170},
                   vk::FontStyle::Normal),
              "67");

    auto* closeGo = vk::CreateObject("CloseButton", panel);
    Place(closeGo, {1, 1}, {110, 110}, {-80, -90});
    auto* closeHit = Rounded(closeGo, {110, 110}, 55, vk::Color(0, 0, 0, 0));
    Icon(closeGo, "Icon", vk::ShapeKind::Close, 56, kMuted, kMid, {0, 0});
    auto* close = closeGo->AddComponent<vk::Button>();
    close->targetGraphic = closeHit;
    close->onClick.Join(popup, &ChallengePopUp::Close);

    // Measured from the panel's top, the fields take 225 to 355 and 385 to 515, and the play
    // button 625 to 775. A new height in Field means adjusting these offsets.
    popup->i_name = Field(panel, "InputName", "Your name", "68", kChallengeNameLimit, -290);
    popup->i_dec = Field(panel, "InputMotto", "Your motto", "69", kChallengeSubLimit, -450);

    auto [go, goLabel] = Pill(panel, "Play", "Play", {560, 150}, kAccent);
    Place(go->gameObject(), {0.5f, 0}, {560, 150}, {0, 120});
    Localize(goLabel, "50");
    go->onClick.Join(popup, &ChallengePopUp::OnChallengeTap);
}

}  // namespace

void RegisterChallenge() {
    vk::SceneManager::RegisterTemplate(kChallengeRowTemplate, BuildRow);
    vk::SceneManager::Register(SceneConstant::CHALLENGE, BuildChallenge);
    vk::SceneManager::Register(SceneConstant::POPUP_CHALLENGE, BuildPopUp);
}

}  // namespace scenes
