#pragma once
// The profile store: loads or creates the profile once, and saves it every
// minute of play and whenever the application pauses.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/user_data_model.hpp"
#include "platform/engine/object.hpp"
#include "platform/services/cloud_functions.hpp"

struct SocialProfile;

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
    // The cloud upload of a linked profile, at every pause.
    void UpdateData();

    // Linked: a social id in the profile and a live social session.
    bool IsLogin() const;
    std::string SocialId() const;
    // The social session's token for the profile calls; "" without one. Never logged.
    std::string SessionToken() const;
    void SignInWithSocial(std::function<void(bool)> callback);
    void OnSocialProfile(const SocialProfile* profile, std::function<void(bool)> callback);
    void LinkProfileToCloud(std::function<void(bool)> callback);
    void UnlinkSocialAccount();
    void HandleConflictAnswer(bool yes);
    // A "Login" is under way or its question is open.
    bool LinkInFlight() const { return linkInFlight_; }
    // A "Login" has succeeded in this run: uploads may go out.
    bool CloudReady() const { return cloudReady_; }

  private:
    void HandleLoginReply(const vk::CloudTask& task);
    void Adopt(UserDataModel&& copy);
    void AskAboutConflict(UserDataModel&& copy);
    void FinishLink(bool result);
    bool linkInFlight_ = false;
    bool cloudReady_ = false;
    std::function<void(bool)> linkCallback_;
    std::optional<UserDataModel> pendingCopy_;  // the back end's copy while the question is open

    bool isInit_ = false;
    bool saveBlocked_ = false;
    bool saveBlockedLogged_ = false;
};
