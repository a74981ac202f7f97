/*
 * Checks what the program learns from the machine it runs on, such as language, install id, local
 * time and screen size, and how it hands web addresses to an outside opener. Much of this rests on
 * state shared by the whole process: environment variables, the data folder, a clock override, the
 * screen size and the opener command. Tests that change the environment go through a guard that
 * puts the old values back at the end of the scope. The address tests install a small script as
 * the opener, which records its arguments in a file for the test to read.
 */
#include "platform/data/device.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/data/files.hpp"
#include "platform/engine/options.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Saves an environment variable on construction and puts it back on destruction, even when an
// assertion leaves the test early. A variable that was unset is removed again, not left as an
// empty value.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        // Copied into a string because the pointer from getenv may no longer be valid after the
        // next setenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // Null removes the variable, which is different from setting it to an empty text.
    void Set(const char* v) {
        if (v) setenv(name_, v, 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// The encoding after the dot and the modifier after @ are ignored, and case does not matter.
// Chinese is the one language here where the region decides: TW and HK give the traditional form,
// CN or no region the simplified one. Unknown codes fall back to English.
TEST(Device, LanguageNamesFromLocales) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"fr_FR", "French"},
        {"fr_FR.UTF-8", "French"},
        {"zh_CN", "ChineseSimplified"},
        {"zh_CN.GB18030", "ChineseSimplified"},
        {"zh", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"de", "German"},
        {"EN_us", "English"},
        {"sr_RS@latin", "SerboCroatian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"vi_VN", "Vietnamese"},
        {"C", "English"},
        {"POSIX", "English"},
        {"C.UTF-8", "English"},
        {"", "English"},
        {"xx_YY", "English"},
    };
    for (const auto& c : cases) EXPECT_EQ(vk::Device::LanguageNameFromLocale(c.locale), c.name) << c.locale;
}

TEST(Device, SystemLanguageFollowsTheLocaleVariablesInOrder) {
    EnvVar all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    // Cleared first, since a value from the shell that runs the tests would hide the variables
    // below it. Each later step sets a stronger variable while the weaker ones keep their values,
    // which proves the order LC_ALL, LC_MESSAGES, LANG.
    all.Set(nullptr);
    messages.Set(nullptr);
    lang.Set("ja_JP.UTF-8");
    EXPECT_EQ(vk::Device::SystemLanguage(), "Japanese");
    messages.Set("ko_KR");
    EXPECT_EQ(vk::Device::SystemLanguage(), "Korean");
    all.Set("it_IT");
    EXPECT_EQ(vk::Device::SystemLanguage(), "Italian");
    all.Set(nullptr);
    messages.Set(nullptr);
    lang.Set(nullptr);
    EXPECT_EQ(vk::Device::SystemLanguage(), "English");
}

TEST(Device, ProductAndVersion) {
    EXPECT_EQ(vk::Device::ProductName(), "Piano Velkari 2");
    EXPECT_EQ(vk::Device::VersionText(), "2.0.0");
}

TEST(Device, UniqueIdIsMadeOnceAndKeptInTheDataFolder) {
    vktest::TempDir tmp;
    vk::SetDataDir(tmp.path() / "a");
    std::string first = vk::Device::UniqueId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(vk::ReadFileText(tmp.path() / "a" / "device_id"), first);

    vk::SetDataDir(tmp.path() / "b");  // another install: another id
    std::string other = vk::Device::UniqueId();
    EXPECT_NE(other, first);
    // Going back to the first folder must give the first id, so an id remembered from another
    // folder may not be returned.
    vk::SetDataDir(tmp.path() / "a");  // read back from the file
    EXPECT_EQ(vk::Device::UniqueId(), first);

    vktest::LogCapture log;
    // Written before the folder is selected, so the id lookup finds a file with the wrong length
    // and characters. It must warn, make a new id and replace the file's content.
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "c" / "device_id", std::string_view("../../etc")));
    vk::SetDataDir(tmp.path() / "c");
    std::string fresh = vk::Device::UniqueId();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_TRUE(log.Contains("WARN The device id file is damaged"));
    EXPECT_EQ(vk::ReadFileText(tmp.path() / "c" / "device_id"), fresh);
}

