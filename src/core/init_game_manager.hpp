#pragma once
// The start-up manager of the first scene: fixes the loading scene and the
// frame rate, loads the menu layer, then waits (within bounds) for the
// remote configuration and the menu before it starts the services.
#include <functional>
#include <string>

#include "platform/engine/routine.hpp"
#include "platform/screens/screen_stack.hpp"

// The services started at the end of start-up, in this order. Each service
// sets its entry when it exists; a missing one is named in an error line.
struct StartupServices {
    static inline std::function<void()> gameServices;
    static inline std::function<void()> locationService;
    static inline std::function<void()> localPushService;
};

class InitGameManager : public vk::ScreenManager {
public:
    void Awake() override;
    void OnStarted() override;
    vk::Routine waitInit();
};

// Seconds as the log shows them: shortest text that reads back the same.
std::string SecondsText(double seconds);
