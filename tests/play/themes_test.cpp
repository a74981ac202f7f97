/*
 * Checks how a theme is chosen, built and shown. ThemeSetting turns a name, given directly or
 * taken from the hub's current song, into a child object with tile templates, and falls back to
 * the default when the name will not do. While enabled, the theme reacts to star levels raised on
 * the static OnStarChange event; tests run a frame between loading and raising. OnStarChange,
 * GameServices::instance and the display size are shared by all tests in the process. Two small
 * components, one turning and one scaling, are tested on bare objects.
 */
#include "play/themes.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "board_fixture.hpp"
#include "core/game_services.hpp"
#include "play/rotator.hpp"
#include "play/scale_2d_object.hpp"

namespace {

class ThemesTest : public BoardFixture {
  protected:
    ThemesTest() {
        auto* go = vk::CreateObject("ThemeSetting", camGo);
        setting = go->AddComponent<ThemeSetting>();
        scenes::ConfigureThemeSetting(*setting);
    }
    ThemeSetting* setting = nullptr;
};

TEST_F(ThemesTest, LoadsTheNamedBuiltInThemeAsAChild) {
    setting->LoadTheme("Rain");
    GamePlayThemes* theme = setting->currentTheme.get();
    ASSERT_NE(theme, nullptr);
    EXPECT_NE(dynamic_cast<RainTheme*>(theme), nullptr);
    EXPECT_EQ(theme->gameObject()->parent(), setting->gameObject());
    EXPECT_EQ(theme->gameObject()->name, "Rain");
    EXPECT_EQ(theme->transform().localPosition, vk::Vec3::zero());
    EXPECT_EQ(theme->transform().localScale, vk::Vec3::one());
    EXPECT_FALSE(log.Contains("Can't load theme"));
    // One template of each kind, never drawn or touched.
    ASSERT_EQ(theme->tileDatas.size(), 4u);
    for (auto& t : theme->tileDatas) EXPECT_FALSE(t->gameObject()->activeInHierarchy());
}

TEST_F(ThemesTest, UnknownNamesFallBackToTheDefaultWithAWarning) {
    struct Case {
        const char* name;
        bool warned;
    };
    // Names are compared whole and with case against the built-in list, so "rain" is refused, and
    // so is "Rain/../Normal", though as a path it would end at a real theme.
    const Case cases[] = {
        {"Normal", false},        {"Snow", true},        {"../Rain", true},
        {"Rain/../Normal", true}, {"/etc/passwd", true}, {"rain", true},
    };
    for (const Case& c : cases) {
        log.Clear();
        setting->LoadTheme(c.name);
        GamePlayThemes* theme = setting->currentTheme.get();
        ASSERT_NE(theme, nullptr) << c.name;
        EXPECT_NE(dynamic_cast<NormalTheme*>(theme), nullptr) << c.name;
        // Named as asked, also when the default stands in.
        EXPECT_EQ(theme->gameObject()->name, c.name);
        EXPECT_EQ(log.Contains(std::string("WARN Can't load theme : ") + c.name), c.warned) << c.name;
        EXPECT_FALSE(log.Contains("ERROR")) << c.name;
        vk::DestroyImmediate(theme->gameObject());
    }
}

TEST_F(ThemesTest, BuiltInNameWithoutATemplateUsesTheDefaultTemplate) {
    // The warning is about the list, not the template: a listed name with no template takes the
    // default one silently.
    setting->builtInThemes.push_back("Autumn");
    setting->LoadTheme("Autumn");
    ASSERT_TRUE(setting->currentTheme);
    EXPECT_NE(dynamic_cast<NormalTheme*>(setting->currentTheme.get()), nullptr);
    EXPECT_EQ(setting->currentTheme->gameObject()->name, "Autumn");
    EXPECT_FALSE(log.Contains("Can't load theme"));
}

TEST_F(ThemesTest, MissingDefaultLeavesNoThemeAndSaysSo) {
    setting->defaultThemeName = "Gone";
    // Listing "Gone" gets it past the name check, so the failure comes from the template, of the
    // theme and of the default alike, and is logged as an error.
    setting->builtInThemes = {"Gone"};
    setting->LoadTheme("Gone");
    EXPECT_FALSE(setting->currentTheme);
    EXPECT_TRUE(log.Contains("ERROR Can't load theme : Themes/Gone"));
}

TEST_F(ThemesTest, SongThemeComesFromTheHubWhenThereIsOne) {
    // Without the hub: the default.
    setting->OnInitTheme();
    ASSERT_TRUE(setting->currentTheme);
    EXPECT_EQ(setting->currentTheme->gameObject()->name, "Normal");

    auto* hub = vk::CreateObject("GameServices")->AddComponent<GameServices>();
    // The hub is reached through a static pointer, which is cleared at the end so that later tests
    // do not find this test's hub.
    GameServices::instance = hub;
    struct Case {
        const char* theme;
        const char* name;
        bool rain;
    };
    // An empty theme name counts as no choice and gives "Normal", while "Snow" keeps its name on
    // the object but has the normal theme behind it.
    const Case cases[] = {{"", "Normal", false}, {"Rain", "Rain", true}, {"Snow", "Snow", false}};
    for (const Case& c : cases) {
        hub->sessionData.song = std::make_shared<SongDataModel>();
        hub->sessionData.song->theme = c.theme;
        setting->OnInitTheme();
        ASSERT_TRUE(setting->currentTheme) << c.theme;
        EXPECT_EQ(setting->currentTheme->gameObject()->name, c.name);
        EXPECT_EQ(dynamic_cast<RainTheme*>(setting->currentTheme.get()) != nullptr, c.rain) << c.theme;
    }
    hub->sessionData.song = nullptr;
    setting->OnInitTheme();
    EXPECT_EQ(setting->currentTheme->gameObject()->name, "Normal");
    GameServices::instance = nullptr;
}

TEST_F(ThemesTest, GetTileDataFindsOnlyItsOwnKind) {
    setting->LoadTheme("Normal");
    GamePlayThemes* theme = setting->currentTheme.get();
    auto* shortT = theme->GetTileData<TileShort>();
    auto* longT = theme->GetTileData<TileLong>();
    ASSERT_TRUE(shortT && longT && theme->GetTileData<TileStart>() && theme->GetTileData<TileWrong>());
    EXPECT_NE(static_cast<TileData*>(shortT), static_cast<TileData*>(longT));
    theme->tileDatas.erase(theme->tileDatas.begin());  // the short one
    EXPECT_EQ(theme->GetTileData<TileShort>(), nullptr);
    EXPECT_EQ(theme->GetTileData<TileLong>(), longT);
}

// The normal theme: bg2 (sorting order 1) lies over bg1 (0).
class NormalThemeTest : public ThemesTest {
  protected:
    NormalThemeTest() {
        setting->LoadTheme("Normal");
        theme = dynamic_cast<NormalTheme*>(setting->currentTheme.get());
        Frame();
    }
    void Star(int level) { GUIStartInGame::OnStarChange.Raise(level); }
    bool Shown(const vk::Ref<vk::SpriteRenderer>& r) const { return r->gameObject()->activeSelf(); }
    NormalTheme* theme = nullptr;
};

// Both changes move the alpha of the upper image alone. The star's picture goes on it and it fades
// in over the lower one; the crown's picture goes on the lower one, which is uncovered as the
// upper fades out. activeBackground names the image that takes the next picture.
TEST_F(NormalThemeTest, StarFadesTheUpperImageInThenCrownUncoversTheLower) {
    ASSERT_NE(theme, nullptr);
    ASSERT_GT(theme->bg2->sortingOrder, 0);
    ASSERT_LE(theme->bg1->sortingOrder, 0);
    EXPECT_EQ(theme->activeBackground.get(), theme->bg2.get());
    EXPECT_FLOAT_EQ(theme->bg2->alpha(), 0);

    Star(1);
    EXPECT_EQ(theme->bg2->sprite, theme->star1);
    EXPECT_TRUE(theme->effectStar1->activeSelf());
    EXPECT_TRUE(Shown(theme->bg2));
    Frame();
    Frames(105);  // 1.75 s
    EXPECT_NEAR(theme->bg2->alpha(), 0.5f, 0.02f);
    EXPECT_EQ(theme->activeBackground.get(), theme->bg2.get());
    // The fade takes 3.5 s, or 210 frames. The first 106 frames are about half of it, and these
    // bring the total to 212, just past the end.
    Frames(106);
    EXPECT_FLOAT_EQ(theme->bg2->alpha(), 1);
    // Swapped: the covered image waits, hidden, for the next picture.
    EXPECT_EQ(theme->activeBackground.get(), theme->bg1.get());
    EXPECT_FALSE(Shown(theme->bg1));

    Star(4);
    EXPECT_EQ(theme->bg1->sprite, theme->crow1);
    EXPECT_TRUE(Shown(theme->bg1));
    EXPECT_TRUE(theme->effectCrown1->activeSelf());
    Frame();
    Frames(105);
    EXPECT_NEAR(theme->bg2->alpha(), 0.5f, 0.02f);
    Frames(106);
    EXPECT_FLOAT_EQ(theme->bg2->alpha(), 0);
    EXPECT_EQ(theme->activeBackground.get(), theme->bg2.get());
    EXPECT_FALSE(Shown(theme->bg2));
    EXPECT_TRUE(Shown(theme->bg1));
    EXPECT_FLOAT_EQ(theme->bg1->alpha(), 1);
    EXPECT_TRUE(theme->effectStar1->activeSelf());
}

TEST_F(NormalThemeTest, CrownSoonAfterTheStarLeavesTheCrownShowing) {
    Star(1);
    Frames(60);  // 1 s into the star's fade
    Star(4);
    // Six seconds leave room for what is left of the star's fade, 2.5 s, and a whole one of 3.5 s
    // after it.
    Frames(6 * 60);
    // Exactly one background remains, fully shown, with the crown's picture.
    int shown = 0;
    vk::SpriteRenderer* visible = nullptr;
    for (auto* bg : {theme->bg1.get(), theme->bg2.get()})
        if (bg->gameObject()->activeSelf() && bg->alpha() > 0) {
            ++shown;
            visible = bg;
        }
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(visible->sprite, theme->crow1);
    EXPECT_FLOAT_EQ(visible->alpha(), 1);
    EXPECT_TRUE(theme->effectCrown1->activeSelf());
}

TEST_F(ThemesTest, OtherLevelsChangeNothingInEitherTheme) {
    for (const char* name : {"Normal", "Rain"}) {
        setting->LoadTheme(name);
        Frame();
        auto* root = setting->currentTheme->gameObject();
        std::vector<vk::GameObject*> all;
        std::vector<bool> before;
        // A std::function, so that the lambda can call itself. It records hidden objects too, so
        // one wrongly switched on is noticed.
        std::function<void(vk::GameObject*)> walk = [&](vk::GameObject* g) {
            all.push_back(g);
            before.push_back(g->activeSelf());
            for (auto& c : g->children()) walk(c.get());
        };
        walk(root);
        std::vector<float> alphas;
        for (auto* r : root->GetComponentsInChildren<vk::SpriteRenderer>(true)) alphas.push_back(r->alpha());
        for (int level : {2, 3, 5, 6}) GUIStartInGame::OnStarChange.Raise(level);
        // 300 frames are 5 s, longer than a full 3.5 s fade, so a fade begun by mistake would show
        // in the alphas.
        Frames(300);
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->activeSelf(), before[i]) << name << " " << all[i]->name;
        std::size_t i = 0;
        for (auto* r : root->GetComponentsInChildren<vk::SpriteRenderer>(true))
            EXPECT_FLOAT_EQ(r->alpha(), alphas[i++]) << name;
        // Destroyed before the next theme loads, or it would still listen to the levels raised for
        // that one.
        vk::DestroyImmediate(root);
    }
}