TEST(Device, LocalTimeFieldsAndOverride) {
    EnvVar tz("TZ");
    tz.Set("UTC0");
    // The C library may keep using the old zone until tzset is called, so each change of TZ in
    // this test is followed by it.
    tzset();
    using namespace std::chrono;
    // 2026-12-30 06:05:07.250 UTC, a Wednesday.
    system_clock::time_point t = sys_days(year(2026) / 12 / 30) + hours(6) + minutes(5) + seconds(7) + milliseconds(250);
    auto lt = vk::Device::ToLocal(t);
    EXPECT_EQ(lt.year, 2026);
    EXPECT_EQ(lt.month, 12);
    EXPECT_EQ(lt.day, 30);
    EXPECT_EQ(lt.hour, 6);
    EXPECT_EQ(lt.minute, 5);
    EXPECT_EQ(lt.second, 7);
    EXPECT_EQ(lt.millisecond, 250);
    // Days of the week count from Sunday as 0, while days of the year count from 1: 30 December is
    // 365 - 1 = 364 in a year without a leap day.
    EXPECT_EQ(lt.dayOfWeek, 3);
    EXPECT_EQ(lt.dayOfYear, 364);

    // The sign in a POSIX zone is reversed: JST-9 is nine hours ahead of UTC. That is why 06:05
    // UTC reads as hour 15 further down.
    tz.Set("JST-9");  // the device's zone moves the calendar day
    tzset();
    EXPECT_EQ(vk::Device::ToLocal(t + hours(18)).day, 31);
    auto before = sys_days(year(1969) / 12 / 31) + hours(23) + milliseconds(900);  // before the epoch
    // This moment is 3599100 ms before the epoch. Rounding toward zero would leave -100 ms, so the
    // seconds have to be rounded down to get 900.
    EXPECT_EQ(vk::Device::ToLocal(before).millisecond, 900);

    vk::Device::SetNowOverride(t);
    EXPECT_EQ(vk::Device::Now(), t);
    EXPECT_EQ(vk::Device::LocalNow().hour, 15);
    vk::Device::SetNowOverride(std::nullopt);
    EXPECT_GT(vk::Device::Now(), t - hours(24 * 365 * 10));
    tz.Set(nullptr);
    tzset();
}

TEST(Device, LocalTimeTextRoundTripsAndCountsWallClockDays) {
    vk::Device::LocalTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 23;
    t.minute = 59;
    t.second = 58;
    t.millisecond = 400;
    // The text holds whole seconds, so the 400 ms are dropped and do not round 58 up.
    EXPECT_EQ(vk::Device::FormatLocalTime(t), "2024-02-29 23:59:58");
    auto back = vk::Device::ParseLocalTime("2024-02-29 23:59:58");
    ASSERT_TRUE(back);
    EXPECT_EQ(vk::Device::FormatLocalTime(*back), "2024-02-29 23:59:58");
    EXPECT_EQ(back->dayOfWeek, 4);  // a Thursday
    // Parsing fills in the calendar fields that the text does not hold: 31 days of January plus 29
    // make 60.
    EXPECT_EQ(back->dayOfYear, 60);

    // The form is strict: fixed widths, a blank between date and time, nothing after the seconds,
    // and a date that exists. 2023 has no 29 February.
    for (const char* bad : {"", "2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-01-01 24:00:00",
                            "2024-01-01 10:60:00", "2024-1-01 10:00:00", "2024-01-01T10:00:00",
                            "2024-01-01 10:00:00 ", "12/30/2026 6:05:07 AM", "2024-0a-01 10:00:00"})
        EXPECT_FALSE(vk::Device::ParseLocalTime(bad)) << bad;

    auto a = *vk::Device::ParseLocalTime("2026-03-28 12:00:00");
    auto b = *vk::Device::ParseLocalTime("2026-03-30 06:00:00");  // across a daylight-saving change in Europe
    // Counts by the clock on the wall: 42 hours are 1.75 days. Real elapsed time in a zone that
    // loses an hour between the two would be 41 hours.
    EXPECT_DOUBLE_EQ(vk::Device::WallClockDays(b) - vk::Device::WallClockDays(a), 1.75);
    EXPECT_DOUBLE_EQ(vk::Device::WallClockDays(*vk::Device::ParseLocalTime("1970-01-02 00:00:00")), 1.0);
    EXPECT_DOUBLE_EQ(vk::Device::WallClockDays(*vk::Device::ParseLocalTime("1969-12-31 12:00:00")), -0.5);
}

