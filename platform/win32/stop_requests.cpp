// The stop requests that come from outside the window on Windows: Ctrl-C,
// Ctrl-Break and the console window closing (or the session ending) only
// set a flag that HandleEvents reports, so the program stops the way Escape
// stops it, with exit code 0.
//
// The game and the lab are GUI programs: Windows gives them no console.
// Started from a console, they attach to it before main, so that --help,
// the start-up failures, Ctrl-C and the console's close reach them as they
// reach a console program; output already redirected stays where it goes.
// Started from Explorer, a start-up failure that would be one line on the
// console is shown in a message box as the process ends. A console program
// (the tools) started from Explorer lets go of the console made for it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

std::atomic<bool> stopRequested{false};
// Set while the console's close waits for the program to end by itself.
std::atomic<bool> mainEnded{false};
// Where stderr went when there was no console: a temporary file.
wchar_t messageLog[MAX_PATH + 1] = L"";

BOOL WINAPI OnConsoleControl(DWORD event) {
    stopRequested = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process as soon as this returns: give the
        // frame loop the time to stop and the process to exit with 0.
        for (int i = 0; i < 400 && !mainEnded; ++i) {
            Sleep(10);
        }
    }
    return TRUE;
}

bool HandleIsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Shows what the program wrote to stderr when it had nowhere to write it.
void ShowMessageLog() {
    mainEnded = true;
    if (messageLog[0] == L'\0') {
        return;
    }
    std::fflush(stderr);
    std::string text;
    if (std::FILE* log = _wfopen(messageLog, L"rb")) {
        char buffer[512];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, log)) > 0 && text.size() < 4096) {
            text.append(buffer, got);
        }
        std::fclose(log);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!text.empty()) {
        MessageBoxA(nullptr, text.c_str(), "kestrel", MB_OK | MB_ICONERROR);
    }
    std::fclose(stderr);
    DeleteFileW(messageLog);
}

bool Unusable(DWORD which) {
    return !HandleIsUsable(GetStdHandle(which));
}

// A GUI program's standard streams have no descriptor (-2), and freopen
// does not take such a stream over under every C run-time (not under
// Wine's): it is given its usual descriptor first, on NUL.
void GiveDescriptor(std::FILE* stream, int descriptor) {
    if (_fileno(stream) >= 0) {
        return;
    }
    const int nul = _wopen(L"NUL", _O_WRONLY | _O_BINARY);
    if (nul < 0) {
        return;
    }
    if (_dup2(nul, descriptor) == 0) {
        stream->_file = descriptor;
    }
    _close(nul);
}

void ReopenOnConsole(DWORD which, std::FILE* stream) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    SetStdHandle(which, console);
    GiveDescriptor(stream, which == STD_OUTPUT_HANDLE ? 1 : 2);
    if (std::freopen("CONOUT$", "w", stream) != nullptr) {
        std::setvbuf(stream, nullptr, stream == stderr ? _IONBF : _IOLBF, BUFSIZ);
    }
}

// Before main: a program without standard output or error (a GUI program
// started from a console) writes to the console of the program that
// started it, where there is one.
struct ParentConsole {
    ParentConsole() {
        const bool noOutput = Unusable(STD_OUTPUT_HANDLE);
        const bool noError = Unusable(STD_ERROR_HANDLE);
        if ((!noOutput && !noError) || GetConsoleWindow() != nullptr ||
            !AttachConsole(ATTACH_PARENT_PROCESS)) {
            return;
        }
        if (noOutput) {
            ReopenOnConsole(STD_OUTPUT_HANDLE, stdout);
        }
        if (noError) {
            ReopenOnConsole(STD_ERROR_HANDLE, stderr);
        }
    }
};
const ParentConsole parentConsole;

// stderr goes to the standard error the program was given, unless that is
// a console that only this program uses (Explorer made it for a console
// program), or there is none (a GUI program started from Explorer): then
// stderr goes into a temporary file shown at the end.
void ChooseMessageOutput() {
    DWORD processes[2];
    const bool ownConsole =
        GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1;
    if (ownConsole) {
        FreeConsole();
    } else if (HandleIsUsable(GetStdHandle(STD_ERROR_HANDLE))) {
        return;
    }
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"kes", 0, messageLog) == 0) {
        messageLog[0] = L'\0';
        return;
    }
    GiveDescriptor(stderr, 2);
    if (_wfreopen(messageLog, L"w", stderr) == nullptr) {
        DeleteFileW(messageLog);
        messageLog[0] = L'\0';
    }
}

}  // namespace

void InstallStopSignals() {
    ChooseMessageOutput();
    std::atexit(ShowMessageLog);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopSignalled() {
    return stopRequested;
}
