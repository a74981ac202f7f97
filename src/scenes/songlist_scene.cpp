/*
 * Builds the song-list screen and the templates it is made of: rows, header, banner, disk and
 * watch-ads cells, lists and tabs. RegisterSonglist ties each builder to a path; the list builders
 * then instantiate rows and cells by path, and the screen instantiates the banner into a header
 * floating over the lists. The builders lay out objects and fill the public fields of the ui
 * components, whose handlers are joined to the buttons. Sibling order is drawing order, so the
 * screen is built from back to front. Child names matter too, since visual states and the floating
 * header find children by name.
 */
#include "scenes/songlist_scene.hpp"

#include <string>

#include "core/screen_transition.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/scroller.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/item_song.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/reward_ads.hpp"
#include "ui/interaction_effect.hpp"
#include "ui/scroll_text.hpp"
#include "ui/star_crown_layout.hpp"
#include "visualstate/vs_builder.hpp"
#include "ui/song_lists.hpp"
#include "ui/tab_controller.hpp"
#include "ui/top_bar.hpp"
#include "ui/menu_screen.hpp"

namespace scenes {
namespace {
using namespace kit;

// In canvas units, on a layout 1080 wide. The two heights add up to 300: the lists begin that far
// below the top edge, and the strip of ground behind the bars is that high.
constexpr float kTopBarHeight = 170;
constexpr float kTabBarHeight = 130;
// Margins for one side. Card takes them off twice, so a 1080 x 240 row gets a 984 x 216 card, the
// size its picture is drawn for.
constexpr float kRowInsetX = 48;
constexpr float kRowInsetY = 12;

// A card filling a cell, inset from its edges.
vk::GameObject* Card(vk::GameObject* root, vk::Color color, float radius = 20) {
    auto* card = vk::CreateObject("Card", root);
    auto* rect = vk::RectTransform::Ensure(card);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({-2 * kRowInsetX, -2 * kRowInsetY});
    Rounded(card, {984, 216}, radius, color)->raycastTarget = false;
    return card;
}

// Stretches a box across its parent between a left and a right margin.
void Span(vk::GameObject* go, float left, float right, float height, float y) {
    // The anchors follow the parent's sides, so the width is what the margins leave, and the
    // centre moves by half their difference. The song name has margins of 124 and 366: in a 984
    // card it is 494 wide and shifted by -121, so it runs from 124 to 618.
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors({0, 0.5f}, {1, 0.5f});
    rect->SetSizeDelta({-(left + right), height});
    rect->SetAnchoredPosition({(left - right) / 2, y});
}

// A recycling list on a masked scroll area filling its object.
vk::Scroller* ScrollList(vk::GameObject* root) {
    // The mask, the scroll area and the scroller all go on the root itself, where BuildTabList
    // picks the first two up again with GetComponent.
    root->AddComponent<vk::RectMask>();
    auto* content = vk::CreateObject("Content", root);
    vk::RectTransform::Ensure(content);
    auto* area = root->AddComponent<vk::ScrollRect>();
    area->content = vk::RectTransform::Of(content);
    area->horizontal = false;
    // Something to catch drags between the cells.
    auto* catcher = root->AddComponent<vk::Image>();
    // Fully transparent, so it shows nothing, but it stays a raycast target; that is what makes it
    // catch the pointer.
    catcher->color = vk::Color(0, 0, 0, 0);
    auto* scroller = root->AddComponent<vk::Scroller>();
    // Room at the end for the menu's bottom bar over the list.
    scroller->padding.bottom = 48 + kBottomBarHeight;
    return scroller;
}

// Instantiates a template once, as an inactive child that serves a list as its prefab. Being
// inactive, it does not show among the real cells. The result is null if the path gives no object
// or the object has no T, so a misspelt path shows up as an empty prefab field in the list.
template <class T>
T* Prefab(const char* path, vk::GameObject* parent) {
    vk::GameObject* go = vk::Instantiate(path, parent);
    if (!go) return nullptr;
    go->SetActive(false);
    return go->GetComponent<T>();
}

// ---------------------------------------------------------------- row

void BuildRow(vk::GameObject& root) {
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, 240});
    auto* row = root.AddComponent<ItemSongGUI>();
    auto* card = Card(&root, kCard);

