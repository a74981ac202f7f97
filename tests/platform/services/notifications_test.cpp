#include "platform/services/notifications.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/data/files.hpp"
#include "support/test_support.hpp"

namespace {

vk::Device::LocalTime At(int y, int mo, int d, int h, int mi, int s) {
    vk::Device::LocalTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

TEST(LocalTimeArithmetic, DaysKeepTheTimeOfDayAndSecondsCarry) {
    struct Case {
        vk::Device::LocalTime from;
        int days;
        long seconds;
        const char* to;
    };
    const Case cases[] = {
        {At(2026, 12, 30, 20, 15, 0), 1, 0, "2026-12-31 20:15:00"},
        {At(2026, 12, 30, 20, 15, 0), 5, 0, "2027-01-04 20:15:00"},
        {At(2028, 2, 28, 9, 0, 0), 1, 0, "2028-02-29 09:00:00"},
        {At(2026, 12, 31, 23, 59, 30), 0, 60, "2027-01-01 00:00:30"},
        {At(2026, 1, 1, 0, 0, 10), 0, -20, "2025-12-31 23:59:50"},
    };
    for (const Case& c : cases) EXPECT_EQ(vk::Device::FormatLocalTime(vk::AddToLocalTime(c.from, c.days, c.seconds)), c.to);
    EXPECT_TRUE(vk::LocalTimeBefore(At(2026, 12, 30, 20, 15, 0), At(2026, 12, 30, 20, 15, 1)));
    EXPECT_FALSE(vk::LocalTimeBefore(At(2026, 12, 30, 20, 15, 1), At(2026, 12, 30, 20, 15, 1)));
}

class DesktopNotifierTest : public vktest::EngineTest {
  protected:
    DesktopNotifierTest() {
        vk::SetDataDir(dir.path());
        vk::Device::SetNowOverride(std::chrono::system_clock::now());
        // No session bus: a due notification goes to the log.
        if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus_ = v;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = v;
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
    }
    ~DesktopNotifierTest() override {
        vk::Device::SetNowOverride(std::nullopt);
        if (!savedBus_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
        if (savedRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
    vk::Notification In(long seconds, const std::string& title) {
        return {title, "text of " + title, vk::AddToLocalTime(vk::Device::LocalNow(), 0, seconds), "icon_small", ""};
    }
    nlohmann::json File() {
        auto text = vk::ReadFileText(vk::DataPath(vk::DesktopNotifier::kScheduleFile));
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
    vktest::TempDir dir;
    std::string savedBus_, savedRuntime_;
};

TEST_F(DesktopNotifierTest, TheScheduleLivesInTheDataFolderAcrossLaunches) {
    {
        vk::DesktopNotifier n("");
        n.RegisterChannel({"qelt_piano_velkari2", "Piano Velkari 2 Channel", "Generic notifications"});
        EXPECT_EQ(n.SendNotification(In(86400, "one"), "qelt_piano_velkari2"), 1);
        EXPECT_EQ(n.SendNotification(In(3 * 86400, "two"), "qelt_piano_velkari2"), 2);
        nlohmann::json j = File();
        ASSERT_EQ(j["scheduled"].size(), 2u);
        EXPECT_EQ(j["scheduled"][1]["title"], "two");
        EXPECT_EQ(j["scheduled"][0]["channel"], "qelt_piano_velkari2");
        EXPECT_EQ(j["channels"][0]["name"], "Piano Velkari 2 Channel");
    }
    // Only the schedule itself is left in the folder: every write went through a renamed temporary file.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"notifications.json"});

    vk::DesktopNotifier next("");
    ASSERT_EQ(next.scheduled().size(), 2u);
    EXPECT_EQ(next.scheduled()[0].notification.text, "text of one");
    EXPECT_EQ(next.SendNotification(In(60, "three"), "c"), 3);  // identifiers go on
    next.CancelAllNotifications();
    EXPECT_TRUE(next.scheduled().empty());
    EXPECT_TRUE(File()["scheduled"].empty());
}

TEST_F(DesktopNotifierTest, ADueNotificationIsShownOnceAndRaised) {
    vk::DesktopNotifier n("");
    std::vector<std::string> received, shown;
    n.onNotificationReceived.Join([&](const vk::NotificationIntent& i) { received.push_back(i.notification.title); });
    n.SendNotification(In(60, "soon"), "c");
    n.SendNotification(In(3600, "later"), "c");
    Frames(120);  // the first checks: nothing due yet
    EXPECT_TRUE(received.empty());

    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::seconds(61));
    Frames(61);
    EXPECT_EQ(received, std::vector<std::string>{"soon"});
    EXPECT_TRUE(log.Contains("Notification 1: soon - text of soon"));  // no session bus: logged
    EXPECT_EQ(n.scheduled().size(), 1u);
    Frames(120);
    EXPECT_EQ(received.size(), 1u);

    n.SetDisplay([&](const vk::NotificationIntent& i) {
        shown.push_back(i.notification.title);
        return true;
    });
    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::hours(2));
    n.CheckDue();
    EXPECT_EQ(shown, std::vector<std::string>{"later"});
    EXPECT_FALSE(log.Contains("Notification 2:"));
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(DesktopNotifierTest, OpenedFromANotificationById) {
    {
        vk::DesktopNotifier n("");
        n.SendNotification(In(-5, "past"), "c");
        n.SendNotification(In(86400, "tomorrow"), "c");
        n.CheckDue();  // "past" is delivered and kept for the flag
    }
    struct Case {
        const char* flag;
        bool opened;
        int id;
        const char* title;
    };
    const Case cases[] = {{"", false, 0, ""}, {"1", true, 1, "past"}, {"2", true, 2, "tomorrow"}, {"9", true, 9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        vk::DesktopNotifier n(c.flag);
        auto intent = n.GetLastNotificationIntent();
        ASSERT_EQ(intent.has_value(), c.opened);
        if (!c.opened) continue;
        EXPECT_EQ(intent->id, c.id);
        EXPECT_EQ(intent->notification.title, c.title);
    }
    EXPECT_TRUE(log.Contains("Opened from notification 9, which is not in the schedule"));
}

TEST_F(DesktopNotifierTest, ADamagedScheduleStartsEmpty) {
    ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath(vk::DesktopNotifier::kScheduleFile), std::string("{\"sched")));
    vk::DesktopNotifier n("");
    EXPECT_TRUE(n.scheduled().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_EQ(n.SendNotification(In(60, "fresh"), "c"), 1);
}

}  // namespace
