/*
 * Checks local time arithmetic and the desktop notifier: its schedule file, the holding of saves,
 * delivery of due reminders, opening by id, and clicks. The fixture freezes the clock, uses a
 * temporary data folder and hides the session bus, so a due reminder ends up in the log. Tests
 * move the clock by hand and then run frames or call CheckDue. One test starts a private message
 * bus and a small notification service in child processes, so that a click travels over D-Bus as
 * it would on a desktop.
 */
#include "platform/services/notifications.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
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
    // The rows cross the boundaries that matter: 30 December plus 5 days is 4 January of the next
    // year, 2028 is a leap year so 28 February is followed by the 29th, and 60 seconds after
    // 23:59:30 on New Year's Eve is 00:00:30 in 2027. Negative seconds borrow in the same way.
    const Case cases[] = {
        {At(2026, 12, 30, 20, 15, 0), 1, 0, "2026-12-31 20:15:00"},
        {At(2026, 12, 30, 20, 15, 0), 5, 0, "2027-01-04 20:15:00"},
        {At(2028, 2, 28, 9, 0, 0), 1, 0, "2028-02-29 09:00:00"},
        {At(2026, 12, 31, 23, 59, 30), 0, 60, "2027-01-01 00:00:30"},
        {At(2026, 1, 1, 0, 0, 10), 0, -20, "2025-12-31 23:59:50"},
    };
    for (const Case& c : cases) EXPECT_EQ(vk::Device::FormatLocalTime(vk::AddToLocalTime(c.from, c.days, c.seconds)), c.to);
    EXPECT_TRUE(vk::LocalTimeBefore(At(2026, 12, 30, 20, 15, 0), At(2026, 12, 30, 20, 15, 1)));
    // The comparison is strict: a time is not before itself.
    EXPECT_FALSE(vk::LocalTimeBefore(At(2026, 12, 30, 20, 15, 1), At(2026, 12, 30, 20, 15, 1)));
}

