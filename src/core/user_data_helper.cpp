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
    // No profile yet is what every first start finds.
    if (auto loaded = FileHelper::LoadObjectFromLocal<UserDataModel>(PROFILE_KEY, vk::LogLevel::Info)) {
        user_data = std::make_unique<UserDataModel>(std::move(*loaded));
    } else {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            // Keep what could not be read; the fresh profile replaces it.
            std::filesystem::path bad = path;
            bad += ".bad";
            std::filesystem::rename(path, bad, ec);
            if (ec)
                vk::Log::Error(PROFILE_KEY + " could not be kept as " + bad.filename().string() + ": " +
                               ec.message());
            else
                vk::Log::Warn(PROFILE_KEY + " could not be read; kept as " + bad.filename().string());
        }
        user_data = std::make_unique<UserDataModel>();
        SaveLocal();
    }
    isInit_ = true;
}

void UserDataHelper::SaveLocal() {
    // Before Init there is nothing to save, and an empty write would replace a real profile.
    if (!user_data) return;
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
