/*
 * Builds the two ranking screens in code, one with global and friends lists and one for a single
 * song. Each builder creates a canvas, puts a controller component on it, then hands that
 * controller the labels, lists and notices it works with. RegisterLeaderboard gives the scene
 * manager both builders and the two row templates; the templates have to be registered before a
 * screen is built, because List instantiates them by name to get its row. Both screens share the
 * row, list, loading, empty and error pieces, and both start with the loading notice showing and
 * the error notice hidden.
 */
#include "scenes/leaderboard_scene.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/localization.hpp"
#include "core/screen_transition.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/render/texture.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/leaderboard.hpp"
#include "ui/scroll_text.hpp"
#include "ui/view_manager.hpp"
#include "visualstate/vs_builder.hpp"

namespace scenes {
namespace {
using namespace kit;

constexpr vk::Color kSilver = vk::Color::Hex(0xA9B4C2);
constexpr vk::Color kBronze = vk::Color::Hex(0xD08A4E);
// The text column of a row is derived from this size too, so a larger avatar moves the name and
// level to the right.
constexpr float kAvatar = 120;

// A head and shoulders in a disc: shown while a picture loads, and for players without one.
vk::TexturePtr DefaultAvatar() {
    // The picture is drawn once and then found in the cache under this key, so the rows and the
    // profile card share one texture.
    const char* key = "Menu/DefaultAvatar";
    if (auto t = vk::TextureCache::Get(key)) return t;
    constexpr int n = 192;  // crisp at the full 1080 x 1920 canvas
    // The figure is laid out on a 96-unit grid and scaled to the texture: with n = 192, k is 2, so
    // the head's radius of 17 becomes 34 pixels. Change n alone to alter the resolution.
    constexpr float k = n / 96.f;
    // Starts fully transparent; the corners outside the disc are skipped below and stay that way.
    std::vector<std::uint8_t> px(n * n * 4, 0);
    auto put = [&](int x, int y, vk::Color c, float cover) {
        std::uint8_t* p = &px[(y * n + x) * 4];
        p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
        p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
        p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
        // Coverage goes to alpha only, so the colour stays at full strength along the soft edge.
        p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(cover, 0.f, 1.f) * 255));
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres, which keeps the disc symmetrical about c = 96.
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f, c = n / 2.f;
            // Distance to the rim, positive inside. With disc + 1 as coverage the edge fades over
            // one pixel outside the rim: at disc = -0.4 the alpha is 0.6, and from -1 outwards
            // nothing is drawn.
            const float disc = c - std::hypot(fx - c, fy - c);
            if (disc <= -1) continue;
            const float head = 17 * k - std::hypot(fx - c, fy - 38 * k);
            // The shoulders are the top of a large ellipse centred at y = 184, near the bottom
            // edge. Scaling x by 0.9 widens it to about 67 pixels each side against 60 vertically,
            // and the disc test above cuts off what would stick out.
            const float body = 30 * k - std::hypot((fx - c) * 0.9f, fy - 92 * k);
            const bool figure = head > 0 || body > 0;
            put(x, y, figure ? kMuted : kDivider, disc + 1);
        }
    return vk::TextureCache::Put(key, vk::Texture::FromRGBA(n, n, px.data()));
}

// Fills the parent except for a fixed margin above and below. The size delta removes both margins
// and the offset moves the centre by half their difference: with top 570 and bottom 0 in a
// 1920-high parent, the height is 1350 and the centre drops by 285, which leaves the lower edges
// level. This relies on a centred pivot.
vk::RectTransform* Stripe(vk::GameObject* go, float top, float bottom) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, -(top + bottom)});
    rect->SetAnchoredPosition({0, (bottom - top) / 2});
    return rect;
}

// ---------------------------------------------------------------- rows

