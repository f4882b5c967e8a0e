#include "lib/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "lib/files/printable.h"

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new hidden name beside the target, ".NAME.XXXXXX" (NAME cut short so
// that the whole stays within the longest name a folder takes).
std::string HiddenName(const OutputFile& file) {
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random(std::random_device{}() ^ uint64_t(getpid()));
    std::string name = file.folder + "/." + file.name.substr(0, 200) + ".";
    for (int i = 0; i < 6; ++i) {
        name += LETTERS[random() % (sizeof(LETTERS) - 1)];
    }
    return name;
}

// How many times a hidden name is drawn before giving up (each one taken
// already is a clash of 36 bits of chance).
constexpr int NAME_ATTEMPTS = 100;

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// The new file takes the permissions of the one it replaces, and its owner
// and group where this program may set them (another owner only as root;
// a group only if this program is in it).
bool TakeOver(int fd, const struct stat& old, std::string& reason) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM ||
            (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)) {
            reason = std::strerror(errno);
            return false;
        }
    }
    // The permission bits only: a set-user-ID bit is not carried onto new
    // content.
    if (fchmod(fd, old.st_mode & 0777) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

// An unnamed file can be given a name through /proc/self/fd (or, with the
// privilege, through the descriptor itself; /proc serves everyone).
bool CanBeNamed(int fd) {
    struct stat info = {};
    return lstat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &info) == 0;
}

// The new file, unnamed where the system allows it; -1 with errno.
int CreateFile(OutputFile& file, bool& named) {
    named = false;
    if (file.unnamed) {
        const int fd = open(file.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0 && CanBeNamed(fd)) {
            return fd;
        }
        if (fd >= 0) {
            close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;  // refused for a reason a named file would meet too
        }
    }
    named = true;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string hidden = HiddenName(file);
        const int fd = open(hidden.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file.temporary = hidden;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Links the unnamed file under a new hidden name.
bool NameUnnamed(OutputFile& file, std::string& reason) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.file);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string hidden = HiddenName(file);
        if (linkat(file.file, "", AT_FDCWD, hidden.c_str(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST &&
             linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
            file.temporary = hidden;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    reason = std::strerror(errno);
    return false;
}

void CloseFile(OutputFile& file) {
    if (file.file >= 0) {
        close(file.file);
        file.file = -1;
    }
}

}  // namespace

std::string PathBaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool PrepareOutput(OutputFile& file, std::string& reason) {
    DiscardOutput(file);
    OutputFile fresh{file.path};
    fresh.target = file.path;
    fresh.unnamed = file.unnamed;
    file = fresh;
    // Links are followed to the end, so each link stays and the file they
    // lead to is replaced.
    struct stat info = {};
    if (lstat(file.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(file.path.c_str(), nullptr);
        if (resolved == nullptr) {
            reason = std::strerror(errno);
            return false;
        }
        file.target = resolved;
        std::free(resolved);
    }
    const bool exists = stat(file.target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        reason = std::strerror(errno);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        reason = "it exists and is not a regular file";
        return false;
    }
    if (exists && (info.st_mode & S_IWUSR) == 0) {
        reason = "it is read-only (mode " + OctalMode(info.st_mode) + ")";
        return false;
    }
    file.folder = Folder(file.target);
    file.name = PathBaseName(file.target);
    struct stat folder = {};
    if (stat(file.folder.c_str(), &folder) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    file.folderDevice = folder.st_dev;
    file.folderInode = folder.st_ino;
    bool named = false;
    file.file = CreateFile(file, named);
    if (file.file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (exists) {
        if (!TakeOver(file.file, info, reason)) {
            DiscardOutput(file);
            return false;
        }
    } else if (named) {
        // A named temporary starts private; the output gets the usual
        // permissions, as the unnamed file has them from its creation.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(file.file, 0666 & ~mask);
    }
    return true;
}

std::FILE* OpenOutput(const OutputFile& file) {
    if (file.file < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int fd = fcntl(file.file, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* out = nullptr;
    if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
        out = fdopen(fd, "wb");
    }
    if (out == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return out;
}

bool CommitOutput(OutputFile& file, std::string& reason) {
    if (file.file < 0) {
        reason = std::strerror(EBADF);
        return false;
    }
    if (file.temporary.empty() && !NameUnnamed(file, reason)) {
        return false;
    }
    // Where the target exists, rename replaces it at once: there is never
    // a moment without a whole file under its name.
    if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    file.temporary.clear();
    CloseFile(file);
    return true;
}

void DiscardOutput(OutputFile& file) {
    if (!file.temporary.empty()) {
        unlink(file.temporary.c_str());
        file.temporary.clear();
    }
    CloseFile(file);
}

bool SameTarget(const OutputFile& a, const OutputFile& b) {
    return !a.name.empty() && a.folderDevice == b.folderDevice && a.folderInode == b.folderInode &&
           a.name == b.name;
}

bool CheckOutput(const std::string& path, std::string& reason) {
    OutputFile file{path};
    if (!PrepareOutput(file, reason)) {
        return false;
    }
    DiscardOutput(file);
    return true;
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write '" + Printable(path) + "'" + (reason.empty() ? "" : ": " + reason);
}
