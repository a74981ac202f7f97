/*
 * Runs HTTP requests through one libcurl multi handle per engine without holding up the frame.
 * Send finds or makes the engine's HttpClient and hands the request over; the client starts a
 * transfer and keeps the request alive in a list. Step, run in the Input phase, moves the
 * transfers on, turns ended ones into an outcome, drops those whose owner is gone and then calls
 * back. Finish records a result and Deliver runs the callback as separate steps, so a request can
 * be done before its callback has run.
 */
#include "platform/net/http.hpp"

#include "platform/net/curl_api.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {

// libcurl holds the addresses of errorBuffer and statusLine while the easy handle lives. The
// struct therefore stays put on the heap and is freed after the handle.
struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;  // of the last reply, for the error text
};

// The transfers of one engine on one multi handle. The engine's Input system
// owns it, so it goes with the engine.
class HttpClient {
public:
    explicit HttpClient(Engine* engine);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The current engine's client, made (and its system installed) on first use.
    static std::shared_ptr<HttpClient> For(Engine& engine);
    static std::shared_ptr<HttpClient> Find(Engine* engine);

    void Add(const std::shared_ptr<HttpRequest>& r);
    void Step();
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    void Wait(int maxMilliseconds);

private:
    bool Start(HttpRequest& r);
    void Release(HttpRequest& r);
    void Complete(HttpRequest& r, CURLcode code);
    void Deliver(const std::shared_ptr<HttpRequest>& r);

    // Serves as the key into Clients() when the client goes.
    Engine* engine_;
    const curl::Api* c_ = nullptr;  // set whenever multi_ is
    CURLM* multi_ = nullptr;
    // An entry here has a live transfer_: Start sets it before the request is added, and Release
    // runs as the entry is taken out.
    std::vector<std::shared_ptr<HttpRequest>> running_;
    std::vector<std::shared_ptr<HttpRequest>> toDeliver_;  // ended before they could run
};

namespace {

// Main thread only, like the engines it is keyed by. Never freed, so an
// engine that outlives static destruction still finds it.
std::map<Engine*, std::weak_ptr<HttpClient>>& Clients() {
    static auto* clients = new std::map<Engine*, std::weak_ptr<HttpClient>>();
    return *clients;
}

}  // namespace

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<HttpRequest*>(user);
    std::size_t n = size * count;
    // A body that just reaches the limit is kept: with a limit of 100 and 60 bytes held, 40 more
    // pass and 41 end the transfer.
    if (r->maxBodyBytes_ > 0 && r->body_.size() + n > r->maxBodyBytes_) {
        // Returning short makes the library end the transfer.
        r->bodyTooLarge_ = true;
        return 0;
    }
    r->body_.insert(r->body_.end(), data, data + n);
    return n;
}

namespace {

// Gets the header lines one at a time, not null-terminated. A redirect brings a status line for
// each reply, and the later one overwrites the earlier, so the final reply's line remains.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        *static_cast<std::string*>(user) = std::string(line);
    }
    return size * count;
}

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes
// %C3%A9. The unsigned loop variable keeps c >> 4 within 0 to 15 for bytes above 127.
std::string FormEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- client

HttpClient::HttpClient(Engine* engine) : engine_(engine) {
    std::string why;
    c_ = curl::Get(&why);
    // The client stays usable without the library: multi_ remains null, Start refuses, and
    // requests still end with an error at the next step.
    if (!c_) {
        Log::Error("HTTP: no transfers can be made: " + why);
        return;
    }
    multi_ = c_->multi_init();
}

// Easy handles have to leave the multi handle before it is cleaned up, so the running requests are
// released first.
HttpClient::~HttpClient() {
    // The engine is going: nothing more is delivered.
    for (auto& r : running_) {
        Release(*r);
        r->Abandon();
    }
    // Add has already finished these with their error; just the callback is dropped.
    for (auto& r : toDeliver_) r->onCompleted_ = nullptr;
    if (multi_) c_->multi_cleanup(multi_);
    auto& clients = Clients();
    auto it = clients.find(engine_);
    // This client's own weak entry has expired by now. An entry that still locks belongs to a
    // newer client under the same engine address and is left in place.
    if (it != clients.end() && it->second.expired()) clients.erase(it);
}

std::shared_ptr<HttpClient> HttpClient::Find(Engine* engine) {
    auto& clients = Clients();
    auto it = clients.find(engine);
    return it == clients.end() ? nullptr : it->second.lock();
}

std::shared_ptr<HttpClient> HttpClient::For(Engine& engine) {
    if (auto c = Find(&engine)) return c;
    auto c = std::make_shared<HttpClient>(&engine);
    Clients()[&engine] = c;
    // The system's closure holds the lasting strong reference, while the map holds a weak one. The
    // client thus dies when the engine drops its systems.
    engine.AddSystem(Phase::Input, [c] { c->Step(); });
    return c;
}