TEST(Device, ScreenSizeIsTheFlagUntilTheRendererSetsIt) {
    vk::AppOptions saved = vk::AppOptions::Get();
    vk::AppOptions::Get().width = 300;
    vk::AppOptions::Get().height = 500;
    // A size of zero means that the renderer has not reported one yet, so the options show
    // through. The same call at the end removes the reported size for later tests.
    vk::Device::SetScreenSize(0, 0);
    EXPECT_EQ(vk::Device::ScreenWidth(), 300);
    EXPECT_EQ(vk::Device::ScreenHeight(), 500);
    vk::Device::SetScreenSize(1080, 1920);
    EXPECT_EQ(vk::Device::ScreenWidth(), 1080);
    EXPECT_EQ(vk::Device::ScreenHeight(), 1920);
    vk::Device::SetScreenSize(0, 0);
    vk::AppOptions::Get() = saved;
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        script_ = tmp_.path() / "opener.sh";
        // Records its arguments one per line, then renames so a reader never sees half a file.
        ASSERT_TRUE(vk::WriteFileAtomic(
            script_, std::string_view("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                      "mv \"$0.part\" \"$0.out\"\n")));
        // The script is started directly as a program, so it needs the execute permission.
        chmod(script_.c_str(), 0755);
        // The extra argument lets the tests check that the opener's fixed arguments come before
        // the address.
        vk::Device::SetUrlOpener({script_.string(), "--new-window"});
    }
    void TearDown() override { vk::Device::SetUrlOpener({"xdg-open"}); }
    // The opener runs detached; wait for what it wrote.
    std::optional<std::string> Output() {
        fs::path out = script_.string() + ".out";
        // Waits up to 1000 times 10 ms, about ten seconds. An opener that never wrote anything
        // gives nullopt, which fails the comparison instead of hanging the test.
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(out)) return vk::ReadFileText(out);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    vktest::TempDir tmp_;
    fs::path script_;
    vktest::LogCapture log_;
};

TEST_F(OpenUrlTest, StartsTheOpenerWithoutAShell) {
    // A shell would act on the substitutions, the ampersand, the quotes and the pipe in this
    // address, and would create the file. Here the whole text must arrive as one unchanged
    // argument.
    std::string url = "https://example.com/p?q=$(touch${IFS}" + (tmp_.path() / "pwned").string() +
                      ")&r=`id`;x='y'|z";
    ASSERT_TRUE(vk::Device::OpenUrl(url));
    // Waiting for the output first matters: only after the opener has run does the missing file
    // below prove anything.
    EXPECT_EQ(Output(), "--new-window\n" + url + "\n");
    EXPECT_FALSE(fs::exists(tmp_.path() / "pwned"));
}

TEST_F(OpenUrlTest, RefusesAddressesOtherThanHttp) {
    // Besides other schemes, the list has addresses without a host, with a blank or line break
    // inside, and with a leading dash that an opener could take for an option.
    const char* refused[] = {
        "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "http://", "https:///path",
        "http://exa mple.com", "http://a\nb", "-http://x", "mailto:a@b.c", "", "httpx://a",
    };
    for (const char* url : refused) {
        log_.Clear();
        EXPECT_FALSE(vk::Device::OpenUrl(url)) << url;
        EXPECT_TRUE(log_.Contains("WARN Refused to open the address")) << url;
    }
    // The scheme is accepted in any letter case, and a numeric host with a port is fine.
    EXPECT_TRUE(vk::Device::IsOpenableUrl("HTTP://Example.com"));
    EXPECT_TRUE(vk::Device::IsOpenableUrl("http://127.0.0.1:8080/x"));
    EXPECT_FALSE(fs::exists(script_.string() + ".out"));
}

TEST_F(OpenUrlTest, MissingOpenerIsReported) {
    vk::Device::SetUrlOpener({(tmp_.path() / "no-such-opener").string()});
    // Although the opener runs detached, a failure to start it still has to come back to the
    // caller as false.
    EXPECT_FALSE(vk::Device::OpenUrl("https://example.com"));
    EXPECT_TRUE(log_.Contains("WARN Cannot start the address opener"));
}

}  // namespace
