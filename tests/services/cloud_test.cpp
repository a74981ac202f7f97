/*
 * Checks the leaderboard and best-score requests against a fake cloud service: the parameters
 * sent, the conditions under which a request is made, and the way back of a reply. A test makes a
 * request, reads it from cloud.calls, completes it by index and then drains the main-thread queue,
 * which is where the callback runs. The last test needs no service and checks a level calculation
 * by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "services/backend_initialize.hpp"
#include "services/cloud_models.hpp"
#include "cloud_fixture.hpp"

namespace {
using cloudtest::Json;

class BackendCallsTest : public cloudtest::CloudTest {};

UserDataSong Song(int id, int star) {
    UserDataSong s;
    s.id = id;
    s.star = star;
    s.score = 100;
    return s;
}

TEST_F(BackendCallsTest, GlobalRankingSendsTheDevicesFigureUntilLinkedThenTheStoredOne) {
    Ready();
    store->user_data->exp = 1000;
    store->user_data->song_data = std::vector<UserDataSong>{Song(1, 5), Song(2, 6), Song(3, 3)};
    // 777 differs from the 51000 expected for an unlinked profile, so the request shows which of
    // the two figures was used.
    store->user_data->total_ranking = 777;
    struct Case {
        bool linked;
        std::int64_t sent;
    } cases[] = {{false, 51000}, {true, 777}};
    for (const auto& c : cases) {
        store->user_data->facebook_id = c.linked ? "42" : "";
        // The stored id and the social session change together here, so the cases cover only fully
        // linked and fully unlinked.
        social.session = c.linked;
        cloud.calls.clear();
        BackendInitialize::GetTopLeaderBoard({});
        ASSERT_EQ(cloud.calls.size(), 1u);
        const auto& p = cloud.calls[0].parameters;
        EXPECT_EQ(cloud.calls[0].name, "GetGlobalRanking");
        // The whole text is compared, so the order of the parameters matters as well as their
        // values.
        EXPECT_EQ(p.dump(), "{\"skip_index\":0,\"limit\":100,\"total_ranking\":" + std::to_string(c.sent) + "}")
            << "linked " << c.linked;
    }
}

TEST_F(BackendCallsTest, RepliesReachTheCallbackOnlyAtTheMainThreadsDrain) {
    Ready();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::int64_t> got;
    int failures = 0;
    auto keep = [&](const CloudLeaderboard* b) {
        // A null board means that the call failed. A successful reply is read inside the callback,
        // and only its time is kept.
        if (!b) {
            ++failures;
            return;
        }
        EXPECT_EQ(std::this_thread::get_id(), main);
        got.push_back(b->server_time);
    };
    // Two quick requests: two calls, each answered with its own reply (here in the other order).
    BackendInitialize::GetTopLeaderBoard(keep);
    BackendInitialize::GetTopLeaderBoard(keep);
    ASSERT_EQ(cloud.calls.size(), 2u);
    // Call 1 is completed before call 0, so the callbacks run in order of completion and the large
    // number comes first in got.
    cloud.Complete(1, Json(R"({"server_time": 9007199254740993, "data": []})"));
    cloud.Complete(0, Json(R"({"server_time": 5})"));
    EXPECT_NE(cloud.lastCompletionThread, main);
    EXPECT_TRUE(got.empty()) << "a reply ran before the main thread drained its queue";
    MainThread::Process();
    // 2^53 + 1 survives: the reply is read as a whole number, not a double.
    EXPECT_EQ(got, (std::vector<std::int64_t>{9007199254740993LL, 5}));

    // A failed call logs "error" and ends the caller's wait with null.
    BackendInitialize::GetTopLeaderBoard(keep);
    cloud.Complete(2, std::nullopt);
    // A failure takes the same way as a reply: it is queued, and the callback sees it only after
    // the drain.
    EXPECT_EQ(failures, 0);
    MainThread::Process();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.Contains("ERROR error"));
}

TEST_F(BackendCallsTest, RankingRepliesAsRowLists) {
    Ready();
    std::optional<CloudLeaderboard> board;
    std::optional<CloudEachSongLeaderboard> song;
    // The board is copied out of the pointer for the checks below. There is no null check because
    // both calls in this test succeed.
    BackendInitialize::GetTopLeaderBoard([&](const CloudLeaderboard* b) { board = *b; });
    BackendInitialize::GetTopEachSongLeaderBoard(7, [&](const CloudEachSongLeaderboard* b) { song = *b; });
    EXPECT_EQ(cloud.calls[1].parameters.dump(), R"({"song_id":7})");
    cloud.Complete(0, Json(R"({"result_code":0,"data": []})"));
    cloud.Complete(1, Json(R"({"data":[{"facebook_id":"1","score":30},{"facebook_id":"2","score":20},
                                      {"facebook_id":"3","facebook_name":"C","score":10,"exp":-5}]})"));
    MainThread::Process();
    ASSERT_TRUE(board && song);
    EXPECT_EQ(board->Count(), 0);
    EXPECT_EQ(board->index_me, -1);

    auto missingOwner = std::make_unique<CloudLeaderboard>();  // on the heap: GCC's flow warnings misread it
    const CloudLeaderboard& missing = *missingOwner;
    // An index outside the rows gives null and not an error. With three rows, -1 and 3 lie just
    // outside, while 0 and 2 are the first and the last. A board that never received a reply has
    // no rows, so every index tried on it gives null.
    struct Case {
        const IListProfileModel* list;
        int index;
        const char* expectId;  // null: no row
    } cases[] = {
        {&missing, -1, nullptr}, {&missing, 0, nullptr}, {&missing, 1, nullptr},
        {&*song, -1, nullptr},   {&*song, 3, nullptr},   {&*song, 2, "3"}, {&*song, 0, "1"},
    };
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(song->Count(), 3);
    for (const auto& c : cases) {
        const IProfileModel* row = c.list->GetModelAt(c.index);
        if (!c.expectId) {
            EXPECT_EQ(row, nullptr) << c.index;
        } else {
            // The list hands out rows through a common interface, so the cast also proves that the
            // rows have the type made for song boards.
            auto* player = dynamic_cast<const EachSongPlayerModel*>(row);
            ASSERT_NE(player, nullptr) << c.index;
            EXPECT_EQ(player->facebook_id, c.expectId);
        }
    }
}

TEST_F(BackendCallsTest, BestScoreIsSentOnlyWhenPositiveAndNotLinked) {
    Ready();
    store->user_data->facebook_id = "42";
    store->user_data->facebook_name = "Ann";
    store->user_data->exp = 12;
    struct Case {
        int score;
        bool session;
        std::size_t calls;
    } cases[] = {{0, false, 0}, {-3, false, 0}, {10, true, 0}, {10, false, 1}};
    for (const auto& c : cases) {
        cloud.calls.clear();
        social.session = c.session;
        BackendInitialize::UpdateBestScore(5, c.score);
        EXPECT_EQ(cloud.calls.size(), c.calls) << c.score << " " << c.session;
    }
    ASSERT_EQ(cloud.calls.size(), 1u);
    EXPECT_EQ(cloud.calls[0].name, "SongScoreUpdate");
    EXPECT_EQ(cloud.calls[0].parameters["song_id"], 5);
    // The profile is sent as JSON text within the parameters, with the score of this run, 10,
    // beside the stored names and experience.
    EXPECT_EQ(cloud.calls[0].parameters["profile"],
              R"({"exp":12,"facebook_id":"42","facebook_name":"Ann","score":10,"isVip":0})");
}

TEST(BackendLevel, NegativeExperienceFromOutsideIsLevelOne) {
    UserDataModel m;
    m.exp = -70;
    EXPECT_FLOAT_EQ(m.TranslateEXPToLevel(), 1.0f);
    MainThread::Process();
}

}  // namespace
