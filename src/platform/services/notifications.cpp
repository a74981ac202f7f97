/*
 * Keeps a schedule of local notifications on disk and shows each one when its time comes.
 * SendNotification adds to the scheduled list, a driver component calls Tick every frame, and
 * CheckDue moves what is due to the delivered list, saves, shows it and raises the event. The
 * desktop is reached through libnotify, loaded on first use, and its clicks come back through
 * GLib's context, which Tick runs. The state has no lock, so calls belong on the main thread.
 */
#include "platform/services/notifications.hpp"

#include <SDL.h>
#include <libnotify/notify.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/data/files.hpp"
#include "platform/data/record.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/lazy_library.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"
#include "platform/engine/time.hpp"

namespace vk {

// Moves a wall-clock time by whole days plus seconds. Each day counts as 86400 seconds, so
// daylight saving changes play no part, and month and year ends come out of the calendar types: 28
// February 2023 plus one day is 1 March.
Device::LocalTime AddToLocalTime(const Device::LocalTime& t, int days, long seconds) {
    using namespace std::chrono;
    year_month_day ymd{year(t.year), month(static_cast<unsigned>(t.month)), day(static_cast<unsigned>(t.day))};
    long total = ((t.hour * 60L + t.minute) * 60L + t.second) + seconds;
    // Rounds down for negative totals too, since plain division would round toward zero. From
    // 00:00:10, minus 20 seconds gives -10, a shift of -1 day and a remainder of 86390, which is
    // 23:59:50 the day before.
    long dayShift = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    total -= dayShift * 86400;
    sys_days shifted = sys_days(ymd) + std::chrono::days(days + dayShift);
    year_month_day out{shifted};
    Device::LocalTime r = t;
    r.year = static_cast<int>(out.year());
    r.month = static_cast<int>(static_cast<unsigned>(out.month()));
    r.day = static_cast<int>(static_cast<unsigned>(out.day()));
    r.hour = static_cast<int>(total / 3600);
    r.minute = static_cast<int>(total / 60 % 60);
    r.second = static_cast<int>(total % 60);
    weekday wd{shifted};
    // Sunday is 0 and Saturday 6.
    r.dayOfWeek = static_cast<int>(wd.c_encoding());
    // Counts from 1, so 1 January is day 1.
    r.dayOfYear = static_cast<int>((shifted - sys_days(year_month_day{out.year(), January, std::chrono::day(1)})).count()) + 1;
    return r;
}

// Strict: equal times are not before each other, so CheckDue treats a notification as due at
// exactly its fire time.
bool LocalTimeBefore(const Device::LocalTime& a, const Device::LocalTime& b) {
    return Device::WallClockDays(a) < Device::WallClockDays(b);
}

namespace {

class NotifierDriver final : public Component {
  public:
    // A plain back pointer that DesktopNotifier's destructor clears, so an Update that still comes
    // afterwards does nothing.
    DesktopNotifier* notifier = nullptr;
    void Update() override {
        if (notifier) notifier->Tick(Time::unscaledDeltaTime());
    }
};

// The keys must match those FromJson reads, or saved notifications are lost or come back with
// empty texts.
nlohmann::json ToJson(const NotificationIntent& n) {
    return {{"id", n.id},
            {"channel", n.channel},
            {"title", n.notification.title},
            {"text", n.notification.text},
            {"fireTime", Device::FormatLocalTime(n.notification.fireTime)},
            {"smallIcon", n.notification.smallIcon},
            {"intentData", n.notification.intentData}};
}

// An entry without an integer id or a readable fireTime is dropped. The other fields become empty
// when they are missing or not text.
std::optional<NotificationIntent> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto id = j.find("id");
    auto fire = Device::ParseLocalTime(text("fireTime"));
    if (id == j.end() || !id->is_number_integer() || !fire) return std::nullopt;
    NotificationIntent n;
    n.id = id->get<int>();
    n.channel = text("channel");
    n.notification = {text("title"), text("text"), *fire, text("smallIcon"), text("intentData")};
    return n;
}

// Clicks the desktop reported, by notification id, for the next Tick. The
// desktop's answers arrive on GLib's default context, which Tick runs, so all
// of this stays on the main thread.
std::vector<int>& PendingClicks() {
    static std::vector<int> clicks;
    return clicks;
}
// Set once libnotify has been loaded and initialised. Until then Tick leaves GLib alone, and so
// does not load the library just to poll it; it also means Notify() is not null there.
bool g_desktopUsed = false;

// libnotify (and GLib under it), opened when a notification is first shown:
// linked in, they would load at every start for the few that show one.
struct NotifyApi {
    // decltype takes the signatures from the headers without calling the functions, so nothing
    // here needs linking.
    decltype(&::notify_init) init = nullptr;
    decltype(&::notify_notification_new) notification_new = nullptr;
    decltype(&::notify_notification_add_action) add_action = nullptr;
    decltype(&::notify_notification_show) show = nullptr;
    decltype(&::g_error_free) error_free = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_signal_connect_data) signal_connect_data = nullptr;
    decltype(&::g_main_context_iteration) main_context_iteration = nullptr;
};

