/*
 * Sends cloud function calls over HTTP from one worker thread. CallFunction turns the parameters
 * into text and queues a job; Run takes the jobs in order, posts each one and hands the outcome to
 * its callback. The mutex guards the queue, the stop flag and the start of the worker, and is not
 * held during a request or a callback.
 */
#include "platform/services/cloud_functions.hpp"

#include <atomic>
#include <cctype>
#include <memory>

#include "platform/data/record.hpp"
#include "platform/services/backend_host.hpp"
#include "platform/services/web_call.hpp"

namespace vk {
namespace {
// Borrowed, not owned: whoever set a client must reset this before destroying it.
std::atomic<CloudFunctions*> g_current{nullptr};

// Function names go into the address: letters and digits only.
bool IsPlainName(const std::string& name) {
    // A name of 64 characters passes and one of 65 does not. Since slashes and dots fail the loop
    // below, a name cannot change the path it is put into.
    if (name.empty() || name.size() > 64) return false;
    // unsigned char, because std::isalnum is undefined for negative values.
    for (unsigned char c : name)
        if (!std::isalnum(c)) return false;
    return true;
}
}  // namespace

CloudFunctions& CloudFunctions::Current() {
    if (CloudFunctions* set = g_current.load()) return *set;
    static HttpCloudFunctions fallback;
    return fallback;
}

void CloudFunctions::SetCurrent(CloudFunctions* client) {
    g_current.store(client);
}

HttpCloudFunctions::HttpCloudFunctions(std::string baseUrl, double timeoutSeconds)
    : baseUrl_(std::move(baseUrl)), timeout_(timeoutSeconds) {}

HttpCloudFunctions::~HttpCloudFunctions() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep. Jobs already queued are still run before the join returns, so this can take
        // several timeouts.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void HttpCloudFunctions::CallFunction(const std::string& name, const CloudParams& parameters,
                                      const std::string& bearer, Done done) {
    Job job{name, parameters.is_object() ? parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                         : std::string("{}"),
            bearer, std::move(done)};
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The worker starts with the first call. Being under the lock, two first callers cannot both
    // start one.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

void HttpCloudFunctions::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            // An empty queue after the wait means stop_ is set; while jobs remain, stopping waits
            // for them.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        CloudTask task;
        if (!IsPlainName(job.name)) {
            task.error = "not a function name";
        } else {
            // Without a fixed address, the back end is asked for on each job, so an embedded
            // server restarted on another port is found.
            std::string base = baseUrl_.empty() ? BackendHost::Addresses().backendUrl : baseUrl_;
            if (base.empty()) {
                task.error = "no back end";
            } else {
                WebCall call;
                call.method = "POST";
                call.url = base + "functions/" + job.name;
                call.body = job.body;
                call.bearer = job.bearer;
                call.timeoutSeconds = timeout_;
                WebCallResult reply = RunWebCall(call);
                if (!reply.ok()) {
                    task.error = reply.error;
                } else {
                    // Depth-limited: the reply comes from outside.
                    auto parsed = ParseOrderedJsonValue(reply.body);
                    if (!parsed || !parsed->is_object()) {
                        task.error = "reply is not a map";
                    } else {
                        task.faulted = false;
                        task.result = std::move(*parsed);
                    }
                }
            }
        }
        // The task starts out faulted, so the failure paths above only fill in the error. A slow
        // callback delays the jobs behind it, and a callback must not destroy this client, whose
        // destructor joins this very thread.
        if (job.done) job.done(std::move(task));
    }
}

}  // namespace vk
