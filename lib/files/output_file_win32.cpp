// Files written without harm to what is already there, on Windows: the
// rules of lib/files/output_file.cpp as far as Windows has the same notions.
// The new file is a hidden ".NAME.XXXXXX" beside the target, created
// exclusively, renamed over the target only when complete; a link is
// followed to the file it names; a folder, a device or a read-only target
// is refused. The target is known by its folder's volume and file index and
// its name there (Windows names are compared without case).
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/output_file.h"
#include "lib/files/printable.h"

namespace {

// The first call only asks for the length and the second fills the buffer. The size is passed
// explicitly, so no terminating null is counted in the result. Empty text makes the first call
// return 0 and gives an empty string.
std::wstring Widen(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    }
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length,
                            nullptr, nullptr);
    }
    return narrow;
}

size_t LastSlash(const std::string& path) {
    return path.find_last_of("/\\");
}

// The folder must be a path that can itself be opened: "a/b.png" gives "a", and a bare "b.png"
// gives "." for the current folder.
std::string Folder(const std::string& path) {
    const size_t slash = LastSlash(path);
    if (slash == std::string::npos) {
        return ".";
    }
    // A slash at index 0 is the root itself and is kept, since cutting it off would leave an empty
    // path.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The volume and file index of the folder, in the record's folder fields.
bool IdentifyFolder(const std::string& folder, OutputFile* file) {
    // An access of 0 is enough to query the folder and asks for no right to its contents.
    // FILE_FLAG_BACKUP_SEMANTICS is required, because CreateFileW opens no folder without it.
    HANDLE handle = CreateFileW(Widen(folder).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (known) {
        file->folderDevice = dev_t(info.dwVolumeSerialNumber);
        // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32
        // would be undefined.
        file->folderInode = ino_t(uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow);
    }
    return known;
}

// Lowering is done on wide characters, so letters outside ASCII are folded too. The result serves
// for comparison in SameTarget and never as a path.
std::string Lower(const std::string& text) {
    std::wstring wide = Widen(text);
    CharLowerBuffW(wide.data(), DWORD(wide.size()));
    return Narrow(wide);
}

std::string SystemText(DWORD error) {
    char text[256] = "";
    // Without FORMAT_MESSAGE_IGNORE_INSERTS, placeholders in a system message would ask for
    // arguments that are not given here. If no message is found, text stays empty and the number
    // is reported instead, as in "error 5".
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof text, nullptr);
    std::string reason = text;
    // System messages end in a full stop and a line break. Both are trimmed so that the reason
    // fits at the end of a one-line message: "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

// The file a link names, by opening it.
bool FinalPath(const std::string& path, std::string* target, std::string* reason) {
    // CreateFileW follows the link here, as FILE_FLAG_OPEN_REPARSE_POINT is not given; a link to
    // nothing therefore fails. A link to a folder does open, and PrepareOutput refuses it by its
    // attributes.
    HANDLE file = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = SystemText(GetLastError());
        return false;
    }
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(file, buffer, DWORD(std::size(buffer)), 0);
    CloseHandle(file);
    // On success the length leaves out the terminating null. When the buffer is too small, it is
    // the size needed, so a value at or above the buffer's size means that nothing usable was
    // stored.
    if (length == 0 || length >= std::size(buffer)) {
        *reason = SystemText(GetLastError());
        return false;
    }
    std::wstring final(buffer, length);
    // A drive path comes back with a four-character prefix: \\?\C:\a.png is turned into C:\a.png.
    if (final.rfind(L"\\\\?\\", 0) == 0) {
        final = final.substr(4);
    }
    *target = Narrow(final);
    return true;
}

}  // namespace

std::string PathBaseName(const std::string& path) {
    const size_t slash = LastSlash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works in an order that leaves nothing behind on failure: the target is resolved and checked, its
// folder identified, and only then the temporary file made. After success an empty, closed file
// exists under file.temporary, and the caller must end with CommitOutput or DiscardOutput.
bool PrepareOutput(OutputFile& file, std::string& reason) {
    const std::string path = file.path;
    file = {path, path};
    file.unnamed = false;  // Windows has no unnamed files
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // Where nothing can be found at the path, the target stays the path as given, and making the
    // temporary file shows whether the folder can be written.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            !FinalPath(path, &file.target, &reason)) {
            return false;
        }
        // Asked again because the target may now be the file behind a link, whose attributes
        // differ from the link's own.
        const DWORD targetAttributes = GetFileAttributesW(Widen(file.target).c_str());
        if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
            if ((targetAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
                reason = "it exists and is not a regular file";
                return false;
            }
            if ((targetAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                reason = "it is read-only";
                return false;
            }
        }
    }
    file.folder = Folder(file.target);
    file.name = PathBaseName(file.target);
    if (!IdentifyFolder(file.folder, &file)) {
        reason = SystemText(GetLastError());
        return false;
    }
    const std::string stem = file.folder + "/." + file.name + ".";
    // Each attempt adds another 7919 to the mix, so a retry within the same clock tick still gets
    // a different suffix. For "d/out.png" a name looks like "d/.out.png.03fa9c".
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06lx",
                      (GetTickCount() * 2654435761u + GetCurrentProcessId() * 40503u +
                       unsigned(attempt) * 7919u) &
                          0xFFFFFFu);
        const std::string name = stem + suffix;
        // CREATE_NEW fails if the name exists, so no other file is ever opened or emptied. Closing
        // the handle keeps the file, which holds the name until OpenOutput opens it again.
        HANDLE made = CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            CloseHandle(made);
            file.temporary = name;
            return true;
        }
        // Only a name already taken is worth another attempt; any other error, such as a denied
        // access, ends the search at once.
        if (GetLastError() != ERROR_FILE_EXISTS) {
            reason = SystemText(GetLastError());
            return false;
        }
    }
    reason = "no new file could be made beside it";
    return false;
}

// Gives null when no temporary file is prepared. Binary mode keeps the C library from turning "\n"
// into "\r\n". The stream must be closed before CommitOutput, as Windows does not rename a file
// that the C library holds open.
std::FILE* OpenOutput(const OutputFile& file) {
    return file.temporary.empty() ? nullptr : _wfopen(Widen(file.temporary).c_str(), L"wb");
}

bool CommitOutput(OutputFile& file, std::string& reason) {
    // Unlike rename(), this replaces a target that exists.
    if (!MoveFileExW(Widen(file.temporary).c_str(), Widen(file.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
        // The temporary file is still recorded after a failed rename, so DiscardOutput can delete
        // it.
        reason = SystemText(GetLastError());
        return false;
    }
    // The name no longer belongs to this record; clearing it makes a later DiscardOutput do
    // nothing.
    file.temporary.clear();
    return true;
}

void DiscardOutput(OutputFile& file) {
    if (!file.temporary.empty()) {
        DeleteFileW(Widen(file.temporary).c_str());
        file.temporary.clear();
    }
}

// Both records must have been through PrepareOutput. Comparing folder and name, not the files,
// also works for targets that do not exist yet. An empty name matches nothing, not even another
// empty one.
bool SameTarget(const OutputFile& a, const OutputFile& b) {
    return !a.name.empty() && a.folderDevice == b.folderDevice && a.folderInode == b.folderInode &&
           Lower(a.name) == Lower(b.name);
}

// Tries the real steps and takes them back: a temporary file is made and deleted, which shows that
// the folder accepts new files while the target stays untouched.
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