    // Everything of a song; the free-revive offer hides it.
    auto* info = vk::CreateObject("Info", card);
    auto* infoRect = vk::RectTransform::Ensure(info);
    infoRect->SetAnchors({0, 0}, {1, 1});
    infoRect->SetSizeDelta({0, 0});
    row->index = Label(info, "Index", "1", kBody, kMuted, vk::FontStyle::Bold);
    Place(row->index->gameObject(), {0, 0.5f}, {100, 70}, {62, 22});
    // The best result under the number: three stars, or three crowns.
    auto* stars = vk::CreateObject("StarBar", info);
    Place(stars, {0, 0.5f}, {100, 30}, {62, -40});
    auto* layout = stars->AddComponent<StarCrownLayout>();
    // Makes one bar of three icons that share the lit sprite; the state keeps both the lit and the
    // unlit one. The icons are 28 wide with centres at -31, 0 and 31, so they take 90 of the box's
    // 100.
    auto bar = [&](const char* name, vk::SpritePtr lit) {
        auto* go = vk::CreateObject(name, stars);
        Stretch(go);
        auto* state = go->AddComponent<StarCrowState>();
        state->sActive = lit;
        state->sInactive = vk::ProceduralArt::Ring(26, 4);
        for (int k = 0; k < 3; ++k)
            state->rdr.push_back(
                Shape(go, "Icon" + std::to_string(k), lit, {28, 28}, kGold, {0.5f, 0.5f}, {(k - 1) * 31.f, 0}));
        return state;
    };
    // Both bars stretch over the same box and are left active here; the layout component holds the
    // two of them.
    layout->starBar = bar("Stars", vk::ProceduralArt::Star(28));
    layout->crownBar = bar("Crowns", vk::ProceduralArt::Crown(28, 28));
    row->starLayout = layout;
    // The texts take what the buttons on the right leave, so rows fit lists of any width.
    constexpr float kButtons = 24 + 210 + 24 + 96 + 12;
    // The anchor and the position given here do not last: Span sets the box anew on the next line.
    // The 500 x 64 still counts, as Marquee gives that size to the two text copies inside, and
    // Span does not touch those.
    row->songName = Marquee(info, "SongName", {0, 0.5f}, {500, 64}, {0, 0}, kBody, kInk, vk::FontStyle::Bold);
    Span(row->songName->gameObject(), 124, kButtons, 64, 30);
    row->author = Marquee(info, "Author", {0, 0.5f}, {300, 50}, {0, 0}, kCaption, kMuted);
    // The right margin is 366 + 150 + 12 = 528: the buttons, the badge and a gap. In a 984 card
    // that leaves the author 332.
    Span(row->author->gameObject(), 124, kButtons + 150 + 12, 50, -34);
    // The instrument badge beside the author.
    auto* badge = vk::CreateObject("Badge", info);
    // The centre lies half a badge beyond the buttons, so the badge covers 366 to 516 from the
    // card's right edge and ends 12 short of the author's box.
    Place(badge, {1, 0.5f}, {150, 46}, {-kButtons - 75, -34});
    Rounded(badge, {150, 46}, 23, kAccentLight)->raycastTarget = false;
    Stretch(Label(badge, "Text", "", kSmall, kInkDeep, vk::FontStyle::Bold)->gameObject());

    // Play, or the price while locked.
    auto* unlock = vk::CreateObject("GroupUnlock", card);
    // The centre is half the width plus a margin of 24 from the card's right edge. GroupLock takes
    // exactly the same place, so the two are alternatives. Both hang on the card and not on Info,
    // so turning Info off does not turn them off.
    Place(unlock, {1, 0.5f}, {210, 110}, {-24 - 105, 0});
    auto [play, playText] = Pill(unlock, "PlayButton", "Play", {210, 110}, kAccent);
    Stretch(play->gameObject());
    // Some languages' word for it is longer: it steps down in size rather than run into the icon.
    Place(Localize(playText, "50")->gameObject(), {0.5f, 0.5f}, {128, 80}, {30, 0});
    // FitOneLine runs a fit at once, so the label gets its translated text and its final box
    // first. Fitted earlier, it would be measured against the wrong ones.
    FitOneLine(playText);
    // The icon covers 18 to 62 of the pill's 210, and the word's box 71 to 199, so the two cannot
    // meet while the word stays in its box.
    Icon(play->gameObject(), "PlayIcon", vk::ShapeKind::Play, 44, vk::Color::White(), {0, 0.5f}, {40, 0});
    row->groupUnlock = unlock;

