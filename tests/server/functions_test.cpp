// The cloud functions: parameter maps in, reply records out, the profile
// only for the account whose session token comes with the call.
#include "backend_support.hpp"

namespace vktest::backend {
namespace {

// Adds nothing to the fixture; the name of its own lets the suite be instantiated at the end of
// the file apart from the others built on ServerTest.
class FunctionsTest : public ServerTest {};

// A profile as the game writes it, with its songs as (id, score, star).
Json Profile(const std::string& id, const std::string& name, long long exp,
             std::vector<std::array<int, 3>> songs = {}, int indexUpdate = 0) {
    // The three totals at the end go out as 0 on purpose. The login test expects 5 crowns, 11
    // stars and 51000 back, so the reply must be worked out from exp and the songs and not copied
    // from what was sent.
    Json songData = Json::array();
    for (auto [song, score, star] : songs)
        songData.push_back({{"id", song}, {"score", score}, {"star", star}, {"total_tile", 10}});
    return Json{{"facebook_id", id},
                {"facebook_name", name},
                {"profile", {{"facebook_id", id}, {"facebook_name", name}, {"email", nullptr}}},
                {"device_sync_name", "device-1"},
                {"diamond", 10},
                {"exp", exp},
                {"song_data", songData},
                {"song_buy", Json::array()},
                {"index_update", indexUpdate},
                {"total_ranking", 0},
                {"total_star", 0},
                {"total_crown", 0}};
}

// The profile travels as text inside the parameter map, a JSON string within JSON, hence the
// dump(). The same profile passed as a plain object is refused with 400 in
// ProfilesThatAreNotProfilesGet400.
Json Raw(const Json& profile) {
    return Json{{"user_data_raw", profile.dump()}};
}

TEST_P(FunctionsTest, TimeServerAnswersTheClockForAnEmptyMap) {
    // An empty body counts as an empty map, so both forms must give the same answer.
    for (const std::string& body : {std::string("{}"), std::string()}) {
        Reply r = PostBody("/functions/GetTimeServer", body, "application/json");
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["result_code"], 0);
        // Exact equality needs a clock that stands still between the request and this line. The
        // reply must therefore take its time from the fixture's clock and not from the system.
        EXPECT_EQ(r.json()["server_time"], clock->NowMillis());
    }
}

TEST_P(FunctionsTest, BadParameterMapsGet400AndUnknownFunctions404) {
    Json many = Json::object();
    // The keys run from k0 to k32 with plain numbers as values, so neither nesting nor a wrong
    // type can be what gets this map refused, only the count of 33.
    for (int i = 0; i < 33; ++i) many[std::string("k").append(std::to_string(i))] = i;
    // The byte string is built with an explicit length of 4, because it holds a NUL that would
    // otherwise end it after two bytes. 4294967296 is 2^32, one more than 32 unsigned bits can
    // hold. The nested case is well-formed JSON with five objects inside each other, so it is the
    // depth that is refused, while the 100000 brackets are never closed.
    struct Case {
        const char* why;
        std::string function, body;
        int status;
    } cases[] = {
        {"not JSON", "GetTimeServer", "{nope", 400},
        {"a list", "GetTimeServer", "[1]", 400},
        {"bytes", "GetTimeServer", std::string("\xff\xfe\0\x01", 4), 400},
        {"deeply nested", "GetTimeServer", R"({"a":{"b":{"c":{"d":{"e":1}}}}})", 400},
        {"past the parser's depth", "GetTimeServer", std::string(100000, '['), 400},
        {"too many parameters", "GetTimeServer", many.dump(), 400},
        {"song id missing", "GetEachSongRanking", "{}", 400},
        {"song id as text", "GetEachSongRanking", R"({"song_id":"7"})", 400},
        {"song id too large", "GetEachSongRanking", R"({"song_id":4294967296})", 400},
        {"negative skip", "GetGlobalRanking", R"({"skip_index":-1,"limit":100,"total_ranking":0})", 400},
        {"zero limit", "GetGlobalRanking", R"({"skip_index":0,"limit":0,"total_ranking":0})", 400},
        {"unknown function", "DropEverything", "{}", 404},
    };
    // Refusals carry a JSON body too: result_code is -1 for the 404 as well as for the 400s, so a
    // client can read the same field whatever the status.
    for (const Case& c : cases) {
        Reply r = PostBody("/functions/" + c.function, c.body, "application/json");
        EXPECT_EQ(r.status, c.status) << c.why << ": " << r.body;
        EXPECT_EQ(r.json()["result_code"], -1) << c.why;
    }
    // An entirely empty body is accepted in the test above, but 300000 blanks are not taken for an
    // empty map.
    EXPECT_EQ(PostBody("/functions/GetTimeServer", std::string(300'000, ' '), "application/json").status,
              400);
    // The path must not climb out of /functions/ and reach the score server's /addme.
    EXPECT_EQ(PostBody("/functions/../addme", "{}", "application/json").status, 404);
}

TEST_P(FunctionsTest, LoginCreatesThenAnswersTheStoredCopyWhichUpdatesReplace) {
    auto [id, token] = Register("Ann");
    // Crowns come from the stars: 4 stars give 1 crown, 5 give 2 and 6 give 3, while 3 give none.
    // Stars 5 and 6 therefore make 2 + 3 = 5 crowns.
    Json mine = Profile(id, "Ann", 1000, {{3, 500, 5}, {4, 200, 6}});

    Reply first = Call("Login", Raw(mine), token);
    ASSERT_EQ(first.status, 200) << first.body;
    Json r = first.json();
    EXPECT_EQ(r["result_code"], 0);
    EXPECT_EQ(r["is_new"], true);
    EXPECT_EQ(r["data"]["facebook_id"], id);
    // The figures are the back end's: 1000 + 10000 x (2 + 3).
    EXPECT_EQ(r["data"]["total_crown"], 5);
    // The plain sum of the songs' stars, 5 + 6. Unlike the crowns it has no threshold.
    EXPECT_EQ(r["data"]["total_star"], 11);
    EXPECT_EQ(r["data"]["total_ranking"], 51000);
    EXPECT_EQ(r["data"]["profile"]["facebook_name"], "Ann");

    // Both exp and index_update differ from the first upload, so the next login can tell the
    // updated copy from the one that Login stored.
    Json update = Profile(id, "Ann", 1200, {{3, 500, 5}, {4, 200, 6}}, 6);
    EXPECT_EQ(Call("UpdateUserData", Raw(update), token).status, 200);

    // This login sends exp 0 and no songs. Once a profile is stored, Login must answer that copy
    // and ignore the one sent; an overwrite would show up below as 0 in place of 1200.
    Json again = Call("Login", Raw(Profile(id, "Ann", 0)), token).json();
    EXPECT_EQ(again["result_code"], 2) << "the back end already holds a profile";
    EXPECT_EQ(again["is_new"], false);
    EXPECT_EQ(again["data"]["index_update"], 6);
    EXPECT_EQ(again["data"]["exp"], 1200);
    EXPECT_EQ(again["data"]["device_sync_name"], "device-1");

    // The token from before the restart is used again without a new login, so the session has to
    // be read back from the store just as the profile is.
    Restart();
    EXPECT_EQ(Call("Login", Raw(Profile(id, "Ann", 0)), token).json()["data"]["exp"], 1200)
        << "profile and session survive a restart";
}

TEST_P(FunctionsTest, ProfileCallsNeedTheOwnersSessionToken) {
    auto [annId, annToken] = Register("Ann");
    auto [bobId, bobToken] = Register("Bob");
    // The order matters here: Bob's profile is stored with exp 5 while his token is still good,
    // and only then is the token logged out. The 5 is the mark that the last check looks for.
    ASSERT_EQ(Call("Login", Raw(Profile(bobId, "Bob", 5)), bobToken).status, 200);
    ASSERT_EQ(PostBody("/auth/logout", "", "text/plain", bobToken).status, 200);
    // 64 hex digits are the shape of a real token, so this one gets past a check of the form and
    // must be refused because no session has it.
    std::string unknown(64, 'a');
    // 401 means that the token leads to no live session, 403 that it does but the profile belongs
    // to someone else. An empty facebook_id counts as someone else's, so a valid token does not
    // let an unowned profile in.
    struct Case {
        const char* why;
        std::string function, token, owner;
        int status;
    } cases[] = {
        {"no token", "Login", "", annId, 401},
        {"malformed token", "Login", "abc", annId, 401},
        {"unknown token", "Login", unknown, annId, 401},
        {"logged-out token", "Login", bobToken, bobId, 401},
        {"another account's profile", "Login", annToken, bobId, 403},
        {"upload of another's profile", "UpdateUserData", annToken, bobId, 403},
        {"upload without token", "UpdateUserData", "", annId, 401},
        {"an unlinked profile", "UpdateUserData", annToken, "", 403},
    };
    // Each upload carries exp 1. Had one of them been written to Bob's account, the final login
    // would answer 1.
    for (const Case& c : cases) {
        Reply r = Call(c.function, Raw(Profile(c.owner, "x", 1)), c.token);
        EXPECT_EQ(r.status, c.status) << c.why << ": " << r.body;
        // A refusal must not hand out the profile along with the error status.
        EXPECT_FALSE(r.json().contains("data")) << c.why;
    }
    // Bob's profile was not replaced by any of that.
    Reply fresh = PostJson("/auth/login", {{"name", "Bob"}, {"password", "correct horse"}});
    // Bob's old token is dead, so he logs in afresh. The profile sent has exp 0, which leaves
    // three distinct outcomes: 5 for untouched, 1 for a refused upload that was stored after all,
    // 0 for this login overwriting the copy.
    Json login =
        Call("Login", Raw(Profile(bobId, "Bob", 0)), fresh.json()["token"].get<std::string>()).json();
    EXPECT_EQ(login["data"]["exp"], 5);
}

TEST_P(FunctionsTest, ProfilesThatAreNotProfilesGet400) {
    auto [id, token] = Register("Ann");
    Json deep = Profile(id, "Ann", 1);
    // Seven objects, a to g, inside profile, inside the profile's own object: nine levels. The
    // outer parameter map stays flat, since the profile is a string there, so the depth has to be
    // checked again when that string is parsed.
    deep["profile"]["x"] = Json{{"a", {{"b", {{"c", {{"d", {{"e", {{"f", {{"g", 1}}}}}}}}}}}}}};
    // From here on each variant spoils one thing in an otherwise valid profile: a star of 7 where
    // 6 is the highest, a score below 0, a text in place of the song list, a name of 40
    // characters.
    Json badStar = Profile(id, "Ann", 1, {{3, 10, 7}});
    Json badScore = Profile(id, "Ann", 1, {{3, -5, 1}});
    Json notList = Profile(id, "Ann", 1);
    notList["song_data"] = "many";
    Json longName = Profile(id, std::string(40, 'n'), 1);
    struct Case {
        const char* why;
        Json params;
    } cases[] = {
        {"missing", Json::object()},
        {"not text", Json{{"user_data_raw", Profile(id, "Ann", 1)}}},
        {"not JSON", Json{{"user_data_raw", "{"}}},
        {"nested too deeply", Raw(deep)},
        {"star beyond 6", Raw(badStar)},
        {"negative score", Raw(badScore)},
        {"songs not a list", Raw(notList)},
        {"name too long", Raw(longName)},
        {"too large", Json{{"user_data_raw", std::string(200'000, ' ')}}},
    };
    // The token is valid and Ann's own throughout, so a 400 can come only from the contents and
    // not from the session.
    for (const Case& c : cases) {
        Reply r = Call("Login", c.params, token);
        EXPECT_EQ(r.status, 400) << c.why << ": " << r.body;
    }
    // If a refused profile had been kept, this first good one would find it and answer is_new
    // false.
    EXPECT_EQ(Call("Login", Raw(Profile(id, "Ann", 1)), token).json()["is_new"], true)
        << "nothing was stored";
}

TEST_P(FunctionsTest, GlobalRankingByCrownsThenFigureWithThePlayersPlace) {
    struct Player {
        const char* name;
        long long exp;
        std::vector<std::array<int, 3>> songs;
    } players[] = {
        {"Ann", 50000, {{1, 10, 4}}},             // 1 crown, 60000
        {"Bob", 100, {{1, 10, 6}, {2, 10, 6}}},   // 6 crowns, 60100
        {"Cy", 90000, {{1, 10, 3}}},              // 0 crowns, 90000
        {"Di", 20000, {{1, 10, 5}, {2, 10, 3}}},  // 2 crowns, 40000
    };
    // Each figure is exp + 10000 x crowns, for Di 20000 + 2 x 10000 = 40000. The numbers are
    // picked so that sorting by figure alone would give Cy, Bob, Ann, Di; only crowns first gives
    // the order expected below.
    for (const Player& p : players) {
        auto [id, token] = Register(p.name);
        ASSERT_EQ(Call("Login", Raw(Profile(id, p.name, p.exp, p.songs)), token).status, 200);
    }
    // 60000 is Ann's own figure. Only strictly higher ones count for index_me, here Bob's 60100
    // and Cy's 90000, which gives 2 + 1 = 3. The place goes by the figure alone, while the list
    // goes by crowns first.
    Reply reply = Call("GetGlobalRanking", {{"skip_index", 0}, {"limit", 100}, {"total_ranking", 60000}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    Json r = reply.json();
    EXPECT_EQ(r["result_code"], 0);
    std::vector<std::string> order;
    for (const Json& row : r["data"]) order.push_back(row["facebook_name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"Bob", "Di", "Ann", "Cy"}));
    // A row holds exactly the ranking record's keys.
    std::vector<std::string> keys;
    // The names are sorted before the comparison, so the test fixes which keys a row has but not
    // their order.
    for (auto it = r["data"][0].begin(); it != r["data"][0].end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"country", "exp", "facebook_id", "facebook_name", "isVip",
                                              "total_crown", "total_ranking", "total_star"}));
    EXPECT_EQ(r["data"][0]["total_crown"], 6);
    EXPECT_EQ(r["data"][0]["total_ranking"], 60100);
    // Two players have a higher figure than 60000.
    EXPECT_EQ(r["index_me"], 3);

    // Skipping Bob leaves Di and Ann for a page of two. The place does not depend on the page: all
    // four figures are above 0, so index_me is 5.
    Json page = Call("GetGlobalRanking", {{"skip_index", 1}, {"limit", 2}, {"total_ranking", 0}}).json();
    ASSERT_EQ(page["data"].size(), 2u);
    EXPECT_EQ(page["data"][0]["facebook_name"], "Di");
    EXPECT_EQ(page["index_me"], 5);
    // skip_index and total_ranking are left out here, and the call must still answer from the
    // first row.
    EXPECT_EQ(Call("GetGlobalRanking", {{"limit", 100000}}).json()["data"].size(), 4u)
        << "a large limit is capped";
}

TEST_P(FunctionsTest, SongRankingFromProfilesAndScoreUpdates) {
    auto [annId, annToken] = Register("Ann");
    auto [bobId, bobToken] = Register("Bob");
    // The songs in a profile feed the song rankings at login: Ann enters song 7 with 300 and song
    // 8 with 5, Bob song 7 with 100.
    ASSERT_EQ(Call("Login", Raw(Profile(annId, "Ann", 10, {{7, 300, 4}, {8, 5, 1}})), annToken).status, 200);
    ASSERT_EQ(Call("Login", Raw(Profile(bobId, "Bob", 20, {{7, 100, 2}})), bobToken).status, 200);
    // The score of 900 is well above the 100 from Bob's profile, so the ranking shows which of the
    // two was kept.
    Json entry{{"exp", 20}, {"facebook_id", bobId}, {"facebook_name", "Bob"}, {"score", 900}, {"isVip", 0}};
    // The same entry is sent four times, and only the token or its form changes. Like
    // user_data_raw, the profile parameter has to be JSON as text; the last call passes the object
    // itself and is refused.
    EXPECT_EQ(Call("SongScoreUpdate", {{"song_id", 7}, {"profile", entry.dump()}}, bobToken).status, 200);
    EXPECT_EQ(Call("SongScoreUpdate", {{"song_id", 7}, {"profile", entry.dump()}}, annToken).status, 403)
        << "a score only for the token's own account";
    EXPECT_EQ(Call("SongScoreUpdate", {{"song_id", 7}, {"profile", entry.dump()}}).status, 401);
    EXPECT_EQ(Call("SongScoreUpdate", {{"song_id", 7}, {"profile", entry}}, bobToken).status, 400)
        << "text, not a map";

    Json r = Call("GetEachSongRanking", {{"song_id", 7}}).json();
    ASSERT_EQ(r["data"].size(), 2u);
    // Comparing the whole record also fails on an extra key. Bob's 900 has replaced his 100 and
    // puts him ahead of Ann's 300, with one row per player.
    EXPECT_EQ(
        r["data"][0],
        (Json{{"exp", 20}, {"facebook_id", bobId}, {"facebook_name", "Bob"}, {"score", 900}, {"isVip", 0}}));
    EXPECT_EQ(r["data"][1]["score"], 300);
    EXPECT_EQ(Call("GetEachSongRanking", {{"song_id", 8}}).json()["data"].size(), 1u);
    // A song nobody has played gives an empty list and not an error, unlike a missing or malformed
    // song_id.
    EXPECT_TRUE(Call("GetEachSongRanking", {{"song_id", 99}}).json()["data"].empty());
}

// TEST_P only declares the tests; this line makes them run, once for each store kind in kKinds.
INSTANTIATE_TEST_SUITE_P(Kinds, FunctionsTest, ::testing::ValuesIn(kKinds), KindName);

}  // namespace
}  // namespace vktest::backend
