#pragma once
// The hosted back end's cloud functions: a name and a parameter map go in,
// the function's reply map comes back later, on the client's worker thread.
//
//   vk::CloudFunctions::Current().CallFunction("GetGlobalRanking", params, token,
//       [](vk::CloudTask task) { /* worker thread: hand it to the main thread */ });
//
// Tests put a fake in place with CloudFunctions::SetCurrent.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace vk {

using CloudParams = nlohmann::ordered_json;  // an object: text keys, any values

struct CloudTask {
    bool faulted = true;
    std::string error;             // why it failed; never holds a token
    nlohmann::ordered_json result; // the reply map when it did not fail
};

class CloudFunctions {
  public:
    using Done = std::function<void(CloudTask)>;
    virtual ~CloudFunctions() = default;
    // Returns at once; done runs later on a worker thread, exactly once.
    // bearer: the social session's token for the calls on a player's own profile.
    virtual void CallFunction(const std::string& name, const CloudParams& parameters, const std::string& bearer,
                              Done done) = 0;

    // The client in use: the one set, else one on the configured back end.
    static CloudFunctions& Current();
    // Null restores the default. The caller keeps what it sets alive.
    static void SetCurrent(CloudFunctions* client);
};

// POSTs each call to baseUrl + "functions/NAME" from one worker thread, in order.
class HttpCloudFunctions : public CloudFunctions {
  public:
    // Empty: the back end's configured address (or the embedded server), asked on the first call.
    explicit HttpCloudFunctions(std::string baseUrl = {}, double timeoutSeconds = 10);
    ~HttpCloudFunctions() override;
    void CallFunction(const std::string& name, const CloudParams& parameters, const std::string& bearer,
                      Done done) override;

  private:
    struct Job {
        std::string name, body, bearer;
        Done done;
    };
    void Run();
    std::string baseUrl_;
    double timeout_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace vk
