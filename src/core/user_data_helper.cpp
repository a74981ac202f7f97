#include "core/user_data_helper.hpp"

#include <filesystem>
#include <system_error>

#include "core/file_helper.hpp"
#include "core/main_thread.hpp"
#include "platform/services/social.hpp"
#include "services/backend_initialize.hpp"
#include "services/social_login_manager.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_names.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"

void UserDataHelper::Awake() {
    instance = this;
    saveTimer = TIME_UPDATE;
}

void UserDataHelper::Init() {
    if (isInit_) return;
    std::filesystem::path path = FileHelper::PathOf(PROFILE_KEY);
    std::error_code ec;
    // No profile yet is what every first start finds.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        vk::Log::Info(PROFILE_KEY + " can not be found: " + path.string());
        user_data = std::make_unique<UserDataModel>();
        SaveLocal();
        isInit_ = true;
        return;
    }
    std::string error;
    auto bytes = vk::ReadFileBytes(path, &error);
    if (!bytes) {
        // Not damage: the profile may be fine once it can be read again, so
        // nothing is written over it this run.
        vk::Log::Error(PROFILE_KEY + " can not be read (" + error +
                       "); playing on a fresh profile that is not saved");
        user_data = std::make_unique<UserDataModel>();
        saveBlocked_ = true;
        isInit_ = true;
        return;
    }
    if (auto loaded = vk::DecodeObjectAs<UserDataModel>(*bytes, &error)) {
        user_data = std::make_unique<UserDataModel>(std::move(*loaded));
        isInit_ = true;
        return;
    }
    user_data = std::make_unique<UserDataModel>();
    std::string keepError;
    if (auto kept = vk::KeepAside(path, *bytes, &keepError)) {
        vk::Log::Warn(PROFILE_KEY + " could not be read (" + error + "); kept as " + kept->filename().string());
        SaveLocal();
    } else {
        vk::Log::Error(PROFILE_KEY + " could not be read (" + error + ") nor kept aside (" + keepError +
                       "); playing on a fresh profile that is not saved");
        saveBlocked_ = true;
    }
    isInit_ = true;
}

void UserDataHelper::SaveLocal() {
    // Before Init there is nothing to save, and an empty write would replace a real profile.
    if (!user_data) return;
    if (saveBlocked_) {
        if (!saveBlockedLogged_) vk::Log::Warn("The profile is not saved this run: the stored one could not be read");
        saveBlockedLogged_ = true;
        return;
    }
    FileHelper::SaveObjectToLocal(*user_data, PROFILE_KEY);
}

void UserDataHelper::Update() {
    saveTimer -= vk::Time::deltaTime();
    if (saveTimer <= 0) {
        SaveLocal();
        saveTimer = TIME_UPDATE;
    }
}

void UserDataHelper::OnApplicationPause(bool paused) {
    if (!paused) return;
    SaveLocal();
    saveTimer = TIME_UPDATE;
    UpdateData();
}

// ---------------------------------------------------------------- link and cloud sync

namespace {
vk::CloudParams ProfileParams(const UserDataModel& model) {
    vk::CloudParams p = vk::CloudParams::object();
    p["user_data_raw"] = vk::WriteJson(model);
    return p;
}

// What play changes. Two copies agree on it when one was uploaded from the
// other and nothing was played since; then taking the back end's copy loses nothing.
bool SameProgress(const UserDataModel& a, const UserDataModel& b) {
    auto progress = [](const UserDataModel& m) {
        auto j = vk::ToJson(m);
        for (const char* key : {"facebook_id", "facebook_name", "profile", "device_sync_name", "email", "index_update",
                                "total_ranking", "total_star", "total_crown"})
            j.erase(key);
        return j;
    };
    return progress(a) == progress(b);
}
}  // namespace

bool UserDataHelper::IsLogin() const {
    if (!user_data || !user_data->facebook_id || user_data->facebook_id->empty()) return false;
    vk::SocialService* s = vk::SocialService::Current();
    return s && s->IsLoggedIn();
}

std::string UserDataHelper::SocialId() const {
    return user_data ? user_data->facebook_id.value_or("") : std::string();
}

std::string UserDataHelper::SessionToken() const {
    vk::SocialService* s = vk::SocialService::Current();
    return s ? s->AccessToken() : std::string();
}

void UserDataHelper::SignInWithSocial(std::function<void(bool)> callback) {
    SocialLoginManager* social = SocialLoginManager::Instance();
    if (!social) {
        if (callback) callback(false);
        return;
    }
    vk::Ref<UserDataHelper> self(this);
    social->SignIn([self, callback](const SocialProfile* profile) {
        UserDataHelper* store = self.get();
        if (store && profile) {
            store->OnSocialProfile(profile, callback);
        } else if (callback) {
            callback(false);
        }
    });
}

