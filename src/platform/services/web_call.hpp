#pragma once
// Blocking HTTP for the online services' worker threads: one request, its
// status and body. Never call it on the main thread.
#include <string>

namespace vk {

struct WebCallResult {
    long status = 0;       // 0: no reply (refused, time-out, bad address)
    std::string body;      // what came back, also on an error status
    std::string error;     // empty on a reply below 400
    bool ok() const { return status > 0 && status < 400; }
};

struct WebCall {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::string body;
    std::string contentType = "application/json";
    // Sent as "Authorization: Bearer ..." when set; never logged.
    std::string bearer;
    double timeoutSeconds = 10;
};

WebCallResult RunWebCall(const WebCall& call);

}  // namespace vk
