#pragma once
// Three-level log, safe from any thread. Lines go to stderr, to an optional
// file ("INFO text" per line) and to any capture a test has installed.
#include <functional>
#include <string>
#include <string_view>

namespace vk {

enum class LogLevel { Info, Warn, Error };

namespace Log {
void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Opens (truncates) a file that receives every later line. False if it cannot be opened.
bool OpenFile(const std::string& path);
void CloseFile();
// Lines still reach stderr unless quiet is set (tests keep their output short).
void SetQuiet(bool quiet);

// A sink sees every line; returns an id for RemoveSink.
int AddSink(std::function<void(LogLevel, const std::string&)> sink);
void RemoveSink(int id);

const char* LevelName(LogLevel level);
}  // namespace Log

}  // namespace vk