void UserDataHelper::OnSocialProfile(const SocialProfile* profile, std::function<void(bool)> callback) {
    // Without the account's profile there is nothing to link to: a failed fetch ends here.
    if (!profile || !user_data) {
        if (callback) callback(false);
        return;
    }
    if (linkInFlight_) {
        vk::Log::Warn("A link is already under way; this one is refused");
        if (callback) callback(false);
        return;
    }
    user_data->AppendSocialProfile(profile);
    LinkProfileToCloud(std::move(callback));
}

void UserDataHelper::LinkProfileToCloud(std::function<void(bool)> callback) {
    if (!user_data || linkInFlight_) {
        if (callback) callback(false);
        return;
    }
    linkInFlight_ = true;
    linkCallback_ = std::move(callback);
    vk::Ref<UserDataHelper> self(this);
    BackendInitialize::Call("Login", ProfileParams(*user_data), SessionToken(), [self](const vk::CloudTask& task) {
        if (UserDataHelper* store = self.get()) store->HandleLoginReply(task);
    });
}

void UserDataHelper::HandleLoginReply(const vk::CloudTask& task) {
    if (task.faulted) {
        vk::Log::Error("error login parse");
        FinishLink(false);
        return;
    }
    CloudLoginModel reply = BackendInitialize::Read<CloudLoginModel>(task);
    auto data = task.result.find("data");
    bool hasCopy = data != task.result.end() && data->is_object();
    if (!reply.is_new && !hasCopy) {
        // Nothing to compare or adopt: the device keeps its own profile, unlinked from the cloud this run.
        vk::Log::Error("error login parse");
        FinishLink(false);
        return;
    }
    if (reply.result_code == 2) {
        if (reply.data.index_update != user_data->index_update + 1 ||
            reply.data.device_sync_name != user_data->device_sync_name) {
            AskAboutConflict(std::move(reply.data));
            return;
        }
        vk::Log::Error("Sync cung 1 device");
    }
    if (reply.is_new) {
        vk::Log::Info("Is new user");
    } else if (!SameProgress(*user_data, reply.data)) {
        // Taking the copy quietly would drop what was played here since it was uploaded.
        AskAboutConflict(std::move(reply.data));
        return;
    } else {
        Adopt(std::move(reply.data));
    }
    cloudReady_ = true;
    FinishLink(true);
}

void UserDataHelper::AskAboutConflict(UserDataModel&& copy) {
    pendingCopy_ = std::move(copy);
    PopupController* popups = PopupController::Instance.get();
    if (!popups) {
        // Nobody can be asked: keep the device's profile, as a "no" would.
        HandleConflictAnswer(false);
        return;
    }
    vk::Ref<UserDataHelper> self(this);
    popups->Popup(PopupNames::CONFIRM, ConfirmPopupData("NOTICE", "You have a acount in server.Do you want got it!!",
                                                        [self](bool yes) {
                                                            if (UserDataHelper* store = self.get())
                                                                store->HandleConflictAnswer(yes);
                                                        },
                                                        true));
}

void UserDataHelper::Adopt(UserDataModel&& copy) {
    int counter = copy.index_update;
    *user_data = std::move(copy);
    user_data->index_update = counter - 1;
    // Claimed for this device now rather than at the next frame: a pause in this frame uploads it.
    user_data->CaptureDeviceId();
    // On disk at once: a crash before the next save would bring the old profile back.
    SaveLocal();
}

void UserDataHelper::HandleConflictAnswer(bool yes) {
    if (!linkInFlight_) return;
    if (yes && pendingCopy_) {
        Adopt(std::move(*pendingCopy_));
        pendingCopy_.reset();
        cloudReady_ = true;
        FinishLink(true);
        return;
    }
    pendingCopy_.reset();
    UnlinkSocialAccount();
    FinishLink(false);
}

void UserDataHelper::FinishLink(bool result) {
    linkInFlight_ = false;
    auto callback = std::move(linkCallback_);
    linkCallback_ = nullptr;
    if (callback) callback(result);
}

void UserDataHelper::UnlinkSocialAccount() {
    if (user_data) user_data->UnlinkSocial();
    cloudReady_ = false;
    if (SocialLoginManager* social = SocialLoginManager::Instance()) {
        social->SignOut();
    } else if (vk::SocialService* s = vk::SocialService::Current(); s && s->IsInitialized()) {
        s->LogOut();
    }
}

void UserDataHelper::UpdateData() {
    if (!IsLogin()) return;
    // Before a "Login" has answered in this run the back end's copy may be newer (or the question is open).
    if (!cloudReady_ || linkInFlight_) return;
    vk::Log::Info("update data");
    UserDataModel sent = *user_data;
    sent.index_update = user_data->index_update + 1;
    vk::Ref<UserDataHelper> self(this);
    int counter = sent.index_update;
    BackendInitialize::Call("UpdateUserData", ProfileParams(sent), SessionToken(), [self, counter](const vk::CloudTask& task) {
        UserDataHelper* store = self.get();
        // Only an upload that arrived counts.
        if (!store || !store->user_data || task.faulted) {
            if (task.faulted) vk::Log::Warn("The profile upload failed: " + task.error);
            return;
        }
        if (store->user_data->index_update < counter) store->user_data->index_update = counter;
    });
}
