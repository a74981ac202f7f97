#pragma once
// Cloud functions for tests. Calls are kept; each is completed later on a
// worker thread of its own (joined before Complete returns), as the real
// client completes them, so replies must go through the main-thread queue.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/cloud_functions.hpp"

namespace vk {

class FakeCloudFunctions : public CloudFunctions {
  public:
    struct Call {
        std::string name;
        CloudParams parameters;
        std::string bearer;
        Done done;
        bool completed = false;
    };
    // Set: every call is answered at once on a worker thread (nothing: a failed task).
    std::function<std::optional<nlohmann::ordered_json>(const Call&)> responder;

    std::vector<Call> calls;
    std::thread::id lastCompletionThread;

    void CallFunction(const std::string& name, const CloudParams& parameters, const std::string& bearer,
                      Done done) override {
        calls.push_back({name, parameters, bearer, std::move(done)});
        if (responder) {
            auto reply = responder(calls.back());
            Finish(calls.size() - 1, reply ? &*reply : nullptr);
        }
    }
    // Completes call i with this reply map (nothing: failed).
    void Complete(std::size_t i, const std::optional<nlohmann::ordered_json>& reply) {
        Finish(i, reply ? &*reply : nullptr);
    }
    std::size_t Count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.name == name;
        return n;
    }

  private:
    void Finish(std::size_t i, const nlohmann::ordered_json* reply) {
        Call& call = calls.at(i);
        if (call.completed) return;
        call.completed = true;
        CloudTask task;
        if (reply) {
            task.faulted = false;
            task.result = *reply;
        } else {
            task.error = "failed";
        }
        Done done = call.done;
        std::thread worker([&] {
            lastCompletionThread = std::this_thread::get_id();
            if (done) done(std::move(task));
        });
        worker.join();
    }
};

}  // namespace vk
