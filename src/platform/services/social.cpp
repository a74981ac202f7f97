/*
 * Keeps one account session (id, name and token) in a mutex-guarded block shared with detached
 * worker threads, and speaks to the account server through blocking web calls made on those
 * threads. A request is built on the calling thread, run on a worker, and its reply goes back
 * through the poster; there a weak pointer to the shared block and its alive flag tell whether the
 * service still exists before a member is touched. Init reads the stored session, and a login or
 * logout rewrites or deletes the file. Until Init or a login has filled the token, requests go out
 * without one.
 */
#include "platform/services/social.hpp"

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/data/cipher.hpp"
#include "platform/data/files.hpp"
#include "platform/data/record.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/backend_host.hpp"
#include "platform/services/web_call.hpp"

namespace vk {
namespace {
// Not owned: nothing here deletes or clears it, so whoever registers a service has to set null
// before destroying it.
std::atomic<SocialService*> g_social{nullptr};

std::string TextOf(const nlohmann::json& j, const char* key) {
    // A missing key and a value of another type, such as a number, both come back as "", so
    // callers need only test for emptiness.
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The server's own refusal text when it gave one, else the transfer's.
std::string ReasonOf(const WebCallResult& r) {
    // A text of 200 bytes or more is passed over, and so is a body that is not a JSON object; the
    // transfer's own error then stands in.
    if (auto j = ParseJsonValue(r.body); j && j->is_object()) {
        std::string why = TextOf(*j, "error");
        if (why.empty()) why = TextOf(*j, "extra");
        if (!why.empty() && why.size() < 200) return why;
    }
    return r.error.empty() ? "no reply" : r.error;
}
}  // namespace

SocialService* SocialService::Current() {
    return g_social.load();
}

void SocialService::SetCurrent(SocialService* service) {
    g_social.store(service);
}

// What the worker threads and the service share; outlives the service while a request runs.
struct AccountSocialService::Shared {
    // Guards id, name and token, which are read and written together; alive is atomic and is
    // checked without the lock.
    mutable std::mutex mutex;
    std::string id, name, token;
    std::atomic<bool> alive{true};
};

AccountSocialService::AccountSocialService(Post post, Dialog dialog, std::string baseUrl, std::string sessionFile)
    : post_(std::move(post)),
      dialog_(std::move(dialog)),
      baseUrl_(std::move(baseUrl)),
      sessionFile_(sessionFile.empty() ? std::string("social_session") : std::move(sessionFile)),
      shared_(std::make_shared<Shared>()) {}

AccountSocialService::~AccountSocialService() {
    // Running requests are not joined. Their posted replies find the flag down or the block gone
    // and return before using the service, which holds as long as it is destroyed on the thread
    // that runs posted work.
    shared_->alive = false;
}

std::string AccountSocialService::Base() const {
    // Callers append paths with no separator, so the address has to end in a slash. It is looked
    // up for every request, not stored.
    return baseUrl_.empty() ? BackendHost::Addresses().socialUrl : baseUrl_;
}

void AccountSocialService::Init(std::function<void()> done) {
    // The file is read once; a later Init only posts done, so it cannot put the stored session
    // over a newer one.
    if (!initialized_) {
        // A session of an earlier run; the token is kept enciphered, never in the clear.
        std::filesystem::path path = DataPath(sessionFile_);
        std::error_code ec;
        // The error_code form does not throw, and a missing file, as on a first run, passes
        // without a warning.
        if (std::filesystem::is_regular_file(path, ec)) {
            std::string error;
            auto sealed = ReadFileText(path, &error);
            // Each step hands on an empty result, so an unreadable file, a failed decryption and
            // malformed JSON all end in the one warning below with the session left empty.
            auto text = sealed ? Cipher::Decrypt(*sealed, Cipher::FileKey()) : std::nullopt;
            auto j = text ? ParseJsonValue(*text) : std::nullopt;
            if (j && j->is_object()) {
                std::lock_guard lock(shared_->mutex);
                shared_->id = TextOf(*j, "id");
                shared_->name = TextOf(*j, "name");
                shared_->token = TextOf(*j, "token");
            } else {
                Log::Warn("The stored social session could not be read; logged out");
            }
        }
        initialized_ = true;
    }
    if (done) post_(std::move(done));
}

bool AccountSocialService::IsLoggedIn() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->token.empty();
}

std::string AccountSocialService::AccessToken() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->token;
}

std::string AccountSocialService::GraphHost() const {
    return Base() + "graph";
}

