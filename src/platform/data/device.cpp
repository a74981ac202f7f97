/*
 * Answers questions about the machine and the run: a stored device id, the system language, the
 * clock, the screen size, and opening web addresses. The id is read from a file or created once
 * and then cached. Time passes through Now, which can be overridden, and is converted to calendar
 * fields, text or a day count. Opening an address checks it first and then starts an external
 * command in a detached process, reporting whether that command could be started.
 */
#include "platform/data/device.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/data/files.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace vk::Device {

namespace {
// Guards the cached device id, the clock override and the opener command. It is not recursive, so
// code that holds it must not call Now, UniqueId or the setters that lock it.
std::mutex g_mutex;

// Accepts just the form MakeId writes: 32 hex digits, lower-case.
bool IsHexId(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string MakeId() {
    std::random_device rd;
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = rd();
        // Four draws of 32 bits give 8 digits each, lowest four bits first: 0x1234abcd becomes
        // "dcba4321".
        for (int k = 0; k < 8; ++k, v >>= 4) id += hex[v & 15];
    }
    return id;
}
}  // namespace

std::string UniqueId() {
    static std::filesystem::path cachedFor;
    static std::string cached;
    std::lock_guard lock(g_mutex);
    auto path = DataPath("device_id");
    // The cache is tied to the path, so a changed data folder gets the id stored there and not the
    // earlier one.
    if (!cached.empty() && cachedFor == path) return cached;
    std::string id;
    if (auto text = ReadFileText(path, nullptr, 4096)) {
        while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
        if (IsHexId(*text)) id = *text;
        else Log::Warn("The device id file is damaged; making a new id");
    }
    if (id.empty()) {
        id = MakeId();
        std::string error;
        // Kept for this run even if it cannot be stored.
        if (!WriteFileAtomic(path, std::string_view(id), &error)) Log::Error("Cannot store the device id: " + error);
    }
    cachedFor = path;
    cached = id;
    return id;
}

