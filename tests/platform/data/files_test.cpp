/*
 * Exercises file access and the data folder on a real file system, with FIFOs, device links, old
 * time stamps and a file size limit as the awkward cases. Tests build their tree in a temporary
 * folder, call into the vk functions, then compare contents, error texts, log lines and a sorted
 * folder listing. The data folder, environment, signal handlers and resource limits belong to the
 * whole process, so the order of setting, using and restoring them matters. Reads that could hang
 * go through a helper that runs them on another thread.
 */
#include "platform/data/files.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>

#include "platform/data/device.hpp"
#include "platform/data/preferences.hpp"
#include "platform/data/settings.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Restores an environment variable at the end of a test.
class EnvGuard {
public:
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. An unset variable leaves old_ empty, which keeps it apart from one set to "".
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // Null removes the variable, while "" sets it to an empty value; the case table below uses
    // both, as they are different states.
    void Set(const char* value) {
        if (value) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// Directory iteration has no fixed order, so names are sorted before comparison. Names starting
// with a dot are included, which is how a leftover temporary would show up.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataDir, ChoosesFlagThenXdgThenHome) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    struct Case {
        const char* flag;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/flagged", "/x/data", "/home/p", "/tmp/flagged"},
        {"", "/x/data", "/home/p", "/x/data/velkari"},
        {"", nullptr, "/home/p", "/home/p/.local/share/velkari"},
        {"", "", "/home/p", "/home/p/.local/share/velkari"},
        // A relative XDG value is not a valid base folder.
        {"", "rel/data", "/home/p", "/home/p/.local/share/velkari"},
    };
    // Both variables are set anew for every row, so no row depends on what the one before left
    // behind.
    for (const auto& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(vk::DefaultDataDir(c.flag), fs::path(c.expected)) << c.flag << " " << (c.xdg ? c.xdg : "-");
    }
}

TEST(DataDir, SetCreatesTheFolderAndPathsJoinIt) {
    vktest::TempDir tmp;
    fs::path dir = tmp.path() / "a" / "b";
    vk::SetDataDir(dir);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(vk::DataDir(), dir);
    EXPECT_EQ(vk::DataPath("prefs.json"), dir / "prefs.json");
}

TEST(AtomicWrite, WritesAndReplacesWithoutLeavingTemporaries) {
    vktest::TempDir tmp;
    fs::path file = tmp.path() / "sub" / "f.bin";  // the folder is made on the way
    ASSERT_TRUE(vk::WriteFileAtomic(file, std::string_view("first")));
    // The bytes 0 and 255 show that the content is handled by length and not as text.
    ASSERT_TRUE(vk::WriteFileAtomic(file, vk::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(vk::ReadFileBytes(file), (vk::Bytes{0, 1, 2, 255}));
    // An empty file reads as an empty string, not as the missing value that a failed read gives.
    ASSERT_TRUE(vk::WriteFileAtomic(file, std::string_view("")));
    EXPECT_EQ(vk::ReadFileText(file), "");
    EXPECT_EQ(Listing(tmp.path() / "sub"), std::vector<std::string>{"f.bin"});
}

TEST(AtomicWrite, WriteFailingMidwayLeavesTheOldFile) {
    vktest::TempDir tmp;
    fs::path file = tmp.path() / "profile";
    ASSERT_TRUE(vk::WriteFileAtomic(file, std::string_view("old content")));

    // A file size limit makes the write stop part of the way through, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write call returns an error that the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from a copy keeps the hard limit, and lowering just the soft one allows it to be
    // raised again without privileges.
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // 100000 bytes against a limit of 4096: the start of the content fits and the rest does not,
    // so the failure comes after some data may already be on disk.
    bool ok = vk::WriteFileAtomic(file, std::string(100000, 'n'), &error);
    // The limit covers every file the process writes, so it is lifted before the expectations,
    // whose output may itself go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(vk::ReadFileText(file), "old content");
    // Besides the old content, the listing must hold no partly written temporary.
    EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{"profile"});
}

TEST(AtomicWrite, FailuresAreReportedNotThrown) {
    vktest::TempDir tmp;
    fs::path blocker = tmp.path() / "plain";
    ASSERT_TRUE(vk::WriteFileAtomic(blocker, std::string_view("x")));
    fs::create_directory(tmp.path() / "folder");
    struct Case {
        fs::path target;
        const char* why;
    } cases[] = {
        {blocker / "child", "parent is a file"},
        {tmp.path() / "folder", "target is a folder"},
        {tmp.path() / "", "no file name"},
    };
    // Every row must both return false and fill in the error text; an exception would end the test
    // instead.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(vk::WriteFileAtomic(c.target, std::string_view("data"), &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    EXPECT_EQ(vk::ReadFileText(blocker), "x");
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"folder", "plain"}));
}

