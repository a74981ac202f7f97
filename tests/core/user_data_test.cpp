/*
 * Checks the player's profile record at three levels: its scoring, purchase and account rules as
 * plain values, the device id that a new record receives through the main-thread queue, and the
 * store that keeps one record in a file. Building a record queues a capture and a Frame drains the
 * queue, so tests that look at the id run a frame first. Both fixtures drain what earlier tests
 * queued and work in a temporary folder. The store leaves the file alone until Init, which loads,
 * creates or sets aside the profile; after that the timer and a pause save it, unless the path
 * could not be opened.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_helper.hpp"
#include "core/main_thread.hpp"
#include "core/user_data_helper.hpp"
#include "core/user_data_model.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "services/social_profile.hpp"
#include "support/test_support.hpp"

namespace {

using Songs = std::vector<UserDataSong>;

bool SameSong(const UserDataSong& a, const UserDataSong& b) {
    return a.id == b.id && a.score == b.score && a.star == b.star && a.total_tile == b.total_tile;
}

// ---------------------------------------------------------------- the record's rules

TEST(UserDataModelRules, BestResultKeepsTheHigherScoreAndAnEqualScoreReplaces) {
    struct Play {
        int id, score, star, tiles;
    };
    struct Case {
        const char* what;
        std::vector<Play> plays;
        Songs expected;
    } cases[] = {
        {"first play appends", {{7, 120, 3, 40}}, {{7, 120, 3, 40}}},
        {"lower score changes nothing", {{7, 120, 3, 40}, {7, 100, 6, 90}}, {{7, 120, 3, 40}}},
        {"equal score replaces, even with fewer stars",
         {{7, 120, 3, 40}, {7, 120, 1, 35}},
         {{7, 120, 1, 35}}},
        {"higher score replaces", {{7, 120, 3, 40}, {7, 121, 2, 50}}, {{7, 121, 2, 50}}},
        {"songs kept in order of first play",
         {{9, 5, 1, 2}, {7, 8, 1, 3}, {9, 6, 2, 4}},
         {{9, 6, 2, 4}, {7, 8, 1, 3}}},
    };
    for (const auto& c : cases) {
        UserDataModel m;
        // Score alone decides, and the entry is replaced whole: 120 points with 3 stars followed
        // by 120 with 1 star leaves 1 star and 35 tiles. Replacement happens in place, so song 9
        // stays ahead of song 7 after its second play.
        for (const auto& p : c.plays) m.UpdateSongPlayed(p.id, p.score, p.star, p.tiles);
        ASSERT_TRUE(m.song_data) << c.what;
        ASSERT_EQ(m.song_data->size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(SameSong((*m.song_data)[i], c.expected[i])) << c.what << " entry " << i;
        EXPECT_EQ(m.GetTotalSongPlayed(), static_cast<int>(c.expected.size())) << c.what;
    }
}

TEST(UserDataModelRules, ANullSongListReadsAsNoPlaysAndTakesTheFirstResult) {
    UserDataModel m;
    // A null list is a separate state from the empty one a new record starts with. The read
    // methods below treat it as no plays, and UpdateSongPlayed has to create the list before it
    // can store a result.
    m.song_data.reset();
    EXPECT_EQ(m.GetSongPlayed(7), nullptr);
    EXPECT_FALSE(m.HasPlayed(7));
    EXPECT_EQ(m.GetTotalSongPlayed(), 0);
    EXPECT_EQ(m.GetTotalRanking(), 0);
    m.UpdateSongPlayed(7, 10, 2, 3);  // must not crash, must keep the result
    ASSERT_NE(m.GetSongPlayed(7), nullptr);
    EXPECT_EQ(m.GetSongPlayed(7)->score, 10);
    EXPECT_TRUE(m.HasPlayed(7));
}

TEST(UserDataModelRules, LevelFromExperience) {
    // The expected levels satisfy exp = 70 * level * (level - 1). For 420 that is 70 * 3 * 2; for
    // 70 it leaves level * level - level = 1, whose positive root is 1.6180340.
    struct Case {
        std::int64_t exp;
        float level;
    } cases[] = {{0, 1.0f}, {70, 1.6180340f}, {140, 2.0f}, {420, 3.0f}, {840, 4.0f}};
    for (const auto& c : cases) {
        UserDataModel m;
        m.exp = c.exp;
        EXPECT_FLOAT_EQ(m.TranslateEXPToLevel(), c.level) << "exp " << c.exp;
    }
}

TEST(UserDataModelRules, RankingIsExperiencePlusTenThousandPerCrown) {
    // A song's crowns are its stars above three, so 6, 4, 3 and 0 stars give 3 + 1 + 0 + 0 = 4
    // crowns and 500 + 40000 = 40500. In the last case 71583 songs of 3 crowns make 2147490000,
    // and subtracting 2^32 gives -2147477296.
    struct Case {
        const char* what;
        std::int64_t exp;
        std::vector<int> stars;
        std::int64_t ranking;
    } cases[] = {
        {"stars 6, 4, 3, 0", 500, {6, 4, 3, 0}, 40500},
        {"no crowns", 123, {3, 2, 1}, 123},
        {"experience beyond 32 bits", 5'000'000'000, {5}, 5'000'020'000},
        // 214749 crowns: the 32-bit product wraps before it is widened.
        {"crown term wraps in 32 bits", 0, std::vector<int>(71583, 6), std::int64_t{-2147477296}},
    };
    for (const auto& c : cases) {
        UserDataModel m;
        m.exp = c.exp;
        m.song_data->clear();
        int id = 0;
        for (int s : c.stars) m.song_data->push_back({++id, 1, s, 1});
        EXPECT_EQ(m.GetTotalRanking(), c.ranking) << c.what;
    }
}

TEST(UserDataModelRules, BuyingASongOnceAndOnANullList) {
    UserDataModel m;
    m.BuySong(4);
    m.BuySong(4);
    m.BuySong(2);
    EXPECT_EQ(*m.song_buy, (std::vector<int>{4, 2}));
    EXPECT_TRUE(m.isSongBought(2));
    EXPECT_FALSE(m.isSongBought(3));

    m.song_buy.reset();
    EXPECT_FALSE(m.isSongBought(4));
    m.BuySong(5);
    ASSERT_TRUE(m.song_buy);
    EXPECT_EQ(*m.song_buy, (std::vector<int>{5}));
}

TEST(UserDataModelRules, SocialLinkCopiesTheAccountAndUnlinkEmptiesIt) {
    UserDataModel m;
    m.email = "kept@example.com";
    // A null account is accepted and changes nothing, so the optional fields stay null instead of
    // becoming empty strings.
    m.AppendSocialProfile(nullptr);
    EXPECT_FALSE(m.facebook_id);
    EXPECT_FALSE(m.profile.email);

    SocialProfile s;
    s.id = "42";
    s.name = "Ana";
    s.email = "ana@example.com";
    m.AppendSocialProfile(&s);
    EXPECT_EQ(m.facebook_id, "42");
    EXPECT_EQ(m.facebook_name, "Ana");
    EXPECT_EQ(m.profile.facebook_id, "42");
    EXPECT_EQ(m.profile.facebook_name, "Ana");
    EXPECT_EQ(m.profile.email, "ana@example.com");
    EXPECT_EQ(m.email, "kept@example.com");  // the record's own e-mail is not the account's

    m.UnlinkSocial();
    // Unlinking writes empty strings, not nulls. Comparing with an optional that holds a value
    // tells the two apart, since a null field would not be equal to it.
    for (const auto* f : {&m.facebook_id, &m.facebook_name, &m.profile.facebook_id, &m.profile.facebook_name,
                          &m.profile.email})
        EXPECT_EQ(*f, std::optional<std::string>(""));
    EXPECT_EQ(m.email, "kept@example.com");
}

TEST(UserDataModelRules, JsonFormHasTheFieldsInOrderWithNullsWhereUnset) {
    UserDataModel m;
    // No Frame runs here, so the pending capture cannot replace this name before the record is
    // written.
    m.device_sync_name = "dev";
    // The comparison is on the exact text, so a renamed, moved or added field fails it, as does a
    // changed default such as 10 diamonds or 1 free revive. The adjacent literals join into one
    // string without spaces.
    EXPECT_EQ(
        vk::WriteJson(m),
        R"({"facebook_id":null,"facebook_name":null,"profile":{"facebook_id":null,"facebook_name":null,)"
        R"("email":null,"device_model":null,"push_id":null,"device_id":null,"device_os":null},)"
        R"("device_sync_name":"dev","email":null,"diamond":10,"total_tile":0,"exp":0,"song_data":[],)"
        R"("song_buy":[],"song_unlock_with_ads":null,"favorite":null,"index_update":0,)"
        R"("total_free_revive":1,"total_ranking":0,"total_star":0,"total_crown":0})");
}

// ---------------------------------------------------------------- device-id capture

class DeviceIdCaptureTest : public vktest::EngineTest {
  protected:
    DeviceIdCaptureTest() {
        vk::SetDataDir(dir.path());
        MainThread::Process();  // nothing left over from another test
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        deviceId = vk::Device::UniqueId();
    }
    vktest::TempDir dir;
    std::string deviceId;
};

TEST_F(DeviceIdCaptureTest, ANewRecordTakesTheDeviceIdAtTheNextFrameOverAnythingSetMeanwhile) {
    UserDataModel m;
    // This name is lost: the capture was queued when the record was built and overwrites the field
    // in the next frame. Once it has run, DeviceIdPending turns false and later values stay.
    m.device_sync_name = "other-device";
    EXPECT_TRUE(m.DeviceIdPending());
    Frame();
    EXPECT_EQ(m.device_sync_name, deviceId);
    EXPECT_FALSE(m.DeviceIdPending());
    m.device_sync_name = "set later";
    Frame();
    EXPECT_EQ(m.device_sync_name, "set later");  // taken once only
}

TEST_F(DeviceIdCaptureTest, RecordGoneBeforeTheDrainIsNotTouched) {
    auto m = std::make_unique<UserDataModel>();
    m.reset();
    {
        // The second record lives inside a local optional, and the inner block ends its storage as
        // well as its lifetime. A queued capture therefore may not rely on the record's old
        // address.
        std::optional<UserDataModel> temp(std::in_place);
        temp.reset();
    }
    Frame();  // under the address sanitizer a write to a freed record fails here
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DeviceIdCaptureTest, MovedRecordKeepsItsCaptureAndACopyGetsItsOwn) {
    std::optional<UserDataModel> first(std::in_place);
    UserDataModel moved(std::move(*first));
    // The source is destroyed before the frame, so the id can reach moved through nothing but a
    // capture handed over by the move. The copy below is taken while that capture is still pending
    // and needs one of its own.
    first.reset();
    UserDataModel copied(moved);
    UserDataModel assigned;
    assigned = moved;
    UserDataModel moveAssigned;
    moveAssigned = std::move(assigned);
    Frame();
    EXPECT_EQ(moved.device_sync_name, deviceId);
    EXPECT_EQ(copied.device_sync_name, deviceId);
    EXPECT_EQ(moveAssigned.device_sync_name, deviceId);

    // A copy of a record whose capture has run keeps its values and queues nothing.
    moved.device_sync_name = "kept";
    UserDataModel late(moved);
    Frame();
    EXPECT_EQ(late.device_sync_name, "kept");
    EXPECT_FALSE(late.DeviceIdPending());
}

TEST_F(DeviceIdCaptureTest, RecordMadeOnAnotherThreadTakesTheIdOnTheMainThread) {
    std::optional<UserDataModel> made;
    // Joining first makes the record ready to read on this thread. The name is still empty then,
    // which shows that the building thread queues the capture and does not fill the field itself.
    std::thread([&] { made.emplace(); }).join();
    EXPECT_TRUE(made->device_sync_name.empty());
    Frame();
    EXPECT_EQ(made->device_sync_name, deviceId);
}

// ---------------------------------------------------------------- the store

class UserDataHelperTest : public vktest::EngineTest {
  protected:
    UserDataHelperTest() {
        vk::SetDataDir(dir.path());
        MainThread::Process();
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        helper = vk::CreateObject("UserData")->AddComponent<UserDataHelper>();
    }
    std::filesystem::path ProfilePath() const { return dir.path() / "USERDATA_PROFILE"; }
    std::optional<UserDataModel> OnDisk() const { return vk::LoadObjectFile<UserDataModel>(ProfilePath()); }
    std::optional<vk::Bytes> Bytes() const { return vk::ReadFileBytes(ProfilePath()); }
    void WriteProfile(int diamond) {
        UserDataModel m;
        m.diamond = diamond;
        ASSERT_TRUE(vk::SaveObjectFile(ProfilePath(), m));
    }
    vktest::TempDir dir;
    UserDataHelper* helper = nullptr;
};

TEST_F(UserDataHelperTest, CreationClaimsTheInstanceWithNoProfileYet) {
    EXPECT_EQ(UserDataHelper::instance.get(), helper);
    EXPECT_EQ(helper->saveTimer, 60.0f);
    EXPECT_FALSE(helper->IsInit());
    EXPECT_EQ(helper->user_data, nullptr);
}

TEST_F(UserDataHelperTest, FirstStartMakesAFreshProfileAndSavesItAtOnce) {
    helper->Init();
    ASSERT_TRUE(helper->IsInit());
    ASSERT_NE(helper->user_data, nullptr);
    const UserDataModel& m = *helper->user_data;
    EXPECT_EQ(m.diamond, 10);
    EXPECT_EQ(m.total_free_revive, 1);
    EXPECT_TRUE(m.song_data && m.song_data->empty());
    EXPECT_TRUE(m.song_buy && m.song_buy->empty());
    EXPECT_FALSE(m.song_unlock_with_ads);
    EXPECT_FALSE(m.favorite);
    EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
    // Normal on a first start: information, not an error.
    EXPECT_TRUE(log.Contains("INFO USERDATA_PROFILE can not be found"));
    EXPECT_FALSE(log.Contains("ERROR"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "USERDATA_PROFILE.bad"));
    // The id arrives a frame after the record is built, so the file that Init has just saved was
    // written before it.
    Frame();
    EXPECT_EQ(helper->user_data->device_sync_name, vk::Device::UniqueId());
}

TEST_F(UserDataHelperTest, AnExistingProfileIsLoadedAndNotRewrittenByInit) {
    WriteProfile(77);
    auto before = Bytes();
    helper->Init();
    ASSERT_NE(helper->user_data, nullptr);
    EXPECT_EQ(helper->user_data->diamond, 77);
    EXPECT_EQ(Bytes(), before);
    UserDataModel* first = helper->user_data.get();
    helper->Init();  // a second call changes nothing
    // The same address means the record was not loaded again, which would have discarded changes
    // not yet saved.
    EXPECT_EQ(helper->user_data.get(), first);
}

TEST_F(UserDataHelperTest, UnreadableProfileIsKeptAsBadBeforeAFreshOneReplacesIt) {
    struct Case {
        const char* what;
        vk::Bytes content;
    };
    std::vector<Case> cases{
        {"garbage", vk::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'}},
        {"empty file", vk::Bytes{}},
        {"truncated profile", {}},
        {"another record type", vk::EncodeObject("SongDataModel", vk::OrderedJson::object())},
    };
    {
        UserDataModel m;
        m.diamond = 500;
        auto whole = vk::EncodeObject(UserDataModel::kRecordType, vk::ToJson(m));
        // Index 2 is the truncated entry, filled in here because its bytes come from an encoded
        // record cut in half. A case inserted ahead of it has to move this index.
        cases[2].content.assign(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    }
    for (const auto& c : cases) {
        // With the last case's copy still there, this one would be kept as USERDATA_PROFILE.bad.1
        // and the check on the plain name would read the older bytes.
        std::filesystem::remove(dir.path() / "USERDATA_PROFILE.bad");
        ASSERT_TRUE(vk::WriteFileAtomic(ProfilePath(), c.content)) << c.what;
        auto* store = vk::CreateObject("Other")->AddComponent<UserDataHelper>();
        store->Init();
        ASSERT_NE(store->user_data, nullptr) << c.what;
        EXPECT_EQ(store->user_data->diamond, 10) << c.what;
        EXPECT_EQ(vk::ReadFileBytes(dir.path() / "USERDATA_PROFILE.bad"), c.content) << c.what;
        auto fresh = OnDisk();
        ASSERT_TRUE(fresh) << c.what;
        EXPECT_EQ(fresh->diamond, 10) << c.what;
    }
}

TEST_F(UserDataHelperTest, EachDamagedProfileIsKeptUnderItsOwnName) {
    ASSERT_TRUE(vk::WriteFileAtomic(dir.path() / "USERDATA_PROFILE.bad", std::string_view("an older copy")));
    for (const char* content : {"first damage", "second damage"}) {
        ASSERT_TRUE(vk::WriteFileAtomic(ProfilePath(), std::string_view(content)));
        auto* store = vk::CreateObject("Other")->AddComponent<UserDataHelper>();
        store->Init();
        // The damaged file has been moved to a free name, so its path is open for the fresh
        // profile and saves are not blocked. Names are taken in turn: .bad is occupied, so the
        // first damage gets .bad.1 and the second .bad.2.
        EXPECT_FALSE(store->SaveBlocked());
    }
    EXPECT_EQ(vk::ReadFileText(dir.path() / "USERDATA_PROFILE.bad"), "an older copy");
    EXPECT_EQ(vk::ReadFileText(dir.path() / "USERDATA_PROFILE.bad.1"), "first damage");
    EXPECT_EQ(vk::ReadFileText(dir.path() / "USERDATA_PROFILE.bad.2"), "second damage");
    EXPECT_TRUE(log.Contains("kept as USERDATA_PROFILE.bad.2"));
    ASSERT_TRUE(OnDisk());
}

TEST_F(UserDataHelperTest, AProfileThatCannotBeOpenedIsNeitherQuarantinedNorSavedOver) {
    // These paths fail before there are bytes to judge, unlike the damaged files above, so the
    // store starts a fresh record but may neither rename the path nor write to it. Opening a FIFO
    // for reading normally blocks until a writer comes, /dev/zero has no end, and a dangling link
    // looks absent to a check that follows links, as on a first start.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }},
        {"a link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a link to nothing", [](const auto& p) { std::filesystem::create_symlink("/nowhere/at/all", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ProfilePath());
        c.make(ProfilePath());
        // symlink_status describes the link itself and not its target, so a save that put a
        // regular file in the link's place shows as a changed type.
        auto type = std::filesystem::symlink_status(ProfilePath()).type();
        log.Clear();
        auto* store = vk::CreateObject("Other")->AddComponent<UserDataHelper>();
        store->Init();
        ASSERT_NE(store->user_data, nullptr);
        EXPECT_EQ(store->user_data->diamond, 10);
        EXPECT_TRUE(store->SaveBlocked());
        EXPECT_TRUE(log.Contains("ERROR USERDATA_PROFILE can not be read"));
        // Play goes on; saves leave the file alone.
        store->user_data->diamond = 99;
        store->SaveLocal();
        store->OnApplicationPause(true);
        // Two save attempts follow the blocked load, one direct and one by pausing, and the
        // warning is given once for both. The log is cleared for each case, so the count starts at
        // zero.
        EXPECT_EQ(log.Count("WARN The profile is not saved this run"), 1);
        EXPECT_EQ(std::filesystem::symlink_status(ProfilePath()).type(), type);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "USERDATA_PROFILE.bad"));
        vk::DestroyImmediate(store->gameObject());
    }
}

TEST_F(UserDataHelperTest, SavesEverySixtySecondsOfScaledTimeFromCreation) {
    helper->Init();
    helper->user_data->diamond = 11;
    Frames(59, 1.0);
    EXPECT_EQ(OnDisk()->diamond, 10);
    Frame(1.0);  // 60 s of frame time
    EXPECT_EQ(OnDisk()->diamond, 11);
    EXPECT_EQ(helper->saveTimer, 60.0f);

    // At half speed a minute of scaled time takes two of real time.
    vk::Time::SetTimeScale(0.5f);
    helper->user_data->diamond = 12;
    // At half speed 119 frames add 59.5 s of scaled time, just short of the save; the next frame
    // reaches 60.
    Frames(119, 1.0);
    EXPECT_EQ(OnDisk()->diamond, 11);
    Frame(1.0);
    EXPECT_EQ(OnDisk()->diamond, 12);
    vk::Time::SetTimeScale(1.0f);
}

TEST_F(UserDataHelperTest, PauseSavesAndRestartsTheTimerAndResumeDoesNothing) {
    helper->Init();
    Frames(30, 1.0);
    helper->user_data->diamond = 20;
    engine.SetApplicationPaused(true);
    EXPECT_EQ(OnDisk()->diamond, 20);
    EXPECT_EQ(helper->saveTimer, 60.0f);

    // The value changes after the pause has saved, so a save on resume would put 21 on disk and
    // show up in the next check.
    helper->user_data->diamond = 21;
    engine.SetApplicationPaused(false);
    EXPECT_EQ(OnDisk()->diamond, 20);
    Frames(59, 1.0);  // 89 s: the periodic save now falls at 90 s, not 60 s
    EXPECT_EQ(OnDisk()->diamond, 20);
    Frame(1.0);
    EXPECT_EQ(OnDisk()->diamond, 21);
}

TEST_F(UserDataHelperTest, NothingBeforeInitOverwritesAnExistingProfile) {
    WriteProfile(99);
    auto before = Bytes();
    // Pausing, the periodic timer and shutdown are each an occasion to save. Before Init there is
    // no loaded record, and a default one written here would replace the 99 diamonds, so all three
    // must leave the bytes alone.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    Frames(61, 1.0);  // past a periodic save
    engine.Shutdown();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "USERDATA_PROFILE.bad"));
    helper->Init();
    EXPECT_EQ(helper->user_data->diamond, 99);
}

TEST_F(UserDataHelperTest, SampleProfileFromAnEarlierBuildReadsEveryField) {
    std::filesystem::copy_file(
        std::filesystem::path(VK_TEST_DATA_DIR) / "sample_profile" / "USERDATA_PROFILE", ProfilePath());
    helper->Init();
    ASSERT_NE(helper->user_data, nullptr);
    const UserDataModel& m = *helper->user_data;
    EXPECT_EQ(m.facebook_id, "1029384756");
    EXPECT_EQ(m.facebook_name, "Mai Lan");
    EXPECT_EQ(m.profile.facebook_id, "1029384756");
    EXPECT_EQ(m.profile.facebook_name, "Mai Lan");
    EXPECT_EQ(m.profile.email, "mai@example.com");
    EXPECT_EQ(m.profile.device_model, "Desk 5");
    EXPECT_EQ(m.profile.push_id, "push-77");
    EXPECT_EQ(m.profile.device_id, "dev-42");
    EXPECT_EQ(m.profile.device_os, "Linux 6.1");
    EXPECT_EQ(m.device_sync_name, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(m.email, "owner@example.com");
    EXPECT_EQ(m.diamond, 345);
    EXPECT_EQ(m.total_tile, 9876);
    // Experience here and total_ranking below exceed 32 bits, so reading either through a 32-bit
    // integer would change it.
    EXPECT_EQ(m.exp, 123456789012);
    ASSERT_TRUE(m.song_data);
    ASSERT_EQ(m.song_data->size(), 2u);
    EXPECT_TRUE(SameSong((*m.song_data)[0], {3, 1500, 4, 320}));
    EXPECT_TRUE(SameSong((*m.song_data)[1], {11, 980, 6, 210}));
    EXPECT_EQ(m.song_buy, (std::vector<int>{3, 11, 25}));
    EXPECT_EQ(m.song_unlock_with_ads, (std::vector<int>{8, 9}));
    EXPECT_EQ(m.favorite, (std::vector<int>{11}));
    EXPECT_EQ(m.index_update, 17);
    EXPECT_EQ(m.total_free_revive, 4);
    // The stored totals are read as they stand and not worked out from the songs: by the ranking
    // rule, this record's 4 and 6 stars would give 123456789012 + 4 * 10000 = 123456829012.
    EXPECT_EQ(m.total_ranking, 5000000001);
    EXPECT_EQ(m.total_star, 73);
    EXPECT_EQ(m.total_crown, 12);

    // A loaded record is claimed for this device at the next frame, like every record built.
    Frame();
    EXPECT_EQ(helper->user_data->device_sync_name, vk::Device::UniqueId());
}

}  // namespace
