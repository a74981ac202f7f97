// One account on two machines, against velkari-server run as its own
// program: the game's login popup, the link, the upload at a pause, the
// conflict question, a restart, and a third account kept off the profile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/main_thread.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "platform/services/social.hpp"
#include "scenes/popups.hpp"
#include "scenes/social_login_scene.hpp"
#include "services/backend_initialize.hpp"
#include "services/social_login_manager.hpp"
#include "support/server_process.hpp"
#include "support/test_support.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/social_login_popup.hpp"

namespace {

class AccountSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            scenes::RegisterPopups();
            scenes::RegisterSocialLogin();
        }
        server = std::make_unique<vktest::ServerProcess>(
            vktest::LoopbackArgs("sqlite:" + (root.path() / "server.sqlite").string()));
        ASSERT_GT(server->WaitForPort(), 0) << "velkari-server did not start";
        url = server->Url();
    }
    void TearDown() override {
        EndRun();
        server.reset();
    }

    // One run of the game on a data folder that names the server in its settings.
    void StartRun(const std::string& folder) {
        EndRun();
        auto dir = root.path() / folder;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings.json") << R"({"scoreServerUrl":")" << url << R"(","backendUrl":")" << url
                                             << R"(","socialUrl":")" << url << R"("})";
        vk::SetDataDir(dir);
        engine = std::make_unique<vk::Engine>(std::make_unique<vk::ManualClock>());
        vk::Canvas::SetScreenSize({540, 960});
        {
            // As a scene builds: every object is made before the first of them wakes.
            vk::ActivationBatch batch;
            vk::CreateObject("MainThread")->AddComponent<MainThread>();
            store = vk::CreateObject("UserDataHelper")->AddComponent<UserDataHelper>();
            Tiny::PopupController::Instance = nullptr;
            popups = scenes::BuildPopupLayer()->GetComponent<Tiny::PopupController>();
            scenes::BuildOnlineServices();
        }
        store->Init();
        engine->Step(1.0 / 60.0);
    }
    void EndRun() {
        if (!engine) return;
        if (auto* f = vk::InputField::focused()) f->DeactivateInputField();
        engine.reset();
        while (MainThread::Pending()) MainThread::Process();
    }
    // Frames until done holds; the network answers in real time, so the wait is bounded by it.
    bool Until(const std::function<bool()>& done, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    template <class T>
    T* Popup(const std::string& name) {
        auto it = popups->popupCache.find(name);
        if (it == popups->popupCache.end() || !it->second || !it->second->gameObject()->activeSelf()) return nullptr;
        return static_cast<T*>(it->second.get());
    }
    // The profile panel's login button, answered through the login popup.
    std::optional<bool> LogIn(const std::string& name, const std::string& password, bool create) {
        std::optional<bool> linked;
        store->SignInWithSocial([&](bool ok) { linked = ok; });
        SocialLoginPopup* login = nullptr;
        if (!Until([&] { return (login = Popup<SocialLoginPopup>(PopupNames::SOCIAL_LOGIN)) != nullptr; })) return {};
        login->nameField->ActivateInputField();
        login->nameField->ProcessText(name);
        login->passwordField->ActivateInputField();
        login->passwordField->ProcessText(password);
        if (create) {
            login->OnCreate_Click();
        } else {
            login->OnLogin_Click();
        }
        Until([&] { return linked.has_value() || Popup<ConfirmPopup>(PopupNames::CONFIRM) != nullptr; });
        if (ConfirmPopup* question = Popup<ConfirmPopup>(PopupNames::CONFIRM)) {
            asked = true;
            EXPECT_EQ(question->popupData->title, "NOTICE");
            EXPECT_EQ(question->popupData->message, "You have a acount in server.Do you want got it!!");
            if (answerYes) {
                question->OnConfirm_Click();
            } else {
                question->OnCancel_Click();
            }
            Until([&] { return linked.has_value(); });
        }
        return linked;
    }
    // A pause uploads the profile; true once the back end has taken it.
    bool PauseAndUpload() {
        int before = store->user_data->index_update;
        engine->SetApplicationPaused(true);
        bool sent = Until([&] { return store->user_data->index_update == before + 1; });
        engine->SetApplicationPaused(false);
        return sent;
    }
    // A cloud call with the session token given; the task as it came back.
    vk::CloudTask CallAs(const std::string& function, const UserDataModel& profile, const std::string& token) {
        vk::CloudParams p = vk::CloudParams::object();
        p["user_data_raw"] = vk::WriteJson(profile);
        std::optional<vk::CloudTask> got;
        BackendInitialize::Call(function, p, token, [&](const vk::CloudTask& t) { got = t; });
        EXPECT_TRUE(Until([&] { return got.has_value(); }));
        return got.value_or(vk::CloudTask{});
    }
    int Best(int song) {
        const UserDataSong* s = store->user_data->GetSongPlayed(song);
        return s ? s->score : -1;
    }

    vktest::TempDir root;
    vktest::LogCapture log;
    std::unique_ptr<vktest::ServerProcess> server;
    std::string url;
    std::unique_ptr<vk::Engine> engine;
    UserDataHelper* store = nullptr;
    Tiny::PopupController* popups = nullptr;
    bool asked = false;
    bool answerYes = true;
};