std::string LanguageNameFromLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier"
    std::size_t end = locale.find_first_of(".@");
    // With neither '.' nor '@' end is npos, and substr keeps the whole text. "pt_BR.UTF-8" gives
    // base "pt_BR", then lang "pt" and region "BR".
    std::string_view base = locale.substr(0, end);
    std::size_t sep = base.find_first_of("_-");
    std::string lang(base.substr(0, sep));
    std::string region(sep == std::string_view::npos ? std::string_view() : base.substr(sep + 1));
    for (auto& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Chinese is the one language where the region decides the name; a bare "zh" counts as
    // simplified.
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT") return "ChineseTraditional";
        return "ChineseSimplified";
    }
    // Several codes may share a name, as the older "iw" and "in" do with "he" and "id". The array
    // size must match the number of rows: a spare entry would hold null pointers, which the loop
    // below would compare with lang.
    static const std::array<std::pair<const char*, const char*>, 47> names = {{
        {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},      {"be", "Belarusian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},       {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},    {"fo", "Faroese"},
        {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},      {"el", "Greek"},
        {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},   {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},     {"ja", "Japanese"},
        {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},  {"nb", "Norwegian"},
        {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},      {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},    {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"},
        {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
        {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},        {"tr", "Turkish"},
        {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hi", "Hindi"},
    }};
    for (auto& [code, name] : names)
        if (lang == code) return name;
    // Also reached by the "C" and "POSIX" locales, which name no language.
    return "English";
}

std::string SystemLanguage() {
    // The order is the precedence POSIX gives these variables. One that is set but empty is passed
    // over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return LanguageNameFromLocale(v);
    return "English";
}

std::string ProductName() { return "Piano Velkari 2"; }

std::string VersionText() {
#ifdef VK_VERSION_TEXT
    return VK_VERSION_TEXT;
#else
    return "0.0.0";
#endif
}

namespace {
std::optional<std::chrono::system_clock::time_point> g_nowOverride;
}

std::chrono::system_clock::time_point Now() {
    std::lock_guard lock(g_mutex);
    // An override stands still: the same instant is returned until it is replaced or removed with
    // nullopt.
    return g_nowOverride ? *g_nowOverride : std::chrono::system_clock::now();
}

void SetNowOverride(std::optional<std::chrono::system_clock::time_point> now) {
    std::lock_guard lock(g_mutex);
    g_nowOverride = now;
}

LocalTime ToLocal(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // floor rounds down even before 1970, so the milliseconds below stay within 0 to 999. A
    // quarter second before the epoch becomes second -1 and 750 ms; truncation would give -250.
    auto secs = floor<seconds>(t);
    std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    LocalTime out;
    if (!localtime_r(&tt, &tm)) return out;
    // tm counts years from 1900, and months and days of the year from 0. Its weekday, with Sunday
    // as 0, is kept as it is.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.millisecond = static_cast<int>(duration_cast<milliseconds>(t - secs).count());
    out.dayOfWeek = tm.tm_wday;
    out.dayOfYear = tm.tm_yday + 1;
    return out;
}

LocalTime LocalNow() { return ToLocal(Now()); }

// Milliseconds are dropped. ParseLocalTime reads this same layout back.
std::string FormatLocalTime(const LocalTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
    // Fixed layout: digits at every place but 4, 7, 10, 13 and 16.
    static constexpr std::string_view kLayout = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kLayout.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kLayout[i] == 'd' ? !digit : text[i] != kLayout[i]) return std::nullopt;
    }
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    LocalTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    t.millisecond = 0;
    using namespace std::chrono;
    year_month_day ymd{year(t.year), month(static_cast<unsigned>(t.month)), day(static_cast<unsigned>(t.day))};
    // ok() knows month lengths and leap years, so 2023-02-29 is refused and 2024-02-29 passes. The
    // digits carry no sign, so only upper limits need checking.
    if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    sys_days days(ymd);
    t.dayOfWeek = static_cast<int>(weekday(days).c_encoding());
    // Days since January 1, plus one: 2024-02-29 is 59 days after it and gets 60.
    t.dayOfYear = (days - sys_days(year(t.year) / January / 1)).count() + 1;
    return t;
}

// Days since 1970-01-01 as the local clock shows them, with no time zone applied: noon on
// 1970-01-02 gives 1.5. The date in t must be a valid one.
double WallClockDays(const LocalTime& t) {
    using namespace std::chrono;
    year_month_day ymd{year(t.year), month(static_cast<unsigned>(t.month)), day(static_cast<unsigned>(t.day))};
    double days = static_cast<double>(sys_days(ymd).time_since_epoch().count());
    double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
    return days + ms / 86400000.0;
}

namespace {
int g_width = 0, g_height = 0;
}

// Until a positive size is set, each dimension falls back on its own to the configured option.
int ScreenWidth() { return g_width > 0 ? g_width : AppOptions::Get().width; }
int ScreenHeight() { return g_height > 0 ? g_height : AppOptions::Get().height; }
void SetScreenSize(int width, int height) {
    g_width = width;
    g_height = height;
}

namespace {
std::vector<std::string> g_opener{"xdg-open"};

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool IsOpenableUrl(std::string_view url) {
    std::size_t rest;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    // Blanks and control characters would let the opener read it as something else.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

void SetUrlOpener(std::vector<std::string> command) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(command);
}

bool OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warn("Refused to open the address: only http and https addresses are opened");
        return false;
    }
    std::vector<std::string> args;
    {
        // Copied so that the lock is not held while processes are started and waited for.
        std::lock_guard lock(g_mutex);
        args = g_opener;
    }
    if (args.empty()) return false;
    args.emplace_back(url);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. It is built
    // before fork because the child of a threaded process should not allocate memory.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The exec result comes back through a pipe closed on exec.
    int fds[2];
    // A successful exec closes the write end and the parent reads end of file, n == 0. A failed
    // one sends errno, so n is above 0.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        // Fork twice so the opener is adopted by init and never left a zombie.
        close(fds[0]);
        pid_t grandchild = fork();
        if (grandchild == 0) {
            // A session of its own detaches the opener from the game's terminal.
            setsid();
#ifdef CLOSE_RANGE_CLOEXEC
            // The game's sockets and files stay out of the browser.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
            execvp(argv[0], argv.data());
            int e = errno;
            ssize_t ignored = write(fds[1], &e, sizeof e);
            (void)ignored;
            // _exit skips the exit handlers and stdio buffers inherited from the game, which would
            // otherwise run or be flushed a second time.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    // Must come before the read: while the parent holds a write end itself, end of file never
    // arrives.
    close(fds[1]);
    int status = 0;
    // The wait is short, as the first child exits right after its fork. A signal can interrupt the
    // call, so EINTR means try again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t n;
    while ((n = read(fds[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    // Both checks are needed: if the second fork fails nothing is written and n is 0 as well, and
    // only the exit status 1 shows it. True means the command started, not that a page was shown.
    bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
    if (!started) Log::Warn("Cannot start the address opener " + args.front());
    return started;
}

}  // namespace vk::Device
