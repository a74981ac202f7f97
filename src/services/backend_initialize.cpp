/*
 * Wraps the back end's named functions as typed calls whose results arrive on the main thread.
 * Each leaderboard request builds its parameters and goes through Call, which moves the finished
 * task from the client's worker thread to the main thread's queue; Deliver then turns it into a
 * record, or into null on failure. The static calls do not depend on Start or Init having run,
 * since Call fetches the client itself. Player data comes from UserDataHelper, which may be
 * absent.
 */
#include "services/backend_initialize.hpp"

#include "core/main_thread.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/device.hpp"
#include "platform/engine/log.hpp"

namespace {
// The record lives on this function's stack, so the callback may read it only while it runs and
// must copy what it wants to keep.
template <class T>
void Deliver(const vk::CloudTask& task, const std::function<void(const T*)>& callback) {
    if (task.faulted) {
        vk::Log::Error("error");
        if (callback) callback(nullptr);
        return;
    }
    T record = BackendInitialize::Read<T>(task);
    if (callback) callback(&record);
}
}  // namespace

// An empty onMain is allowed and means the result is dropped. The function object is copied on the
// worker thread when the task is queued, so copying its captures must not depend on the main
// thread.
void BackendInitialize::Call(const std::string& name, const vk::CloudParams& parameters, const std::string& bearer,
                             std::function<void(const vk::CloudTask&)> onMain) {
    vk::CloudFunctions::Current().CallFunction(name, parameters, bearer, [onMain](vk::CloudTask task) {
        // Worker thread: touch nothing, only queue the task for the main thread.
        MainThread::Do([onMain, task = std::move(task)] {
            if (onMain) onMain(task);
        });
    });
}

void BackendInitialize::Start() {
    Init();
    if (firstFrame_) {
        firstFrame_ = false;
        // Said at every start: information, not an error.
        vk::Log::Info("device : " + vk::Device::UniqueId());
    }
}

void BackendInitialize::Init() {
    // The flag belongs to this component, so repeated calls on the same one return here.
    if (isInitialized) return;
    // The client is made on first use; this only wakes it once per run.
    vk::CloudFunctions::Current();
    isInitialized = true;
}

void BackendInitialize::OnApplicationPause(bool) {
    // The HTTP client keeps no state across a pause.
}

void BackendInitialize::GetTopLeaderBoard(std::function<void(const CloudLeaderboard*)> callback) {
    vk::CloudParams p = vk::CloudParams::object();
    p["skip_index"] = 0;
    p["limit"] = 100;
    // Stays 0 when there is no store or no user data; the request is sent all the same.
    std::int64_t ranking = 0;
    UserDataHelper* store = UserDataHelper::instance.get();
    if (store && store->user_data)
        ranking = store->IsLogin() ? store->user_data->total_ranking : store->user_data->GetTotalRanking();
    p["total_ranking"] = ranking;
    Call("GetGlobalRanking", p, {}, [callback](const vk::CloudTask& t) { Deliver<CloudLeaderboard>(t, callback); });
}

void BackendInitialize::GetTopEachSongLeaderBoard(int songId,
                                                  std::function<void(const CloudEachSongLeaderboard*)> callback) {
    vk::CloudParams p = vk::CloudParams::object();
    p["song_id"] = songId;
    Call("GetEachSongRanking", p, {},
         [callback](const vk::CloudTask& t) { Deliver<CloudEachSongLeaderboard>(t, callback); });
}

void BackendInitialize::UpdateBestScore(int songId, int score) {
    UserDataHelper* store = UserDataHelper::instance.get();
    if (score <= 0 || !store || !store->user_data || store->IsLogin()) return;
    const UserDataModel& u = *store->user_data;
    EachSongPlayerModel row;
    // The ids are optional in the user data; an unset one is sent as an empty string.
    row.facebook_id = u.facebook_id.value_or("");
    row.facebook_name = u.facebook_name.value_or("");
    row.exp = u.exp;
    row.score = score;
    row.isVip = 0;
    vk::CloudParams p = vk::CloudParams::object();
    p["song_id"] = songId;
    p["profile"] = vk::WriteJson(row);
    // No callback is given, so neither the reply nor a failure reaches the caller.
    Call("SongScoreUpdate", p, store->SessionToken(), {});
}

void BackendInitialize::Test() {
    vk::Log::Info("CallPares");
    UserDataModel probe;
    probe.facebook_id = "1000000000000001";
    probe.profile.facebook_name = "Test Player";
    vk::CloudParams p = vk::CloudParams::object();
    p["user_data_raw"] = vk::WriteJson(probe);
    UserDataHelper* store = UserDataHelper::instance.get();
    // The lambda captures nothing, so the reply can be logged even if this component is gone by
    // then. Without a store the call goes out with an empty bearer.
    Call("Login", p, store ? store->SessionToken() : std::string(), [](const vk::CloudTask& t) {
        if (t.faulted) {
            vk::Log::Error("error");
            return;
        }
        vk::Log::Info("Call CloudFuntion : " + std::to_string(t.result.size()) + " entries");
        // The profile copy holds an e-mail: its entry is named, not shown.
        for (auto it = t.result.begin(); it != t.result.end(); ++it)
            vk::Log::Info("Key = " + it.key() + ", Value = " + (it.key() == "data" ? std::string("{profile}") : it.value().dump()) + " \n");
    });
}

#ifndef NDEBUG
// Uses CallFunction directly instead of Call, so the lambda runs on the worker thread: keep it to
// logging and away from scene objects or user data.
void BackendProbe::TestParse() {
    vk::Log::Info("CallPares");
    vk::CloudFunctions::Current().CallFunction("GetTimeServer", vk::CloudParams::object(), {}, [](vk::CloudTask t) {
        vk::Log::Error("yask");
        vk::Log::Error(t.faulted ? std::string("error") : t.result.dump());
    });
}
#endif
