// The Windows backend's windows: the class "MainWindow"; the game's window,
// borderless, centred on the primary screen, the mouse cursor hidden over
// it; the lab's decorated, resizable one; and the window procedure.
#include "platform/win32/window.h"

#include <string>

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/win32/key_events.h"
#include "platform/win32/pointer_events.h"
#include "platform/win32/screen.h"
#include "platform/win32/text.h"

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"MainWindow";

// The record WindowProc looks up. MakeWindow sets it only after CreateWindowExW has returned, so
// messages sent during creation find no record.
PlatformWindow* currentWindow = nullptr;
// Lets StartVideo be called again without registering the class twice; it stays false after a
// failure, so a later call tries again.
bool classRegistered = false;

// Runs for every window of the class. A message for a window other than the current one gets a
// null record, so each case checks the record before using it. Cases that break go on to
// DefWindowProcW; those that return do not.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* record =
        currentWindow != nullptr && currentWindow->window == window ? currentWindow : nullptr;
    switch (message) {
        case WM_CREATE:
            // The game's window hides the cursor from its creation; the
            // lab's shows it.
            if ((reinterpret_cast<const CREATESTRUCTW*>(lParam)->style & WS_CAPTION) == 0) {
                // There is no record yet to ask for the lab flag, so the style decides: WS_POPUP
                // has no caption bits, WS_OVERLAPPEDWINDOW has them. ShowCursor moves a counter,
                // and the cursor is hidden while it is below zero.
                ShowCursor(FALSE);
            }
            return 0;
        case WM_SETCURSOR:
            // Only the client area of the game's window is handled here; otherwise DefWindowProcW
            // sets the cursor, which is the class's arrow over the client area.
            if (record != nullptr && !record->lab && LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_PAINT:
            if (record != nullptr && record->screen != nullptr) {
                RepaintScreen(record->screen);
            }
            // Needed when nothing called BeginPaint, as with Direct3D or before a screen exists: a
            // region left invalid would bring WM_PAINT back endlessly.
            ValidateRect(window, nullptr);
            return 0;
        case WM_GETMINMAXINFO: {
            // No client area larger than the screen draws (LARGEST_OUTPUT).
            RECT frame{0, 0, LARGEST_OUTPUT, LARGEST_OUTPUT};
            // The limit applies to the whole window, so the frame is added to the client size.
            // With borders of 8 pixels left and right, 16384 becomes 16400.
            AdjustWindowRect(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMaxTrackSize.x = frame.right - frame.left;
            limits->ptMaxTrackSize.y = frame.bottom - frame.top;
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // every picture covers the whole client area
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            // Bit 30 says the key was already down before this message. A held key is therefore
            // observed once going down and once coming up, however many repeats arrive between.
            const bool repeat = down && (lParam & (LPARAM(1) << 30)) != 0;
            if (down && wParam == VK_ESCAPE) {
                // Escape takes the same path as any other close, through WM_CLOSE. Repeats post it
                // again, which only sets the same flag once more.
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
            if (!repeat) {
                ObserveKeyMessage(UINT(wParam), lParam, down);
            }
            if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
                break;  // Alt+F4 and the system menu stay the system's
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            // Moves and releases outside the window still reach it while
            // the button is held.
            if (message == WM_LBUTTONDOWN) {
                SetCapture(window);
            } else if (message == WM_LBUTTONUP) {
                ReleaseCapture();
            }
            // The screen passed on is null until CreateScreen has linked one to the record.
            if (record != nullptr) {
                ObservePointerMessage(message, wParam, lParam, record->screen);
            }
            return 0;
        case WM_CLOSE:
            // The frame loop stops and the program destroys the window.
            if (record != nullptr) {
                record->closeRequested = true;
            }
            // Returning here keeps the message from DefWindowProcW, which would destroy the window
            // while the record and its screen still hold the handle.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes the outer rectangle, frame included, and needs the class StartVideo registers. On success
// the new record becomes the current window, and DestroyMainWindow frees it.
PlatformWindow* MakeWindow(DWORD style, const wchar_t* title, const RECT& rect, bool lab,
                           std::string* error) {
    HWND window = CreateWindowExW(0, WINDOW_CLASS, title, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        if (error != nullptr) {
            *error =
                "the window could not be created (error " + std::to_string(GetLastError()) + ")";
        }
        return nullptr;
    }
    // The members are filled by position, so the record must keep the handle first and the lab
    // flag second.
    currentWindow = new PlatformWindow{window, lab};
    return currentWindow;
}

}  // namespace

PlatformWindow* CurrentWindow() {
    return currentWindow;
}

// The primary monitor's top left corner is the desktop's origin, so the point 0, 0 finds it. The
// system metrics stand in if the monitor cannot be queried.
RECT PrimaryMonitorRect() {
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        rect = info.rcMonitor;
    }
    return rect;
}

// Raises the window without activating it; SWP_FRAMECHANGED has the system work out the frame
// again even if the size stays the same.
void CoverRect(HWND window, const RECT& rect) {
    SetWindowPos(window, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Gives 0 by 0 if the call fails, since the rectangle starts zeroed, and for a minimised window;
// FollowWindowSize then keeps the old output size.
void ClientSize(HWND window, int32_t* width, int32_t* height) {
    RECT client{};
    GetClientRect(window, &client);
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

// Wine's ntdll exports this function and Windows' own does not. The module is already loaded in
// the process, so no reference is taken that would need freeing.
bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Must succeed before a window is made: creation looks the class up by name, and DPI awareness has
// to be set before windows exist.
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
    windowClass.lpszClassName = WINDOW_CLASS;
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

// Without a frame, the outer size is also the client size, so width and height need no adjustment.
PlatformWindow* CreateMainWindow(int32_t width, int32_t height, std::string* error) {
    const WindowOrigin origin = CentredWindowOrigin(GetSystemMetrics(SM_CXSCREEN),
                                                    GetSystemMetrics(SM_CYSCREEN), width, height);
    // No caption, no frame; hidden until ShowMainWindow.
    return MakeWindow(WS_POPUP, L"",
                      RECT{origin.left, origin.top, origin.left + width, origin.top + height},
                      false, error);
}

PlatformWindow* CreateLabWindow(const char* title, int32_t canvasWidth, int32_t canvasHeight,
                                std::string* error) {
    // Starts as the canvas's size, so a failed work area query still leaves a usable rectangle.
    RECT usable{0, 0, canvasWidth, canvasHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &usable, 0);
    const int32_t usableWidth = usable.right - usable.left;
    const int32_t usableHeight = usable.bottom - usable.top;
    const int32_t scale = LabWindowScale(canvasWidth, canvasHeight, usableWidth, usableHeight);
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // The scale applies to the client area and the frame is added after it: a 640 by 480 canvas at
    // scale 2 gets 1280 by 960 inside the borders.
    RECT rect{0, 0, canvasWidth * scale, canvasHeight * scale};
    AdjustWindowRect(&rect, style, FALSE);
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    const WindowOrigin origin = CentredWindowOrigin(usableWidth, usableHeight, width, height);
    // The origin is relative to the work area. With a taskbar 40 pixels high at the top, an origin
    // 10 down lands at 50 on the screen.
    const RECT placed{usable.left + origin.left, usable.top + origin.top,
                      usable.left + origin.left + width, usable.top + origin.top + height};
    return MakeWindow(style, WidenText(title != nullptr ? title : "").c_str(), placed, true, error);
}

// UpdateWindow sends any pending WM_PAINT straight away, so a picture already drawn with GDI
// appears without waiting for the message loop.
void ShowMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        ShowWindow(window->window, SW_SHOW);
        UpdateWindow(window->window);
        SetForegroundWindow(window->window);
    }
}

// The screen must be destroyed first, because DestroyScreen still reads this record.
void DestroyMainWindow(PlatformWindow* window) {
    if (window == nullptr) {
        return;
    }
    // Sends its closing messages to WindowProc before it returns, so the record has to stay valid
    // until then; it is cleared and deleted only afterwards.
    DestroyWindow(window->window);
    if (currentWindow == window) {
        currentWindow = nullptr;
    }
    delete window;
}
