#pragma once
// The social login: starts the service, logs in, reads the player's profile
// and friends from the graph, forms the picture address and logs out. All
// answers come on the main thread; every failure answers null.
#include <functional>
#include <string>
#include <vector>

#include "core/singleton_mono.hpp"
#include "platform/engine/routine.hpp"
#include "services/social_profile.hpp"

namespace vk {
class SocialService;
}

class SocialLoginManager : public SingletonMono<SocialLoginManager> {
  public:
    using ProfileCallback = std::function<void(const SocialProfile*)>;
    std::function<void(bool)> OnProfileLinked = [](bool) {};
    static inline const std::vector<std::string> permissions = {"public_profile", "email"};

    void Awake() override;
    void InitSdk(std::function<void()> done);
    void OnSdkInitialized();
    void SignIn(ProfileCallback callback);
    void FetchProfile(ProfileCallback callback);
    void GetListFriendInfo(std::function<void(const SocialProfileFriends*)> callback);
    void SignOut();
    bool IsLoggedIn() const;
    std::string AvatarUrl() const;
    // The picture address of any player id; the id percent-encoded but for letters and digits.
    static std::string AvatarUrlFor(const std::string& id);
    // The service in use (SocialService::Current()); null when none is set.
    static vk::SocialService* Service();

  private:
    vk::Routine waitGetInfo();
    void OnProfileFetched(const SocialProfile* profile);
    bool startupLinkStarted_ = false;
};