class DesktopNotifierTest : public vktest::EngineTest {
  protected:
    DesktopNotifierTest() {
        vk::SetDataDir(dir.path());
        // With the clock standing still, a reminder falls due only when a test moves the time or
        // schedules it in the past.
        vk::Device::SetNowOverride(std::chrono::system_clock::now());
        // No session bus: a due notification goes to the log.
        if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus_ = v;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = v;
        // Unsetting the bus address is not enough, because GLib then looks for a socket named bus
        // in the runtime folder. Pointing that folder at the temporary one keeps the tests off the
        // user's real desktop.
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
    }
    ~DesktopNotifierTest() override {
        vk::Device::SetNowOverride(std::nullopt);
        if (!savedBus_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
        // An empty saved value means the variable was unset or empty before; in both cases it ends
        // up unset.
        if (savedRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
    // Builds a reminder relative to the overridden clock. A negative number of seconds gives one
    // that is already due, as In(-5, "past") does.
    vk::Notification In(long seconds, const std::string& title) {
        return {title, "text of " + title, vk::AddToLocalTime(vk::Device::LocalNow(), 0, seconds), "icon_small", ""};
    }
    // A missing file gives a null JSON value, while a damaged one throws from parse.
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
        // Identifiers start at 1 in an empty schedule and are what the caller gets back. Later
        // tests rely on this when they name a reminder by number.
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

    // A second notifier on the same folder plays the part of the next launch: it has to load both
    // entries in order and continue the numbering after 2.
    vk::DesktopNotifier next("");
    ASSERT_EQ(next.scheduled().size(), 2u);
    EXPECT_EQ(next.scheduled()[0].notification.text, "text of one");
    EXPECT_EQ(next.SendNotification(In(60, "three"), "c"), 3);  // identifiers go on
    next.CancelAllNotifications();
    EXPECT_TRUE(next.scheduled().empty());
    EXPECT_TRUE(File()["scheduled"].empty());
}

// Changes made while saves are held reach the file once, when the hold ends
// (or when the notifier goes).
TEST_F(DesktopNotifierTest, HeldChangesAreStoredOnceWhenTheHoldEnds) {
    // Each save renames a new file into place, which changes the inode number, so an unchanged
    // number means nothing was written. A missing file gives 0.
    auto inode = [] {
        struct stat st {};
        return ::stat(vk::DataPath(vk::DesktopNotifier::kScheduleFile).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    auto titles = [&] {
        std::vector<std::string> out;
        // The document needs a name of its own: looping over File()["scheduled"] directly would
        // leave the loop with a reference into a destroyed temporary.
        const nlohmann::json file = File();
        for (const auto& n : file["scheduled"]) out.push_back(n["title"]);
        return out;
    };
    {
        vk::DesktopNotifier n("");
        n.SendNotification(In(60, "a"), "c");
        const auto before = inode();
        // If the first save had produced no file, the later comparisons would be 0 against 0 and
        // prove nothing.
        ASSERT_NE(before, 0u);
        n.HoldSaves(true);
        n.CancelAllNotifications();
        n.SendNotification(In(120, "b"), "c");
        n.SendNotification(In(180, "c"), "c");
        EXPECT_EQ(inode(), before) << "written while held";
        // In memory the schedule is already b and c, but the file must still show the state from
        // before the hold.
        EXPECT_EQ(titles(), std::vector<std::string>{"a"});
        n.HoldSaves(false);
        EXPECT_EQ(titles(), (std::vector<std::string>{"b", "c"}));
        const auto after = inode();
        n.HoldSaves(true);
        n.HoldSaves(false);  // nothing changed: nothing written
        EXPECT_EQ(inode(), after);
        n.HoldSaves(true);
        // This hold is never released. The notifier's destructor at the end of the block has to
        // write the change, which the check after the block reads back.
        n.SendNotification(In(240, "d"), "c");
    }
    EXPECT_EQ(titles(), (std::vector<std::string>{"b", "c", "d"}));
}

TEST_F(DesktopNotifierTest, ADueNotificationIsShownOnceAndRaised) {
    vk::DesktopNotifier n("");
    std::vector<std::string> received, shown;
    n.onNotificationReceived.Join([&](const vk::NotificationIntent& i) { received.push_back(i.notification.title); });
    n.SendNotification(In(60, "soon"), "c");
    n.SendNotification(In(3600, "later"), "c");
    Frames(120);  // the first checks: nothing due yet
    EXPECT_TRUE(received.empty());

    // 61 seconds on, the reminder set for 60 is due and the one set for 3600 is not.
    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::seconds(61));
    Frames(61);
    EXPECT_EQ(received, std::vector<std::string>{"soon"});
    EXPECT_TRUE(log.Contains("Notification 1: soon - text of soon"));  // no session bus: logged
    EXPECT_EQ(n.scheduled().size(), 1u);
    // The clock does not move during these frames, so they only show that a delivered reminder is
    // not raised a second time.
    Frames(120);
    EXPECT_EQ(received.size(), 1u);

    // Returning true reports the reminder as shown, so the fallback line in the log must not
    // appear.
    n.SetDisplay([&](const vk::NotificationIntent& i) {
        shown.push_back(i.notification.title);
        return true;
    });
    // The clock now stands 7261 seconds after the start, past the 3600 of the second reminder.
    // CheckDue is called directly, so no frames are needed.
    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::hours(2));
    n.CheckDue();
    EXPECT_EQ(shown, std::vector<std::string>{"later"});
    EXPECT_FALSE(log.Contains("Notification 2:"));
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(DesktopNotifierTest, OpenedFromANotificationById) {
    {
        vk::DesktopNotifier n("");
        // These two get ids 1 and 2, the numbers used as flags in the table below.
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
    // An empty flag means a normal launch and gives no intent. An id that is not in the schedule,
    // such as 9, still counts as opened and keeps its number, but its title is empty.
    const Case cases[] = {{"", false, 0, ""}, {"1", true, 1, "past"}, {"2", true, 2, "tomorrow"}, {"9", true, 9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        vk::DesktopNotifier n(c.flag);
        auto intent = n.GetLastNotificationIntent();
        // Stops the test on a mismatch, since the lines below dereference intent.
        ASSERT_EQ(intent.has_value(), c.opened);
        if (!c.opened) continue;
        EXPECT_EQ(intent->id, c.id);
        EXPECT_EQ(intent->notification.title, c.title);
    }
    EXPECT_TRUE(log.Contains("Opened from notification 9, which is not in the schedule"));
}

TEST_F(DesktopNotifierTest, AClickOnAShownReminderBringsTheGameToTheFrontAndOpensNothing) {
    vk::DesktopNotifier n("");
    int raised = 0;
    n.SetRaise([&] { ++raised; });
    n.SendNotification(In(-5, "past"), "c");
    n.CheckDue();
    n.Clicked(1);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.Contains("Notification 1 clicked: the game comes to the front"));
    EXPECT_FALSE(n.GetLastNotificationIntent().has_value()) << "a running game was not opened by it";
}

// A private session bus with a stand-in notification daemon in a child
// process: it answers Notify with an id and at once reports the player's
// click on it, as a desktop does.
class FakeDesktop {
  public:
    // Starts the bus daemon, reads its address from a pipe, then starts the service in a second
    // child. Whatever goes wrong before the address is read leaves address_ empty, which the test
    // takes as a reason to skip.
    explicit FakeDesktop(const std::filesystem::path& dir) {
        std::string socket = "unix:path=" + (dir / "bus").string();
        int out[2];
        if (pipe(out) != 0) return;
        daemon_ = fork();
        if (daemon_ == 0) {
            // The daemon is told to print its address on descriptor 1, so the pipe's write end has
            // to take the place of standard output first.
            dup2(out[1], 1);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                   ("--address=" + socket).c_str(), static_cast<char*>(nullptr));
            // Reached only if the program could not be started. _exit ends the child at once, so
            // it never goes on to run the parent's tests or destructors.
            _exit(127);
        }
        // The parent has to give up its copy of the write end. Otherwise the read below would
        // never see the end of the stream when the daemon dies without printing.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        if (line.empty()) return;
        address_ = line;
        server_ = fork();
        // The child stays inside Serve until it is killed; an early return only turns a setup
        // failure into its exit status.
        if (server_ == 0) _exit(Serve(address_));
    }
    ~FakeDesktop() {
        // The service goes before the bus it is connected to, and waiting for each child leaves no
        // zombie behind. The p > 0 test matters: kill with -1, the value for a child never
        // started, would signal every process the user may signal.
        for (pid_t p : {server_, daemon_})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }
    const std::string& address() const { return address_; }

  private:
    static int Serve(const std::string& address) {
        GError* error = nullptr;
        // The address is passed in directly because this child was forked before the test put it
        // into the environment. The message bus flag makes GLib introduce itself to the bus, which
        // has to happen before a name can be requested.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!bus) return 2;
        static const char* xml =
            "<node><interface name='org.freedesktop.Notifications'>"
            "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
            "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
            "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
            "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
            "<arg type='u' direction='out'/></method>"
            "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
            "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
            "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
            "</interface></node>";
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection* c, const char*, const char*, const char*, const char* method, GVariant* params,
               GDBusMethodInvocation* call, gpointer) {
                std::string m = method;
                if (m == "GetCapabilities") {
                    // The ^as format reads a plain C array up to its null pointer, so the last
                    // element is required.
                    const char* caps[] = {"actions", "body", nullptr};
                    g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
                } else if (m == "GetServerInformation") {
                    g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
                } else if (m == "Notify") {
                    // Argument 5 of Notify, counted from 0, is the list of actions. It is flat,
                    // with keys and labels taking turns, so the loop steps by two and looks only
                    // at keys. Without a "default" key no click is sent back.
                    GVariant* actions = g_variant_get_child_value(params, 5);
                    bool clickable = false;
                    for (gsize i = 0; i < g_variant_n_children(actions); i += 2) {
                        GVariant* key = g_variant_get_child_value(actions, i);
                        if (std::string(g_variant_get_string(key, nullptr)) == "default") clickable = true;
                        g_variant_unref(key);
                    }
                    g_variant_unref(actions);
                    // The reply goes out before the click signal, so the caller can learn the id 7
                    // first. That number differs from the game's own id 1, so the notifier has to
                    // translate between the two.
                    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 7u));
                    if (clickable)
                        g_dbus_connection_emit_signal(c, nullptr, "/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", "ActionInvoked",
                                                      g_variant_new("(us)", 7u, "default"), nullptr);
                } else {
                    // A null value sends an empty reply, so the caller of CloseNotification is not
                    // left waiting.
                    g_dbus_method_invocation_return_value(call, nullptr);
                }
            },
            nullptr, nullptr, {}};
        // The object is registered before the name is requested, so whoever sees the name owned
        // also finds an object that answers.
        if (!g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                               nullptr, nullptr, &error))
            return 3;
        GVariant* owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, &error);
        if (!owned) return 4;
        g_variant_unref(owned);
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        // Method calls are delivered from this loop. It has no quit call; the child ends when the
        // destructor's SIGTERM arrives.
        g_main_loop_run(loop);
        return 0;
    }

    // -1 marks a child that was never started, which the destructor leaves alone.
    pid_t daemon_ = -1, server_ = -1;
    std::string address_;
};

