// The stop requests that come from outside the window on Windows: Ctrl-C,
// Ctrl-Break and the console window closing (or the session ending) only
// set a flag that HandleEvents reports, so the program stops the way Escape
// stops it, with exit code 0.
//
// The game is a console program, so that Ctrl-C and the console's close
// reach it: started from a console it writes there; started from Explorer
// it lets go of the console made for it, and a start-up failure that would
// be one line on the console is shown in a message box as the process ends.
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

// stderr goes to the standard error the program was given, unless that is
// a console that only this program uses (Explorer made it): then the
// console goes and stderr goes into a temporary file shown at the end.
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