void AccountSocialService::SaveSession() const {
    std::filesystem::path path = DataPath(sessionFile_);
    std::string text;
    {
        std::lock_guard lock(shared_->mutex);
        // No token means no session, so the file is deleted instead of written; LogOut relies on
        // this.
        if (shared_->token.empty()) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return;
        }
        nlohmann::json j = {{"id", shared_->id}, {"name", shared_->name}, {"token", shared_->token}};
        text = j.dump();
    }
    // Encryption and the disk write work on the copied text, so the mutex is not held during them.
    auto sealed = Cipher::Encrypt(text, Cipher::FileKey());
    std::string error;
    if (!sealed || !WriteFileAtomic(path, *sealed, &error)) Log::Warn("The social session could not be kept: " + error);
}

void AccountSocialService::LogInWithReadPermissions(const std::vector<std::string>&,
                                                    std::function<void(SocialLoginResult)> done) {
    auto answer = [this, done](SocialLoginResult r) {
        // Cleared before done runs, so done may open another login straight away.
        loginOpen_ = false;
        if (done) done(std::move(r));
    };
    if (loginOpen_) {
        // This refusal goes around answer, which would clear loginOpen_ while the first dialog is
        // still open.
        post_([done] {
            if (done) done({false, "a login is already open"});
        });
        return;
    }
    if (!dialog_) {
        post_([answer] { answer({true, "no login dialog"}); });
        return;
    }
    loginOpen_ = true;
    std::weak_ptr<Shared> weak = shared_;
    // The dialog can answer long after it was opened, so it gets the weak pointer and checks it
    // before using this.
    dialog_([this, weak, answer](std::optional<SocialCredentials> typed) {
        auto shared = weak.lock();
        if (!shared || !shared->alive) return;
        if (!typed) {
            answer({true, "login cancelled"});
            return;
        }
        WebCall call;
        call.method = "POST";
        call.url = Base() + (typed->createAccount ? "auth/register" : "auth/login");
        // By default dump throws on typed bytes that are not valid UTF-8; the replace handler puts
        // a substitute character there.
        call.body = nlohmann::json{{"name", typed->name}, {"password", typed->password}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
        call.timeoutSeconds = timeoutSeconds;
        // A copy for the worker, which only passes this along and never reads a member through it.
        Post post = post_;
        std::thread([this, weak, call, answer, post] {
            WebCallResult reply = RunWebCall(call);
            post([this, weak, reply, answer] {
                auto shared = weak.lock();
                if (!shared || !shared->alive) return;
                auto j = reply.ok() ? ParseJsonValue(reply.body) : std::nullopt;
                if (!j || !j->is_object() || TextOf(*j, "token").empty()) {
                    std::string why = reply.ok() ? std::string("the reply holds no session") : ReasonOf(reply);
                    // Runs before answer, so loginOpen_ is still true and a login started from
                    // onRefused is turned down. With status 0 the player sees the fixed text while
                    // done gets the transfer's reason.
                    if (onRefused)
                        onRefused(reply.status == 0 ? std::string("The account server cannot be reached") : why);
                    answer({false, why});
                    return;
                }
                {
                    // The lock ends with this block because SaveSession takes the same
                    // non-recursive mutex and would deadlock under it.
                    std::lock_guard lock(shared->mutex);
                    shared->id = TextOf(*j, "id");
                    shared->name = TextOf(*j, "name");
                    shared->token = TextOf(*j, "token");
                }
                SaveSession();
                answer({});
            });
        }).detach();
    });
}

void AccountSocialService::GraphGet(const std::string& path, std::function<void(std::string)> done) {
    // Leading slashes go because the prefix already ends in one: "/me" and "me" both give
    // "graph/me".
    std::string clean = path;
    while (!clean.empty() && clean.front() == '/') clean.erase(0, 1);
    WebCall call;
    call.url = Base() + "graph/" + clean;
    call.bearer = AccessToken();
    call.timeoutSeconds = timeoutSeconds;
    Post post = post_;
    std::weak_ptr<Shared> weak = shared_;
    std::thread([call, done, post, weak] {
        WebCallResult reply = RunWebCall(call);
        std::string text = reply.ok() ? reply.body : std::string();
        post([weak, done, text] {
            auto shared = weak.lock();
            if (!shared || !shared->alive) return;
            if (done) done(text);
        });
    }).detach();
}

void AccountSocialService::LogOut() {
    WebCall call;
    call.method = "POST";
    call.url = Base() + "auth/logout";
    // The token is copied into the call before the session is cleared; afterwards AccessToken
    // would return "".
    call.bearer = AccessToken();
    call.timeoutSeconds = timeoutSeconds;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->id.clear();
        shared_->name.clear();
        shared_->token.clear();
    }
    SaveSession();
    if (call.bearer.empty()) return;
    // Ends the session on the server too; nobody waits for it.
    std::thread([call] { RunWebCall(call); }).detach();
}

}  // namespace vk
