// The built-in texts a fresh, offline start reads: the localization table,
// the remote configuration and the configuration service's document.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/localization.hpp"
#include "core/remote_config.hpp"
#include "core/song_catalogue.hpp"
#include "platform/data/resources.hpp"
#include "platform/services/remote_config.hpp"

namespace {

// Localization keeps its table in static members, so Reset runs on both sides of a test. Without
// the first call a table left by an earlier test could answer a lookup, and without the second
// this test's table would reach the next one.
class BuiltinLocalization : public ::testing::Test {
  protected:
    void SetUp() override { Localization::Reset(); }
    void TearDown() override { Localization::Reset(); }
};

TEST_F(BuiltinLocalization, EveryKeyTheGameAsksForHasEnglishAndFrench) {
    auto text = vk::LoadResourceText("Configs/localization");
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(Localization::Init(*text, "English"));
    EXPECT_EQ(Localization::languages, (std::vector<std::string>{"English", "French"}));
    // A repeated key or a short row shifts every later text, so each row must be whole.
    std::set<std::string> seen;
    // insert(...).second is false when the key is already in the set, so a repeated key fails here
    // and is named in the message.
    for (auto& key : Localization::keys) EXPECT_TRUE(seen.insert(key).second) << key;
    // Keys and texts are matched by position, so a column shorter or longer than the key list
    // would pair keys with the wrong texts.
    for (auto& [language, texts] : Localization::languageDictionary)
        EXPECT_EQ(texts.size(), Localization::keys.size()) << language;

    // A marker no real text uses. It tells a key that is absent, where Get hands back the default,
    // from a key whose text is empty.
    const char* kMissing = "<missing>";
    std::map<std::string, std::string> english;
    for (const char* key : {"17", "19", "24", "25", "26", "30", "31", "32", "33"}) {
        english[key] = Localization::Get(key, kMissing);
        EXPECT_NE(english[key], kMissing) << key;
        EXPECT_FALSE(english[key].empty()) << key;
    }
    EXPECT_EQ(english["17"], "BEST: {0}");
    EXPECT_EQ(english["19"], "SONG: {0}");
    EXPECT_EQ(english["26"], "Let's watch a short video\nto earn {0} diamonds for free!");

    // The same text is read again with French as the wanted language. The English texts stay in
    // the local map for the comparisons below.
    ASSERT_TRUE(Localization::Init(*text, "French"));
    EXPECT_EQ(Localization::currentLanguage, "French");
    const auto& french = Localization::languageDictionary["French"];
    for (auto& [key, en] : english) {
        // The position in keys is also the position in the language's column. A key that isn't
        // found gives keys.size(), which the next check turns away.
        auto at =
            std::find(Localization::keys.begin(), Localization::keys.end(), key) - Localization::keys.begin();
        // This has to be a fatal check, because french[at] below would otherwise read past the end
        // of the column.
        ASSERT_LT(static_cast<size_t>(at), french.size()) << key;
        // A French cell of its own, not the English fallback.
        EXPECT_FALSE(french[at].empty()) << key;
        // Get answers with the English text when the French cell is empty, so it can't reveal a
        // missing translation. That is why the raw cell was looked at first.
        std::string got = Localization::Get(key, kMissing);
        // Templates keep their placeholder in both languages.
        EXPECT_EQ(got.find("{0}") != std::string::npos, en.find("{0}") != std::string::npos) << key;
    }
    EXPECT_NE(Localization::Get("17", ""), english["17"]);
    EXPECT_NE(Localization::Get("30", ""), english["30"]);
}

// The catalogue's ids and per-tab song lists, to check the configuration against.
// The catalogue's tabs and their songs, read by the catalogue's own parser.
std::map<std::string, std::vector<int>> TabsOfCatalogue() {
    std::map<std::string, std::vector<int>> tabs;
    // If the resource can't be read the map comes back empty, and the caller fails on that instead
    // of comparing against nothing.
    auto text = vk::LoadResourceText("Configs/songdata_global.txt");
    if (!text) return tabs;
    // A song is filed under each of its locations, so one placed on two tabs has its id in two
    // lists.
    for (auto& song : SongCatalogue::ParsePrimary(*text))
        for (auto& tab : song->location) tabs[tab].push_back(song->id);
    return tabs;
}

// Shared by the two configuration tests; the trace adds the source to a failure message. A failed
// ASSERT leaves this helper but not the test that called it.
void ExpectFitsCatalogue(const RemoteConfig& config, const char* source) {
    SCOPED_TRACE(source);
    auto tabs = TabsOfCatalogue();
    ASSERT_FALSE(tabs.empty());
    std::set<int> ids;
    // A set, because a song on several tabs would otherwise bring its id in more than once.
    for (auto& [tab, list] : tabs) ids.insert(list.begin(), list.end());
    for (auto& tab : config.activeTabs) EXPECT_TRUE(tabs.count(tab)) << "no song on tab " << tab;
    for (auto& info : config.tabConfig.tabs) {
        EXPECT_TRUE(tabs.count(info.name)) << info.name;
        EXPECT_FALSE(info.songIds.empty()) << info.name;
        for (int id : info.songIds) EXPECT_TRUE(ids.count(id)) << info.name << " lists unknown song " << id;
    }
    for (auto& item : config.freeReviveItemConfig.listFreeReviveItem) {
        const auto* configured = config.tabConfig.GetTabInfo(item.location);
        // The tab's list in the configuration decides the limit when there is one, otherwise the
        // catalogue's list does. For a location in neither, operator[] adds an empty list, so the
        // limit is 0.
        size_t size = configured ? configured->songIds.size() : tabs[item.location].size();
        EXPECT_GE(item.index, 0) << item.location;
        // An index equal to the size is accepted: with 3 songs, 0 to 3 pass and 4 fails.
        EXPECT_LE(static_cast<size_t>(item.index), size) << item.location;
    }
    const auto& perfect = config.conditionPerfectScore;
    // Each combo step needs a score at the same position; extra scores are allowed. The combos
    // must not fall from one step to the next, though equal neighbours pass.
    EXPECT_GE(perfect.listScore.size(), perfect.listCombo.size());
    EXPECT_TRUE(std::is_sorted(perfect.listCombo.begin(), perfect.listCombo.end()));
    EXPECT_GT(config.bonusDiamondPercent, 0.0f);
    EXPECT_LT(config.bonusDiamondPercent, 1.0f);
    EXPECT_FALSE(config.notificationTexts.empty());
}

TEST(BuiltinRemoteConfig, ResourceReadsAndFitsTheCatalogue) {
    auto config = RemoteConfigService::LoadResourceConfig();
    ASSERT_TRUE(config.has_value());
    // No addresses: the catalogue is the built-in file of that name.
    EXPECT_EQ(config->songUrl, "");
    EXPECT_EQ(config->localizeUrl, "");
    auto embedded = vk::LoadResourceText("embedded.txt");
    ASSERT_TRUE(embedded.has_value());
    // The line break before the name and the tab after it make the whole first field match, not
    // the tail or the start of a longer name.
    EXPECT_NE(embedded->find(std::string("\n") + SongCatalogue::kBuiltinListName + "\t"), std::string::npos);
    ExpectFitsCatalogue(*config, "remote_config");
}

TEST(BuiltinRemoteConfig, ServiceDocumentMakesTheSameRecordAsTheResource) {
    auto text = vk::LoadResourceText("Configs/remote_config_service");
    ASSERT_TRUE(text.has_value());
    std::vector<std::pair<std::string, std::string>> values;
    ASSERT_TRUE(vk::LocalRemoteConfig::ParseDocument(*text, values));
    // The fetched keys become one JSON object text, each value inserted as it stands.
    std::string json = "{";
    // The values are already JSON text, so they get no quotes of their own. Keys a and b with
    // values 3 and [1] give {"a":3,"b":[1], and the last comma is then overwritten by the closing
    // brace.
    for (auto& [key, value] : values) json += "\"" + key + "\":" + value + ",";
    json.back() = '}';
    auto fetched = RemoteConfigService::Parse(json);
    ASSERT_TRUE(fetched.has_value()) << json;
    ExpectFitsCatalogue(*fetched, "remote_config_service");

    auto resource = RemoteConfigService::LoadResourceConfig();
    ASSERT_TRUE(resource.has_value());
    EXPECT_EQ(fetched->activeTabs, resource->activeTabs);
    // Fatal, since the loop below uses one index for both lists.
    ASSERT_EQ(fetched->tabConfig.tabs.size(), resource->tabConfig.tabs.size());
    for (size_t i = 0; i < fetched->tabConfig.tabs.size(); ++i)
        EXPECT_EQ(fetched->tabConfig.tabs[i].songIds, resource->tabConfig.tabs[i].songIds);
    EXPECT_EQ(fetched->maxContinueCount, resource->maxContinueCount);
    EXPECT_EQ(fetched->conditionPerfectScore.listCombo, resource->conditionPerfectScore.listCombo);
    EXPECT_EQ(fetched->notificationTexts, resource->notificationTexts);
}

}  // namespace
