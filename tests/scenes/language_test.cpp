// The whole game under a French and an English system locale: the song
// list's texts follow the language the locale names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "core/localization.hpp"
#include "game_fixture.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/text.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/services/backend_host.hpp"
#include "services/location_service.hpp"
#include "ui/challenge_screen.hpp"
#include "ui/fit_text.hpp"
#include "support/screenshot.hpp"
#include "support/test_support.hpp"

namespace {

// Only LANG set for the test; the old values back afterwards.
class Locale {
  public:
    explicit Locale(const char* lang) {
        for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            // The value is copied into a std::string before the unset, because the pointer from
            // getenv need not stay valid once the environment changes. A variable that was not set
            // gets no entry in saved_, which is how the destructor tells "absent" from "set but
            // empty".
            if (const char* v = std::getenv(n)) saved_[n] = v;
            unsetenv(n);
        }
        // This has to come after the loop, which clears LANG along with the others. With LANGUAGE,
        // LC_ALL and LC_MESSAGES gone, nothing that normally outranks LANG can hide it.
        setenv("LANG", lang, 1);
    }
    ~Locale() {
        for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            // Unsetting first covers the variables that were absent before the test: they have no
            // saved value and must end up absent again, LANG included.
            unsetenv(n);
            if (auto it = saved_.find(n); it != saved_.end()) setenv(n, it->second.c_str(), 1);
        }
    }

  private:
    std::map<std::string, std::string> saved_;
};

// Collects the whole strings on active objects only, so a hidden panel's wording does not count.
// Equal texts collapse into one entry, such as the same word on many rows. Without the canvas the
// set is empty, and a check for an expected text then fails instead of crashing.
std::set<std::string> SonglistTexts() {
    std::set<std::string> texts;
    if (auto* canvas = vk::GameObject::Find("SonglistCanvas"))
        for (auto* t : canvas->GetComponentsInChildren<vk::Text>())
            if (t->gameObject()->activeInHierarchy()) texts.insert(t->text);
    return texts;
}

class LanguageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { scenes::RegisterAll(); }
    void SetUp() override {
        // The skip returns from here at once, so the audio and the offline option stay as they
        // were. TearDown still runs after a skip.
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        vk::AppOptions::Get().offline = true;
    }
    // The options outlive the fixture, so the flag is put back for whichever test runs next in
    // this process.
    void TearDown() override { vk::AppOptions::Get().offline = false; }
    vktest::TempDir dir;
    vktest::LogCapture log;
};

TEST_F(LanguageTest, TheSongListSpeaksTheLanguageOfTheSystemLocale) {
    {
        // A start on an empty folder leads to the tutorial, and later starts on the same folder
        // reach the song list. The block ends this game, and with it the engine, before the next
        // one is built.
        gametest::Game first(dir.path());  // the tutorial
        ASSERT_TRUE(first.WaitFor(SceneConstant::GAMEPLAY));
    }
    struct Case {
        const char* lang;
        const char* language;
        std::set<std::string> shown;
        std::set<std::string> notShown;
        const char* shot;
    };
    // Both cases share one data folder, French first. The English case therefore also shows that
    // the language follows the locale at each start and does not stick from the run before.
    const Case cases[] = {
        {"fr_FR.UTF-8", "French", {"Jouer", "Touchez un morceau", "Nouveautés"}, {"Play", "Tap a song to play it"},
         "songlist_french.png"},
        {"C.UTF-8", "English", {"Play", "Tap a song to play it", "New songs"}, {"Jouer", "Touchez un morceau"},
         "songlist_english.png"},
    };
    for (const auto& c : cases) {
        // Declared ahead of the game, so LANG is already set when the game starts and is restored
        // only after the game has been destroyed.
        Locale locale(c.lang);
        // Drops the lines of the previous start, so the language line looked for below can only
        // come from this one.
        log.Clear();
        gametest::Game game(dir.path());
        ASSERT_TRUE(game.WaitFor(SceneConstant::SONGLIST)) << c.lang;
        EXPECT_TRUE(log.Contains(std::string("Init Localization: ") + c.language)) << c.lang;
        EXPECT_FALSE(log.Contains("LocationService is not available"));
        EXPECT_EQ(LocationService::Language(), c.language);
        EXPECT_EQ(Localization::currentLanguage, c.language);
        auto texts = SonglistTexts();
        for (const auto& t : c.shown) EXPECT_TRUE(texts.count(t)) << c.lang << ": " << t;
        for (const auto& t : c.notShown) EXPECT_FALSE(texts.count(t)) << c.lang << ": " << t;

        game.renderer->RenderFrame();
        vktest::Shot shot(*game.renderer, c.shot);
        ASSERT_TRUE(shot.ok());
        // The area is 480 by 520, or 249,600 pixels, so roughly a quarter of it must have the row
        // colour.
        EXPECT_GT(shot.Count(30, 440, 510, 960, 0xFFFDF8), 60000) << c.shot;  // the song rows
        EXPECT_GT(shot.Count(396, 440, 506, 960, 0x3F8BF4), 2000) << c.shot;  // their play buttons
        EXPECT_GT(shot.Count(396, 440, 506, 960, 0xFFFFFF, 30), 200) << c.shot;  // and the buttons' words
        // Every word on the buttons keeps to its box.
        if (auto* canvas = vk::GameObject::Find("SonglistCanvas"))
            for (auto* fit : canvas->GetComponentsInChildren<FitText>()) {
                if (!fit->target || !fit->gameObject()->activeInHierarchy()) continue;
                // The half unit leaves room for rounding: a box 80 wide accepts text up to 80.5.
                EXPECT_LE(fit->target->preferredWidth(), vk::RectTransform::Of(fit->gameObject())->rect().width + 0.5f)
                    << c.lang << ": " << fit->target->text;
            }
    }
}

