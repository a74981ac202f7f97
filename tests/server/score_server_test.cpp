// The score server's two paths as the game's client speaks them.
#include "backend_support.hpp"

namespace vktest::backend {
namespace {

// One day in milliseconds: 24 x 60 x 60 x 1000.
constexpr std::int64_t kDay = 86'400'000;

class ScoreServerTest : public ServerTest {};

// Each text goes through Json's dump(), which adds the quotes and escapes, so a line break in a
// name stays valid JSON. It throws on bad UTF-8, which is why that case further down is written
// out by hand. The score is put in as it is, so values out of range can be built too.
std::string Entry(const std::string& id, const std::string& name, const std::string& sub, long long score) {
    // Keys in the client's order, as its writer sends them.
    return "{\"id\":" + Json(id).dump() + ",\"name\":" + Json(name).dump() + ",\"sub\":" + Json(sub).dump() +
           ",\"score\":" + std::to_string(score) + "}";
}

TEST_P(ScoreServerTest, ListAnswersTheDayTheSongAndTheEntriesBestFirst) {
    // The whole body is compared as text, which also fixes the order of the keys. The day and the
    // song 7 are those of the fixture's starting clock and rotation.
    Reply empty = Get("/challengelist");
    ASSERT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, R"({"day":"2026-12-30","song":7,"data":[]})");
    EXPECT_NE(empty.contentType.find("application/json"), std::string::npos);

    EXPECT_EQ(AddMe(Entry("dev-a", "Anonymous", "Let's play...", 150)).status, 200);
    EXPECT_EQ(AddMe(Entry("dev-b", "Bea", "", 900)).status, 200);
    // A lower score from the same id changes nothing at all: the list below still shows the old
    // name and motto next to the 150. The reply gives the score that stands, not the one just
    // sent.
    Reply lower = AddMe(Entry("dev-a", "Renamed", "x", 120));
    EXPECT_EQ(lower.status, 200);
    EXPECT_EQ(lower.json()["score"], 150) << "the better score stays";
    EXPECT_EQ(AddMe(Entry("dev-c", "Cy", "", 150)).status, 200);