// Null when the library or one of its calls is missing (logged once).
const NotifyApi* Notify() {
    static NotifyApi api;
    // The lookup runs once and its outcome is kept, so a missing library is not searched for again
    // at each notification.
    static const bool ok = [] {
        static LazyLibrary lib("libnotify.so.4");
        LazyLibrary::Calls get(lib);
        get(api.init, "notify_init");
        get(api.notification_new, "notify_notification_new");
        get(api.add_action, "notify_notification_add_action");
        get(api.show, "notify_notification_show");
        get(api.error_free, "g_error_free");
        get(api.object_unref, "g_object_unref");
        get(api.signal_connect_data, "g_signal_connect_data");
        get(api.main_context_iteration, "g_main_context_iteration");
        if (!get.ok()) Log::Warn("Desktop notifications cannot be shown: " + get.why());
        return get.ok();
    }();
    return ok ? &api : nullptr;
}

// The id travels inside the pointer itself, so there is nothing to free. The click is only queued
// here; Tick acts on it after GLib's callbacks have returned.
void OnDesktopClick(NotifyNotification*, char*, gpointer id) { PendingClicks().push_back(GPOINTER_TO_INT(id)); }
// Gives up the reference ShowOnDesktop kept for a notification that was shown.
void OnDesktopClosed(NotifyNotification* shown, gpointer) { Notify()->object_unref(shown); }

// The desktop's notification service, over the session bus.
bool ShowOnDesktop(const NotificationIntent& n) {
    const NotifyApi* api = Notify();
    if (!api) return false;
    // Initialised once per process; a failure is remembered and not tried again.
    static bool initialised = api->init("Piano Velkari 2");
    if (!initialised) return false;
    g_desktopUsed = true;
    NotifyNotification* shown =
        api->notification_new(n.notification.title.c_str(), n.notification.text.c_str(), nullptr);
    // "default" is the click on the notification itself.
    api->add_action(shown, "default", "Open", OnDesktopClick, GINT_TO_POINTER(n.id), nullptr);
    GError* error = nullptr;
    bool ok = api->show(shown, &error);
    if (error) {
        Log::Warn(std::string("Notification not shown by the desktop: ") + error->message);
        api->error_free(error);
        ok = false;
    }
    // A shown one is kept until the desktop closes it, so its click still reaches us.
    if (ok)
        api->signal_connect_data(shown, "closed", G_CALLBACK(OnDesktopClosed), nullptr, nullptr, GConnectFlags(0));
    else
        api->object_unref(shown);
    return ok;
}

void RaiseAppWindow() {
    // Window ids start at 1; the app has one window at most.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) {
            SDL_RestoreWindow(w);
            SDL_RaiseWindow(w);
            return;
        }
}

}  // namespace

// Tells whether a bus address is set or the usual socket exists, without connecting. CheckDue asks
// this first, so libnotify is not opened where there is no session bus.
bool DesktopNotifier::SessionBusAvailable() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