// Runs a read that must not block; a FIFO that holds it is opened from the
// other end so the test fails instead of hanging.
template <class F>
auto WithoutBlocking(const std::vector<fs::path>& fifos, F read) {
    // The async policy forces a separate thread. With a deferred one the read would not start
    // until get(), and the time limit would mean nothing.
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        for (const auto& f : fifos) {
            // Opening the write end without blocking works only while a reader is there, and fails
            // at once otherwise. Closing it again gives the stuck reader an end of file, so its
            // thread can finish.
            int fd = open(f.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
        ADD_FAILURE() << "the read blocked on a FIFO";
    }
    // Waits for the read even after a timeout, so whatever it captured by reference stays alive
    // until it is done.
    return result.get();
}

TEST(ReadFile, OnlyRegularFilesWithinTheirCapAreRead) {
    vktest::TempDir tmp;
    fs::path fifo = tmp.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", tmp.path() / "zero");
    fs::create_directory(tmp.path() / "folder");
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "big", std::string(5000, 'b')));
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "plain", std::string_view("data")));
    fs::create_symlink(tmp.path() / "plain", tmp.path() / "link");
    struct Case {
        const char* name;
        bool read;
        const char* why;  // part of the error
    } cases[] = {
        {"fifo", false, "not a regular file"},
        {"zero", false, "not a regular file"},
        {"folder", false, "not a regular file"},
        {"big", false, "larger than 4096 bytes"},
        {"none", false, "cannot open"},
        {"plain", true, ""},
        {"link", true, ""},  // a link to a regular file reads as the file
    };
    vktest::LogCapture log;
    for (const auto& c : cases) {
        std::string error;
        // The cap is 4096 bytes, so "big" with 5000 is refused while the four bytes of "plain"
        // pass.
        auto text = WithoutBlocking({fifo}, [&] { return vk::ReadFileText(tmp.path() / c.name, &error, 4096); });
        EXPECT_EQ(text.has_value(), c.read) << c.name;
        if (c.read) EXPECT_EQ(text, "data") << c.name;
        else EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    // The four are the FIFO, the device, the folder and the large file. The missing file fails as
    // well, but with an open error and without this log line.
    EXPECT_EQ(log.Count("WARN Refusing a file: "), 4);
    // The cap also holds by default: /dev/zero is never read to the end.
    EXPECT_FALSE(vk::ReadFileBytes(tmp.path() / "zero"));
}

TEST(ReadFile, FifosAndDevicesInTheDataFolderDoNotHoldStartUp) {
    vktest::TempDir tmp;
    std::vector<fs::path> fifos = {tmp.path() / "preferences.json", tmp.path() / "settings.json"};
    for (const auto& f : fifos) ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", tmp.path() / "device_id");
    vk::SetDataDir(tmp.path());
    vktest::LogCapture log;
    struct Read {
        std::string id, setting;
        int preference;
    };
    // Preferences, settings and the device id are read in one go, each meeting an unsuitable file
    // at its own path. The fallbacks prove that the reads gave up and carried on.
    Read r = WithoutBlocking(fifos, [] {
        vk::Preferences prefs(vk::DataPath(vk::Preferences::kFileName));
        return Read{vk::Device::UniqueId(), vk::Settings::Get("k", "", "fallback"), prefs.GetInt("x", 7)};
    });
    // An id of 32 characters still comes back although device_id leads to an endless device.
    EXPECT_EQ(r.id.size(), 32u);
    EXPECT_EQ(r.setting, "fallback");
    EXPECT_EQ(r.preference, 7);
    EXPECT_TRUE(log.Contains("not a regular file"));
}

