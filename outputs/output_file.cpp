/*
 * Writes an output in two stages, with the temporary name in OutputFile as the shared state.
 * PrepareOutput must come first, since it works out the target and creates the temporary. The
 * caller then writes through OpenOutput and closes the stream, and ends with CommitOutput or
 * DiscardOutput. While temporary is not empty, a file is still waiting to be renamed or removed.
 */
#include "outputs/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "outputs/printable.h"

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a.png" gives "/", where the substr would give an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HasSuffix(const std::string& path, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The base name is measured, not the path, so "dir/.png" has no suffix ".png".
    if (BaseName(path).size() <= n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const char c = path[path.size() - n + i];
        // Only the path's letter is lowered, so suffix must be given in lower case.
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

bool PrepareOutput(OutputFile& file, std::string& reason) {
    const std::string path = file.path;
    // Temporary is empty on every failure below, so DiscardOutput then does nothing.
    file = {path, path, ""};
    // A link is followed, so the link stays and the file it names is
    // replaced.
    struct stat info = {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            reason = std::strerror(errno);
            return false;
        }
        file.target = resolved;
        std::free(resolved);
    }
    // A target that does not exist yet fails stat and passes.
    if (stat(file.target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        reason = "it exists and is not a regular file";
        return false;
    }
    // The same folder means the same file system, which rename needs. "out/a.png" gives
    // "out/.a.png.XXXXXX".
    std::string name = Folder(file.target) + "/." + BaseName(file.target) + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    close(fd);
    file.temporary = buffer.data();
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. Mask 022 gives 0644.
    umask(mask);
    chmod(file.temporary.c_str(), 0666 & ~mask);
    return true;
}

std::FILE* OpenOutput(const OutputFile& file) {
    return file.temporary.empty() ? nullptr : std::fopen(file.temporary.c_str(), "wb");
}

bool CommitOutput(OutputFile& file, std::string& reason) {
    // On failure temporary stays set, so DiscardOutput can still remove the file.
    if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    file.temporary.clear();
    return true;
}

void DiscardOutput(OutputFile& file) {
    if (!file.temporary.empty()) {
        std::remove(file.temporary.c_str());
        file.temporary.clear();
    }
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write '" + Printable(path) + "'" + (reason.empty() ? "" : ": " + reason);
}
