/*
 * Checks the conversion between records and JSON. A record declares its fields once through the
 * macro; reading then overlays the JSON onto an object that already has its defaults, and writing
 * lists the fields in declared order. Values that do not fit are passed over inside a record,
 * while text that is not JSON or has the wrong kind at the top is a failure that leaves the target
 * alone. Optional fields add a null state that is kept apart from empty.
 */
#include "platform/data/record.hpp"

#include <gtest/gtest.h>

namespace {

// The value 1 is skipped, so writing Challenge as 2 shows that the number itself is stored and not
// the position in the list.
enum class Mode { Normal = 0, Challenge = 2 };

struct Stats {
    int plays = 1;
    float best = 0.5f;
    VK_RECORD(Stats, plays, best)
};

struct Profile {
    // Many defaults here differ from zero or empty, so a field that was wrongly cleared can be
    // told from one that was left alone.
    std::string name = "guest";
    int diamonds = 10;
    long long xp = 7;
    unsigned char level = 3;
    double ratio = 0.25;
    float volume = 0.8f;
    bool sound = true;
    Mode mode = Mode::Normal;
    std::vector<int> owned{1, 2};
    std::vector<std::string> tags;
    std::vector<Stats> history;
    std::map<std::string, Stats> bySong;
    Stats total;
    nlohmann::json extra;
    VK_RECORD(Profile, name, diamonds, xp, level, ratio, volume, sound, mode, owned, tags, history, bySong,
              total, extra)
};

TEST(Record, AbsentKeysKeepTheConstructorDefaults) {
    Profile p;
    ASSERT_TRUE(vk::ReadJson(R"({"diamonds": 99, "total": {"best": 2}, "history": [{"plays": 5}, {}]})", p));
    EXPECT_EQ(p.diamonds, 99);
    EXPECT_EQ(p.name, "guest");
    EXPECT_EQ(p.owned, (std::vector<int>{1, 2}));
    EXPECT_TRUE(p.sound);
    EXPECT_EQ(p.total.plays, 1);  // nested record: absent key keeps its default too
    EXPECT_FLOAT_EQ(p.total.best, 2.0f);
    ASSERT_EQ(p.history.size(), 2u);
    EXPECT_EQ(p.history[0].plays, 5);
    EXPECT_FLOAT_EQ(p.history[0].best, 0.5f);  // list elements start from their defaults
    // The element was an empty object, yet it counts as an entry and has the defaults of Stats.
    EXPECT_EQ(p.history[1].plays, 1);
}

TEST(Record, NumbersArriveAsIntOrDoubleIntoEither) {
    struct Case {
        const char* json;
        int diamonds;
        float volume;
        double ratio;
        unsigned char level;
    } cases[] = {
        {R"({"diamonds": 5, "volume": 1, "ratio": 2, "level": 4})", 5, 1.0f, 2.0, 4},
        {R"({"diamonds": 5.0, "volume": 0.25, "ratio": 1e3, "level": 4.9})", 5, 0.25f, 1000.0, 4},
        {R"({"diamonds": -5.7, "volume": -3, "ratio": -0.5, "level": 255})", -5, -3.0f, -0.5, 255},
        // Out of the field's range, or not a number: the default stays.
        {R"({"diamonds": 3e10, "volume": "x", "ratio": null, "level": 256})", 10, 0.8f, 0.25, 3},
        {R"({"diamonds": -2147483649, "volume": true, "ratio": [1], "level": -1})", 10, 0.8f, 0.25, 3},
        {R"({"diamonds": 18446744073709551615, "level": -0.5})", 10, 0.8f, 0.25, 0},
    };
    for (const auto& c : cases) {
        // Each row needs a new object, because a skipped value shows up as the default.
        Profile p;
        ASSERT_TRUE(vk::ReadJson(c.json, p)) << c.json;
        EXPECT_EQ(p.diamonds, c.diamonds) << c.json;
        EXPECT_FLOAT_EQ(p.volume, c.volume) << c.json;
        EXPECT_DOUBLE_EQ(p.ratio, c.ratio) << c.json;
        EXPECT_EQ(p.level, c.level) << c.json;
    }
}

TEST(Record, UnfittingValuesAreSkippedInsideAndFailAtTheTop) {
    Profile p;
    ASSERT_TRUE(vk::ReadJson(
        R"({"name": 5, "owned": "no", "tags": ["a", 1, "c"], "total": 3, "history": [1, {"plays": 2}],
            "bySong": {"s1": {"plays": 4}, "s2": 0}, "mode": 2, "unknown": {"x": 1}})",
        p));
    EXPECT_EQ(p.name, "guest");
    EXPECT_EQ(p.owned, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.tags, (std::vector<std::string>{"a", "", "c"}));  // positions stay
    EXPECT_EQ(p.total.plays, 1);
    // The number 1 is no record, but it still takes its place as a default Stats, so the second
    // element stays at index 1.
    ASSERT_EQ(p.history.size(), 2u);
    EXPECT_EQ(p.history[1].plays, 2);
    EXPECT_EQ(p.bySong.at("s1").plays, 4);
    // The key "s2" is kept even though its value does not fit; the entry has the defaults.
    EXPECT_EQ(p.bySong.at("s2").plays, 1);
    EXPECT_EQ(p.mode, Mode::Challenge);

    // The text is not JSON, or not an object: a failure, and the record is untouched.
    for (const char* bad : {"", "{", "[1,2]", "42", "{\"diamonds\": 1,}", "nul", "{\"a\":\"\xff\"}"}) {
        Profile q;
        // 1234 is not the default of 10, so a reader that reset the record before failing would be
        // noticed.
        q.diamonds = 1234;
        EXPECT_FALSE(vk::ReadJson(bad, q)) << bad;
        EXPECT_EQ(q.diamonds, 1234) << bad;
        EXPECT_FALSE(vk::ParseJson<Profile>(bad)) << bad;
    }
}