DesktopNotifier::DesktopNotifier(std::string launchId) {
    // Loaded first because the search below needs both lists.
    Load();
    if (launchId.empty()) return;
    NotificationIntent intent;
    // Text that is not a number gives 0.
    intent.id = std::atoi(launchId.c_str());
    bool found = false;
    // The search does not stop at a match, so an entry still in the schedule wins over a delivered
    // one with the same id.
    for (const auto* list : {&delivered_, &scheduled_})
        for (const auto& n : *list)
            if (n.id == intent.id) {
                intent = n;
                found = true;
            }
    if (!found) Log::Warn("Opened from notification " + launchId + ", which is not in the schedule");
    // Set even when nothing was found; the intent then carries just the id.
    launch_ = intent;
}

DesktopNotifier::~DesktopNotifier() {
    // A hold left open loses nothing.
    held_ = false;
    if (unsaved_) Save();
    if (auto* go = driver_.get()) {
        if (auto* d = go->GetComponent<NotifierDriver>()) d->notifier = nullptr;
        Destroy(go);
    }
}

void DesktopNotifier::Load() {
    auto text = ReadFileText(DataPath(kScheduleFile));
    if (!text) return;
    auto j = ParseJsonValue(*text);
    if (!j || !j->is_object()) {
        Log::Warn(std::string("The notification schedule cannot be read; starting empty: ") + kScheduleFile);
        return;
    }
    auto list = [&](const char* key, std::vector<NotificationIntent>& out) {
        auto it = j->find(key);
        if (it == j->end() || !it->is_array()) return;
        for (const auto& e : *it)
            if (auto n = FromJson(e)) {
                out.push_back(*n);
                // Keeps nextId_ above each loaded id, so a new notification cannot share one.
                // Starting from 1, stored ids 3 and 7 raise it to 8, and a stored nextId of 5 then
                // leaves it at 8.
                if (n->id >= nextId_) nextId_ = n->id + 1;
            }
    };
    list("scheduled", scheduled_);
    list("delivered", delivered_);
    if (auto it = j->find("nextId"); it != j->end() && it->is_number_integer() && it->get<int>() > nextId_)
        nextId_ = it->get<int>();
}

// Lets a caller make several changes with one write: Save only notes the need while held, and
// releasing the hold writes once if anything changed.
void DesktopNotifier::HoldSaves(bool hold) {
    held_ = hold;
    if (!hold && unsaved_) Save();
}

void DesktopNotifier::Save() {
    if (held_) {
        unsaved_ = true;
        return;
    }
    unsaved_ = false;
    nlohmann::json j;
    j["nextId"] = nextId_;
    j["channels"] = nlohmann::json::array();
    for (const auto& c : channels_)
        j["channels"].push_back({{"id", c.id}, {"name", c.name}, {"description", c.description},
                                 {"importance", c.importance}});
    j["scheduled"] = nlohmann::json::array();
    for (const auto& n : scheduled_) j["scheduled"].push_back(ToJson(n));
    j["delivered"] = nlohmann::json::array();
    for (const auto& n : delivered_) j["delivered"].push_back(ToJson(n));
    std::string error;
    if (!WriteFileAtomic(DataPath(kScheduleFile), j.dump(2), &error))
        Log::Error("The notification schedule cannot be saved: " + error);
}

void DesktopNotifier::EnsureDriver() {
    // Without a running engine no driver is made, and the next RegisterChannel or SendNotification
    // tries again. An existing driver is kept, so Tick is not run twice a frame.
    if (driver_ || !Engine::Current()) return;
    auto* go = CreateObject("DesktopNotifier");
    go->AddComponent<NotifierDriver>()->notifier = this;
    // Keeps the driver through scene changes; otherwise the schedule would stop being checked.
    DontDestroyOnLoad(go);
    driver_ = go;
}

void DesktopNotifier::RegisterChannel(const NotificationChannel& channel) {
    // Registering an id again replaces the earlier channel instead of adding a second one.
    std::erase_if(channels_, [&](const NotificationChannel& c) { return c.id == channel.id; });
    channels_.push_back(channel);
    EnsureDriver();
    Save();
}