TEST_F(AccountSyncTest, OneProfileOnTwoMachinesAndNobodyElsesToTake) {
    // Machine 1: a new account, some play, a pause.
    StartRun("machine1");
    ASSERT_EQ(LogIn("Ann", "ann-password-1", true), std::optional<bool>(true));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(store->IsLogin());
    const std::string annId = store->SocialId();
    ASSERT_FALSE(annId.empty());
    store->user_data->UpdateSongPlayed(3, 870, 4, 120);
    store->user_data->diamond = 250;
    ASSERT_TRUE(PauseAndUpload());

    // Machine 2: its own fresh profile; a wrong password first, then the question.
    StartRun("machine2");
    EXPECT_EQ(store->user_data->diamond, 10);
    EXPECT_FALSE(store->IsLogin());
    EXPECT_EQ(LogIn("Ann", "not her password", false), std::optional<bool>(false));
    EXPECT_EQ(popups->_toastText->text, "Wrong name or password");

    EXPECT_FALSE(asked);
    ASSERT_EQ(LogIn("Ann", "ann-password-1", false), std::optional<bool>(true));
    EXPECT_TRUE(asked) << "two machines' profiles met without a question";
    EXPECT_EQ(store->user_data->diamond, 250);
    EXPECT_EQ(Best(3), 870);
    ASSERT_TRUE(PauseAndUpload());

    // Machine 2 again: the adopted profile is on disk, and the start-up link takes it quietly.
    StartRun("machine2");
    EXPECT_EQ(store->user_data->diamond, 250);
    EXPECT_EQ(Best(3), 870);
    asked = false;
    ASSERT_TRUE(Until([&] { return store->CloudReady() || Popup<ConfirmPopup>(PopupNames::CONFIRM); }));
    EXPECT_EQ(Popup<ConfirmPopup>(PopupNames::CONFIRM), nullptr) << "asked again after a restart";

    EXPECT_TRUE(log.Contains("ERROR Sync cung 1 device"));
    EXPECT_TRUE(store->IsLogin());
    EXPECT_EQ(store->SocialId(), annId);
    EXPECT_EQ(store->user_data->diamond, 250);
    EXPECT_EQ(Best(3), 870);
    // The graph answers paths with and without their leading slash.
    std::vector<std::string> me;
    for (const char* path : {"/me?fields=id,name", "me?fields=id,name"})
        vk::SocialService::Current()->GraphGet(path, [&](std::string raw) { me.push_back(raw); });
    ASSERT_TRUE(Until([&] { return me.size() == 2; }));
    for (const auto& raw : me) EXPECT_NE(raw.find("\"id\":\"" + annId + "\""), std::string::npos) << raw;

    // Machine 3: another account cannot read or overwrite Ann's profile by her id.
    StartRun("machine3");
    ASSERT_EQ(LogIn("Cy", "cy-password-1", true), std::optional<bool>(true));
    EXPECT_NE(store->SocialId(), annId);
    UserDataModel forged = *store->user_data;
    forged.facebook_id = annId;
    forged.diamond = 1;
    forged.song_data = std::vector<UserDataSong>{};
    for (const char* function : {"Login", "UpdateUserData"}) {
        vk::CloudTask t = CallAs(function, forged, store->SessionToken());
        EXPECT_TRUE(t.faulted) << function;
        EXPECT_NE(t.error.find("403"), std::string::npos) << function << ": " << t.error;
        EXPECT_EQ(t.result.dump().find("\"diamond\":250"), std::string::npos) << "Ann's profile reached another account";
    }
    // Without a session nothing is taken either.
    EXPECT_NE(CallAs("UpdateUserData", forged, "").error.find("401"), std::string::npos);
    std::optional<CloudLeaderboard> board;
    BackendInitialize::GetTopLeaderBoard([&](const CloudLeaderboard* b) {
        if (b) board = *b;
    });
    ASSERT_TRUE(Until([&] { return board.has_value(); }));
    bool found = false;
    for (int i = 0; i < board->Count(); ++i) {
        auto* row = dynamic_cast<const GlobalPlayerModel*>(board->GetModelAt(i));
        if (!row || row->facebook_id != annId) continue;
        found = true;
        EXPECT_EQ(row->facebook_name, "Ann");
        EXPECT_EQ(row->total_crown, 1) << "Ann's songs were overwritten";
    }
    EXPECT_TRUE(found);
}

}  // namespace