TEST_F(ThemesTest, RainSwitchesItsEffectsOnAtTheFirstStarAndCrown) {
    setting->LoadTheme("Rain");
    auto* rain = dynamic_cast<RainTheme*>(setting->currentTheme.get());
    ASSERT_TRUE(rain && rain->effectStar1 && rain->effectCrown1);
    Frame();
    EXPECT_FALSE(rain->effectStar1->activeSelf());
    GUIStartInGame::OnStarChange.Raise(1);
    EXPECT_TRUE(rain->effectStar1->activeSelf());
    EXPECT_FALSE(rain->effectCrown1->activeSelf());
    GUIStartInGame::OnStarChange.Raise(4);
    EXPECT_TRUE(rain->effectCrown1->activeSelf());
    // Absent effects are skipped.
    rain->effectStar1 = nullptr;
    GUIStartInGame::OnStarChange.Raise(1);
}

TEST_F(ThemesTest, ThemeListensOnlyWhileEnabled) {
    setting->LoadTheme("Rain");
    auto* rain = dynamic_cast<RainTheme*>(setting->currentTheme.get());
    Frame();
    EXPECT_EQ(GUIStartInGame::OnStarChange.Count(), 1u);
    // Switching the object off takes its handler off the event, so a star raised meanwhile does
    // not reach it; switching it on joins it again.
    rain->gameObject()->SetActive(false);
    EXPECT_EQ(GUIStartInGame::OnStarChange.Count(), 0u);
    GUIStartInGame::OnStarChange.Raise(1);
    EXPECT_FALSE(rain->effectStar1->activeSelf());
    rain->gameObject()->SetActive(true);
    GUIStartInGame::OnStarChange.Raise(1);
    EXPECT_TRUE(rain->effectStar1->activeSelf());
}

