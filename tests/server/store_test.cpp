// The storage interface on SQLite and PostgreSQL alike.
#include <sqlite3.h>

#include <fstream>

#include "backend_support.hpp"

namespace vktest::backend {
namespace {

using vk::server::ChallengeEntry;
using vk::server::PlayerProfile;
using vk::server::SongScore;

// Runs the same storage checks against each back end in kKinds: a TEST_P body opens a store,
// writes through the interface and reads back through it, so neither kind may differ in ordering,
// limits or return values. The bodies count rows exactly and reuse short ids such as "a" and "d",
// so each needs an empty database at its first Open(), while a second Open() in one test must
// reach the same data. The plain StoreOpen tests work on SQLite files in a temporary folder,
// because they look at or alter the file itself.
class StoreTest : public StoreKindTest {};

TEST_P(StoreTest, ChallengeKeepsEachPlayersBestOfTheDayInScoreOrder) {
    auto store = Open();
    ASSERT_TRUE(store);
    struct Post {
        const char* day;
        const char* id;
        const char* name;
        int score;
        int kept;
    } posts[] = {
        {"2026-12-30", "a", "Ann", 100, 100},  {"2026-12-30", "b", "Bob", 300, 300},
        {"2026-12-30", "a", "Ann2", 50, 100},  // lower: the entry and its name stay
        {"2026-12-30", "c", "Cy", 300, 300},   // ties Bob, posted later
        {"2026-12-30", "a", "Ann3", 400, 400}, {"2026-12-31", "a", "Next", 1, 1},
    };
    // Posting times rise by one, which settles ties: Bob's 300 at 1001 ranks ahead of Cy's 300 at
    // 1003.
    std::int64_t t = 1000;
    for (const Post& p : posts)
        EXPECT_EQ(store->AddChallengeEntry(p.day, ChallengeEntry{p.id, p.name, "motto", p.score}, t++),
                  p.kept)
            << p.id << " " << p.score;
    auto list = store->ChallengeList("2026-12-30", 100);
    // Five posts on this day come from three players, and each player holds one row.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "a");
    EXPECT_EQ(list[0].name, "Ann3");
    EXPECT_EQ(list[0].score, 400);
    EXPECT_EQ(list[1].id, "b");
    EXPECT_EQ(list[2].id, "c");
    EXPECT_EQ(store->ChallengeList("2026-12-30", 2).size(), 2u);
    // The best is kept per day: player "a" starts again at 1 here despite the 400 of the day
    // before.
    ASSERT_EQ(store->ChallengeList("2026-12-31", 100).size(), 1u);
    EXPECT_TRUE(store->ChallengeList("2027-01-01", 100).empty());
}

TEST_P(StoreTest, TextThatLooksLikeSqlIsStoredAsIs) {
    auto store = Open();
    ASSERT_TRUE(store);
    // The quote and bracket would end a statement built by joining strings, so this only comes
    // back unchanged if values are kept apart from the SQL text.
    std::string evil = "x'); DROP TABLE challenge_entries; --";
    store->AddChallengeEntry("d", ChallengeEntry{evil, evil, "\"%s\\", 5}, 1);
    auto name = store->CreateAccount(evil, "", "h", 1);
    ASSERT_TRUE(name);
    auto list = store->ChallengeList("d", 10);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, evil);
    EXPECT_EQ(list[0].sub, "\"%s\\");
    EXPECT_EQ(store->AccountByName(evil)->id, *name);
}

TEST_P(StoreTest, AccountsSessionsAndFriends) {
    auto store = Open();
    ASSERT_TRUE(store);
    auto ann = store->CreateAccount("Ann", "ann@example.org", "hash-a", 1);
    // Bob and Cy both leave the second argument empty and both must be created; only the name has
    // to be unique.
    auto bob = store->CreateAccount("Bob", "", "hash-b", 2);
    auto cy = store->CreateAccount("Cy", "", "hash-c", 3);
    ASSERT_TRUE(ann && bob && cy);
    EXPECT_FALSE(store->CreateAccount("Ann", "", "other", 4)) << "names are unique";
    EXPECT_EQ(store->AccountByName("Ann")->passwordHash, "hash-a");
    EXPECT_EQ(store->AccountById(*bob)->name, "Bob");
    // Name lookup is case-sensitive.
    EXPECT_FALSE(store->AccountByName("ann"));
    EXPECT_FALSE(store->AccountById(999));

    store->AddSession("digest", *ann, 5);
    EXPECT_EQ(store->SessionAccount("digest"), ann);
    store->DeleteSession("digest");
    EXPECT_FALSE(store->SessionAccount("digest"));

    EXPECT_TRUE(store->AddFriends(*ann, *cy));
    EXPECT_TRUE(store->AddFriends(*bob, *ann));
    EXPECT_FALSE(store->AddFriends(*cy, *ann)) << "already friends, either way round";
    auto friends = store->Friends(*ann, 10);
    ASSERT_EQ(friends.size(), 2u);
    // Cy was befriended first, yet Bob leads, so the list does not follow the order in which
    // friendships were made.
    EXPECT_EQ(friends[0].name, "Bob");
    EXPECT_EQ(friends[1].name, "Cy");
    EXPECT_EQ(store->Friends(*ann, 1).size(), 1u);
    ASSERT_EQ(store->Friends(*cy, 10).size(), 1u);
    // Friend rows come without the password hash, unlike the account lookups above.
    EXPECT_TRUE(store->Friends(*cy, 10)[0].passwordHash.empty());
}

TEST_P(StoreTest, PictureBytesSurviveWhole) {
    auto store = Open();
    ASSERT_TRUE(store);
    auto id = store->CreateAccount("Ann", "", "h", 1);
    EXPECT_FALSE(store->Picture(*id));
    // The explicit length carries the bytes past the embedded zeros: twelve are written out and
    // the thirteenth is the literal's own terminator. Without it the string would end after "PNG".
    std::string bytes("\x89PNG\0\x01\xff\0tail", 13);
    store->SetPicture(*id, bytes);
    EXPECT_EQ(store->Picture(*id), bytes);
}

TEST_P(StoreTest, ProfilesRankByCrownsThenFigureAndSongsKeepTheBest) {
    auto store = Open();
    ASSERT_TRUE(store);
    auto profile = [](std::string id, int crowns, std::int64_t figure) {
        PlayerProfile p;
        p.facebookId = id;
        p.facebookName = "name " + id;
        p.totalCrown = crowns;
        p.totalRanking = figure;
        p.data = "{\"facebook_id\":\"" + id + "\"}";
        return p;
    };
    // With true as the last argument the save only creates, and returns false for an id that
    // exists; with false it replaces the profile. The pairs are song id and score.
    EXPECT_TRUE(store->SaveProfile(profile("1", 2, 500), {{7, 100}}, true));
    EXPECT_TRUE(store->SaveProfile(profile("2", 5, 100), {{7, 300}}, true));
    EXPECT_TRUE(store->SaveProfile(profile("3", 2, 900), {{7, 200}, {8, 50}}, true));
    EXPECT_FALSE(store->SaveProfile(profile("1", 9, 9), {{7, 999}}, true)) << "an existing profile stays";
    EXPECT_EQ(store->Profile("1")->totalCrown, 2);
    // Scores for song 7 are 300, 200 and 100, so index 2 is player 1. Had the 999 been written,
    // 200 would stand here.
    EXPECT_EQ(store->SongRanking(7, 10)[2].score, 100) << "nothing of the refused save was written";

    auto ranking = store->GlobalRanking(0, 10);
    ASSERT_EQ(ranking.size(), 3u);
    EXPECT_EQ(ranking[0].facebookId, "2");
    // Players 3 and 1 tie on two crowns, and 900 beats 500.
    EXPECT_EQ(ranking[1].facebookId, "3");
    EXPECT_EQ(ranking[2].facebookId, "1");
    // Ranking rows leave out the profile's data text.
    EXPECT_TRUE(ranking[0].data.empty());
    // The first argument is the number of rows to skip, the second the most to return.
    ASSERT_EQ(store->GlobalRanking(1, 1).size(), 1u);
    EXPECT_EQ(store->GlobalRanking(1, 1)[0].facebookId, "3");
    // The comparison is strict and looks at the figure alone: of 500, 100 and 900 only the last is
    // above 500, and player 2's five crowns do not count.
    EXPECT_EQ(store->CountRankedAbove(500), 1);
    EXPECT_EQ(store->CountRankedAbove(0), 3);

    // An update replaces the profile but a song's best only rises.
    EXPECT_TRUE(store->SaveProfile(profile("1", 3, 600), {{7, 50}}, false));
    EXPECT_EQ(store->Profile("1")->totalRanking, 600);
    store->RaiseSongScore(8, SongScore{"1", "name 1", 10, 80, 0});
    // The lower score leaves 80 in place but the new name is still taken, whereas a lower
    // challenge post keeps its old name.
    store->RaiseSongScore(8, SongScore{"1", "renamed", 10, 20, 0});
    auto song7 = store->SongRanking(7, 10);
    ASSERT_EQ(song7.size(), 3u);
    EXPECT_EQ(song7[0].facebookId, "2");
    EXPECT_EQ(song7[2].facebookId, "1");
    EXPECT_EQ(song7[2].score, 100);
    auto song8 = store->SongRanking(8, 10);
    ASSERT_EQ(song8.size(), 2u);
    EXPECT_EQ(song8[0].score, 80);
    EXPECT_EQ(song8[0].facebookName, "renamed");
}

TEST_P(StoreTest, ReopeningKeepsEverythingAndTheSchemaVersion) {
    {
        // The inner scope destroys the first store before the second opens, so what is read later
        // has to come from the database.
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->SchemaVersion(), vk::server::kSchemaVersion);
        store->AddChallengeEntry("d", ChallengeEntry{"a", "Ann", "", 9}, 1);
        store->CreateAccount("Ann", "", "h", 1);
    }
    auto again = Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->SchemaVersion(), vk::server::kSchemaVersion);
    EXPECT_EQ(again->ChallengeList("d", 10).size(), 1u);
    EXPECT_TRUE(again->AccountByName("Ann"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreTest, ::testing::ValuesIn(kKinds), KindName);

TEST(StoreOpen, RefusesBadAddressesAndNewerSchemas) {
    TempDir dir;
    std::string error;
    for (const char* url : {"", "mysql://x", "sqlite:", "sqlite:/nonexistent-dir/x/y.sqlite"}) {
        // Cleared each round, so a message left by the previous address cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(vk::server::OpenStore(url, error)) << url;
        EXPECT_FALSE(error.empty()) << url;
    }
    std::string path = (dir.path() / "b.sqlite").string();
    // The returned store is a temporary that is gone when this statement ends, so it no longer
    // holds the file when sqlite3_open is called on it.
    ASSERT_TRUE(vk::server::OpenStore("sqlite:" + path, error));
    {
        // A later build's database is not touched by this one.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE meta SET value = '99' WHERE key = 'schema_version'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_FALSE(vk::server::OpenStore("sqlite:" + path, error));
    // Checking the wording ties the refusal to the version, not to some other failure to open.
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(StoreOpen, AGarbageFileIsRefusedNotOverwritten) {
    TempDir dir;
    auto path = dir.path() / "junk.sqlite";
    { std::ofstream(path) << std::string(4096, 'j'); }
    std::string error;
    // SQLite reads a file's header lazily, so opening junk can succeed at first and fail only at
    // the first statement; OpenStore has to report that failure too.
    EXPECT_FALSE(vk::server::OpenStore("sqlite:" + path.string(), error));
    EXPECT_EQ(std::filesystem::file_size(path), 4096u);
}

}  // namespace
}  // namespace vktest::backend
