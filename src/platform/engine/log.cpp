/*
 * Sends each line, under one mutex, to stderr unless quiet, then to the open file, then to the
 * sinks in the order they were added. Info, Warn and Error go through Write, and the settings
 * calls take the same mutex, so lines from several threads do not mix. A sink runs with that mutex
 * held, so it must not log or change the log's settings itself.
 */
#include "platform/engine/log.hpp"

#include <cstdio>
#include <mutex>
#include <vector>

namespace vk {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool quiet = false;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(LogLevel, const std::string&)>>> sinks;
    std::string line;  // kept, so a line in play allocates nothing once one as long was written
};
// Built on first use, so logging during static initialisation finds it ready.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::string& line = s.line;
    line.assign(text);
    if (!s.quiet) {
        std::fprintf(stderr, "%s %s\n", LevelName(level), line.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%s %s\n", LevelName(level), line.c_str());
        // Flushed per line, so a crash right afterwards does not lose it.
        std::fflush(s.file);
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
    if (line.capacity() > 4096) std::string().swap(line);  // one long line is not kept for good
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warn(std::string_view text) { Write(LogLevel::Warn, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

bool Log::OpenFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed first; if the new one fails to open, later lines go to no file.
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

void Log::CloseFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

int Log::AddSink(std::function<void(LogLevel, const std::string&)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids count up and are not reissued on removal, so a stale id removes nothing.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

}  // namespace vk