// On failure the easy handle is already cleaned up and transfer_ is still empty; on success the
// request owns the transfer.
bool HttpClient::Start(HttpRequest& r) {
    if (!multi_) return false;
    auto t = std::make_unique<HttpRequest::Transfer>();
    t->easy = c_->easy_init();
    if (!t->easy) return false;
    CURL* e = t->easy;
    // These three options must take effect. A library that does not accept the scheme lists makes
    // the start fail instead of running without them.
    bool ok = c_->easy_setopt(e, CURLOPT_URL, r.url_.c_str()) == CURLE_OK;
    // Nothing but the web: no file://, no other scheme, also not through a redirect.
    ok = ok && c_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && c_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
        c_->easy_cleanup(e);
        return false;
    }
    c_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    c_->easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its time-outs, which a program with several threads
    // cannot have.
    c_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    c_->easy_setopt(e, CURLOPT_PRIVATE, &r);
    c_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    c_->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    c_->easy_setopt(e, CURLOPT_WRITEDATA, &r);
    if (r.maxBodyBytes_ > 0)
        c_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes_));
    c_->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    c_->easy_setopt(e, CURLOPT_HEADERDATA, &t->statusLine);
    if (r.timeout_ > 0) {
        // libcurl reads 0 as no limit, so a tiny time-out such as 0.0004 s, which rounds to 0 ms,
        // is raised to 1 ms.
        c_->easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(r.timeout_ * 1000.0)));
    }
    if (r.lowSpeedBytes_ > 0 && r.lowSpeedSeconds_ > 0) {
        c_->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytes_);
        c_->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, r.lowSpeedSeconds_);
    }
    if (r.method_ == HttpRequest::Method::Post) {
        // The size has to be set first: COPYPOSTFIELDS copies that many bytes at once, and without
        // it would stop at the first zero byte.
        c_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.postBody_.size()));
        c_->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.postBody_.c_str());
    }
    if (c_->multi_add_handle(multi_, e) != CURLM_OK) {
        c_->easy_cleanup(e);
        return false;
    }
    r.transfer_ = std::move(t);
    return true;
}

// A request that could not start is done at once, but its callback waits for the next Step, so
// OnCompleted does not run inside Send.
void HttpClient::Add(const std::shared_ptr<HttpRequest>& r) {
    if (Start(*r)) {
        running_.push_back(r);
    } else {
        r->Finish(HttpOutcome::NetworkError, "Could not start the transfer of " + r->url_);
        toDeliver_.push_back(r);
    }
}

// Detach, clean up, then free the buffers the handle points to. A second call finds no transfer_
// and does nothing.
void HttpClient::Release(HttpRequest& r) {
    if (!r.transfer_) return;
    c_->multi_remove_handle(multi_, r.transfer_->easy);
    c_->easy_cleanup(r.transfer_->easy);
    r.transfer_.reset();
}

// Reads the status and error text out of the transfer, so Release comes last.
void HttpClient::Complete(HttpRequest& r, CURLcode code) {
    long status = 0;
    c_->easy_getinfo(r.transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    if (code != CURLE_OK) {
        std::string why = r.transfer_->errorBuffer;
        // A body refused by OnBody arrives here as a write error; the flag replaces that text with
        // the real cause.
        if (r.bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
            why = "The reply is larger than " + std::to_string(r.maxBodyBytes_) + " bytes";
        if (why.empty()) why = c_->easy_strerror(code);
        r.body_.clear();  // a cut-off body is no answer
        r.Finish(HttpOutcome::NetworkError, why);
    } else if (status >= 400) {
        std::string line = r.transfer_->statusLine;
        if (line.empty()) line = "HTTP error " + std::to_string(status);
        r.progress_ = 1;
        r.Finish(HttpOutcome::HttpError, line);
    } else {
        r.progress_ = 1;
        r.Finish(HttpOutcome::Success, "");
    }
    Release(r);
}

void HttpClient::Deliver(const std::shared_ptr<HttpRequest>& r) {
    // An earlier callback may have destroyed this one's owner.
    if (r->hasOwner_ && !(r->owner_ && r->owner_->alive)) {
        r->Abandon();
        return;
    }
    // Taking the callback out first means it runs at most once. It also frees what the callback
    // captured when this returns, even a handle to this very request.
    auto fn = std::move(r->onCompleted_);
    r->onCompleted_ = nullptr;
    if (!fn) return;
    try {
        fn(*r);
    } catch (const std::exception& e) {
        Log::Error(std::string("HTTP callback failed: ") + e.what());
    }
}

void HttpClient::Step() {
    std::vector<std::shared_ptr<HttpRequest>> ended;
    // Swapped out before any callback runs: a callback whose new request fails to start adds to
    // toDeliver_, not to the list being walked, and is served at the next step.
    ended.swap(toDeliver_);
    if (!running_.empty()) {
        int still = 0;
        c_->multi_perform(multi_, &still);
        int left = 0;
        while (CURLMsg* msg = c_->multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) {
                return r->transfer_ && r->transfer_->easy == msg->easy_handle;
            });
            if (it == running_.end()) continue;
            auto r = *it;
            running_.erase(it);
            // The message's result is passed by value, since the message is no longer valid once
            // Complete has removed the handle.
            Complete(*r, msg->data.result);
            ended.push_back(std::move(r));
        }
        for (auto it = running_.begin(); it != running_.end();) {
            HttpRequest& r = **it;
            // The owner is looked at every step, so a long transfer stops soon after its owner
            // dies instead of running to its end.
            if (r.hasOwner_ && !(r.owner_ && r.owner_->alive)) {
                Release(r);
                r.Abandon();
                it = running_.erase(it);
                continue;
            }
            curl_off_t length = -1;
            c_->easy_getinfo(r.transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0) {
                // Only the final reply's body is kept, so redirects count as 0.
                double p = static_cast<double>(r.body_.size()) / static_cast<double>(length);
                // Progress does not fall back: 25 of 100 bytes give 0.25, and a later smaller
                // share leaves that standing.
                r.progress_ = std::max(r.progress_, static_cast<float>(std::min(p, 1.0)));
            }
            ++it;
        }
    }
    // Callbacks last: they may start new requests or destroy owners.
    for (auto& r : ended) Deliver(r);
}

