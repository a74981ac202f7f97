#pragma once
// The command-line flags of the executable, readable by every layer.
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct AppOptions {
    std::string dataDir;        // empty: the XDG default
    bool headless = false;      // dummy video and audio drivers, off-screen frames
    double fixedStep = 0;       // > 0: the manual clock, this many seconds per frame
    long frames = -1;           // >= 0: run that many frames, then shut down
    std::string screenshot;     // PNG of the last frame at exit
    std::string logFile;
    bool offline = false;       // reachability reports not reachable
    bool autoplay = false;
    int width = 540, height = 960;
    std::string notification;   // the local notification the game is opened from, empty if none
    std::string inputScript;    // timed pointer and key events replayed as the player's
    long seed = -1;             // >= 0: the shared random generator starts from it (reproducible runs)

    // The options of this run (defaults until the app sets them).
    static AppOptions& Get();
    // Parses argv; on a bad flag or value returns nothing and sets error.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace vk
