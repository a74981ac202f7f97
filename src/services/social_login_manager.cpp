/*
 * Runs the social session from start-up to logout and turns graph replies into profile objects for
 * callbacks. Awake either signs in on a ready service or initialises it first; after that, an
 * existing session is linked to the user data store. SignIn and the start-up link both end in
 * FetchProfile, the one place where a profile is parsed and checked. The service is looked up
 * again on each use, so it may be absent at any step.
 */
#include "services/social_login_manager.hpp"

#include <cctype>
#include <cstdio>

#include "core/user_data_helper.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/social.hpp"

namespace {
// Ids go into an address: letters and digits pass, anything else is escaped.
std::string EncodeId(const std::string& id) {
    std::string out;
    // The unsigned type matters: isalnum is undefined for negative values, which plain char can
    // give for bytes above 127.
    for (unsigned char c : id) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator: a space (0x20) becomes
            // "%20".
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
}  // namespace

vk::SocialService* SocialLoginManager::Service() {
    return vk::SocialService::Current();
}

void SocialLoginManager::Awake() {
    if (!Claim()) return;
    vk::SocialService* s = Service();
    if (!s) {
        vk::Log::Warn("No social-login service: logging in is off");
        return;
    }
    // A service that is already running goes through SignIn, which opens the login when there is
    // no session. The other branch only links a session that already exists.
    if (s->IsInitialized()) {
        s->ActivateApp();
        SignIn(nullptr);
    } else {
        vk::Ref<SocialLoginManager> self(this);
        InitSdk([self] {
            if (auto* m = self.get()) m->OnSdkInitialized();
        });
    }
}

void SocialLoginManager::InitSdk(std::function<void()> done) {
    if (vk::SocialService* s = Service()) s->Init(std::move(done));
}

void SocialLoginManager::OnSdkInitialized() {
    vk::SocialService* s = Service();
    // Once per run: a later initialisation must not link a second time.
    if (!s || !s->IsLoggedIn() || startupLinkStarted_) return;
    startupLinkStarted_ = true;
    StartCoroutine(waitGetInfo());
}

// Waits frame by frame until the user data store is ready, because the fetched profile is handed
// to it.
vk::Routine SocialLoginManager::waitGetInfo() {
    while (!(UserDataHelper::instance && UserDataHelper::instance->IsInit())) co_await vk::NextFrame();
    vk::Ref<SocialLoginManager> self(this);
    FetchProfile([self](const SocialProfile* p) {
        if (auto* m = self.get()) m->OnProfileFetched(p);
    });
}

void SocialLoginManager::OnProfileFetched(const SocialProfile* profile) {
    if (UserDataHelper* store = UserDataHelper::instance.get()) store->OnSocialProfile(profile, OnProfileLinked);
}

// With a session this goes straight to the profile; without one it asks for the login first. The
// callback may be empty, and gets null on failure.
void SocialLoginManager::SignIn(ProfileCallback callback) {
    vk::SocialService* s = Service();
    if (!s || !s->IsInitialized()) {
        vk::Log::Error("SignIn: the social-login service is not initialised yet");
        if (callback) callback(nullptr);
        return;
    }
    if (s->IsLoggedIn()) {
        FetchProfile(std::move(callback));
        return;
    }
    vk::Ref<SocialLoginManager> self(this);
    s->LogInWithReadPermissions(permissions, [self, callback](vk::SocialLoginResult r) {
        // Looked up afresh, since the answer comes later. Success is judged by the session, not by
        // the error text, which may be empty on failure.
        vk::SocialService* svc = Service();
        auto* m = self.get();
        if (m && svc && svc->IsLoggedIn()) {
            m->FetchProfile(callback);
            return;
        }
        vk::Log::Error("SignIn failed: " + (r.error.empty() ? std::string("no session") : r.error));
        if (callback) callback(nullptr);
    });
}

void SocialLoginManager::FetchProfile(ProfileCallback callback) {
    vk::Log::Error("FetchProfile");
    vk::SocialService* s = Service();
    if (!s) {
        if (callback) callback(nullptr);
        return;
    }
    s->GraphGet("/me?fields=id,name,email", [callback](std::string raw) {
        if (raw.empty()) {
            vk::Log::Error("FetchProfile: the profile is empty");
            if (callback) callback(nullptr);
            return;
        }
        SocialProfile profile;
        // A reply that is not a profile with an id counts as empty: linking needs the id.
        if (!vk::ReadJson(raw, profile) || profile.id.empty()) {
            vk::Log::Error("FetchProfile: the profile is empty");
            if (callback) callback(nullptr);
            return;
        }
        // The profile lives only for the duration of this call; a callback must copy what it wants
        // to keep.
        if (callback) callback(&profile);
    });
}

void SocialLoginManager::GetListFriendInfo(std::function<void(const SocialProfileFriends*)> callback) {
    vk::SocialService* s = Service();
    if (!s) {
        if (callback) callback(nullptr);
        return;
    }
    s->GraphGet("me/friends?fields=id,name&limit=5000", [callback](std::string raw) {
        if (raw.empty()) {
            if (callback) callback(nullptr);
            return;
        }
        SocialProfileFriends friends;
        vk::ReadJson(raw, friends);
        // This too points to a local object, valid only until the callback returns.
        if (callback) callback(&friends);
        // The list names other people: only its size goes to the log.
        vk::Log::Info("Friends: " + std::to_string(friends.Count()));
    });
}

void SocialLoginManager::SignOut() {
    vk::SocialService* s = Service();
    if (s && s->IsInitialized()) s->LogOut();
}

bool SocialLoginManager::IsLoggedIn() const {
    vk::SocialService* s = Service();
    return s && s->IsLoggedIn();
}

std::string SocialLoginManager::AvatarUrl() const {
    return AvatarUrlFor(UserDataHelper::instance ? UserDataHelper::instance->SocialId() : std::string());
}

std::string SocialLoginManager::AvatarUrlFor(const std::string& id) {
    // For id "12" the result is the host followed by "/12/picture?type=small"; with no service the
    // host part is empty.
    vk::SocialService* s = Service();
    return (s ? s->GraphHost() : std::string()) + "/" + EncodeId(id) + "/picture?type=small";
}
