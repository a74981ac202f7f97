#pragma once
// Starts the back-end client once per run and wraps the leaderboard calls.
// Replies complete on the client's worker thread and are handed to the main
// thread; callbacks run there, with null when the call failed (so a screen
// can leave its loading state).
//
//   BackendInitialize::GetTopLeaderBoard([](const CloudLeaderboard* board) { if (board) Show(*board); });
//   BackendInitialize::GetTopEachSongLeaderBoard(songId, [](const CloudEachSongLeaderboard* b) { ... });
#include <functional>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/services/cloud_functions.hpp"
#include "services/cloud_models.hpp"

class BackendInitialize : public vk::Component {
  public:
    bool isInitialized = false;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void Init();

    static void GetTopLeaderBoard(std::function<void(const CloudLeaderboard*)> callback);
    static void GetTopEachSongLeaderBoard(int songId, std::function<void(const CloudEachSongLeaderboard*)> callback);
    static void UpdateBestScore(int songId, int score);
    // Debug: a "Login" for a fixed test account, its reply logged.
    void Test();

    // Calls a function and hands the task to the main thread's queue.
    static void Call(const std::string& name, const vk::CloudParams& parameters, const std::string& bearer,
                     std::function<void(const vk::CloudTask&)> onMain);
    // The reply map as a record (fields missing from it keep their defaults).
    template <class T>
    static T Read(const vk::CloudTask& task) {
        T record{};
        vk::ReadJson(task.result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), record);
        return record;
    }

  private:
    bool firstFrame_ = true;
};

#ifndef NDEBUG
// Debug probe: the back end's clock, logged from the client's own thread.
class BackendProbe : public vk::Component {
  public:
    void TestParse();
};
#endif