    auto* lock = vk::CreateObject("GroupLock", card);
    Place(lock, {1, 0.5f}, {210, 110}, {-24 - 105, 0});
    auto [buy, buyText] = Pill(lock, "BuyButton", "", {210, 110}, kInk);
    Stretch(buy->gameObject());
    // The pill's own label is not used: the price or the video mark stands in its place.
    buyText->gameObject()->SetActive(false);
    row->priceT = Label(buy->gameObject(), "Price", "x0", kBody, vk::Color::White(), vk::FontStyle::Bold);
    Place(row->priceT->gameObject(), {0.5f, 0.5f}, {120, 80}, {30, 0});
    Shape(buy->gameObject(), "DiamondIcon", vk::ProceduralArt::Diamond(52, 46), {52, 46}, kDiamond, {0, 0.5f},
          {52, 0});
    // An ad-unlocked song: a video mark in place of the price.
    auto* adMark = vk::CreateObject("AdMark", buy->gameObject());
    Stretch(adMark);
    // Mark and word kept clear of the pill's round right end.
    auto* screen = vk::CreateObject("Screen", adMark);
    Place(screen, {0, 0.5f}, {46, 36}, {44, 0});
    Rounded(screen, {46, 36}, 8, vk::Color::White(), 4)->raycastTarget = false;
    Icon(screen, "Play", vk::ShapeKind::Play, 20, vk::Color::White(), {0.5f, 0.5f}, {2, 0});
    auto* adText = Localize(Label(adMark, "Text", "Watch", kCaption, vk::Color::White(), vk::FontStyle::Bold), "53");
    // The word's box runs from 74 to 192 of the pill's 210; the screen before it takes 21 to 67.
    Place(adText->gameObject(), {0.5f, 0.5f}, {118, 80}, {28, 0});
    FitOneLine(adText);
    // A child of the group, made after the button, so it is drawn over the pill's top left corner.
    Icon(lock, "LockIcon", vk::ShapeKind::Lock, 48, kGold, {0, 1}, {8, -6});
    row->groupLock = lock;
    // Each member lists its values in the order of the states: "diamond" takes the first of each
    // pair and "ads" the second. So "ads" hides the icon and the price, shows the video mark and
    // recolours the pill. The paths are child names under GroupLock; rename a child and its path
    // here must change too.
    row->lockVS = vs::VisualStateBuilder(lock)
                      .States({"diamond", "ads"})
                      .Member("BuyButton/DiamondIcon", "GameObject", "m_IsActive", {true, false})
                      .Member("BuyButton/Price", "GameObject", "m_IsActive", {true, false})
                      .Member("BuyButton/AdMark", "GameObject", "m_IsActive", {false, true})
                      .Member("BuyButton", "Image", "m_Color", {kInk, kAccentDeep})
                      .Build();

    auto* board = vk::CreateObject("LeaderboardButton", info);
    // The 96 square covers 258 to 354 from the right edge, 24 clear of the play button. With 12
    // more to its left this makes the 366 of kButtons, so changing a width here means changing
    // that sum.
    Place(board, {1, 0.5f}, {96, 96}, {-24 - 210 - 24 - 48, 0});
    auto* boardHit = board->AddComponent<vk::Image>();
    // Podium's steps are not raycast targets, so this invisible image makes the whole 96 square
    // the area to press, not just the 56 of the drawing.
    boardHit->color = vk::Color(0, 0, 0, 0);
    Podium(board, 56, kMuted, {0.5f, 0.5f}, {0, 0});
    auto* boardButton = board->AddComponent<vk::Button>();
    boardButton->targetGraphic = boardHit;
    boardButton->onClick.Join(row, &ItemSongGUI::LeaderBoardBtnClick);
    board->AddComponent<InteractionEffect>();
    // Works as the lock's states do, with three values to a member and paths under Info. "plain"
    // turns the badge off and empties its text; "piano" and "guitar" turn it on, each with its own
    // word, and only "guitar" changes the colour to gold.
    row->infoVS = vs::VisualStateBuilder(info)
                      .States({"plain", "piano", "guitar"})
                      .Member("Badge", "GameObject", "m_IsActive", {false, true, true})
                      .Member("Badge/Text", "Text", "text", {std::string(), std::string("PIANO"), std::string("GUITAR")})
                      .Member("Badge", "Image", "m_Color", {kAccentLight, kAccentLight, kGold})
                      .Build();

