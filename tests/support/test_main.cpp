#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/log.hpp"

int main(int argc, char** argv) {
    // Headless everywhere: no display, no sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vk::Log::SetQuiet(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