TEST_F(LanguageTest, TheChallengeScreenInFrenchKeepsItsTextsInTheirBoxes) {
    Locale locale("fr_FR.UTF-8");
    vk::BackendHost::Stop();  // the embedded server on this test's data folder
    {
        // The inner block destroys the game before the back end is stopped at the end of the test.
        gametest::Game game(dir.path());
        // The screen change below needs start-up to be over. This folder is new, so the game
        // normally stands in the tutorial at this point.
        game.Started();
        ScreenTransition::Instance->ChangeScreen(SceneConstant::CHALLENGE);
        ASSERT_TRUE(game.WaitFor(SceneConstant::CHALLENGE));
        auto* canvas = vk::GameObject::Find("ChallengeCanvas");
        ASSERT_NE(canvas, nullptr);
        auto* screen = canvas->GetComponent<ChallengeScreen>();
        // Being on top does not mean the screen is filled in. The button's appearance is the sign
        // waited for, up to 2000 frames, before any text is read.
        ASSERT_TRUE(game.Until([&] { return screen->btnChallenge->activeInHierarchy(); }));
        auto* title = canvas->FindChild("Title")->GetComponent<vk::Text>();
        EXPECT_EQ(title->text, "Défi du jour");
        EXPECT_EQ(screen->me->nameTxt->text, "Jouez le morceau du jour pour participer");
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // song's name after the prefix is left open.
        EXPECT_EQ(screen->songTxt->text.rfind("MORCEAU : ", 0), 0u) << screen->songTxt->text;
        EXPECT_LE(screen->me->nameTxt->preferredWidth(),
                  vk::RectTransform::Of(screen->me->nameTxt->gameObject())->rect().width + 0.5f);
        game.renderer->RenderFrame();
        vktest::Shot shot(*game.renderer, "challenge_french.png");
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.Count(40, 205, 500, 275, 0x3F8BF4), 15000);   // the player's own card
        EXPECT_GT(shot.Count(40, 220, 500, 260, 0xFFFFFF, 30), 800);  // with its words
        EXPECT_GT(shot.Count(100, 850, 440, 920, 0x3F8BF4), 10000);  // the challenge button
        EXPECT_GT(shot.Count(60, 520, 480, 580, 0x7A8CA9, 40), 500);  // no entry yet: said so
        auto* said = canvas->FindChild("Empty/Label")->GetComponent<vk::Text>();
        EXPECT_EQ(said->text, "Personne n'a encore joué aujourd'hui. À vous !");
        EXPECT_LE(said->preferredWidth(), vk::RectTransform::Of(said->gameObject())->rect().width + 0.5f);
    }
    // Stopped while the fixture's folder object still exists, since members such as dir are
    // destroyed only after the test body.
    vk::BackendHost::Stop();
}

}  // namespace
