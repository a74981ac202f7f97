/*
 * Brings the game up in stages inside one coroutine: remote configuration, then the menu, then the
 * services. Both waits give up after a limit, so a slow network or menu delays the services but
 * cannot block them.
 */
#include "core/init_game_manager.hpp"

#include <charconv>

#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"
#include "platform/net/reachability.hpp"
#include "ui/menu_screen.hpp"

// Narrowing to float keeps the text short. to_chars writes no terminator, so the string is built
// up to r.ptr.
std::string SecondsText(double seconds) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(seconds));
    return std::string(buf, r.ptr);
}

void InitGameManager::Awake() {
    // Set first so that the base Awake already sees the name.
    loadingSceneName = SceneConstant::LOADING;
    vk::ScreenManager::Awake();
    vk::Time::SetTargetFrameRate(60);
}

void InitGameManager::OnStarted() {
    vk::ScreenManager::OnStarted();
    LoadMenu(SceneConstant::MENU);
    StartCoroutine(waitInit());
}

vk::Routine InitGameManager::waitInit() {
    co_await vk::EndOfFrame();
    vk::Ref<RemoteConfigService> remoteConfig = RemoteConfigService::Instance;
    float timeOut = 0;
    double time = vk::Time::realtimeSinceStartup();
    bool isOffline = !vk::Network::IsReachable();

    if (!isOffline) {
        // Adds up frame times, yielding once per frame. Without a service it waits the full five
        // seconds; offline the loop is skipped and timeOut stays 0, so no time-out is logged.
        while (timeOut < 5.0f && !(remoteConfig && remoteConfig->fetchFinished)) {
            timeOut += vk::Time::deltaTime();
            co_await vk::EndOfFrame();
        }
    }
    if (timeOut >= 5.0f) vk::Log::Info("-----> Fetch remote config time out");
    vk::Log::Info("-----> Finished fetch remote config: " + SecondsText(vk::Time::realtimeSinceStartup() - time));

    timeOut = 0;
    time = vk::Time::realtimeSinceStartup();
    while (!MenuScreen::loaded && timeOut < 3.0f) {
        timeOut += vk::Time::deltaTime();
        co_await vk::EndOfFrame();
    }
    vk::Log::Info("-----> Finished load Menu: " + SecondsText(vk::Time::realtimeSinceStartup() - time));

    const std::pair<const char*, std::function<void()>*> services[] = {
        {"GameServices", &StartupServices::gameServices},
        {"LocationService", &StartupServices::locationService},
        {"LocalPushService", &StartupServices::localPushService},
    };
    for (auto& [name, start] : services) {
        // Calling an empty std::function would throw and keep the remaining services from
        // starting.
        if (*start)
            (*start)();
        else
            vk::Log::Error(std::string("Start-up: ") + name + " is not available; skipped");
    }
}
