#include <gtest/gtest.h>

#include "core/file_helper.hpp"
#include "platform/data/device.hpp"
#include "services/cloud_models.hpp"
#include "cloud_fixture.hpp"

namespace {
using cloudtest::Json;

class ProfileLinkTest : public cloudtest::CloudTest {
  protected:
    // A linked-to-be store: the social session is open and the profile has a little progress.
    void Start() {
        Ready();
        social.initialized = true;
        social.session = true;
        store->user_data->diamond = 33;
        store->user_data->index_update = 4;
    }
    SocialProfile Account() {
        SocialProfile p;
        p.id = "42";
        p.name = "Ann";
        p.email = "ann@example.org";
        return p;
    }
    // Links and answers the "Login" with reply; the callback's answer, or nothing yet.
    std::optional<bool> Link(std::optional<nlohmann::ordered_json> reply) {
        answer.reset();
        SocialProfile p = Account();
        store->OnSocialProfile(&p, [this](bool ok) { answer = ok; });
        EXPECT_EQ(cloud.calls.back().name, "Login");
        cloud.Complete(cloud.calls.size() - 1, std::move(reply));
        MainThread::Process();
        return answer;
    }
    // The back end's copy: the device's profile with its counter, its device and, unless
    // the same progress, 99 diamonds.
    nlohmann::ordered_json Reply(int code, bool isNew, int counter, const std::string& device,
                                 bool sameProgress = false) {
        UserDataModel copy = *store->user_data;
        copy.facebook_id = "42";
        if (!sameProgress) copy.diamond = 99;
        copy.index_update = counter;
        copy.device_sync_name = device;
        auto j = Json(R"({"result_code":0,"extra":"","is_new":false,"server_time":1})");
        j["result_code"] = code;
        j["is_new"] = isNew;
        j["data"] = vk::ToJson(copy);
        return j;
    }
    std::optional<UserDataModel> Stored() {
        return FileHelper::LoadObjectFromLocal<UserDataModel>(UserDataHelper::PROFILE_KEY);
    }
    std::optional<bool> answer;
};

TEST_F(ProfileLinkTest, TheLoginReplyDecidesWhichCopyStays) {
    // The device holds 33 diamonds and counter 4, saved with 10 diamonds.
    struct Case {
        const char* name;
        int code;
        bool isNew;
        int counterOffset;  // the back end's counter minus the device's
        bool sameDevice;
        bool sameProgress;  // the copy holds what the device holds
        bool asked;
        bool yes;  // the answer given to the question
        bool result;
        int diamonds;  // in memory afterwards
        int counter;
        bool saved;  // the adopted copy is on disk at once
        bool linked;
    } cases[] = {
        {"new account keeps the device's profile", 0, true, 0, true, false, false, false, true, 33, 4, false, true},
        {"same device, next counter, same progress: adopted quietly", 2, false, 1, true, true, false, false, true, 33,
         4, true, true},
        {"same device, next counter, progress made here since: asked", 2, false, 1, true, false, true, true, true, 99,
         4, true, true},
        {"another device, yes: adopted and saved", 2, false, 1, false, false, true, true, true, 99, 4, true, true},
        {"another device, no: unlinked", 2, false, 1, false, false, true, false, false, 33, 4, false, false},
        {"same device, stale counter: asked", 2, false, 3, true, true, true, true, true, 33, 6, true, true},
        {"code 0, not new, same progress: adopted quietly and saved", 0, false, 8, true, true, false, false, true, 33,
         11, true, true},
        {"code 0, not new, other progress: asked", 0, false, 8, true, false, true, false, false, 33, 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        store->user_data->UnlinkSocial();
        store->user_data->diamond = 10;
        store->SaveLocal();
        store->user_data->diamond = 33;
        social.session = true;
        social.logouts = 0;
        log.Clear();
        std::string device = c.sameDevice ? store->user_data->device_sync_name : std::string("other-device");
        auto got = Link(Reply(c.code, c.isNew, 4 + c.counterOffset, device, c.sameProgress));
        EXPECT_EQ(Question() != nullptr, c.asked);
        if (c.asked) {
            EXPECT_FALSE(got.has_value()) << "answered before the question";
            EXPECT_EQ(store->LinkInFlight(), true);
            EXPECT_EQ(Question()->popupData->title, "NOTICE");
            EXPECT_EQ(Question()->popupData->message, "You have a acount in server.Do you want got it!!");
            EXPECT_TRUE(Question()->popupData->isConfirm);
            if (c.yes) {
                Question()->OnConfirm_Click();
            } else {
                Question()->OnCancel_Click();
            }
            Frames(60);
            EXPECT_EQ(Question(), nullptr) << "the question stayed open";
            got = answer;
        }
        EXPECT_EQ(got, std::optional<bool>(c.result));
        EXPECT_FALSE(store->LinkInFlight());
        // An adopted copy is claimed for this device at once: a pause in this frame uploads it.
        EXPECT_EQ(store->user_data->device_sync_name, vk::Device::UniqueId());
        EXPECT_EQ(store->user_data->diamond, c.diamonds);
        EXPECT_EQ(store->user_data->index_update, c.counter);
        auto saved = Stored();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->diamond, c.saved ? c.diamonds : 10);
        if (c.saved) {
            EXPECT_EQ(saved->index_update, c.counter);
        }
        EXPECT_EQ(store->IsLogin(), c.linked);
        EXPECT_EQ(store->CloudReady(), c.linked);
        EXPECT_EQ(store->SocialId(), c.linked ? "42" : "");
        EXPECT_EQ(social.logouts, c.linked ? 0 : 1);
        EXPECT_EQ(log.Contains("ERROR Sync cung 1 device"), c.code == 2 && c.counterOffset == 1 && c.sameDevice);
        EXPECT_EQ(log.Contains("Is new user"), c.isNew);
        for (const auto& line : log.Lines()) EXPECT_EQ(line.find("ann@example.org"), std::string::npos) << line;
    }
}

TEST_F(ProfileLinkTest, FailedOrEmptyLoginsLeaveAUsableUnsyncedProfile) {
    Start();
    // A failed call: logged, false, the social id stays, and nothing is uploaded at the next pause.
    EXPECT_EQ(Link(std::nullopt), std::optional<bool>(false));
    EXPECT_TRUE(log.Contains("ERROR error login parse"));
    EXPECT_EQ(store->SocialId(), "42");
    EXPECT_EQ(store->user_data->diamond, 33);
    store->OnApplicationPause(true);
    EXPECT_EQ(cloud.Count("UpdateUserData"), 0u) << "an upload could overwrite the back end's newer copy";

    // A reply that is not new and holds no copy: nothing to adopt.
    EXPECT_EQ(Link(Json(R"({"result_code":2})")), std::optional<bool>(false));
    EXPECT_EQ(store->user_data->diamond, 33);

    // A null profile from a failed fetch links nothing.
    answer.reset();
    std::size_t calls = cloud.calls.size();
    store->OnSocialProfile(nullptr, [this](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_EQ(cloud.calls.size(), calls);
}

TEST_F(ProfileLinkTest, ASecondLinkWhileOneIsInFlightIsRefused) {
    Start();
    SocialProfile p = Account();
    std::vector<bool> answers;
    store->OnSocialProfile(&p, [&](bool ok) { answers.push_back(ok); });
    store->OnSocialProfile(&p, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(cloud.Count("Login"), 1u);
    EXPECT_EQ(answers, std::vector<bool>{false});
    cloud.Complete(0, Reply(0, true, 0, ""));
    MainThread::Process();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // Once it has ended, a new link goes out.
    store->OnSocialProfile(&p, {});
    EXPECT_EQ(cloud.Count("Login"), 2u);
}

TEST_F(ProfileLinkTest, UploadsCarryTheTokenAndOnlyAnArrivedUploadRaisesTheCounter) {
    Start();
    ASSERT_EQ(Link(Reply(0, true, 0, "")), std::optional<bool>(true));
    EXPECT_EQ(cloud.calls[0].bearer, "token-a");
    UserDataModel linked = Sent(0);
    EXPECT_EQ(linked.facebook_id, std::optional<std::string>("42"));
    EXPECT_EQ(linked.profile.email, std::optional<std::string>("ann@example.org"));

    struct Case {
        bool arrives;
        int counterAfter;
    } cases[] = {{false, 4}, {true, 5}, {true, 6}};
    for (const auto& c : cases) {
        log.Clear();
        store->OnApplicationPause(true);
        ASSERT_EQ(cloud.calls.back().name, "UpdateUserData");
        EXPECT_EQ(cloud.calls.back().bearer, "token-a");
        EXPECT_EQ(Sent(cloud.calls.size() - 1).index_update, store->user_data->index_update + 1);
        EXPECT_TRUE(log.Contains("update data"));
        // The file was written before the upload, with the counter as it stood.
        auto saved = FileHelper::LoadObjectFromLocal<UserDataModel>(UserDataHelper::PROFILE_KEY);
        EXPECT_EQ(saved->index_update, store->user_data->index_update);
        cloud.Complete(cloud.calls.size() - 1,
                       c.arrives ? std::optional(Json(R"({"result_code":0})")) : std::nullopt);
        MainThread::Process();
        EXPECT_EQ(store->user_data->index_update, c.counterAfter);
    }
    // A resume sends nothing; an unlinked profile sends nothing and keeps its counter.
    std::size_t calls = cloud.calls.size();
    store->OnApplicationPause(false);
    store->user_data->facebook_id = "";
    store->OnApplicationPause(true);
    EXPECT_EQ(cloud.calls.size(), calls);
    EXPECT_EQ(store->user_data->index_update, 6);
}

}  // namespace