    // The free-revive offer, in place of all of the above.
    auto* offer = vk::CreateObject("GroupGetFreeRevive", card);
    Stretch(offer);
    Icon(offer, "Heart", vk::ShapeKind::Heart, 96, kRed, {0, 0.5f}, {80, 0});
    // The left edge is 156 and 260 is half the width, so the text runs from 156 to 676. The heart
    // before it ends at 128, and the button after it begins at 750 of the card's 984.
    Place(Localize(Label(offer, "Title", "Free revive", kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft),
                   "55")
              ->gameObject(),
          {0, 0.5f}, {520, 64}, {156 + 260, 30});
    Place(Localize(Label(offer, "Caption", "Watch a video for one more", kCaption, kMuted, vk::FontStyle::Normal,
                         vk::TextAnchor::MiddleLeft),
                   "56")
              ->gameObject(),
          {0, 0.5f}, {520, 50}, {156 + 260, -34});
    auto [get, getText] = Pill(offer, "GetButton", "Get", {210, 110}, kGreen);
    Place(get->gameObject(), {1, 0.5f}, {210, 110}, {-24 - 105, 0});
    Place(Localize(getText, "57")->gameObject(), {0.5f, 0.5f}, {128, 80}, {30, 0});
    FitOneLine(getText);
    Icon(get->gameObject(), "PlayIcon", vk::ShapeKind::Play, 44, vk::Color::White(), {0, 0.5f}, {40, 0});
    // A row starts as a song row, with the offer off.
    offer->SetActive(false);
    row->groupGetFreeRevive = offer;

    // The handlers hold a Ref and test it, so a click that finds it null does nothing. Play and
    // buy run the same code: telling a locked song from an open one is left to PlayBtnClick, not
    // to which button was pressed. The offer's button goes straight to SongPlay. Each click is
    // logged before it acts.
    vk::Ref<ItemSongGUI> self = row;
    play->onClick.Join(row, [self] {
        if (!self) return;
        self->LogSongClick("song_list");
        self->PlayBtnClick();
    });
    buy->onClick.Join(row, [self] {
        if (!self) return;
        self->LogSongClick("song_list");
        self->PlayBtnClick();
    });
    get->onClick.Join(row, [self] {
        if (!self) return;
        self->LogSongClick("song_list");
        self->SongPlay();
    });
    // A recycled row takes a new song's texts as it scrolls in: drawn from shared
    // glyphs, a name made of characters seen before makes no new picture.
    for (vk::Text* text : root.GetComponentsInChildren<vk::Text>(true)) text->glyphCache = true;
}

// ---------------------------------------------------------------- header, disk and watch-ads cells

// The list's first cell only makes room: the header rides over it.
void BuildHeader(vk::GameObject& root) {
    // Takes its height from the same constant as the floating header, so with the list at its
    // start the first song comes right below the banner. It needs a CellView2 because BuildTabList
    // asks its prefab for that type.
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, SonglistScrollView::kHeaderSize});
    root.AddComponent<CellView2>();
}

// The banner of the song lists: a record, the game's name and the new-songs button.
void BuildBanner(vk::GameObject& root) {
    Stretch(&root);
    auto* card = vk::CreateObject("Banner", &root);
    auto* rect = vk::RectTransform::Ensure(card);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({-2 * kRowInsetX, -48});
    // Stays a raycast target, unlike the cards of the rows: BuildFloatingHeader puts HeaderDrag on
    // this object, which needs the pointer to land here.
    Rounded(card, {984, 522}, 24, kAccentDeep);
    // The record grows as it fades: it stays inside the banner.
    card->AddComponent<vk::RectMask>();
    auto* glow = vk::CreateObject("Glow", card);
    // An inset of 10 leaves a rim of the darker accent around the lighter one: 984 x 522 becomes
    // 964 x 502.
    Stretch(glow, 10);
    Rounded(glow, {964, 502}, 20, kAccent)->raycastTarget = false;

    // A record on the left, in ink with paper grooves.
    auto* disc = Shape(card, "Disc", vk::ProceduralArt::Circle(380), {380, 380}, kInk, {0, 0.5f}, {230, 0});
    // The grooves are 330, 260 and 190 across, so the smallest still lies outside the 120 label.
    for (int k = 0; k < 3; ++k) {
        float d = 330 - 70 * static_cast<float>(k);
        Shape(disc->gameObject(), "Groove" + std::to_string(k), vk::ProceduralArt::Ring(d, 4), {d, d},
              vk::Color::Hex(0x3A3F48), {0.5f, 0.5f}, {0, 0});
    }
    Shape(disc->gameObject(), "Label", vk::ProceduralArt::Circle(120), {120, 120}, kAccentLight, {0.5f, 0.5f},
          {0, 0});
    Shape(disc->gameObject(), "Hole", vk::ProceduralArt::Circle(22), {22, 22}, kInk, {0.5f, 0.5f}, {0, 0});
    // One group on the disc fades the record with its grooves, label and hole together.
    // BuildFloatingHeader finds it through the names "Banner" and "Disc" and hands it to the
    // follower.
    disc->gameObject()->AddComponent<vk::CanvasGroup>()->blocksRaycasts = false;

    auto* title = Label(card, "Title", "Velkari", kTitle, vk::Color::White(), vk::FontStyle::Bold,
                        vk::TextAnchor::MiddleLeft);
    // On a card 984 wide the title runs from 460 to 960, while the record ends at 420.
    Place(title->gameObject(), {1, 0.5f}, {500, 100}, {-24 - 250, 120});
    auto* caption = Label(card, "Caption", "Tap a song to play it", kCaption, kPaper, vk::FontStyle::Normal,
                          vk::TextAnchor::MiddleLeft);
    Place(Localize(caption, "51")->gameObject(), {1, 0.5f}, {500, 60}, {-24 - 250, 40});

    auto [button, text] = Pill(card, "NotPlayedSongButton", "New songs", {340, 110}, kCard);
    // The extra 80 is half the difference between the 500 of the texts and the 340 of the button,
    // which brings their left edges into line at 460.
    Place(button->gameObject(), {1, 0.5f}, {340, 110}, {-24 - 250 - 80, -100});
    // Pill writes the label of a filled button in white; this replaces that colour.
    Localize(text, "52")->color = kAccentDeep;
    auto* notPlayed = button->gameObject()->AddComponent<NotPlayedSongButton>();
    button->onClick.Join(notPlayed, &NotPlayedSongButton::OpenNotPlayedSonglist);
}

