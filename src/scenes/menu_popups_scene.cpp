// The menu's template popups: settings, rating, a list of songs, and the
// offer to watch an ad for diamonds.
#include <string>

#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/scroller.hpp"
#include "play/bg_song_setting.hpp"
#include "scenes/songlist_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/menu_popups.hpp"
#include "ui/popup_names.hpp"
#include "ui/reward_ads.hpp"
#include "ui/song_lists.hpp"
#include "ui/item_song.hpp"

namespace scenes {
namespace {
using namespace kit;

// What PopupFrame hands back: the panel, to which a builder adds its content, and the close
// button, already wired. Both belong to the popup's object tree, not to this struct.
struct Frame {
    vk::GameObject* panel;
    vk::Button* close;
};

// Backdrop, a paper panel with a title, a close button, and the zoom animation.
Frame PopupFrame(vk::GameObject& root, Tiny::Controller* popup, vk::Vec2 size, const std::string& title) {
    // The controller has to be on the root before this call, as the close button and animation are
    // attached to it here. The backdrop is created before the panel so that the panel is drawn
    // over it.
    Stretch(&root);
    auto* background = vk::CreateObject("Background", &root);
    Stretch(background);
    background->AddComponent<vk::Image>()->color = kBackdrop;
    // Backdrop and panel each get their own group, so the animation can treat them separately.
    auto* backgroundGroup = background->AddComponent<vk::CanvasGroup>();

    auto* panel = vk::CreateObject("Panel", &root);
    Place(panel, {0.5f, 0.5f}, size, {0, 0});
    Rounded(panel, size, 24, kCard);
    auto* panelGroup = panel->AddComponent<vk::CanvasGroup>();
    auto* heading = Label(panel, "Title", title, kHeading, kInk, vk::FontStyle::Bold);
    Place(heading->gameObject(), {0.5f, 1}, {size.x - 240, 100}, {0, -90});

    auto* closeGo = vk::CreateObject("CloseButton", panel);
    Place(closeGo, {1, 1}, {110, 110}, {-80, -90});
    // A clear 110 x 110 area behind a 56 icon, giving the finger a target about twice the size of
    // the cross.
    auto* closeHit = Rounded(closeGo, {110, 110}, 55, vk::Color(0, 0, 0, 0));
    Icon(closeGo, "Icon", vk::ShapeKind::Close, 56, kMuted, {0.5f, 0.5f}, {0, 0});
    auto* close = closeGo->AddComponent<vk::Button>();
    close->targetGraphic = closeHit;
    // Bound through the base class, so each popup built on this frame closes by the same route.
    close->onClick.Join(popup, &Tiny::Controller::OnClose);

    auto* animation = root.AddComponent<Tiny::ZoomAnimation>();
    animation->Background = backgroundGroup;
    animation->Panel = panelGroup;
    // The controller needs both: the animation to play and the flag that turns it on.
    popup->SceneAnimation = animation;
    popup->doAnimation = true;
    return {panel, close};
}

// A line of the settings panel: a label on the left, a control on the right.
vk::GameObject* SettingLine(vk::GameObject* panel, const std::string& name, const std::string& text, float y) {
    auto* line = vk::CreateObject(name, panel);
    // Here y is the line's centre measured down from the panel's top. At 130 high, the lines at
    // -240 and -400 leave a gap of 30.
    Place(line, {0.5f, 1}, {760, 130}, {0, y});
    // The line is only a background; touches are meant for the control placed on it.
    Rounded(line, {760, 130}, 20, kGroundTop)->raycastTarget = false;
    Place(Label(line, "Label", text, kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft)->gameObject(),
          {0, 0.5f}, {480, 80}, {40 + 240, 0});
    return line;
}

void BuildSetting(vk::GameObject& root) {
    // Added first because PopupFrame needs the controller; the other builders below follow the
    // same order.
    auto* popup = root.AddComponent<SettingPopup>();
    auto [panel, close] = PopupFrame(root, popup, {880, 1120}, "Settings");

    // Sound: a check box.
    auto* sound = SettingLine(panel, "Sound", "Sound", -240);
    auto* boxGo = vk::CreateObject("SoundToggle", sound);
    Place(boxGo, {1, 0.5f}, {96, 96}, {-40 - 48, 0});
    auto* box = Rounded(boxGo, {96, 96}, 20, kMuted, 6);
    auto* toggle = boxGo->AddComponent<vk::Toggle>();
    toggle->targetGraphic = box;
    auto* check = Icon(boxGo, "Check", vk::ShapeKind::Check, 64, kAccent, {0.5f, 0.5f}, {0, 0});
    toggle->graphic = check;
    toggle->onValueChanged.Join(popup, &SettingPopup::OnToggleSoundClicked);
    // Nothing here decides whether the box starts checked; the popup is given the toggle instead.
    popup->soundToggle = toggle;

    // Menu music: its own on and off icons.
    auto* music = SettingLine(panel, "Music", "Menu music", -400);
    auto* musicGo = vk::CreateObject("MusicToggle", music);
    Place(musicGo, {1, 0.5f}, {96, 96}, {-40 - 48, 0});
    auto* musicHit = Rounded(musicGo, {96, 96}, 20, kMuted, 6);
    auto* musicIcon = Icon(musicGo, "Icon", vk::ShapeKind::Check, 64, kAccent, {0.5f, 0.5f}, {0, 0});
    // Unlike sound, this is a plain button: BgSongSetting holds the icon and the two pictures for
    // it, and the popup is not involved. Both pictures are 64 in size, so swapping them does not
    // shift the layout.
    auto* musicSetting = musicGo->AddComponent<BgSongSetting>();
    musicSetting->img = musicIcon;
    musicSetting->on = vk::ProceduralArt::Icon(vk::ShapeKind::Check, 64);
    musicSetting->off = vk::ProceduralArt::Icon(vk::ShapeKind::Close, 64);
    auto* musicButton = musicGo->AddComponent<vk::Button>();
    musicButton->targetGraphic = musicHit;
    // The tap goes to the setting component on this same object, not to the popup.
    musicButton->onClick.Join(musicSetting, &BgSongSetting::OnChangeStateTap);

    auto [rate, rateText] = Pill(panel, "RateButton", "Rate us", {560, 120}, kAccent);
    Place(rate->gameObject(), {0.5f, 1}, {560, 120}, {0, -590});
    rate->onClick.Join(popup, &SettingPopup::OnRateClicked);
    auto [privacy, privacyText] = Pill(panel, "PrivacyButton", "Privacy policy", {560, 110}, kInk, false);
    Place(privacy->gameObject(), {0.5f, 1}, {560, 110}, {0, -740});
    privacy->onClick.Join(popup, &SettingPopup::OnPrivacyClicked);
    auto [terms, termsText] = Pill(panel, "TermsButton", "Terms of use", {560, 110}, kInk, false);
    Place(terms->gameObject(), {0.5f, 1}, {560, 110}, {0, -880});
    terms->onClick.Join(popup, &SettingPopup::OnTermClicked);

    // Only a placeholder; the popup keeps the label so the full version can be filled in.
    popup->versionText = Label(panel, "Version", "v", kSmall, kMuted);
    Place(popup->versionText->gameObject(), {0.5f, 0}, {600, 50}, {0, 60});
}

void BuildRating(vk::GameObject& root) {
    auto* popup = root.AddComponent<RatePopUp>();
    auto [panel, close] = PopupFrame(root, popup, {960, 760}, "Enjoying the game?");
    // Centred about the middle star: (k - 2) * 130 gives -260, -130, 0, 130 and 260, so stars 110
    // wide stand 20 apart. They are decoration without buttons; the answer comes from the two
    // pills below.
    for (int k = 0; k < 5; ++k)
        Shape(panel, "Star" + std::to_string(k), vk::ProceduralArt::Star(110), {110, 110}, kGold, {0.5f, 1},
              {(static_cast<float>(k) - 2) * 130, -240});
    auto* message = Label(panel, "Message", "Tell us with a rating in the store.\nIt helps a lot!", kBody, kMuted);
    message->lineSpacing = 1.1f;
    Place(message->gameObject(), {0.5f, 1}, {780, 150}, {0, -400});
    auto [later, laterText] = Pill(panel, "LaterButton", "Later", {320, 120}, kInk, false);
    // With a width of 320, centres at -180 and 180 leave 40 between the pills.
    Place(later->gameObject(), {0.5f, 0}, {320, 120}, {-180, 100});
    later->onClick.Join(popup, &RatePopUp::LateTap);
    auto [rate, rateText] = Pill(panel, "RateButton", "Rate", {320, 120}, kAccent);
    Place(rate->gameObject(), {0.5f, 0}, {320, 120}, {180, 100});
    rate->onClick.Join(popup, &RatePopUp::RateTap);
}

void BuildSongList(vk::GameObject& root) {
    auto* popup = root.AddComponent<SongListPopup>();
    auto [panel, close] = PopupFrame(root, popup, {1000, 1560}, "New songs");
    auto* listGo = vk::CreateObject("List", panel);
    auto* rect = vk::RectTransform::Ensure(listGo);
    rect->SetAnchors({0, 0}, {1, 1});
    // In the 1000 x 1560 panel this gives 952 x 1340. Moved down by 80, the list begins 190 below
    // the panel's top, under the title, and ends 30 above its bottom. The size passed to Rounded
    // below repeats these numbers and has to follow them.
    rect->SetSizeDelta({-48, -220});
    rect->SetAnchoredPosition({0, -80});
    auto* area = vk::CreateObject("Content", listGo);
    vk::RectTransform::Ensure(area);
    listGo->AddComponent<vk::RectMask>();
    auto* scrollRect = listGo->AddComponent<vk::ScrollRect>();
    scrollRect->content = vk::RectTransform::Of(area);
    scrollRect->horizontal = false;
    // The rows are paper cards: the list lies on the ground colour to show them.
    Rounded(listGo, {952, 1340}, 20, kGroundBottom);
    auto* scroller = listGo->AddComponent<vk::Scroller>();
    scroller->padding.top = 12;
    scroller->padding.bottom = 24;
    auto* view = listGo->AddComponent<SongScrollView>();
    view->scroller = scroller;
    // Uses the song list screen's own row template, so that template has to be registered before
    // this popup is built. If it is not, the popup still opens, but the list has no cell prefab.
    auto* prefab = vk::Instantiate(kRowTemplate, listGo);
    if (prefab) {
        // The instance is only a pattern for the cells: inactive, and kept outside Content so that
        // it takes no place among the rows.
        prefab->SetActive(false);
        view->cellViewPrefab = prefab->GetComponent<ItemSongGUI>();
    }
    // The list is built empty; the popup reaches it through this field to supply the songs.
    popup->songScrollView = view;
}

void BuildWatchAds(vk::GameObject& root) {
    auto* popup = root.AddComponent<WatchAdsPopup>();
    auto [panel, close] = PopupFrame(root, popup, {880, 820}, "Free diamonds");
    Shape(panel, "Diamond", vk::ProceduralArt::Diamond(150, 130), {150, 130}, kDiamond, {0.5f, 1}, {0, -250});
    // Empty on purpose: the offer's wording is left to the popup, which keeps the label.
    popup->content = Label(panel, "Content", "", kBody, kMuted);
    popup->content->lineSpacing = 1.1f;
    Place(popup->content->gameObject(), {0.5f, 1}, {780, 160}, {0, -430});
    auto [watch, watchText] = Pill(panel, "WatchButton", "Watch", {400, 130}, kGreen);
    Place(watch->gameObject(), {0.5f, 0}, {400, 130}, {0, 110});
    watch->onClick.Join(popup, &WatchAdsPopup::OnWatchAds);
}

}  // namespace

// Must run before a popup is opened. The key is the "Popups/" prefix plus the shared name
// constant, so whatever opens a popup has to put the key together in the same way.
void RegisterMenuPopups() {
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::SETTING, BuildSetting);
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::RATING, BuildRating);
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::SONG_LIST, BuildSongList);
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::WATCH_ADS, BuildWatchAds);
}

}  // namespace scenes
