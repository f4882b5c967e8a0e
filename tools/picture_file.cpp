/*
 * Replaces a file in one step by filling a hidden temporary file first. PreparePicture settles the
 * target and creates the temporary, the caller writes through OpenPicture and closes the stream,
 * then CommitPicture or DiscardPicture finishes. The temporary name in PictureFile carries the
 * state between them: once it is empty, OpenPicture returns null and DiscardPicture does nothing.
 */
#include "tools/picture_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/trace_script.h"

namespace {

// Only the text is lowered, so suffix must be given in lower case: ".bmp" accepts "A.BMP", but
// ".BMP" would match nothing.
bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const char c = text[text.size() - n + i];
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PreparePicture(const std::string& path, const char* suffix, PictureFile& picture,
                    std::string& error) {
    picture = {path, path, ""};
    const std::string shown = "'" + Printable(path) + "'";
    // The second test refuses a name that is nothing but the suffix, such as "out/.bmp".
    if (!EndsWith(path, suffix) || BaseName(path).size() <= std::strlen(suffix)) {
        error = shown + ": the name must end in " + suffix;
        return false;
    }
    // A link is followed, so the link stays and the file it names is
    // replaced.
    struct stat info = {};
    // realpath needs the file to exist, so a dangling link fails here.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            error = "cannot write " + shown + ": " + std::strerror(errno);
            return false;
        }
        picture.target = resolved;
        std::free(resolved);
    }
    // A failing stat is let through, since a new picture has no target yet.
    if (stat(picture.target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "cannot write " + shown + ": it exists and is not a regular file";
        return false;
    }
    // Sharing the target's folder keeps the later rename within one directory: "out/a.bmp" gives
    // "out/.a.bmp.XXXXXX".
    std::string name = Folder(picture.target) + "/." + BaseName(picture.target) + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write " + shown + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    picture.temporary = buffer.data();
    // mkstemp makes the file private; a picture gets the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    umask(mask);
    chmod(picture.temporary.c_str(), 0666 & ~mask);
    return true;
}

std::FILE* OpenPicture(const PictureFile& picture) {
    return picture.temporary.empty() ? nullptr : std::fopen(picture.temporary.c_str(), "wb");
}

// On failure the temporary name is kept, so DiscardPicture can still remove the file.
bool CommitPicture(PictureFile& picture, std::string& error) {
    if (std::rename(picture.temporary.c_str(), picture.target.c_str()) != 0) {
        error = "cannot write '" + Printable(picture.path) + "': " + std::strerror(errno);
        return false;
    }
    picture.temporary.clear();
    return true;
}

void DiscardPicture(PictureFile& picture) {
    if (!picture.temporary.empty()) {
        std::remove(picture.temporary.c_str());
        picture.temporary.clear();
    }
}
