#pragma once
// Facts about the device and the application.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::Device {

// A random identifier (32 hex digits) made on first use and kept in the data
// folder's "device_id" file, so it stays the same across runs.
std::string UniqueId();

// The system language as a one-word English name ("English", "French",
// "ChineseSimplified"), from LC_ALL, LC_MESSAGES or LANG; "English" when unknown.
std::string SystemLanguage();
// The same for a locale text such as "fr_FR.UTF-8" or "zh_TW".
std::string LanguageNameFromLocale(std::string_view locale);

std::string ProductName();  // "Piano Velkari 2"
std::string VersionText();  // the build's version, "2.0.0"

struct LocalTime {
    int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
    int dayOfYear = 1;  // 1-366
};
// The wall clock (or the time a test has set).
std::chrono::system_clock::time_point Now();
// Fixes Now() at a moment; nothing goes back to the wall clock.
void SetNowOverride(std::optional<std::chrono::system_clock::time_point> now);
LocalTime ToLocal(std::chrono::system_clock::time_point t);
LocalTime LocalNow();
// The default text form of a local time, "2026-12-30 06:05:07", the same in every locale.
std::string FormatLocalTime(const LocalTime& t);
// That form read back (no milliseconds); nothing for any other text or an impossible date.
std::optional<LocalTime> ParseLocalTime(std::string_view text);
// Wall-clock days since 1970-01-01 00:00, with the time of day as the fraction:
// the difference of two values is the days between them as the clock shows them.
double WallClockDays(const LocalTime& t);

// The screen (window drawable) size in pixels: the --size flag until the
// renderer sets it.
int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

// Whether a text is an http or https address that may be handed to the opener.
bool IsOpenableUrl(std::string_view url);
// Opens an http or https address with the desktop's opener, started directly
// (no shell) and not waited for. Other addresses are refused with a warning.
// False when refused or the opener cannot be started.
bool OpenUrl(std::string_view url);
// The opener's command; the address is added as its last argument. Default: xdg-open.
void SetUrlOpener(std::vector<std::string> command);

}  // namespace vk::Device
