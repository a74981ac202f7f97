#pragma once
// The social-login service: a session with the game's account server, its
// login (through a dialog the game draws), graph reads and logout. Every
// callback arrives on the main thread, through the poster given at creation.
//
//   auto& s = vk::SocialService::Current();
//   s.Init([&] { if (s.IsLoggedIn()) ... });
//   s.LogInWithReadPermissions({"public_profile", "email"}, [](vk::SocialLoginResult r) { ... });
//   s.GraphGet("/me?fields=id,name,email", [](std::string raw) { ... });   // "" on failure
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // empty on success
};

// What the player typed into the login dialog; nothing when it was closed.
struct SocialCredentials {
    std::string name;
    std::string password;
    bool createAccount = false;
};

class SocialService {
  public:
    using Post = std::function<void(std::function<void()>)>;
    virtual ~SocialService() = default;

    virtual void Init(std::function<void()> done) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(SocialLoginResult)> done) = 0;
    // path with or without its leading "/"; done gets the raw reply text, or "" when it failed.
    virtual void GraphGet(const std::string& path, std::function<void(std::string)> done) = 0;
    virtual void LogOut() = 0;
    // The session's token for the back end's profile calls; "" without a session.
    virtual std::string AccessToken() const = 0;
    // The graph's address without a trailing "/": pictures live under it.
    virtual std::string GraphHost() const = 0;

    // The service in use: the one set, else none (null).
    static SocialService* Current();
    static void SetCurrent(SocialService* service);
};

// The game's own accounts on velkari-server's /auth/ and /graph/. The session
// is kept in the data folder between runs in the cipher file form.
class AccountSocialService : public SocialService {
  public:
    using Dialog = std::function<void(std::function<void(std::optional<SocialCredentials>)>)>;
    // post hands work to the main thread; dialog asks the player for a name and password.
    // baseUrl empty: the configured social address (or the embedded server).
    AccountSocialService(Post post, Dialog dialog, std::string baseUrl = {}, std::string sessionFile = {});
    ~AccountSocialService() override;

    void Init(std::function<void()> done) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(SocialLoginResult)> done) override;
    void GraphGet(const std::string& path, std::function<void(std::string)> done) override;
    void LogOut() override;
    std::string AccessToken() const override;
    std::string GraphHost() const override;

    // Seconds a request may take before it counts as failed.
    double timeoutSeconds = 10;
    // On the main thread when a login or new account was refused, with the reason to show.
    std::function<void(const std::string&)> onRefused;

  private:
    struct Shared;
    std::string Base() const;
    void SaveSession() const;
    Post post_;
    Dialog dialog_;
    std::string baseUrl_;
    std::string sessionFile_;
    bool initialized_ = false;
    bool loginOpen_ = false;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vk
