#include "platform/data/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"

namespace vk {
namespace fs = std::filesystem;

namespace {
std::mutex g_dirMutex;
fs::path g_dataDir;
bool g_dataDirSet = false;

std::string HomeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

void MakeDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Error("Cannot create the data folder " + dir.string() + ": " + ec.message());
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}
}  // namespace

fs::path DefaultDataDir(const std::string& dataDirFlag) {
    if (!dataDirFlag.empty()) return fs::path(dataDirFlag);
    // XDG: a relative value is invalid and ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "velkari";
    std::string home = HomeDir();
    if (home.empty()) return fs::current_path() / "velkari-data";
    return fs::path(home) / ".local" / "share" / "velkari";
}

void InitDataDir() { SetDataDir(DefaultDataDir(AppOptions::Get().dataDir)); }

void SetDataDir(const fs::path& dir) {
    std::lock_guard lock(g_dirMutex);
    g_dataDir = dir;
    g_dataDirSet = true;
    MakeDir(g_dataDir);
}

fs::path DataDir() {
    std::lock_guard lock(g_dirMutex);
    if (!g_dataDirSet) {
        g_dataDir = DefaultDataDir(AppOptions::Get().dataDir);
        g_dataDirSet = true;
        MakeDir(g_dataDir);
    }
    return g_dataDir;
}

fs::path DataPath(std::string_view name) { return DataDir() / fs::path(std::string(name)); }

bool WriteFileAtomic(const fs::path& path, std::string_view data, std::string* error) {
    if (path.filename().empty()) {
        SetError(error, "no file name in " + path.string());
        return false;
    }
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        SetError(error, "cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    // Hidden, and unique per writer; "+=" keeps g++ 12 from a false -Wrestrict.
    std::string leaf(".");
    leaf += path.filename().string();
    leaf += ".XXXXXX";
    std::string tmp = (dir / leaf).string();
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        SetError(error, Errno("cannot create a file in " + dir.string()));
        return false;
    }
    auto fail = [&](const std::string& message) {
        close(fd);
        unlink(tmp.c_str());
        SetError(error, message);
        return false;
    };
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(Errno("cannot write " + path.string()));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp makes the file 0600; files of the game are ordinary files.
    fchmod(fd, 0644);
    if (fsync(fd) != 0) return fail(Errno("cannot flush " + path.string()));
    if (close(fd) != 0) {
        unlink(tmp.c_str());
        SetError(error, Errno("cannot close " + path.string()));
        return false;
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        std::string message = Errno("cannot replace " + path.string());
        unlink(tmp.c_str());
        SetError(error, message);
        return false;
    }
    // The folder is not synced: after a power cut the rename may be lost, which
    // leaves the old file, and a second sync would double the stall of a save.
    return true;
}

bool WriteFileAtomic(const fs::path& path, const Bytes& data, std::string* error) {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                           error);
}

namespace {
template <class Out>
std::optional<Out> ReadWhole(const fs::path& path, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Errno("cannot open " + path.string()));
        return std::nullopt;
    }
    Out out;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A folder opens but does not read.
            SetError(error, Errno("cannot read " + path.string()));
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return out;
}
}  // namespace

std::optional<Bytes> ReadFileBytes(const fs::path& path, std::string* error) {
    return ReadWhole<Bytes>(path, error);
}
std::optional<std::string> ReadFileText(const fs::path& path, std::string* error) {
    return ReadWhole<std::string>(path, error);
}

}  // namespace vk