// Drags that start on the header scroll the list under it.
class HeaderDrag : public vk::Component, public vk::IBeginDragHandler, public vk::IDragHandler,
                   public vk::IEndDragHandler {
  public:
    // Leads to the list that is active when a drag starts; BuildFloatingHeader sets it as soon as
    // the component is added.
    vk::Ref<FitPosRect> follower;
    void OnBeginDrag(vk::PointerEventData& e) override {
        // The scroll area is looked up once and kept for the whole drag. If the active list
        // changes meanwhile, the moves and the end still go to the area that got the beginning.
        area_ = Area();
        if (auto* a = area_.get()) a->OnBeginDrag(e);
    }
    void OnDrag(vk::PointerEventData& e) override {
        if (auto* a = area_.get()) a->OnDrag(e);
    }
    void OnEndDrag(vk::PointerEventData& e) override {
        if (auto* a = area_.get()) a->OnEndDrag(e);
        // Forgets the area, so a move that comes without a new beginning goes nowhere.
        area_.reset();
    }

  private:
    // Goes from the follower to its active list and on to that list's scroll area. Any null on the
    // way gives null, and the drag is then ignored.
    vk::ScrollRect* Area() const {
        FitPosRect* f = follower.get();
        SonglistScrollView* list = f ? f->activeList.get() : nullptr;
        return list ? list->scrollRect.get() : nullptr;
    }
    vk::Ref<vk::ScrollRect> area_;
};

// The banner over the top of the lists: it follows the active list as it
// scrolls and slides under the bars, its record fading and growing.
void BuildFloatingHeader(vk::GameObject* canvasGo, float listTop) {
    constexpr float kAnchorDistance = 900;
    const float height = SonglistScrollView::kHeaderSize;
    // The follower's positions are counted from a point kAnchorDistance above the lists' top.
    auto* rail = vk::CreateObject("HeaderRail", canvasGo);
    // With the lists 300 below the canvas top, the rail lies 600 above it. Position -900 on the
    // rail is then exactly the top of the lists.
    Place(rail, {0.5f, 1}, {1080, 0}, {0, -listTop + kAnchorDistance});
    auto* header = vk::CreateObject("Header", rail);
    auto* headerRect = Place(header, {0.5f, 0.5f}, {1080, height}, {0, -kAnchorDistance});
    // With the pivot on the top edge, the header's position speaks of that edge and not of its
    // centre: at -900 the banner begins where the lists begin.
    headerRect->SetPivot({0.5f, 1});
    // Docked, the header lies just above the lists, under the bars.
    auto* dock = vk::CreateObject("Dock", rail);
    // One header height above the resting place: the top edge is at -900 + height, so the bottom
    // edge is at -900, on the top of the lists.
    auto* dockRect = Place(dock, {0.5f, 0.5f}, {1080, height}, {0, -kAnchorDistance + height});
    dockRect->SetPivot({0.5f, 1});

    vk::GameObject* banner = vk::Instantiate(kBannerTemplate, header);
    // Each lookup allows for the one before it having failed. Without a card no drag handler is
    // added, and without a disc the follower gets a null group.
    vk::GameObject* card = banner ? banner->FindChild("Banner") : nullptr;
    vk::GameObject* disc = card ? card->FindChild("Disc") : nullptr;

    auto* follower = header->AddComponent<FitPosRect>();
    follower->me = headerRect;
    follower->fit = dockRect;
    // Must be the distance the rail was raised by, or the follower's positions would no longer be
    // counted from the top of the lists.
    follower->ANCHOR_DISTANCE = kAnchorDistance;
    follower->disc = disc ? disc->GetComponent<vk::CanvasGroup>() : nullptr;
    if (card) card->AddComponent<HeaderDrag>()->follower = follower;
}