    Json list = Get("/challengelist").json();
    ASSERT_EQ(list["data"].size(), 3u);
    EXPECT_EQ(list["data"][0], Json::parse(Entry("dev-b", "Bea", "", 900)));
    EXPECT_EQ(list["data"][1], Json::parse(Entry("dev-a", "Anonymous", "Let's play...", 150)));
    EXPECT_EQ(list["data"][2]["id"], "dev-c") << "an equal score reached later comes after";
}

TEST_P(ScoreServerTest, TheSongFollowsTheRotationDayByDayAndEachDayStartsEmpty) {
    // Without this entry, the empty lists on the days that follow would show nothing.
    EXPECT_EQ(AddMe(Entry("dev-a", "Ann", "", 10)).status, 200);
    // The rotation holds three songs and wraps: 7 on the first day, then 8, 9 and 7 again.
    struct Day {
        const char* name;
        int song;
        std::size_t entries;
    } days[] = {{"2026-12-31", 8, 0}, {"2027-01-01", 9, 0}, {"2027-01-02", 7, 0}};
    for (const Day& d : days) {
        clock->AdvanceMillis(kDay);
        Json list = Get("/challengelist").json();
        EXPECT_EQ(list["day"], d.name);
        EXPECT_EQ(list["song"], d.song) << d.name;
        EXPECT_EQ(list["data"].size(), d.entries) << d.name;
    }
    // The last millisecond of a day is still that day.
    clock->AdvanceMillis(kDay - 1);
    EXPECT_EQ(Get("/challengelist").json()["day"], "2027-01-02");
    // Three whole days plus kDay - 1 still fall on 2027-01-02, and one millisecond more changes
    // the date. That works only because the fixture's clock starts exactly at midnight; with
    // another start this boundary would have to move.
    clock->AdvanceMillis(1);
    EXPECT_EQ(Get("/challengelist").json()["day"], "2027-01-03");
}

TEST_P(ScoreServerTest, PostsOutsideTheBoundsAreRefusedAndStoreNothing) {
    // One character over each limit, 32 for the name and 64 for the motto.
    std::string name33(33, 'n'), sub65(65, 's');
    // Apart from the first two and the last, each case is a complete entry with a single fault, so
    // that fault must be the reason for the 400. The score of 10000001 is one above the highest
    // allowed.
    struct Case {
        const char* why;
        std::string data;
    } cases[] = {
        {"not JSON", "score=5"},
        {"a list", "[1,2]"},
        {"negative score", Entry("d", "n", "", -1)},
        {"score too high", Entry("d", "n", "", 10'000'001)},
        {"fractional score", R"({"id":"d","name":"n","sub":"","score":1.5})"},
        {"score as text", R"({"id":"d","name":"n","sub":"","score":"12"})"},
        {"name as number", R"({"id":"d","name":5,"sub":"","score":1})"},
        {"long name", Entry("d", name33, "", 1)},
        {"long motto", Entry("d", "n", sub65, 1)},
        {"bad UTF-8", "{\"id\":\"d\",\"name\":\"\xc3\x28\",\"sub\":\"\",\"score\":1}"},
        {"control character", Entry("d", "a\nb", "", 1)},
        {"nested", R"({"id":"d","name":{"x":1},"sub":"","score":1})"},
        {"deep nesting", std::string(300, '[') + std::string(300, ']')},
    };
    for (const Case& c : cases) {
        Reply r = AddMe(c.data);
        EXPECT_EQ(r.status, 400) << c.why << ": " << r.body;
        EXPECT_EQ(r.json()["result_code"], -1) << c.why;
    }
    // The form must hold exactly one data field; with two of them the server does not pick one.
    EXPECT_EQ(PostBody("/addme", "", "application/x-www-form-urlencoded").status, 400) << "no field";
    EXPECT_EQ(PostBody("/addme", "data=1&data=2", "application/x-www-form-urlencoded").status, 400)
        << "two fields";
    // Checked once at the end, this covers the loop and both form posts: none of them may leave an
    // entry.
    EXPECT_TRUE(Get("/challengelist").json()["data"].empty());
}

TEST_P(ScoreServerTest, PostsAtTheBoundsAreKept) {
    // 32 and 64 characters, several bytes each.
    std::string name32, sub64;
    // The name comes to 64 bytes and the motto to 192. Both must pass, so the limits count
    // characters and not bytes.
    for (int i = 0; i < 32; ++i) name32 += "\xc3\xa9";
    for (int i = 0; i < 64; ++i) sub64 += "\xe2\x99\xaa";
    EXPECT_EQ(AddMe(Entry("max", name32, sub64, 10'000'000)).status, 200);
    EXPECT_EQ(AddMe(Entry("zero", "", "", 0)).status, 200);
    // id, name and sub are missing and count as empty. With an empty id this is a third player
    // beside max and zero.
    EXPECT_EQ(AddMe(R"({"score":3})").status, 200) << "a post without SetClientData has empty texts";
    Json data = Get("/challengelist").json()["data"];
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["name"], name32);
    EXPECT_EQ(data[0]["sub"], sub64);
    EXPECT_EQ(data[0]["score"], 10'000'000);
    // By score the order is 10000000, 3, 0, so the post without an id stands in the middle.
    EXPECT_EQ(data[1]["id"], "");
}

