#include "scenes/menu_scene.hpp"

#include <string>
#include <vector>

#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "scenes/developer_panel.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/interaction_effect.hpp"
#include "ui/menu_screen.hpp"
#include "visualstate/vs_builder.hpp"

namespace scenes {
namespace {
using namespace kit;

constexpr float kItemWidth = 1080.f / 4;

// One button of the bar: a soft highlight, an icon and a caption; the
// highlight and the accent come with the selected look.
vk::GameObject* Item(vk::GameObject* bar, const std::string& name, const std::string& caption, const char* key,
                     int column) {
    auto* item = vk::CreateObject(name, bar);
    Place(item, {0, 0.5f}, {kItemWidth, kBottomBarHeight}, {kItemWidth * (static_cast<float>(column) + 0.5f), 0});
    auto* hit = item->AddComponent<vk::Image>();
    hit->color = vk::Color(0, 0, 0, 0);
    auto* highlight = vk::CreateObject("Highlight", item);
    Place(highlight, {0.5f, 0.5f}, {200, 140}, {0, 0});
    Rounded(highlight, {200, 140}, 36, vk::Color(kAccent.r, kAccent.g, kAccent.b, 0.14f))->raycastTarget = false;
    highlight->SetActive(false);
    auto* icon = vk::CreateObject("Icon", item);
    Place(icon, {0.5f, 0.5f}, {72, 72}, {0, 20});
    auto* label = Localize(Label(item, "Label", caption, kSmall, kMuted, vk::FontStyle::Bold), key);
    Place(label->gameObject(), {0.5f, 0.5f}, {kItemWidth, 40}, {0, -44});
    auto* button = item->AddComponent<vk::Button>();
    button->targetGraphic = hit;
    item->AddComponent<InteractionEffect>();
    return item;
}

// A record: the song list's mark, as on the list's header.
void Disc(vk::GameObject* icon, vk::Color color) {
    auto* disc = Shape(icon, "Disc", vk::ProceduralArt::Circle(64), {64, 64}, color, {0.5f, 0.5f}, {0, 0});
    Shape(disc->gameObject(), "Label", vk::ProceduralArt::Circle(22), {22, 22}, kCard, {0.5f, 0.5f}, {0, 0});
}

// The look of an item (prefix: its path and a slash, or empty), unselected then selected.
void Looks(vs::VisualStateBuilder& b, const std::string& prefix, const std::vector<std::string>& glyphs) {
    b.Member(prefix + "Highlight", "GameObject", "m_IsActive", {false, true});
    for (const std::string& glyph : glyphs) b.Member(prefix + "Icon/" + glyph, "Image", "m_Color", {kMuted, kAccent});
    b.Member(prefix + "Label", "Text", "m_Color", {kMuted, kAccentDeep});
}

vk::GameObject* BuildBottomBar(vk::GameObject* canvas, MenuScreen* screen) {
    auto* bar = vk::CreateObject("MenuBottom", canvas);
    auto* rect = vk::RectTransform::Ensure(bar);
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    rect->SetSizeDelta({0, kBottomBarHeight});
    rect->SetAnchoredPosition({0, 0});
    // A card with a hairline on top; it takes the taps that miss a button.
    Rounded(bar, {1080, kBottomBarHeight}, 0, kCard);
    auto* rule = vk::CreateObject("Rule", bar);
    auto* ruleRect = vk::RectTransform::Ensure(rule);
    ruleRect->SetAnchors({0, 1}, {1, 1});
    ruleRect->SetSizeDelta({0, 3});
    ruleRect->SetAnchoredPosition({0, -1.5f});
    rule->AddComponent<vk::Image>()->color = kDivider;

    auto* menu = bar->AddComponent<MenuBottom>();
    screen->menuBot = menu;

    auto* songs = Item(bar, "SonglistButton", "Songs", "92", 0);
    Disc(songs->FindChild("Icon"), kMuted);
    songs->GetComponent<vk::Button>()->onClick.Join(menu, &MenuBottom::OnSonglistTap);

    auto* board = Item(bar, "LeaderboardButton", "Ranking", "80", 1);
    Podium(board->FindChild("Icon"), 60, kMuted, {0.5f, 0.5f}, {0, 0});
    board->GetComponent<vk::Button>()->onClick.Join(menu, &MenuBottom::OnLeaderboardClicked);

    auto* challenge = Item(bar, "ChallengeButton", "Challenge", "93", 2);
    Shape(challenge->FindChild("Icon"), "Crown", vk::ProceduralArt::Crown(68, 56), {68, 56}, kMuted, {0.5f, 0.5f},
          {0, 0});
    challenge->GetComponent<vk::Button>()->onClick.Join(menu, &MenuBottom::OnChallengeTap);

    auto* setting = Item(bar, "SettingButton", "Settings", "94", 3);
    Icon(setting->FindChild("Icon"), "Gear", vk::ShapeKind::Gear, 64, kMuted, {0.5f, 0.5f}, {0, 0});
    setting->GetComponent<vk::Button>()->onClick.Join(screen, &MenuScreen::OnSettingClicked);

    // The song list's button lights on its screen. The bar shows on the song
    // list and the leaderboards only, so the other look of the pair, kept on
    // the bar, marks the leaderboards' button.
    {
        vs::VisualStateBuilder b(songs);
        b.States({"off", "on"});
        Looks(b, "", {"Disc"});
        menu->songlistVS = b.Build();
    }
    {
        vs::VisualStateBuilder b(bar);
        b.States({"off", "on"});
        Looks(b, "LeaderboardButton/", {"Podium/Step0", "Podium/Step1", "Podium/Step2"});
        menu->challengeVS = b.Build();
    }
    return bar;
}

}  // namespace

vk::GameObject* BuildMenuLayer(bool developerPanel) {
    auto* canvas = vk::CreateObject("MenuCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>()->sortingOrder = 10;
    auto* screen = canvas->AddComponent<MenuScreen>();
    BuildBottomBar(canvas, screen);
    BuildDeveloperPanel(developerPanel);
    return canvas;
}

}  // namespace scenes
