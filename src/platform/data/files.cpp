/*
 * Decides which folder holds the program's data, and reads, replaces, sets aside and appends to
 * whole files. The folder's state sits in globals guarded by one mutex; DataDir on first use, or
 * SetDataDir, fills them and runs PrepareDir, and the path helpers go through DataDir. Writers
 * fill a hidden mkstemp file beside the target, then rename or link it into place, and PrepareDir
 * clears such files once they are old. Both openers pass their descriptor to CheckOpened before
 * using it. Failures come back as false, nullopt or -1, with the reason in an optional error
 * string.
 */
#include "platform/data/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
// Tells an unresolved folder from a resolved one; g_dataDirWritable has a meaning only once this
// is true.
bool g_dataDirSet = false;
bool g_dataDirWritable = false;

// An empty HOME counts as unset, and the password database is asked next. An empty result means
// neither gave a folder, and DefaultDataDir then falls back to the working directory.
std::string HomeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Makes the folder, clears what interrupted writes left there, and tries a
// write, so a folder nothing can be saved in is known at start.
bool PrepareDir(const fs::path& dir) {
    // Runs with g_dirMutex held by SetDataDir or DataDir. Calling either from here would deadlock,
    // since std::mutex is not recursive.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Cannot create the data folder " + dir.string() + ": " + ec.message());
        return false;
    }
    RemoveStaleTemporaries(dir);
    RemoveStaleTemporaries(dir / "cache");
    // The probe's name fits IsTemporaryName, so a probe left by a crash is cleared by a later
    // PrepareDir once it is old enough.
    std::string probe = (dir / ".write-probe.XXXXXX").string();
    int fd = mkstemp(probe.data());
    if (fd < 0) {
        Log::Error(Errno("The data folder " + dir.string() + " cannot be written"));
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

// Our temporaries are ".NAME.XXXXXX", the X from mkstemp.
bool IsTemporaryName(const std::string& name) {
    // Nine is the shortest match: a dot, one character of name, a dot and six from mkstemp, as in
    // ".a.Ab12Cd". There the second dot sits at index 9 - 7 = 2.
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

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
    g_dataDirWritable = PrepareDir(g_dataDir);
}

fs::path DataDir() {
    // The lock covers resolving as well as reading, so two threads on first use cannot both
    // prepare the folder, and the path is copied out before another thread can change it.
    std::lock_guard lock(g_dirMutex);
    if (!g_dataDirSet) {
        g_dataDir = DefaultDataDir(AppOptions::Get().dataDir);
        g_dataDirSet = true;
        g_dataDirWritable = PrepareDir(g_dataDir);
    }
    return g_dataDir;
}

bool DataDirWritable() {
    std::lock_guard lock(g_dirMutex);
    return g_dataDirSet && g_dataDirWritable;
}

fs::path DataPath(std::string_view name) { return DataDir() / fs::path(std::string(name)); }
fs::path CacheDir() { return DataDir() / "cache"; }
fs::path CachePath(std::string_view name) { return CacheDir() / fs::path(std::string(name)); }

void RemoveStaleTemporaries(const fs::path& dir, double maxAgeSeconds) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return;
    // last_write_time reports on this same clock, so the two can be subtracted. A file dated in
    // the future gets a negative age and stays under the default limit.
    const auto now = fs::file_time_type::clock::now();
    for (; it != end; it.increment(ec)) {
        if (ec) return;
        const fs::path& path = it->path();
        if (!IsTemporaryName(path.filename().string())) continue;
        // A separate error code per entry keeps one file's failure, such as a temporary its writer
        // has just renamed, from ending the whole scan.
        std::error_code fileEc;
        // symlink_status does not follow links, so a link with a matching name is left alone.
        if (!fs::is_regular_file(fs::symlink_status(path, fileEc))) continue;
        auto written = fs::last_write_time(path, fileEc);
        if (fileEc) continue;
        if (std::chrono::duration<double>(now - written).count() < maxAgeSeconds) continue;
        if (fs::remove(path, fileEc))
            Log::Info("Removed the leftover of an interrupted save: " + path.string());
    }
}