TEST_F(ThemesTest, RotatorTurnsAtItsSpeed) {
    struct Case {
        float speed;
        float after1s;
    };
    const Case cases[] = {{90, 90}, {-45, -45}, {0, 0}};
    for (const Case& c : cases) {
        auto* go = vk::CreateObject("Spinner");
        go->transform.localEulerAngles = {0, 0, 10};
        go->AddComponent<Rotator>()->speed = c.speed;
        Frame(0);
        Frames(4, 0.25);
        // Starting at 10 shows that the turn is added to the angle already there. The angle is not
        // wrapped either: at -45 degrees a second the test expects -35, not 325.
        EXPECT_NEAR(go->transform.localEulerAngles.z, 10 + c.after1s, 1e-3) << c.speed;
        vk::DestroyImmediate(go);
    }
}

TEST_F(ThemesTest, Scale2DObjectFitsTheScreenShapeOnce) {
    vk::Display::SetSize(1080, 1920);
    auto* go = vk::CreateObject("Decor");
    go->transform.localScale = {2, 2, 2};
    go->AddComponent<Scale2DObject>();
    Frame();
    // The factor is the screen's width over height divided by a fixed ratio: 0.5625 / 0.4864865 =
    // 1.15625, so 2 becomes about 2.3125. It multiplies the scale the object already had, on all
    // three axes.
    const float f = (1080.f / 1920.f) / 0.4864865f;
    EXPECT_NEAR(f, 1.156f, 1e-3);
    EXPECT_FLOAT_EQ(go->transform.localScale.x, 2 * f);
    EXPECT_FLOAT_EQ(go->transform.localScale.z, 2 * f);
    // A new screen shape after the first frame changes nothing. Worked out again, the factor would
    // be 0.45 / 0.4864865, or about 0.925.
    vk::Display::SetSize(540, 1200);
    Frames(3);
    EXPECT_FLOAT_EQ(go->transform.localScale.y, 2 * f);
    vk::Display::SetSize(540, 960);
}

}  // namespace