void BuildDisk(vk::GameObject& root) {
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, HomeScrollView::kDiskSize});
    auto* cell = root.AddComponent<ItemSongInDisk>();
    // The anchor is the top edge and the centre is 360 below it, so the record, 300 in radius,
    // covers 60 to 660 from the top. The name and the button are placed from the bottom edge
    // instead, so a change of kDiskSize moves them against the record.
    auto* disc = Shape(&root, "Disc", vk::ProceduralArt::Circle(600), {600, 600}, kInk, {0.5f, 1}, {0, -360});
    for (int k = 0; k < 4; ++k) {
        float d = 540 - 80 * static_cast<float>(k);
        Shape(disc->gameObject(), "Groove" + std::to_string(k), vk::ProceduralArt::Ring(d, 5), {d, d},
              vk::Color::Hex(0x3A3F48), {0.5f, 0.5f}, {0, 0});
    }
    Shape(disc->gameObject(), "Label", vk::ProceduralArt::Circle(190), {190, 190}, kAccent, {0.5f, 0.5f}, {0, 0});
    // Painted in the ground's top colour to look like a hole; nothing is cut out of the disc.
    Shape(disc->gameObject(), "Hole", vk::ProceduralArt::Circle(30), {30, 30}, kGroundTop, {0.5f, 0.5f}, {0, 0});
    cell->songName = Marquee(&root, "SongName", {0.5f, 0}, {900, 70}, {0, 250}, kBody, kInk);
    auto [play, text] = Pill(&root, "PlayButton", "Play", {360, 120}, kAccent);
    Localize(text, "50");
    Place(play->gameObject(), {0.5f, 0}, {360, 120}, {0, 120});
    play->onClick.Join(cell, &ItemSongInDisk::PlaySong);
}

void BuildWatchAdsCell(vk::GameObject& root) {
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, 240});
    auto* cell = root.AddComponent<ItemWatchAds>();
    auto* card = Card(&root, kCard);
    Shape(card, "Diamond", vk::ProceduralArt::Diamond(96, 84), {96, 84}, kDiamond, {0, 0.5f}, {80, 0});
    Place(Localize(Label(card, "Title", "Free diamonds", kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft),
                   "54")
              ->gameObject(),
          {0, 0.5f}, {520, 64}, {156 + 260, 30});
    // The +5 is plain text: changing it here does not change the reward, which is handed out
    // through WatchAdsReward.
    Place(Label(card, "Caption", "Watch a video for +5", kCaption, kMuted, vk::FontStyle::Normal,
                vk::TextAnchor::MiddleLeft)
              ->gameObject(),
          {0, 0.5f}, {520, 50}, {156 + 260, -34});
    auto [watch, text] = Pill(card, "WatchButton", "Watch", {210, 110}, kGreen);
    Place(watch->gameObject(), {1, 0.5f}, {210, 110}, {-24 - 105, 0});
    watch->onClick.Join(cell, &ItemWatchAds::WatchAdsReward);
}

// ---------------------------------------------------------------- lists and tabs

void BuildTabList(vk::GameObject& root) {
    Stretch(&root);
    auto* scroller = ScrollList(&root);
    auto* view = root.AddComponent<SonglistScrollView>();
    view->scroller = scroller;
    // ScrollList has just put these two on the root, so it has to run first; asked for earlier
    // they would not be there yet.
    view->scrollRect = root.GetComponent<vk::ScrollRect>();
    view->rectMask = root.GetComponent<vk::RectMask>();
    view->rectTransform = vk::RectTransform::Of(&root);
    view->canvasGroup = root.AddComponent<vk::CanvasGroup>();
    // The prefabs are children of the list's root and not of the scrolled content, so they are no
    // part of what scrolls.
    view->cellViewPrefab = Prefab<ItemSongGUI>(kRowTemplate, &root);
    view->cellViewPrefab2 = Prefab<CellView2>(kHeaderTemplate, &root);
    // The tab bar names the location first; its first state change shows the list.
    root.SetActive(false);
}

