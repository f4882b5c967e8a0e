/*
 * Converts strings between the program's UTF-8 and the UTF-16 of Windows calls, asking for the
 * length first and then filling a string of that size.
 */
#include "platform/win32/text.h"

#include <windows.h>

std::wstring WidenText(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    // A null buffer of size 0 only asks for the length. Passing the byte count rather than -1
    // leaves the terminator out of it.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    }
    return wide;
}

std::string NarrowText(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(size_t(length > 0 ? length : 0), '\0');
    // A failed call reports 0, which gives an empty string.
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length,
                            nullptr, nullptr);
    }
    return narrow;
}