int DesktopNotifier::SendNotification(const Notification& notification, const std::string& channelId) {
    // nextId_ is saved along with the list, so ids go on counting after a restart. A fire time
    // already past is picked up by the next check.
    NotificationIntent n{nextId_++, channelId, notification};
    scheduled_.push_back(n);
    EnsureDriver();
    Save();
    return n.id;
}

// nextId_ is left alone, so the ids of cancelled notifications are not given out again.
void DesktopNotifier::CancelAllNotifications() {
    scheduled_.clear();
    delivered_.clear();
    Save();
}

void DesktopNotifier::Clicked(int id) {
    Log::Info("Notification " + std::to_string(id) + " clicked: the game comes to the front");
    if (raise_)
        raise_();
    else
        RaiseAppWindow();
}

void DesktopNotifier::Tick(float seconds) {
    if (g_desktopUsed)
        for (int i = 0; i < 16 && Notify()->main_context_iteration(nullptr, FALSE); ++i) {
        }
    if (!PendingClicks().empty()) {
        std::vector<int> clicks;
        // Swapped out first, so a click that arrives while these are handled waits for the next
        // Tick instead of changing the list under the loop.
        clicks.swap(PendingClicks());
        for (int id : clicks) Clicked(id);
    }
    sinceCheck_ += seconds;
    // Frame times add up until kCheckSeconds is reached, so the clock and the schedule are not
    // compared on every frame.
    if (sinceCheck_ < kCheckSeconds) return;
    sinceCheck_ = 0;
    CheckDue();
}

void DesktopNotifier::CheckDue() {
    // Read once, so all entries are measured against the same moment.
    Device::LocalTime now = Device::LocalNow();
    std::vector<NotificationIntent> due;
    std::erase_if(scheduled_, [&](const NotificationIntent& n) {
        if (LocalTimeBefore(now, n.notification.fireTime)) return false;
        due.push_back(n);
        return true;
    });
    if (due.empty()) return;
    constexpr std::size_t kKeepDelivered = 20;
    for (const auto& n : due) delivered_.push_back(n);
    // Keeps the newest 20: with 19 delivered and 3 due there are 22, and the 2 oldest go.
    if (delivered_.size() > kKeepDelivered)
        delivered_.erase(delivered_.begin(), delivered_.end() - static_cast<long>(kKeepDelivered));
    // Saved before anything is shown, so unless saves are held, a game that ends during the loop
    // below does not deliver these again at its next start.
    Save();
    // Goes over the copy in due, because a handler of the event may send or cancel notifications
    // and so change the member lists.
    for (const auto& n : due) {
        bool shown = false;
        // A display function, when set, replaces the desktop altogether: if it returns false, the
        // text goes to the log and the desktop is not tried.
        if (display_)
            shown = display_(n);
        else if (SessionBusAvailable())
            shown = ShowOnDesktop(n);
        if (!shown)
            Log::Info("Notification " + std::to_string(n.id) + ": " + n.notification.title + " - " +
                      n.notification.text + " (start the game with --notification " + std::to_string(n.id) +
                      " to open it from this one)");
        // Raised whether or not anything could be shown.
        onNotificationReceived.Raise(n);
    }
}

namespace {
std::unique_ptr<Notifier>& DefaultSlot() {
    static std::unique_ptr<Notifier> notifier;
    return notifier;
}
}  // namespace

Notifier& Notifier::Default() {
    auto& slot = DefaultSlot();
    // The launch id is read from the options only at this moment, so they must be filled in before
    // the first call.
    if (!slot) slot = std::make_unique<DesktopNotifier>(AppOptions::Get().notification);
    return *slot;
}

// Destroys the previous notifier, so references from Default() must not be kept across this call.
// Null makes the next Default() build a new desktop one.
void Notifier::SetDefault(std::unique_ptr<Notifier> notifier) { DefaultSlot() = std::move(notifier); }

}  // namespace vk