void BuildHomeList(vk::GameObject& root) {
    Stretch(&root);
    auto* scroller = ScrollList(&root);
    // Takes three kinds of cell where the tab list takes two, and is left active, as no tab bar
    // has to switch it on.
    auto* view = root.AddComponent<HomeScrollView>();
    view->scroller = scroller;
    view->cellSongPrefab = Prefab<ItemSongGUI>(kRowTemplate, &root);
    view->cellAdsPrefab = Prefab<ItemWatchAds>(kWatchAdsCellTemplate, &root);
    view->cellDiskPrefab = Prefab<ItemSongInDisk>(kDiskTemplate, &root);
}

void BuildTab(vk::GameObject& root) {
    constexpr vk::Vec2 kSize{300, 100};
    vk::RectTransform::Ensure(&root)->SetSizeDelta(kSize);
    // The tab bar's layout does not force its children to expand, so the preferred size given here
    // is what it has to go by.
    auto* element = root.AddComponent<vk::LayoutElement>();
    element->preferredWidth = kSize.x;
    element->preferredHeight = kSize.y;
    auto* tab = root.AddComponent<TabElement>();
    auto* button = root.AddComponent<vk::Button>();
    button->targetGraphic = Rounded(&root, kSize, kSize.y / 2, kCard);
    // Made between the background and the name, so that when it is on it covers the card's colour
    // but not the text.
    auto* highlight = vk::CreateObject("Highlight", &root);
    Stretch(highlight);
    Rounded(highlight, kSize, kSize.y / 2, kAccent)->raycastTarget = false;
    highlight->SetActive(false);
    tab->highlight = highlight;
    tab->tabNameTxt = Label(&root, "Name", "", kBody, kInk, vk::FontStyle::Bold);
    Stretch(tab->tabNameTxt->gameObject());
    button->onClick.Join(tab, &TabElement::TabChange);
}

// ---------------------------------------------------------------- top bar

vk::GameObject* Chip(vk::GameObject* parent, const std::string& name, float width, float x) {
    auto* chip = vk::CreateObject(name, parent);
    Place(chip, {0.5f, 0.5f}, {width, 96}, {x, 0});
    Rounded(chip, {width, 96}, 48, kCard)->raycastTarget = false;
    return chip;
}

