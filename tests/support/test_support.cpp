/*
 * Records log lines through a sink for the life of a LogCapture, and gives each TempDir a folder
 * of its own that goes away with it.
 */
#include "support/test_support.hpp"

#include <random>

namespace vktest {

LogCapture::LogCapture() {
    // The sink holds this, so the destructor has to remove it before the mutex and lines are gone.
    sink_ = vk::Log::AddSink([this](vk::LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(vk::Log::LevelName(level)) + " " + text);
    });
}

LogCapture::~LogCapture() { vk::Log::RemoveSink(sink_); }

// Takes no lock itself: Count does, and std::mutex cannot be locked twice by one thread.
bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("vktest-" + std::to_string(rd()));
        std::error_code ec;
        // False when the name already exists, so another number is drawn.
        if (std::filesystem::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace vktest
