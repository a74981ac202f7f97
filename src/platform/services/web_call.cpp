/*
 * Runs one HTTP request to its end on the calling thread, using libcurl's easy interface through a
 * function table fetched at run time. The transfer writes into the result's body and a local error
 * buffer, so both live until the handle is cleaned up. A failed transfer leaves status 0 and an
 * error text, while an HTTP error status sets the error but keeps the body.
 */
#include "platform/services/web_call.hpp"

#include "platform/net/curl_api.hpp"

#include <cmath>
#include <cstddef>

namespace vk {
namespace {
// Service replies are small; a body past this is not one of theirs.
constexpr curl_off_t kMaxBody = curl_off_t{8} << 20;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    // Returning fewer bytes than offered makes libcurl abort with a write error, so a body over 8
    // MiB fails as a whole instead of being cut short.
    if (static_cast<curl_off_t>(out->size() + size * count) > kMaxBody) return 0;
    out->append(data, size * count);
    return size * count;
}
}  // namespace

WebCallResult RunWebCall(const WebCall& call) {
    WebCallResult result;
    const curl::Api* c = curl::Get(&result.error);
    if (!c) return result;
    CURL* e = c->easy_init();
    if (!e) {
        result.error = "no transfer could be made";
        return result;
    }
    curl_slist* headers = nullptr;
    std::string auth;
    if (!call.bearer.empty()) {
        auth = "Authorization: Bearer " + call.bearer;
        headers = c->slist_append(headers, auth.c_str());
    }
    std::string type;
    if (call.method == "POST") {
        type = "Content-Type: " + call.contentType;
        headers = c->slist_append(headers, type.c_str());
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    c->easy_setopt(e, CURLOPT_URL, call.url.c_str());
    c->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for time-outs, which do not mix with worker threads.
    c->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    c->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    c->easy_setopt(e, CURLOPT_WRITEDATA, &result.body);
    // At least 1, because libcurl takes 0 as no limit: 0.0004 s would round to 0 ms.
    c->easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(call.timeoutSeconds * 1000.0)));
    if (headers) c->easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    if (call.method == "POST") {
        // Set before the body, since COPYPOSTFIELDS copies as many bytes as this says; without it
        // a zero byte would end the body.
        c->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
        c->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
    }
    CURLcode code = c->easy_perform(e);
    if (code != CURLE_OK) {
        result.error = errorBuffer[0] ? errorBuffer : c->easy_strerror(code);
        result.body.clear();
    } else {
        c->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
        if (result.status >= 400) result.error = "status " + std::to_string(result.status);
    }
    c->slist_free_all(headers);
    c->easy_cleanup(e);
    return result;
}

}  // namespace vk
