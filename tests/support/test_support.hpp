#pragma once
// Shared helpers for every test executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vktest {

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    std::vector<std::string> Lines() const;  // "LEVEL text"
    void Clear();

private:
    int sink_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A fresh engine on the manual clock, for one test.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(std::make_unique<vk::ManualClock>()) {}
    // One frame of 1/60 s by default.
    void Frame(double seconds = 1.0 / 60.0) { engine.Step(seconds); }
    void Frames(int n, double seconds = 1.0 / 60.0) { engine.StepFrames(n, seconds); }
    vk::Engine engine;
    LogCapture log;
};

// A fresh empty folder under the system temp folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vktest