TEST(ReadFile, AppendOpensOnlyARegularFileNotThroughALink) {
    vktest::TempDir tmp;
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "target", std::string_view("keep")));
    fs::create_symlink(tmp.path() / "target", tmp.path() / "link");
    ASSERT_EQ(mkfifo((tmp.path() / "fifo").c_str(), 0644), 0);
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "big", std::string(5000, 'b')));
    // Unlike reading, appending refuses a link even when its target is a regular file. "big" is
    // refused because its 5000 bytes are already over the cap of 4096.
    for (const char* name : {"link", "fifo", "big"}) {
        std::string error;
        EXPECT_LT(vk::OpenForAppend(tmp.path() / name, &error, 4096), 0) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(vk::ReadFileText(tmp.path() / "target"), "keep");
    // A missing file is created, and a null error pointer is accepted.
    int fd = vk::OpenForAppend(tmp.path() / "new", nullptr, 4096);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
    EXPECT_EQ(vk::ReadFileText(tmp.path() / "new"), "x");
}

TEST(DataDir, StaleTemporariesOfInterruptedSavesAreRemovedAtStart) {
    vktest::TempDir tmp;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Backdates the file by two hours when asked. The assertion inside leaves just this lambda on
    // failure, which is why it returns nothing.
    auto make = [&](const fs::path& path, bool stale) {
        ASSERT_TRUE(vk::WriteFileAtomic(path, std::string_view("partial")));
        if (stale) fs::last_write_time(path, old);
    };
    make(tmp.path() / ".USERDATA_PROFILE.a1B2c3", true);
    make(tmp.path() / "cache" / ".12Song.mp3.Zz9Yy8", true);
    make(tmp.path() / ".preferences.json.q0w9e8", false);  // a writer may still be at it
    make(tmp.path() / "USERDATA_PROFILE", true);
    // The next two are as old as the removed ones but stay: ".hidden" has no second dot with a
    // suffix, and "toolong7" has eight characters where the removed names end in six.
    make(tmp.path() / ".hidden", true);
    make(tmp.path() / ".x.toolong7", true);
    // Setting the folder is what triggers the clean-up, so the files have to exist and be
    // backdated before it.
    vk::SetDataDir(tmp.path());
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{".hidden", ".preferences.json.q0w9e8", ".x.toolong7",
                                                            "USERDATA_PROFILE", "cache"}));
    EXPECT_TRUE(Listing(tmp.path() / "cache").empty());
    EXPECT_TRUE(vk::DataDirWritable());
}

TEST(DataDir, AFolderThatCannotBeWrittenIsKnownAtStart) {
    vktest::TempDir tmp;
    ASSERT_TRUE(vk::WriteFileAtomic(tmp.path() / "file", std::string_view("x")));
    vktest::LogCapture log;
    // Three ways to fail: the path is a file, its parent is a file, and a place under /proc where
    // no folder can be made.
    for (fs::path dir : {tmp.path() / "file", tmp.path() / "file" / "sub", fs::path("/proc/velkari-test")}) {
        vk::SetDataDir(dir);
        EXPECT_FALSE(vk::DataDirWritable()) << dir;
    }
    EXPECT_GE(log.Count("ERROR "), 3);
    // The state follows the latest folder set, so an earlier failure must not stick.
    vk::SetDataDir(tmp.path() / "ok");
    EXPECT_TRUE(vk::DataDirWritable());
}

TEST(ReadFile, MissingOrFolderGivesNothing) {
    vktest::TempDir tmp;
    std::string error;
    EXPECT_FALSE(vk::ReadFileBytes(tmp.path() / "none", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(vk::ReadFileText(tmp.path()));
}

}  // namespace
