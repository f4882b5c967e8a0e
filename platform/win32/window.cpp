// The Windows backend's window: the class "MainWindow", one borderless
// window centred on the primary screen, the mouse cursor hidden over it,
// and the window procedure.
#include "platform/platform.h"
#include "platform/win32/win32_objects.h"

namespace {

PlatformWindow* mainWindow = nullptr;
PlatformScreen* windowScreen = nullptr;
bool classRegistered = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            ShowCursor(FALSE);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_PAINT:
            if (windowScreen != nullptr) {
                RepaintScreen(windowScreen);
            }
            ValidateRect(window, nullptr);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the frame covers all of it
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_CLOSE:
            // The frame loop stops and the program destroys the window.
            if (mainWindow != nullptr && mainWindow->window == window) {
                mainWindow->closeRequested = true;
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

PlatformWindow* MainWindowRecord() {
    return mainWindow;
}

void SetWindowScreen(PlatformScreen* screen) {
    windowScreen = screen;
}

PlatformScreen* WindowScreen() {
    return windowScreen;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool StartVideo(std::string* error) {
    if (classRegistered) {
        return true;
    }
    // Pixels are pixels: no scaling of the window by the system.
    SetProcessDPIAware();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = MAIN_WINDOW_CLASS;
    if (RegisterClassExW(&windowClass) == 0) {
        if (error != nullptr) {
            *error = "the window class could not be registered (error " +
                     std::to_string(GetLastError()) + ")";
        }
        return false;
    }
    classRegistered = true;
    return true;
}

PlatformWindow* CreateMainWindow(std::string* error) {
    const WindowOrigin origin =
        CentredWindowOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Hidden until ShowMainWindow; no caption, no frame.
    HWND window =
        CreateWindowExW(0, MAIN_WINDOW_CLASS, L"", WS_POPUP, origin.left, origin.top, WINDOW_WIDTH,
                        WINDOW_HEIGHT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        if (error != nullptr) {
            *error =
                "the window could not be created (error " + std::to_string(GetLastError()) + ")";
        }
        return nullptr;
    }
    mainWindow = new PlatformWindow{window};
    return mainWindow;
}

void ShowMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        ShowWindow(window->window, SW_SHOW);
        UpdateWindow(window->window);
        SetForegroundWindow(window->window);
    }
}

void DestroyMainWindow(PlatformWindow* window) {
    if (window == nullptr) {
        return;
    }
    DestroyWindow(window->window);
    if (mainWindow == window) {
        mainWindow = nullptr;
    }
    delete window;
}
