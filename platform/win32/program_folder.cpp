// Where the running program's file lies, on Windows: the module's own path,
// as UTF-8 (the backend's file functions take UTF-8 and widen it again).
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/text.h"

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            return std::string();
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Truncated: long paths need a larger buffer.
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return std::string();
    }
    return NarrowText(path.substr(0, slash));
}