bool WriteFileAtomic(const fs::path& path, std::string_view data, std::string* error) {
    // A path ending in a slash has an empty filename and names no file to replace.
    if (path.filename().empty()) {
        SetError(error, "no file name in " + path.string());
        return false;
    }
    fs::path dir = path.parent_path();
    // A bare name such as "a.json" has no parent; its temporary becomes "./.a.json.XXXXXX".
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
    // The temporary must share the target's folder, because rename works only within one file
    // system.
    std::string tmp = (dir / leaf).string();
    // mkstemp fills in the X's inside tmp itself, so from here on tmp names the file to rename or
    // unlink.
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        SetError(error, Errno("cannot create a file in " + dir.string()));
        return false;
    }
    // The message argument is built, errno included, before this body runs, so close and unlink
    // cannot spoil the reason.
    auto fail = [&](const std::string& message) {
        close(fd);
        unlink(tmp.c_str());
        SetError(error, message);
        return false;
    };
    const char* p = data.data();
    std::size_t left = data.size();
    // write may take fewer bytes than asked, so p and left move on by what it took: of 10 bytes
    // with 4 taken, 6 remain. Empty data skips the loop and yields an empty file.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(Errno("cannot write " + path.string()));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp makes the file 0600; files of the game are ordinary files.
    fchmod(fd, 0644);
    // The contents must reach the disk before the rename; otherwise a power cut could leave the
    // new name on a file with missing data.
    if (fsync(fd) != 0) return fail(Errno("cannot flush " + path.string()));
    // From here on fail is not used, because it would close fd a second time, and by then the
    // number may belong to a file another thread opened.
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

std::optional<fs::path> KeepAside(const fs::path& path, const Bytes& bytes, std::string* error) {
    // Written whole under a temporary name, then linked to the first free name:
    // a link never replaces, so no earlier copy is lost.
    std::string leaf(".");
    leaf += path.filename().string();
    leaf += ".bad.XXXXXX";
    std::string tmpName = (path.parent_path() / leaf).string();
    // This only claims a unique name. WriteFileAtomic then writes through its own temporary and
    // renames it over this empty file, so a failed write leaves just the empty one to unlink.
    int fd = mkstemp(tmpName.data());
    if (fd < 0) {
        SetError(error, Errno("cannot create a file beside " + path.string()));
        return std::nullopt;
    }
    close(fd);
    if (!WriteFileAtomic(tmpName, bytes, error)) {
        unlink(tmpName.c_str());
        return std::nullopt;
    }
    // n = 0 tries ".bad", n = 1 ".bad.1", and so on up to ".bad.999". link fails with EEXIST on a
    // taken name, even one taken a moment ago by another process, and only that error moves on to
    // the next.
    for (int n = 0; n < 1000; ++n) {
        fs::path target = path;
        target += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        if (link(tmpName.c_str(), target.c_str()) == 0) {
            // Both names now refer to the same file, so dropping the temporary one leaves the copy
            // intact.
            unlink(tmpName.c_str());
            return target;
        }
        if (errno != EEXIST) break;
    }
    SetError(error, Errno("cannot keep a copy of " + path.string()));
    unlink(tmpName.c_str());
    return std::nullopt;
}

namespace {
// Checks an open file: only a regular file no larger than maxBytes is ours.
bool CheckOpened(int fd, const fs::path& path, std::size_t maxBytes, std::string* error) {
    // Examining the descriptor, not the path, ensures that the file checked is the one the caller
    // goes on to use. A size equal to maxBytes passes. The caller still owns fd and closes it on
    // false.
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0)
        why = Errno("cannot examine " + path.string());
    else if (!S_ISREG(st.st_mode))
        why = path.string() + " is not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        why = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    if (why.empty()) return true;
    Log::Warn("Refusing a file: " + why);
    SetError(error, why);
    return false;
}

// Out is Bytes or std::string; both take the characters through the same insert call. An empty
// file gives an empty value, which is not the same as nullopt.
template <class Out>
std::optional<Out> ReadWhole(const fs::path& path, std::string* error, std::size_t maxBytes) {
    // Non-blocking: a FIFO in a file's place must not hold start-up.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetError(error, Errno("cannot open " + path.string()));
        return std::nullopt;
    }
    if (!CheckOpened(fd, path, maxBytes, error)) {
        close(fd);
        return std::nullopt;
    }
    Out out;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, Errno("cannot read " + path.string()));
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // It may grow while being read.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            SetError(error, path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
            Log::Warn("Refusing a file: " + *error);
            close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return out;
}
}  // namespace

std::optional<Bytes> ReadFileBytes(const fs::path& path, std::string* error, std::size_t maxBytes) {
    return ReadWhole<Bytes>(path, error, maxBytes);
}
std::optional<std::string> ReadFileText(const fs::path& path, std::string* error, std::size_t maxBytes) {
    return ReadWhole<std::string>(path, error, maxBytes);
}

int OpenForAppend(const fs::path& path, std::string* error, std::size_t maxBytes) {
    // O_NONBLOCK makes opening a FIFO without a reader fail at once instead of waiting. O_APPEND
    // puts each write at the current end of the file. The 0644 mode counts only when the file is
    // created, and the umask narrows it.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                  0644);
    if (fd < 0) {
        SetError(error, Errno("cannot open " + path.string()));
        return -1;
    }
    if (!CheckOpened(fd, path, maxBytes, error)) {
        close(fd);
        return -1;
    }
    // The caller now owns the descriptor and must close it. The size was checked only at opening;
    // later appends are not limited here.
    return fd;
}

}  // namespace vk
