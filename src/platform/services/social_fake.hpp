#pragma once
// A social service for tests: answers at once through the main-thread
// poster, with the session, profile and friends it is given.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/social.hpp"

namespace vk {

class FakeSocialService : public SocialService {
  public:
    explicit FakeSocialService(Post post) : post_(std::move(post)) {}

    bool initialized = false;
    bool session = false;
    // What the next login does: open a session, or fail with this text.
    bool loginSucceeds = true;
    std::string loginError = "refused";
    std::string token = "token-a";
    // Raw replies by path without its leading "/"; a missing path answers "".
    std::map<std::string, std::string> graph;
    int logins = 0, logouts = 0, activations = 0;
    std::vector<std::string> paths;  // as asked
    std::vector<std::string> permissions;

    void Init(std::function<void()> done) override {
        initialized = true;
        if (done) post_(std::move(done));
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { ++activations; }
    bool IsLoggedIn() const override { return session; }
    void LogInWithReadPermissions(const std::vector<std::string>& perms,
                                  std::function<void(SocialLoginResult)> done) override {
        ++logins;
        permissions = perms;
        post_([this, done] {
            if (loginSucceeds) session = true;
            if (done) done(loginSucceeds ? SocialLoginResult{} : SocialLoginResult{false, loginError});
        });
    }
    void GraphGet(const std::string& path, std::function<void(std::string)> done) override {
        paths.push_back(path);
        std::string clean = path;
        while (!clean.empty() && clean.front() == '/') clean.erase(0, 1);
        auto it = graph.find(clean);
        std::string text = it == graph.end() ? std::string() : it->second;
        post_([done, text] {
            if (done) done(text);
        });
    }
    void LogOut() override {
        ++logouts;
        session = false;
    }
    std::string AccessToken() const override { return session ? token : std::string(); }
    std::string GraphHost() const override { return "http://127.0.0.1:9/graph"; }

  private:
    Post post_;
};

}  // namespace vk