// Takes the left edge of the text and works out its centre: 82 and 100 give 132, so the number
// fills 82 to 182 of a 190 chip. The element type is what tells one counter from another.
TopBarElement* Counter(vk::GameObject* chip, TopBarElement::ElementType type, float textX, float textWidth) {
    auto* counter = chip->AddComponent<TopBarElement>();
    counter->eType = type;
    counter->typeValueText = Label(chip, "Value", "0", kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    Place(counter->typeValueText->gameObject(), {0, 0.5f}, {textWidth, 70}, {textX + textWidth / 2, 0});
    return counter;
}

void BuildTopBar(vk::GameObject* parent) {
    auto* bar = vk::CreateObject("TopBar", parent);
    Place(bar, {0.5f, 1}, {1080, kTopBarHeight}, {0, -kTopBarHeight / 2});
    bar->AddComponent<TopBarGUI>();

    // The x values are centres. With widths of 250, 190, 190 and 150 the chips run from -426 to
    // 426 with gaps of 24, so widening one means moving its neighbours.
    auto* levelChip = Chip(bar, "Level", 250, -301);
    auto* level = levelChip->AddComponent<TopBarLevel>();
    level->eType = TopBarElement::ElementType::Level;
    level->typeValueText = Label(levelChip, "Value", "LV. 1", 40, kInk, vk::FontStyle::Bold);
    Place(level->typeValueText->gameObject(), {0.5f, 0.5f}, {230, 56}, {0, 14});
    auto* track = vk::CreateObject("Track", levelChip);
    Place(track, {0.5f, 0.5f}, {180, 14}, {0, -28});
    Rounded(track, {180, 14}, 7, kDivider)->raycastTarget = false;
    auto* fillGo = vk::CreateObject("Fill", track);
    Stretch(fillGo);
    auto* fill = Rounded(fillGo, {180, 14}, 7, kAccent);
    // Rounded makes a sliced image; switching it to filled afterwards lets the bar show just a
    // part of its width, growing sideways.
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    level->fillImg = fill;
    auto* levelButton = levelChip->AddComponent<vk::Button>();
    levelButton->onClick.Join(level, &TopBarLevel::OnElementClicked);

    auto* diamondChip = Chip(bar, "Diamond", 190, -57);
    Shape(diamondChip, "Icon", vk::ProceduralArt::Diamond(52, 46), {52, 46}, kDiamond, {0, 0.5f}, {44, 0});
    Counter(diamondChip, TopBarElement::ElementType::Diamond, 82, 100);

    auto* tileChip = Chip(bar, "Tile", 190, 157);
    auto* tileIcon = vk::CreateObject("Icon", tileChip);
    Place(tileIcon, {0, 0.5f}, {30, 50}, {44, 0});
    Rounded(tileIcon, {30, 50}, 6, kInk)->raycastTarget = false;
    Counter(tileChip, TopBarElement::ElementType::Tile, 76, 106);

    auto* reviveChip = Chip(bar, "FreeRevive", 150, 351);
    Icon(reviveChip, "Icon", vk::ShapeKind::Heart, 48, kRed, {0, 0.5f}, {44, 0});
    Counter(reviveChip, TopBarElement::ElementType::FreeRevive, 80, 64);

}

// ---------------------------------------------------------------- the screen

void BuildSonglist(vk::Scene&) {
    auto* canvasGo = vk::CreateObject("SonglistCanvas");
    vk::RectTransform::Ensure(canvasGo);
    canvasGo->AddComponent<vk::Canvas>()->sortingOrder = 0;
    canvasGo->AddComponent<SonglistScreen>();
    vk::RawImage* ground = Ground(canvasGo);

    constexpr float kListTop = kTopBarHeight + kTabBarHeight;
    auto* lists = vk::CreateObject("Lists", canvasGo);
    auto* listsRect = vk::RectTransform::Ensure(lists);
    listsRect->SetAnchors({0, 0}, {1, 1});
    // Shorter than the canvas by 300 and moved down by half of that: the top edge drops by 300
    // while the bottom edge stays on the canvas's.
    listsRect->SetSizeDelta({0, -kListTop});
    listsRect->SetAnchoredPosition({0, -kListTop / 2});

    // Before the tab bar, which names the first list to follow.
    BuildFloatingHeader(canvasGo, kListTop);

    // The ground again behind the bars, so the header slides under them.
    auto* barsGround = vk::CreateObject("BarsGround", canvasGo);
    auto* barsRect = vk::RectTransform::Ensure(barsGround);
    barsRect->SetAnchors({0, 1}, {1, 1});
    barsRect->SetPivot({0.5f, 1});
    barsRect->SetSizeDelta({0, kListTop});
    barsRect->SetAnchoredPosition({0, 0});
    auto* barsImage = barsGround->AddComponent<vk::RawImage>();
    // Uses the ground's own texture and shows its top 300 of 1920, v from 0.84375 to 1. On a
    // canvas 1920 high the strip therefore runs on into the ground below without a seam.
    barsImage->texture = ground->texture;
    // The top of the picture: v runs up from its bottom edge.
    barsImage->uvRect = {0, 1 - kListTop / 1920.f, 1, kListTop / 1920.f};

    BuildTopBar(canvasGo);

    auto* tabs = vk::CreateObject("Tabs", canvasGo);
    // The centre is 225 below the top, 10 above the middle of the tab bar's share. The width is
    // that of the cards: three tabs of 300 with two gaps of 24 take 948 of it.
    Place(tabs, {0.5f, 1}, {984, kTabBarHeight}, {0, -kTopBarHeight - kTabBarHeight / 2 + 10});
    auto* layout = tabs->AddComponent<vk::HorizontalLayoutGroup>();
    layout->spacing = 24;
    layout->childAlignment = vk::TextAnchor::MiddleCenter;
    // Without forced expansion the tabs keep their own size and stand together in the middle,
    // however few there are.
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    auto* controller = tabs->AddComponent<TabController>();
    // The controller gets template paths and a parent, not finished objects, so no tab or list
    // exists yet when this builder ends.
    controller->tabSongPrefab = kTabTemplate;
    controller->scrollPrefab = kListTemplate;
    controller->scrollParent = lists;
}

}  // namespace

// Has to run before the song-list scene is loaded. The builders ask for one another by path, the
// lists for rows and cells and the screen for the banner, so a template left out here would be
// missing only when something tries to instantiate it.
void RegisterSonglist() {
    vk::SceneManager::RegisterTemplate(kRowTemplate, BuildRow);
    vk::SceneManager::RegisterTemplate(kHeaderTemplate, BuildHeader);
    vk::SceneManager::RegisterTemplate(kBannerTemplate, BuildBanner);
    vk::SceneManager::RegisterTemplate(kDiskTemplate, BuildDisk);
    vk::SceneManager::RegisterTemplate(kWatchAdsCellTemplate, BuildWatchAdsCell);
    vk::SceneManager::RegisterTemplate(kListTemplate, BuildTabList);
    vk::SceneManager::RegisterTemplate(kHomeListTemplate, BuildHomeList);
    vk::SceneManager::RegisterTemplate(kTabTemplate, BuildTab);
    vk::SceneManager::Register(SceneConstant::SONGLIST, BuildSonglist);
}

}  // namespace scenes