TEST_P(ScoreServerTest, OversizeAndGarbageBodiesGet400AndTheServerGoesOn) {
    EXPECT_EQ(AddMe(Entry("d", "n", std::string(100'000, 's'), 1)).status, 400);
    EXPECT_EQ(PostBody("/addme", std::string(300'000, 'x'), "application/octet-stream").status, 400);
    std::string garbage;
    // 7919 is odd, so the low byte runs through all 256 values before it repeats, 16 times in 4096
    // steps. The bytes are the same on every run, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xff);
    EXPECT_EQ(PostBody("/addme", garbage, "application/x-www-form-urlencoded").status, 400);
    EXPECT_EQ(PostBody("/addme", garbage, "multipart/form-data; boundary=zz").status, 400);
    EXPECT_EQ(Get("/no/such/path").status, 404);
    // The point of the test: after the bad bodies, the same server must still accept and store an
    // ordinary post.
    EXPECT_EQ(AddMe(Entry("d", "n", "", 1)).status, 200);
}

TEST_P(ScoreServerTest, OneAddressIsHeldToItsRateOnTheClock) {
    // Bursts of 20, two more a second.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(AddMe(Entry("d", "n", "", i)).status, 200) << i;
    Reply refused = AddMe(Entry("d", "n", "", 99));
    EXPECT_EQ(refused.status, 429);
    // One second on the fixture's clock earns two posts, so 30 and 31 pass and 32 is refused. Real
    // time plays no part, which keeps the count exact on a slow machine.
    clock->AdvanceMillis(1000);
    EXPECT_EQ(AddMe(Entry("d", "n", "", 30)).status, 200);
    EXPECT_EQ(AddMe(Entry("d", "n", "", 31)).status, 200);
    EXPECT_EQ(AddMe(Entry("d", "n", "", 32)).status, 429);
    // 99 and 32 would both rank above 31 had they been stored.
    EXPECT_EQ(Get("/challengelist").json()["data"][0]["score"], 31) << "refused posts stored nothing";
    EXPECT_EQ(Get("/challengelist").status, 200) << "reading is not limited";
}

TEST_P(ScoreServerTest, ARestartKeepsTheEntries) {
    EXPECT_EQ(AddMe(Entry("dev-a", "Ann", "hi", 42)).status, 200);
    Restart();
    Json data = Get("/challengelist").json()["data"];
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0], Json::parse(Entry("dev-a", "Ann", "hi", 42)));
}

TEST_P(ScoreServerTest, AnotherCopysPostsShowOnceTheListCachedHereIsASecondOld) {
    // A second server on the same database, as behind a load balancer.
    std::shared_ptr<vk::server::Store> shared = Open();
    ASSERT_TRUE(shared);
    vk::server::BackendServer other(shared, Options());
    int otherPort = other.Start("127.0.0.1", 0);
    ASSERT_GT(otherPort, 0);
    auto listHere = [&] { return Get("/challengelist").json()["data"].size(); };

    // This first read is needed: it makes the server here keep an empty list, whose age the steps
    // below measure. Without it there would be no old answer to see.
    EXPECT_EQ(listHere(), 0u);
    httplib::Client c = LoopbackClient(otherPort);
    ASSERT_EQ(c.Post("/addme", httplib::Params{{"data", Entry("far", "F", "", 5)}})->status, 200);
    EXPECT_EQ(Json::parse(c.Get("/challengelist")->body)["data"].size(), 1u) << "its own post shows at once";
    EXPECT_EQ(listHere(), 0u) << "this copy answers its list of a moment ago";
    // At 999 ms the kept list is still served, at 1000 ms it is read anew, so the limit is exactly
    // one second.
    clock->AdvanceMillis(999);
    EXPECT_EQ(listHere(), 0u);
    clock->AdvanceMillis(1);
    EXPECT_EQ(listHere(), 1u);
    EXPECT_EQ(AddMe(Entry("near", "N", "", 9)).status, 200);
    // The clock has not moved since the last read. The list grows to 2 only if a post to this
    // server drops the list it keeps.
    EXPECT_EQ(listHere(), 2u) << "a post here shows here at once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScoreServerTest, ::testing::ValuesIn(kKinds), KindName);

TEST(Rotation, ParsesCatalogueIdLists) {
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(vk::server::ParseRotation("9,14,16", ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 14, 16}));
    // A list is refused as a whole if any part is wrong: empty items, a trailing comma, another
    // separator, a sign, a blank, or a number too large for 32 bits.
    for (const char* bad : {"", ",", "9,", "a", "9;14", "-1", "99999999999", " 9"})
        EXPECT_FALSE(vk::server::ParseRotation(bad, ids)) << bad;
    EXPECT_EQ(vk::server::DayName(0), "1970-01-01");
    // One millisecond more would be 20818 whole days since 1970, so this is the last instant of
    // its day and the division must round down.
    EXPECT_EQ(vk::server::DayName(1'798'675'199'999), "2026-12-30");
}

}  // namespace
}  // namespace vktest::backend
