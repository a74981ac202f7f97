#include "platform/services/web_call.hpp"

#include <curl/curl.h>

#include <cmath>
#include <cstddef>

namespace vk {
namespace {
// Service replies are small; a body past this is not one of theirs.
constexpr curl_off_t kMaxBody = curl_off_t{8} << 20;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    if (static_cast<curl_off_t>(out->size() + size * count) > kMaxBody) return 0;
    out->append(data, size * count);
    return size * count;
}
}  // namespace

WebCallResult RunWebCall(const WebCall& call) {
    WebCallResult result;
    CURL* e = curl_easy_init();
    if (!e) {
        result.error = "no transfer could be made";
        return result;
    }
    curl_slist* headers = nullptr;
    std::string auth;
    if (!call.bearer.empty()) {
        auth = "Authorization: Bearer " + call.bearer;
        headers = curl_slist_append(headers, auth.c_str());
    }
    std::string type;
    if (call.method == "POST") {
        type = "Content-Type: " + call.contentType;
        headers = curl_slist_append(headers, type.c_str());
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(call.timeoutSeconds * 1000.0)));
    if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    if (call.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
    }
    CURLcode code = curl_easy_perform(e);
    if (code != CURLE_OK) {
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        result.body.clear();
    } else {
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
        if (result.status >= 400) result.error = "status " + std::to_string(result.status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);
    return result;
}

}  // namespace vk