TEST_F(DesktopNotifierTest, TheDesktopsClickOnAReminderReachesTheGameOverTheSessionBus) {
    FakeDesktop desktop(dir.path());
    if (desktop.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Has to come before g_bus_get_sync, which reads the address from the environment when it
    // makes the shared session connection.
    setenv("DBUS_SESSION_BUS_ADDRESS", desktop.address().c_str(), 1);
    // Wait for the stand-in daemon to own its name.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    bool owned = false;
    // Tries up to 500 times with 10 milliseconds between, about 5 seconds. A failed call counts as
    // not owned yet and is tried again.
    for (int i = 0; i < 500 && !owned; ++i) {
        GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.Notifications"),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (r) {
            gboolean has = FALSE;
            g_variant_get(r, "(b)", &has);
            g_variant_unref(r);
            owned = has;
        }
        if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(owned) << "the stand-in notification daemon did not start";

    // Created only after the name is owned, so the reminder below finds a service to show it.
    vk::DesktopNotifier n("");
    int raised = 0;
    n.SetRaise([&] { ++raised; });
    n.SendNotification(In(-5, "come back"), "c");
    n.CheckDue();
    EXPECT_FALSE(log.Contains("Notification 1: come back")) << "shown by the desktop, not logged";
    // The click comes back over the bus; the game's frames pick it up.
    for (int i = 0; i < 500 && raised == 0; ++i) {
        // The frame has to run for the click to be picked up; sleeping alone would not raise the
        // game. The loop ends at the first click or gives up after about 5 seconds.
        Frame();
        if (raised == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.Contains("Notification 1 clicked: the game comes to the front"));
    g_object_unref(bus);
}

TEST_F(DesktopNotifierTest, ADamagedScheduleStartsEmpty) {
    // The text breaks off inside a string, so it cannot be parsed. The notifier must still start,
    // log the problem and number new reminders from 1.
    ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath(vk::DesktopNotifier::kScheduleFile), std::string("{\"sched")));
    vk::DesktopNotifier n("");
    EXPECT_TRUE(n.scheduled().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_EQ(n.SendNotification(In(60, "fresh"), "c"), 1);
}

}  // namespace
