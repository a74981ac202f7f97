#include "platform/data/files.hpp"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Restores an environment variable at the end of a test.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    void Set(const char* value) {
        if (value) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
    ASSERT_TRUE(vk::WriteFileAtomic(file, vk::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(vk::ReadFileBytes(file), (vk::Bytes{0, 1, 2, 255}));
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
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool ok = vk::WriteFileAtomic(file, std::string(100000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(vk::ReadFileText(file), "old content");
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
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(vk::WriteFileAtomic(c.target, std::string_view("data"), &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    EXPECT_EQ(vk::ReadFileText(blocker), "x");
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(ReadFile, MissingOrFolderGivesNothing) {
    vktest::TempDir tmp;
    std::string error;
    EXPECT_FALSE(vk::ReadFileBytes(tmp.path() / "none", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(vk::ReadFileText(tmp.path()));
}

}  // namespace
