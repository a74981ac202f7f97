/*
 * Exercises the tab-separated text table, its lookup with fallbacks, the filling of numbered
 * placeholders and the label component that shows a translated text. Init reads a table, picks the
 * language and raises the change event; labels with checkChange set listen for it and look their
 * key up again. The table and the event are static, so the fixture resets Localization around each
 * test, and listeners joined by hand leave before their captured counters go away.
 */
#include "core/localization.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace {

class LocalizationTest : public vktest::EngineTest {
protected:
    LocalizationTest() { Localization::Reset(); }
    ~LocalizationTest() override { Localization::Reset(); }

    // A label following KEY through language changes, made active in one batch.
    static std::pair<vk::GameObject*, vk::Text*> Follower(const char* key) {
        // Activation waits until the function returns, so the label wakes with its key and
        // checkChange already set.
        vk::ActivationBatch batch;
        vk::GameObject* go = vk::CreateObject("label");
        auto* text = go->AddComponent<vk::Text>();
        auto* loc = go->AddComponent<LocalizedText>();
        loc->key = key;
        loc->checkChange = true;
        return {go, text};
    }
};

TEST_F(LocalizationTest, GetFallsBackThroughLanguageFirstLanguageAndDefault) {
    EXPECT_EQ(Localization::Get("17", "BEST: {0}"), "BEST: {0}");  // before any Init
    int raised = 0;
    auto token = Localization::OnLanguageChanged.Join([&] { ++raised; });
    // The first column holds keys and each further one a language. Rows end in CRLF, and <br>
    // stands for a line break inside a cell.
    const std::string table =
        "key\tEnglish\tFrench\r\n"
        "17\tBEST: {0}\tMEILLEUR : {0}\r\n"
        "hi\tHello<br>there\t\r\n"
        "none\t\t\r\n";
    // The table has no such language, so the first one, English, is used and Init still succeeds.
    ASSERT_TRUE(Localization::Init(table, "Klingon"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Localization::currentLanguage, "English");
    EXPECT_EQ(Localization::Get("hi", "d"), "Hello\nthere");
    Localization::Clear();
    ASSERT_TRUE(Localization::Init(table, "French"));
    EXPECT_EQ(Localization::Get("17", "d"), "MEILLEUR : {0}");
    EXPECT_EQ(Localization::Get("hi", "d"), "Hello\nthere");  // empty French cell: the English text
    EXPECT_EQ(Localization::Get("none", "d"), "");            // both empty: empty, not the default
    EXPECT_EQ(Localization::Get("missing", "d"), "d");
    Localization::OnLanguageChanged.Leave(token);
}

TEST_F(LocalizationTest, AShortRowShiftsLaterKeysAsThePositionalTableDoes) {
    // The short row adds a key but no text. The keys are a, only, b, c and the texts A, B, C, so
    // "only" gets B, "b" gets C, and "c" has no text and returns the default.
    ASSERT_TRUE(Localization::Init("key\tEnglish\na\tA\nonly\nb\tB\nc\tC\n", ""));
    EXPECT_EQ(Localization::Get("a", "d"), "A");
    EXPECT_EQ(Localization::Get("only", "d"), "B");
    EXPECT_EQ(Localization::Get("b", "d"), "C");
    EXPECT_EQ(Localization::Get("c", "d"), "d");
}

TEST_F(LocalizationTest, InitEdgeCases) {
    EXPECT_FALSE(Localization::Init("", "English"));
    EXPECT_FALSE(Localization::Init(nullptr, "English"));
    EXPECT_FALSE(Localization::Init("key\n17\tx\n", "English"));  // no language: nothing raised
    EXPECT_FALSE(Localization::isInited);
    int raised = 0;
    auto token = Localization::OnLanguageChanged.Join([&] { ++raised; });
    // Empty and repeated language names in the header are dropped, leaving two. A table without
    // rows still counts as loaded.
    EXPECT_TRUE(Localization::Init("key\tEnglish\tEnglish\t\tFrench", ""));  // header only
    EXPECT_EQ(Localization::languages, (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Localization::Get("17", "BEST: {0}"), "BEST: {0}");
    // Set directly, past the choice Init makes, to reach a lookup in a language the dictionary
    // doesn't hold. It returns the default and logs the name.
    Localization::currentLanguage = "German";
    EXPECT_EQ(Localization::Get("17", "x"), "x");
    EXPECT_TRUE(log.Contains("[Editor] languageDictionary cannot find currentLanguage: German"));
    Localization::OnLanguageChanged.Leave(token);
}

TEST(FormatTextTest, FillsPlaceholdersAndNeverThrows) {
    // A hole is filled when its number has an argument; otherwise it stays as written. With one
    // argument, "{0} {1}" keeps {1}. The 20-digit number doesn't fit a 64-bit integer and must be
    // left as text too.
    struct Case {
        const char* templ;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {"BEST: {0}", {"120"}, "BEST: 120"},
        {"{1} and {0}", {"a", "b"}, "b and a"},
        {"{0} {1}", {"only"}, "only {1}"},
        {"no holes", {"x", "y"}, "no holes"},
        {"{} {x} {", {"a"}, "{} {x} {"},
        {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.templ, c.args), c.out) << c.templ;
}

TEST_F(LocalizationTest, ComponentsFollowTheTableOnlyWithCheckChange) {
    Localization::Init("key\tEnglish\n17\tBEST\n", "");
    auto make = [](bool follow) {
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("label");
        auto* text = go->AddComponent<vk::Text>();
        auto* loc = go->AddComponent<LocalizedText>();
        loc->key = "17";
        // Differs from the table's text, so seeing "BEST" proves the label was filled by lookup
        // and not from its default.
        loc->defaultText = "BEST: {0}";
        loc->checkChange = follow;
        return text;
    };
    vk::Text* follows = make(true);
    vk::Text* stays = make(false);
    EXPECT_EQ(follows->text, "BEST");
    EXPECT_EQ(stays->text, "BEST");
    Localization::Clear();
    Localization::Init("key\tEnglish\n17\tTOP\n", "");
    EXPECT_EQ(follows->text, "TOP");
    EXPECT_EQ(stays->text, "BEST");
    // A label without checkChange misses the event but looks its key up again when it is enabled.
    stays->gameObject()->SetActive(false);
    stays->gameObject()->SetActive(true);
    EXPECT_EQ(stays->text, "TOP");
    // A destroyed follower is not called.
    vk::DestroyImmediate(follows->gameObject());
    // Raises the event once more. Had the destroyed label stayed joined, this would call into a
    // dead component.
    Localization::Clear();
    EXPECT_TRUE(Localization::Init("key\tEnglish\n17\tNEW\n", ""));
}

TEST_F(LocalizationTest, AFollowerOutlivingItsTextIsSafeAndFindsANewOne) {
    Localization::Init("key\tEnglish\n17\tBEST\n", "");
    auto [go, text] = Follower("17");
    EXPECT_EQ(text->text, "BEST");
    // Removes the Text alone; the LocalizedText stays on the object and goes on listening with
    // nothing to write to.
    vk::DestroyImmediate(text);
    Localization::Clear();
    EXPECT_TRUE(Localization::Init("key\tEnglish\n17\tTOP\n", ""));  // reaches the follower
    // The follower must look for a Text again on the next change, since the one it first wrote to
    // is gone.
    auto* again = go->AddComponent<vk::Text>();
    Localization::Clear();
    EXPECT_TRUE(Localization::Init("key\tEnglish\n17\tNEW\n", ""));
    EXPECT_EQ(again->text, "NEW");
    vk::DestroyImmediate(go);
}

TEST_F(LocalizationTest, AFollowerShownAndHiddenStaysOneListenerAndCatchesUpWhenShown) {
    Localization::Init("key\tEnglish\n17\tBEST\n", "");
    // Compared against a starting count, so the test doesn't depend on the event having no other
    // listeners.
    std::size_t before = Localization::OnLanguageChanged.Count();
    auto [go, text] = Follower("17");
    // A recycled row's label is hidden and shown as rows are rebound.
    for (int k = 0; k < 5; ++k) {
        go->SetActive(false);
        go->SetActive(true);
    }
    // Joining on each show without leaving or checking would have added a listener per round.
    EXPECT_EQ(Localization::OnLanguageChanged.Count(), before + 1);
    go->SetActive(false);
    Localization::Clear();
    Localization::Init("key\tEnglish\n17\tTOP\n", "");
    EXPECT_EQ(text->text, "BEST");  // hidden: left alone
    // The change raised while the label was hidden is picked up here by a fresh lookup, not by a
    // replayed event.
    go->SetActive(true);
    EXPECT_EQ(text->text, "TOP");
    Localization::Clear();
    Localization::Init("key\tEnglish\n17\tNEW\n", "");
    EXPECT_EQ(text->text, "NEW");
    vk::DestroyImmediate(go);
    // Destroying the object takes its listener off the event.
    EXPECT_EQ(Localization::OnLanguageChanged.Count(), before);
}

}  // namespace