// Just sleeps until there is activity or the time is up; the data is moved by the next Step. With
// no transfer running it sleeps for the whole time.
void HttpClient::Wait(int maxMilliseconds) {
    if (maxMilliseconds <= 0 || !multi_) return;
    c_->multi_poll(multi_, nullptr, 0, maxMilliseconds, nullptr);
}

// ---------------------------------------------------------------- request

HttpRequest::HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

// Defined here because destroying the unique_ptr needs the complete Transfer type, which the
// header only declares.
HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    // The constructor is private, so make_shared cannot reach it. The shared_ptr is needed for
    // shared_from_this in Send and Wait.
    return std::shared_ptr<HttpRequest>(new HttpRequest(Method::Get, std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(std::string url, const Form& fields) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
    for (auto& [key, value] : fields) {
        // Even an empty pair adds '=', so a non-empty body means a pair came before. Fields a=1
        // and b="x y" give a=1&b=x%20y.
        if (!r->postBody_.empty()) r->postBody_ += '&';
        r->postBody_ += FormEncode(key) + '=' + FormEncode(value);
    }
    return r;
}

HttpRequest& HttpRequest::SetTimeout(double seconds) {
    // Negative, infinite and not-a-number values all turn the limit off.
    timeout_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

HttpRequest& HttpRequest::SetLowSpeedAbort(long bytesPerSecond, long seconds) {
    // Start sets the abort only when both values are above 0.
    lowSpeedBytes_ = std::max(0L, bytesPerSecond);
    lowSpeedSeconds_ = std::max(0L, seconds);
    return *this;
}

HttpRequest& HttpRequest::SetMaxBodyBytes(std::size_t maxBytes) {
    maxBodyBytes_ = maxBytes;
    return *this;
}

HttpRequest& HttpRequest::SetOwner(const Object* owner) {
    hasOwner_ = owner != nullptr;
    // Holds the owner's life record, not the owner, so the check stays valid after the owner is
    // destroyed.
    owner_ = owner ? owner->life() : nullptr;
    return *this;
}

HttpRequest& HttpRequest::OnCompleted(Callback fn) {
    onCompleted_ = std::move(fn);
    return *this;
}

HttpRequest& HttpRequest::Send() {
    if (sent_) return *this;
    sent_ = true;
    Engine* engine = Engine::Current();
    // The request is done at once, so a routine waiting on it goes on; its callback is dropped, as
    // no step would deliver it.
    if (!engine) {
        Log::Error("HTTP request without a running engine: " + url_);
        onCompleted_ = nullptr;
        Finish(HttpOutcome::NetworkError, "No engine is running");
        return *this;
    }
    HttpClient::For(*engine)->Add(shared_from_this());
    return *this;
}

void HttpRequest::WaitForActivity(int maxMilliseconds) {
    // Uses Find, not For, so waiting does not create a client.
    if (auto c = HttpClient::Find(Engine::Current())) c->Wait(maxMilliseconds);
}

WaitUntil HttpRequest::Wait() {
    if (!sent_) Send();
    // The condition holds the request alive for as long as the wait lasts.
    auto self = shared_from_this();
    return WaitUntil([self] { return self->done_; });
}

void HttpRequest::Finish(HttpOutcome outcome, std::string error) {
    outcome_ = outcome;
    error_ = std::move(error);
    done_ = true;
}

// Marks the request done as well, so code waiting on it does not wait for ever.
void HttpRequest::Abandon() {
    onCompleted_ = nullptr;
    body_.clear();
    Finish(HttpOutcome::NetworkError, "Request abandoned");
}

}  // namespace vk