template <class Row>
void BuildRow(vk::GameObject& root, bool crowns) {
    // Row has to offer the fields filled in below (index, userName, level, score, avatar,
    // avatarBox, defaultAvatar, visualState); both row types go through this one layout and differ
    // only in the score's side of the card.
    vk::RectTransform::Ensure(&root)->SetSizeDelta({1080, LeaderboardRow::kHeight});
    auto* row = root.AddComponent<Row>();
    auto* card = vk::CreateObject("Card", &root);
    auto* cardRect = vk::RectTransform::Ensure(card);
    cardRect->SetAnchors({0, 0}, {1, 1});
    // The anchors decide the card's size, 1080 - 96 = 984 wide and kHeight - 24 high. The size
    // passed to Rounded is written out by hand, so keep the two in step.
    cardRect->SetSizeDelta({-96, -24});
    // The card takes no touches itself, so a drag that begins on it is left to the list behind.
    Rounded(card, {984, 176}, 20, kCard)->raycastTarget = false;

    // The rank: a medal for the first three, a plain number after.
    auto* badge = Shape(card, "Medal", vk::ProceduralArt::Circle(84), {84, 84}, kGold, {0, 0.5f}, {74, 0});
    // Created after the medal and placed at the same point, so the number is drawn on top of it.
    row->index = Label(card, "Index", "1", kBody, kMuted, vk::FontStyle::Bold);
    Place(row->index->gameObject(), {0, 0.5f}, {110, 70}, {74, 0});
    (void)badge;

    auto* avatarGo = vk::CreateObject("Avatar", card);
    Place(avatarGo, {0, 0.5f}, {kAvatar, kAvatar}, {140 + kAvatar / 2, 0});
    auto* avatar = avatarGo->AddComponent<vk::RawImage>();
    avatar->raycastTarget = false;
    row->defaultAvatar = DefaultAvatar();
    avatar->texture = row->defaultAvatar;
    row->avatar = avatar;
    row->avatarBox = avatarGo->AddComponent<AvatarBox>();
    row->avatarBox->avatar = avatar;

    // Left margin, avatar and gap: 140 + 120 + 32 = 292. Positions here are centres, so the name
    // (440 wide) adds 220 and the level (300 wide) adds 150 to share that left edge.
    constexpr float kTextX = 140 + kAvatar + 32;
    row->userName = Marquee(card, "UserName", {0, 0.5f}, {440, 64}, {kTextX + 220, 26}, kBody, kInk, vk::FontStyle::Bold);
    row->level = Label(card, "Level", "Lv.1", kCaption, kMuted, vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    Place(row->level->gameObject(), {0, 0.5f}, {300, 50}, {kTextX + 150, -36});

    row->score = Label(card, "Score", "0", kHeading, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleRight);
    if (crowns) {
        // Counted in from the card's right edge: margin 40, crown 64, gap 12, then half the
        // score's own width of 170. The score therefore ends 116 from the edge, just left of the
        // crown.
        Place(row->score->gameObject(), {1, 0.5f}, {170, 70}, {-40 - 64 - 12 - 85, 0});
        Shape(card, "Crown", vk::ProceduralArt::Crown(64, 52), {64, 52}, kGold, {1, 0.5f}, {-40 - 32, 0});
    } else {
        Place(row->score->gameObject(), {1, 0.5f}, {240, 70}, {-40 - 120, 10});
        auto* caption = Label(card, "ScoreCaption", "score", kSmall, kMuted, vk::FontStyle::Normal,
                              vk::TextAnchor::MiddleRight);
        Place(caption->gameObject(), {1, 0.5f}, {240, 40}, {-40 - 120, -40});
    }

    // Each list holds one value per state, in the order given to States. In "second", for example,
    // the medal is active and silver and the number white. The gold listed for "plain" only fills
    // its slot, as the medal is inactive there. Members are found by object name, so renaming
    // "Medal" or "Index" above means changing them here.
    row->visualState = vs::VisualStateBuilder(card)
                           .States({"plain", "first", "second", "third"})
                           .Member("Medal", "GameObject", "m_IsActive", {false, true, true, true})
                           .Member("Medal", "Image", "m_Color", {kGold, kGold, kSilver, kBronze})
                           .Member("Index", "Text", "m_Color", {kMuted, vk::Color::White(), vk::Color::White(),
                                                                vk::Color::White()})
                           .Build();
}

// A recycling list filling its object, with room at its end for the bottom bar.
vk::Scroller* ScrollList(vk::GameObject* root, float endPadding) {
    root->AddComponent<vk::RectMask>();
    auto* content = vk::CreateObject("Content", root);
    vk::RectTransform::Ensure(content);
    auto* area = root->AddComponent<vk::ScrollRect>();
    area->content = vk::RectTransform::Of(content);
    area->horizontal = false;
    // A fully clear image over the whole list, there to receive drags that start between or below
    // the rows.
    auto* catcher = root->AddComponent<vk::Image>();
    catcher->color = vk::Color(0, 0, 0, 0);
    auto* scroller = root->AddComponent<vk::Scroller>();
    scroller->padding.top = 12;
    scroller->padding.bottom = endPadding;
    return scroller;
}

// Row must be the component that the builder of rowTemplate adds to its root, or GetComponent
// finds nothing to use as the cell prefab.
template <class View, class Row>
View* List(vk::GameObject* parent, const std::string& name, const char* rowTemplate, float endPadding) {
    auto* go = vk::CreateObject(name, parent);
    Stretch(go);
    auto* view = go->AddComponent<View>();
    view->scroller = ScrollList(go, endPadding);
    // One instance of the template serves as the pattern for the cells. It hangs under the list
    // object rather than under Content, so it is not laid out among the rows, and it is inactive
    // so that it never shows itself.
    vk::GameObject* prefab = vk::Instantiate(rowTemplate, go);
    // Without a registered template the list is still returned, but its cellViewPrefab stays
    // unset.
    if (prefab) {
        prefab->SetActive(false);
        view->cellViewPrefab = prefab->GetComponent<Row>();
    }
    return view;
}

// "Loading..." in the middle of the list area.
vk::GameObject* Loading(vk::GameObject* parent) {
    // Left active, unlike the empty and error notices, so a new screen opens in its loading look.
    auto* go = vk::CreateObject("Loading", parent);
    Stretch(go);
    auto* text = Localize(Label(go, "Text", "Loading...", kBody, kMuted), "62");
    Place(text->gameObject(), {0.5f, 1}, {800, 80}, {0, -240});
    for (int k = 0; k < 3; ++k)
        Shape(go, "Dot" + std::to_string(k), vk::ProceduralArt::Circle(22), {22, 22}, kAccent, {0.5f, 1},
              {(k - 1) * 44.f, -320});
    return go;
}

// A caption in the middle of an empty list.
vk::GameObject* Empty(vk::GameObject* parent, const std::string& text, const char* key) {
    auto* go = vk::CreateObject("Empty", parent);
    Stretch(go);
    Podium(go, 120, kDivider, {0.5f, 1}, {0, -260});
    auto* label = Localize(Label(go, "Text", text, kBody, kMuted), key);
    Place(label->gameObject(), {0.5f, 1}, {900, 140}, {0, -420});
    // Hidden at first, since an empty list is only known once results are in.
    go->SetActive(false);
    return go;
}

// The failure notice: what went wrong and a retry button.
template <class Controller>
vk::GameObject* ErrorView(vk::GameObject* parent, Controller* controller) {
    // Works with any controller that has a Retry method and an errorText field; both screens use
    // it.
    auto* go = vk::CreateObject("Error", parent);
    Place(go, {0.5f, 1}, {888, 420}, {0, -280});
    Rounded(go, {888, 420}, 24, kCard);
    auto* text = Localize(Label(go, "Text", RankingFailure::Text(), kBody, kInk), "83");
    Place(text->gameObject(), {0.5f, 1}, {800, 160}, {0, -40 - 80});
    auto [retry, retryText] = Pill(go, "RetryButton", "Retry", {360, 120}, kAccent);
    Localize(retryText, "64");
    Place(retry->gameObject(), {0.5f, 0}, {360, 120}, {0, 56 + 60});
    retry->onClick.Join(controller, &Controller::Retry);
    // The controller keeps the label so the message can be changed for a later failure.
    controller->errorText = text;
    go->SetActive(false);
    return go;
}

// A segmented pair of tabs.
vk::Toggle* Segment(vk::GameObject* parent, const std::string& name, const std::string& text, const char* key,
                    float x, vk::ToggleGroup* group, bool on) {
    auto* go = vk::CreateObject(name, parent);
    // Both segments are 474 wide and centred at x = -255 and 255, so they cover -492 to -18 and 18
    // to 492: the full 984 of the tab bar with a gap of 36.
    Place(go, {0.5f, 0.5f}, {474, 96}, {x, 0});
    auto* back = Rounded(go, {474, 96}, 48, kCard);
    auto* label = Localize(Label(go, "Label", text, kBody, kInk, vk::FontStyle::Bold), key);
    Stretch(label->gameObject());
    // The lit look is a second pill with its own white label, lying over the plain one.
    // BuildLeaderboard finds it by the name "On".
    auto* lit = vk::CreateObject("On", go);
    Stretch(lit);
    Rounded(lit, {474, 96}, 48, kAccent)->raycastTarget = false;
    auto* onLabel = Localize(Label(lit, "Label", text, kBody, vk::Color::White(), vk::FontStyle::Bold), key);
    Stretch(onLabel->gameObject());
    auto* toggle = go->AddComponent<vk::Toggle>();
    toggle->targetGraphic = back;
    // The toggle governs only this image, not the white label beneath it in the hierarchy;
    // SegmentLook switches the whole object to cover both.
    toggle->graphic = lit->GetComponent<vk::Image>();
    // Before joining the group: a group that needs one toggle on keeps the last one on.
    toggle->SetIsOnWithoutNotify(on);
    toggle->SetGroup(group);
    return toggle;
}

// Shows the label of a segment in white while its toggle is on.
class SegmentLook : public vk::Component {
  public:
    vk::Ref<vk::Toggle> toggle;
    vk::Ref<vk::GameObject> on;
    void LateUpdate() override {
        // Polled after the frame's updates, so a change of tab shows in the same frame whoever
        // made it. A missing toggle counts as off, and SetActive is called only on a real change.
        bool isOn = toggle && toggle->isOn();
        if (on && on->activeSelf() != isOn) on->SetActive(isOn);
    }
};

// ---------------------------------------------------------------- the global screen

void BuildProfileCard(vk::GameObject* parent, LeaderboardController* controller) {
    auto* card = vk::CreateObject("Profile", parent);
    // The top of the screen is stacked by hand: this card covers 190 to 420 from the top, the tabs
    // 450 to 546, and the lists start at 570. A change in one height means moving what follows.
    Place(card, {0.5f, 1}, {984, 230}, {0, -190 - 115});
    Rounded(card, {984, 230}, 24, kAccentDeep);
    auto* glow = vk::CreateObject("Glow", card);
    // Inset by 8 on each side, which gives 968 x 214 and leaves the darker card showing as a
    // border.
    Stretch(glow, 8);
    Rounded(glow, {968, 214}, 20, kAccent)->raycastTarget = false;

    auto* profile = card->AddComponent<ViewProfile>();
    auto* avatarGo = vk::CreateObject("Avatar", card);
    Place(avatarGo, {0, 0.5f}, {150, 150}, {40 + 75, 0});
    auto* avatar = avatarGo->AddComponent<vk::RawImage>();
    avatar->texture = DefaultAvatar();
    avatar->raycastTarget = false;
    auto* box = avatarGo->AddComponent<AvatarBox>();
    box->avatar = avatar;
    profile->avatarBox = box;

    auto* name = Label(card, "Name", LeaderboardController::DisplayName(), kHeading, vk::Color::White(),
                       vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    // A player's name is shown as typed, with no markup in it interpreted.
    name->supportRichText = false;
    Place(name->gameObject(), {0, 0.5f}, {420, 70}, {220 + 210, 40});
    // Profile and controller hold the same label, so a name written by either replaces the
    // other's.
    profile->nameTxt = name;
    controller->nameText = name;
    auto* place = Localize(Label(card, "PlaceCaption", "Your place", kCaption, kPaper, vk::FontStyle::Normal,
                                 vk::TextAnchor::MiddleLeft),
                           "85");
    Place(place->gameObject(), {0, 0.5f}, {220, 50}, {220 + 110, -36});
    auto* index = Label(card, "IndexMe", "-", kHeading, vk::Color::White(), vk::FontStyle::Bold,
                        vk::TextAnchor::MiddleLeft);
    Place(index->gameObject(), {0, 0.5f}, {200, 70}, {220 + 230 + 100, -36});
    controller->indexMeText = index;

    auto [login, loginText] = Pill(card, "LoginButton", "Log in", {250, 100}, kCard);
    Localize(loginText, "84");
    // Log in and log out occupy the same spot, so only one may be active at a time. The card
    // starts with log in, and the profile holds both objects to swap them.
    Place(login->gameObject(), {1, 0.5f}, {250, 100}, {-40 - 125, 0});
    loginText->color = kAccentDeep;
    login->onClick.Join(profile, &ViewProfile::BtnLoginSocial_Click);
    profile->loginButton = login->gameObject();
    auto [logout, logoutText] = Pill(card, "LogoutButton", "Log out", {250, 100}, vk::Color::White(), false);
    Localize(logoutText, "86");
    Place(logout->gameObject(), {1, 0.5f}, {250, 100}, {-40 - 125, 0});
    logout->onClick.Join(profile, &ViewProfile::BtnLogoutSocial_Click);
    profile->logoutButton = logout->gameObject();
    logout->gameObject()->SetActive(false);
}

void BuildLeaderboard(vk::Scene&) {
    auto* canvasGo = vk::CreateObject("LeaderboardCanvas");
    vk::RectTransform::Ensure(canvasGo);
    // Below the menu layer's canvas, which sorts at 10, so the bottom bar is drawn over the end of
    // the lists.
    canvasGo->AddComponent<vk::Canvas>()->sortingOrder = 0;
    Ground(canvasGo);
    auto* controller = canvasGo->AddComponent<LeaderboardController>();

    auto* title = Localize(
        Label(canvasGo, "Title", "Ranking", kTitle, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft), "80");
    Place(title->gameObject(), {0, 1}, {900, 110}, {48 + 450, -40 - 55});
    Podium(canvasGo, 72, kGold, {1, 1}, {-48 - 36, -40 - 55});
    BuildProfileCard(canvasGo, controller);

    auto* tabs = vk::CreateObject("Tabs", canvasGo);
    Place(tabs, {0.5f, 1}, {984, 96}, {0, -450 - 48});
    auto* group = tabs->AddComponent<vk::ToggleGroup>();
    controller->globalBtn = Segment(tabs, "GlobalButton", "Global", "81", -255, group, true);
    controller->friendBtn = Segment(tabs, "FriendsButton", "Friends", "82", 255, group, false);
    for (vk::Toggle* t : {controller->globalBtn.get(), controller->friendBtn.get()}) {
        auto* look = t->gameObject()->AddComponent<SegmentLook>();
        look->toggle = t;
        look->on = t->gameObject()->FindChild("On");
        // The flag is ignored because both toggles share one handler. Choosing a tab also turns
        // the other off, so OnToggleClick can run twice for one tap and has to cope with that.
        // Joined after the starting states are set, so building the screen does not trigger it.
        t->onValueChanged.Join(controller, [controller](bool) { controller->OnToggleClick(); });
    }

    constexpr float kListTop = 570;
    auto* area = vk::CreateObject("Lists", canvasGo);
    Stripe(area, kListTop, 0);
    // Lets the last row scroll clear of the bottom bar, with 48 to spare.
    const float endPadding = kBottomBarHeight + 48;
    auto* global = vk::CreateObject("GlobalList", area);
    Stretch(global);
    // The controller gets the wrapper object, not just the list, so that switching tabs hides the
    // list and its empty caption together.
    controller->globalList = global;
    controller->scrollCtrl =
        List<LeaderboardScrollView, ItemLeaderboard>(global, "Global", kLeaderboardRowTemplate, endPadding);
    auto* friends = vk::CreateObject("FriendList", area);
    Stretch(friends);
    controller->friendList = friends;
    controller->friendsScrollList =
        List<LeaderboardScrollView, ItemLeaderboard>(friends, "Friends", kLeaderboardRowTemplate, endPadding);
    controller->globalEmpty = Empty(global, "No rankings yet.\nPlay a song to be the first!", "89");
    // No friends list has come: logged out, or no friends playing yet.
    controller->friendsEmpty = Empty(friends, "Friends who play will show here.", "90");
    controller->friendsEmpty->SetActive(true);
    // Matches the tabs, where Global starts on. The friends caption is active inside this hidden
    // wrapper and appears when the tab is first opened.
    friends->SetActive(false);
    // Loading and error belong to the shared area rather than to one list, so they stay visible
    // whichever tab is chosen, and being created last they are drawn over both.
    controller->loading = Loading(area);
    controller->errorView = ErrorView(area, controller);
}

// ---------------------------------------------------------------- one song

void BuildLeaderboardEachSong(vk::Scene&) {
    auto* canvasGo = vk::CreateObject("LeaderboardEachSongCanvas");
    vk::RectTransform::Ensure(canvasGo);
    canvasGo->AddComponent<vk::Canvas>()->sortingOrder = 0;
    Ground(canvasGo);
    auto* controller = canvasGo->AddComponent<LeaderboardEachSongController>();

    auto* back = vk::CreateObject("BackButton", canvasGo);
    Place(back, {0, 1}, {112, 112}, {48 + 56, -40 - 56});
    auto* backHit = Rounded(back, {112, 112}, 56, kCard);
    Icon(back, "Chevron", vk::ShapeKind::Chevron, 56, kInk, {0.5f, 0.5f}, {-4, 0});
    auto* backButton = back->AddComponent<vk::Button>();
    backButton->targetGraphic = backHit;
    backButton->onClick.Join(controller, &LeaderboardEachSongController::OnBackKey);

    auto* caption = Localize(Label(canvasGo, "Caption", "Top scores", kCaption, kMuted, vk::FontStyle::Normal,
                                   vk::TextAnchor::MiddleLeft),
                             "87");
    // Starts right of the back button: 48 + 112 + 32 = 192, plus half the width of 820 for the
    // centre.
    Place(caption->gameObject(), {0, 1}, {820, 50}, {48 + 112 + 32 + 410, -40 - 22});
    auto* name = Label(canvasGo, "SongName", "", kHeading, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    // Song titles are shown literally too.
    name->supportRichText = false;
    Place(name->gameObject(), {0, 1}, {820, 70}, {48 + 112 + 32 + 410, -40 - 78});
    controller->songNameTxt = name;

    auto* area = vk::CreateObject("Lists", canvasGo);
    Stripe(area, 200, 0);
    // The end padding is a plain 48 here; no room is added for the bottom bar.
    controller->scrollCtrl = List<LeaderboardEachSongScrollView, ItemLeaderboardEachSong>(
        area, "Scores", kLeaderboardSongRowTemplate, 48);
    controller->emptyView = Empty(area, "No scores for this song yet.", "91");
    controller->loading = Loading(area);
    controller->errorView = ErrorView(area, controller);
}

}  // namespace

void RegisterLeaderboard() {
    // Wrapped in a lambda because a template builder receives only the root, while BuildRow also
    // needs to know whether to draw the crown or the "score" caption.
    vk::SceneManager::RegisterTemplate(kLeaderboardRowTemplate,
                                       [](vk::GameObject& root) { BuildRow<ItemLeaderboard>(root, true); });
    vk::SceneManager::RegisterTemplate(kLeaderboardSongRowTemplate,
                                       [](vk::GameObject& root) { BuildRow<ItemLeaderboardEachSong>(root, false); });
    vk::SceneManager::Register("Leaderboard", BuildLeaderboard);
    vk::SceneManager::Register("LeaderboardEachSong", BuildLeaderboardEachSong);
}

}  // namespace scenes
