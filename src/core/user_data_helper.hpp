#pragma once
// The profile store: loads or creates the profile once, and saves it every
// minute of play and whenever the application pauses.
#include <memory>
#include <string>

#include "core/user_data_model.hpp"
#include "platform/engine/object.hpp"

class UserDataHelper : public vk::Component {
  public:
    static inline vk::Ref<UserDataHelper> instance;
    static constexpr float TIME_UPDATE = 60;
    static inline const std::string PROFILE_KEY = "USERDATA_PROFILE";

    // Null until Init.
    std::unique_ptr<UserDataModel> user_data;
    // Seconds of scaled time until the periodic save.
    float saveTimer = TIME_UPDATE;

    bool IsInit() const { return isInit_; }
    // The stored profile exists but could not be read: this run's profile lives in memory only.
    bool SaveBlocked() const { return saveBlocked_; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Init();
    // Writes the profile; nothing happens before Init has loaded or made one.
    void SaveLocal();
    // The cloud upload of a linked profile; nothing can be linked yet.
    void UpdateData() {}

  private:
    bool isInit_ = false;
    bool saveBlocked_ = false;
    bool saveBlockedLogged_ = false;
};
