#include "core/user_data_helper.hpp"

#include <filesystem>
#include <system_error>

#include "core/file_helper.hpp"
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
