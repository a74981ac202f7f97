#pragma once
// HTTP requests on the current engine, stepped once per frame on the main
// thread (an Input system the first request on an engine installs). Only
// http and https are spoken, also on redirects.
//
//   auto req = vk::HttpRequest::Get(url);
//   req->SetTimeout(5).SetOwner(this).OnCompleted([](vk::HttpRequest& r) { ... }).Send();
//   co_await *req;  // inside a routine
//
// A transfer goes on while the engine runs even if the caller drops its
// handle; it is abandoned silently when its owner is destroyed or the
// engine goes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace vk {

enum class HttpOutcome {
    Pending,       // not sent, or still running
    Success,       // a reply with a status below 400
    NetworkError,  // no reply: refused, name look-up, time-out, stalled, refused scheme, abandoned
    HttpError,     // a reply with a status of 400 or more; its body is kept
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;
    using Form = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    // A POST whose body is the fields URL-encoded (application/x-www-form-urlencoded).
    static std::shared_ptr<HttpRequest> PostForm(std::string url, const Form& fields);

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // No body is taken beyond this unless SetMaxBodyBytes says otherwise.
    static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{50} << 20;

    // Settings count only before Send.
    // Whole-transfer limit in real seconds; 0 (the default) sets none.
    HttpRequest& SetTimeout(double seconds);
    // Ends the transfer as a network error once it has averaged fewer than
    // bytesPerSecond for `seconds` whole seconds; 0 turns it off.
    HttpRequest& SetLowSpeedAbort(long bytesPerSecond, long seconds);
    // Ends the transfer as a network error as soon as the body would pass
    // maxBytes (checked while receiving, and at once against a declared
    // length); 0 sets no limit.
    HttpRequest& SetMaxBodyBytes(std::size_t maxBytes);
    // Once owner is destroyed the request delivers nothing.
    HttpRequest& SetOwner(const Object* owner);
    // Called once on the main thread, during the engine's step, when the transfer ends.
    HttpRequest& OnCompleted(Callback fn);

    // Starts the transfer on the current engine. Sending twice does nothing.
    HttpRequest& Send();

    // Waits for every transfer of the current engine for up to maxMilliseconds,
    // returning early on network activity. For loops that step frames by hand.
    static void WaitForActivity(int maxMilliseconds);

    // Results.
    const std::string& url() const { return url_; }
    bool sent() const { return sent_; }
    bool isDone() const { return done_; }
    HttpOutcome outcome() const { return outcome_; }
    bool succeeded() const { return outcome_ == HttpOutcome::Success; }
    bool isNetworkError() const { return outcome_ == HttpOutcome::NetworkError; }
    bool isHttpError() const { return outcome_ == HttpOutcome::HttpError; }
    // The last status received; 0 before any reply.
    long responseCode() const { return responseCode_; }
    // Empty on success; the status line on an HTTP error; the cause on a network error.
    const std::string& error() const { return error_; }
    // Share of the body received, 0 to 1; 1 once a reply has fully arrived.
    // Stays 0 while the length of the body is unknown.
    float downloadProgress() const { return progress_; }
    // The body received (empty after a network error).
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }

    // co_await on a request waits until it is done; an unsent request is sent first.
    WaitUntil Wait();
    WaitUntil operator co_await() { return Wait(); }

private:
    friend class HttpClient;
    struct Transfer;  // the libcurl side, alive while the transfer runs
    enum class Method { Get, Post };
    HttpRequest(Method method, std::string url);
    void Finish(HttpOutcome outcome, std::string error);
    void Abandon();

    Method method_;
    std::string url_;
    std::string postBody_;
    double timeout_ = 0;
    long lowSpeedBytes_ = 0, lowSpeedSeconds_ = 0;
    std::size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    bool bodyTooLarge_ = false;
    bool hasOwner_ = false;
    std::shared_ptr<Life> owner_;
    Callback onCompleted_;

    bool sent_ = false;
    bool done_ = false;
    HttpOutcome outcome_ = HttpOutcome::Pending;
    long responseCode_ = 0;
    std::string error_;
    float progress_ = 0;
    std::vector<std::uint8_t> body_;
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace vk