TEST(Record, WritesKeysInDeclarationOrderAndReadsItBack) {
    Profile p;
    p.name = "Jo \"Q\"";
    p.volume = 0.1f;
    p.mode = Mode::Challenge;
    p.history = {{3, 1.5f}};
    p.bySong["b"] = {2, 0.0f};
    p.extra = {{"k", 1}};
    // The float 0.1f is written as 0.1 and not with the digits it would gain as a double,
    // 0.10000000149011612. The keys follow the order of the macro and are not sorted by name.
    EXPECT_EQ(vk::WriteJson(p),
              R"({"name":"Jo \"Q\"","diamonds":10,"xp":7,"level":3,"ratio":0.25,"volume":0.1,"sound":true,)"
              R"("mode":2,"owned":[1,2],"tags":[],"history":[{"plays":3,"best":1.5}],)"
              R"("bySong":{"b":{"plays":2,"best":0.0}},"total":{"plays":1,"best":0.5},"extra":{"k":1}})");
    auto back = vk::ParseJson<Profile>(vk::WriteJson(p, 2));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, p.name);
    EXPECT_EQ(back->volume, 0.1f);
    EXPECT_EQ(back->history[0].best, 1.5f);
    EXPECT_EQ(back->extra, p.extra);
}

TEST(Record, ListsAndScalarsAtTheTop) {
    auto list = vk::ParseJson<std::vector<Stats>>(R"([{"plays": 9}, {"best": 1}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].plays, 9);
    EXPECT_EQ((*list)[1].plays, 1);
    // An object where a list is expected counts as the wrong kind at the top, so the result is
    // empty instead of a list of one.
    EXPECT_FALSE(vk::ParseJson<std::vector<Stats>>(R"({"plays": 9})"));
    EXPECT_EQ(vk::WriteJson(std::vector<int>{1, 2}), "[1,2]");
}

TEST(Record, BrokenUtf8IsWrittenWithoutThrowing) {
    Profile p;
    p.name = "bad \xff byte";
    std::string text = vk::WriteJson(p);
    auto back = vk::ParseJson<Profile>(text);
    ASSERT_TRUE(back);
    // The byte 0xff cannot occur in UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF
    // BD, and the text around it is kept.
    EXPECT_EQ(back->name, "bad \xef\xbf\xbd byte");
}

}  // namespace

namespace {

// Null and empty are different values here: an unlinked account is null, an unlinked-after-linking one empty.
struct Account {
    // Two fields start as null and two start with a value, so null in the input, a missing key and
    // an unfitting value can be told apart.
    std::optional<std::string> facebook_id;
    std::optional<std::string> email = "set";
    std::optional<std::vector<int>> favorite;
    std::optional<Stats> stats = Stats{};
    VK_RECORD(Account, facebook_id, email, favorite, stats)
};

TEST(Record, OptionalFieldsKeepNullApartFromEmpty) {
    Account a;
    a.facebook_id = "";
    EXPECT_EQ(vk::WriteJson(a), R"({"facebook_id":"","email":"set","favorite":null,"stats":{"plays":1,"best":0.5}})");

    Account b;
    // An explicit null is a value of its own: it clears email and stats, although both have
    // defaults.
    ASSERT_TRUE(vk::ReadJson(R"({"facebook_id": "42", "email": null, "favorite": [3, 4], "stats": null})", b));
    EXPECT_EQ(b.facebook_id, "42");
    EXPECT_EQ(b.email, std::nullopt);
    EXPECT_EQ(b.favorite, (std::vector<int>{3, 4}));
    EXPECT_FALSE(b.stats);

    Account c;  // absent keys and unfitting values keep the defaults, null or not
    // The number 5 is no string, so facebook_id keeps its null. Email is missing and keeps "set",
    // whereas the null in the previous case cleared it.
    ASSERT_TRUE(vk::ReadJson(R"({"facebook_id": 5, "stats": {"plays": 8}})", c));
    EXPECT_EQ(c.facebook_id, std::nullopt);
    EXPECT_EQ(c.email, "set");
    ASSERT_TRUE(c.stats);
    EXPECT_EQ(c.stats->plays, 8);
    // The nested record came with just "plays"; the other field has its default.
    EXPECT_FLOAT_EQ(c.stats->best, 0.5f);
}

}  // namespace
