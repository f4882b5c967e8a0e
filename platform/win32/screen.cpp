// The Windows backend's screen: Direct3D 9, in exclusive full screen at
// 640 by 480 where the display offers that mode, otherwise in the window
// made to cover the desktop; GDI where Direct3D 9 cannot be had. Each frame
// is copied into a surface and stretched onto the back buffer with point
// filtering, at the largest whole scale, centred on black.
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_objects.h"

// After the Windows headers (win32_objects.h).
#include <d3d9.h>

namespace {

constexpr uint32_t BLACK = 0xFF000000u;

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);

template <typename T>
void Release(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

std::string HresultText(HRESULT result) {
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// KESTREL_PRESENTER=gdi keeps Direct3D out, to see the fallback at work.
bool GdiAskedFor() {
    wchar_t value[16];
    const DWORD length = GetEnvironmentVariableW(L"KESTREL_PRESENTER", value, 16);
    return length > 0 && length < 16 && lstrcmpiW(value, L"gdi") == 0;
}

IDirect3D9* CreateDirect3D() {
    HMODULE library = LoadLibraryW(L"d3d9.dll");
    if (library == nullptr) {
        return nullptr;
    }
    auto create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
}

// The refresh rate of the display's 640 by 480 mode (60 Hz when it has
// one), or 0 when it has none.
UINT FullScreenRefresh(IDirect3D9* direct3D) {
    UINT found = 0;
    const UINT modes = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE mode{};
        if (direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode) != D3D_OK ||
            mode.Width != UINT(PLATFORM_FRAME_WIDTH) ||
            mode.Height != UINT(PLATFORM_FRAME_HEIGHT)) {
            continue;
        }
        if (mode.RefreshRate == 60 || found == 0) {
            found = mode.RefreshRate != 0 ? mode.RefreshRate : 60;
        }
    }
    return found;
}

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

void CoverRect(HWND window, const RECT& rect) {
    SetWindowPos(window, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOACTIVATE);
}

void ClientSize(HWND window, int32_t* width, int32_t* height) {
    RECT client{};
    GetClientRect(window, &client);
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

D3DPRESENT_PARAMETERS PresentParameters(const PlatformScreen* screen, UINT refresh) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = UINT(screen->outputWidth);
    params.BackBufferHeight = UINT(screen->outputHeight);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = screen->window->window;
    params.Windowed = screen->exclusive ? FALSE : TRUE;
    params.FullScreen_RefreshRateInHz = screen->exclusive ? refresh : 0;
    params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return params;
}

bool MakeFrameSurface(PlatformScreen* screen) {
    return screen->device->CreateOffscreenPlainSurface(
               UINT(PLATFORM_FRAME_WIDTH), UINT(PLATFORM_FRAME_HEIGHT), D3DFMT_X8R8G8B8,
               D3DPOOL_DEFAULT, &screen->frameSurface, nullptr) == D3D_OK;
}

UINT refreshRate = 0;

bool StartDirect3D(PlatformScreen* screen, std::string* reason) {
    screen->direct3D = CreateDirect3D();
    if (screen->direct3D == nullptr) {
        *reason = "Direct3D 9 is not available";
        return false;
    }
    HWND window = screen->window->window;
    refreshRate = FullScreenRefresh(screen->direct3D);
    // Wine offers every common mode, but on an X server that cannot change
    // its mode it only pretends to switch: there full screen at 640 by 480
    // is taken only where the desktop already is that size.
    if (RunningUnderWine() && (GetSystemMetrics(SM_CXSCREEN) != PLATFORM_FRAME_WIDTH ||
                               GetSystemMetrics(SM_CYSCREEN) != PLATFORM_FRAME_HEIGHT)) {
        refreshRate = 0;
    }
    screen->exclusive = refreshRate != 0;
    if (screen->exclusive) {
        screen->outputWidth = PLATFORM_FRAME_WIDTH;
        screen->outputHeight = PLATFORM_FRAME_HEIGHT;
        CoverRect(window, RECT{0, 0, PLATFORM_FRAME_WIDTH, PLATFORM_FRAME_HEIGHT});
    } else {
        CoverRect(window, PrimaryMonitorRect());
        ClientSize(window, &screen->outputWidth, &screen->outputHeight);
    }
    D3DPRESENT_PARAMETERS params = PresentParameters(screen, refreshRate);
    HRESULT result = screen->direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                                    &screen->device);
    if (result != D3D_OK) {
        params = PresentParameters(screen, refreshRate);
        result = screen->direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                                &screen->device);
    }
    if (result != D3D_OK || !MakeFrameSurface(screen)) {
        *reason = "no Direct3D 9 device (" + HresultText(result) + ")";
        Release(screen->frameSurface);
        Release(screen->device);
        Release(screen->direct3D);
        screen->exclusive = false;
        return false;
    }
    D3DCAPS9 caps{};
    screen->device->GetDeviceCaps(&caps);
    D3DDISPLAYMODE mode{};
    screen->direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    const UINT refresh = screen->exclusive ? refreshRate : mode.RefreshRate;
    // Wine presents at once whatever the interval asks (175 to 219 frames a
    // second), so there the frame loop paces itself from the start.
    screen->pacedByVsync = (caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE) != 0 &&
                           (refresh == 60 || refresh == 59) && !RunningUnderWine();
    screen->presenter = Presenter::DIRECT3D9;
    return true;
}

void StartGdi(PlatformScreen* screen) {
    screen->presenter = Presenter::GDI;
    screen->exclusive = false;
    screen->pacedByVsync = false;
    CoverRect(screen->window->window, PrimaryMonitorRect());
    ClientSize(screen->window->window, &screen->outputWidth, &screen->outputHeight);
}

// The part of the placed frame that falls on the output, and the part of
// the frame it shows.
bool ClipPlacement(const ScreenPlacement& place, int32_t outputWidth, int32_t outputHeight,
                   RECT* source, RECT* target) {
    const RECT placed{place.x, place.y, place.x + place.width, place.y + place.height};
    target->left = placed.left > 0 ? placed.left : 0;
    target->top = placed.top > 0 ? placed.top : 0;
    target->right = placed.right < outputWidth ? placed.right : outputWidth;
    target->bottom = placed.bottom < outputHeight ? placed.bottom : outputHeight;
    if (target->right <= target->left || target->bottom <= target->top || place.width <= 0 ||
        place.height <= 0) {
        return false;
    }
    auto toFrameX = [&](LONG x) {
        return LONG(int64_t(x - place.x) * PLATFORM_FRAME_WIDTH / place.width);
    };
    auto toFrameY = [&](LONG y) {
        return LONG(int64_t(y - place.y) * PLATFORM_FRAME_HEIGHT / place.height);
    };
    *source = RECT{toFrameX(target->left), toFrameY(target->top), toFrameX(target->right),
                   toFrameY(target->bottom)};
    return source->right > source->left && source->bottom > source->top;
}

// Windowed Direct3D: a back buffer the size of the window's client area,
// made again when that changes.
bool FollowWindowSize(PlatformScreen* screen) {
    if (screen->exclusive) {
        return true;
    }
    int32_t width = 0;
    int32_t height = 0;
    ClientSize(screen->window->window, &width, &height);
    if (width <= 0 || height <= 0 ||
        (width == screen->outputWidth && height == screen->outputHeight)) {
        return true;
    }
    screen->outputWidth = width;
    screen->outputHeight = height;
    if (screen->presenter != Presenter::DIRECT3D9) {
        return true;
    }
    std::string error;
    return RecoverScreen(screen, true, &error);
}

bool DrawDirect3D(PlatformScreen* screen) {
    if (screen->deviceLost) {
        std::string error;
        if (!RecoverScreen(screen, true, &error)) {
            return false;
        }
    }
    D3DLOCKED_RECT locked{};
    if (screen->frameSurface->LockRect(&locked, nullptr, D3DLOCK_DISCARD) != D3D_OK) {
        return false;
    }
    for (int32_t y = 0; y < PLATFORM_FRAME_HEIGHT; ++y) {
        CopyMemory(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                   screen->frame.data() + size_t(y) * PLATFORM_FRAME_WIDTH,
                   PLATFORM_FRAME_WIDTH * sizeof(uint32_t));
    }
    screen->frameSurface->UnlockRect();
    IDirect3DDevice9* device = screen->device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    IDirect3DSurface9* backBuffer = nullptr;
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) != D3D_OK) {
        return false;
    }
    RECT source{};
    RECT target{};
    bool drawn = true;
    if (ClipPlacement(screen->place, screen->outputWidth, screen->outputHeight, &source, &target)) {
        drawn = device->StretchRect(screen->frameSurface, &source, backBuffer, &target,
                                    D3DTEXF_POINT) == D3D_OK;
    }
    backBuffer->Release();
    return drawn;
}

void PaintGdi(PlatformScreen* screen, HDC dc) {
    const RECT output{0, 0, screen->outputWidth, screen->outputHeight};
    const ScreenPlacement& place = screen->place;
    if (screen->frame.empty()) {
        FillRect(dc, &output, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    // Black around the frame, never over it: no flicker between the two.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
    FillRect(dc, &output, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc, saved);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = PLATFORM_FRAME_WIDTH;
    info.bmiHeader.biHeight = -PLATFORM_FRAME_HEIGHT;  // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);  // nearest pixel, no blending
    StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, PLATFORM_FRAME_WIDTH,
                  PLATFORM_FRAME_HEIGHT, screen->frame.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

PlatformScreen* CreateScreen(PlatformWindow* window, std::string* error) {
    if (window == nullptr) {
        if (error != nullptr) {
            *error = "no window";
        }
        return nullptr;
    }
    auto* screen = new PlatformScreen{};
    screen->window = window;
    std::string reason;
    if (GdiAskedFor() || !StartDirect3D(screen, &reason)) {
        StartGdi(screen);
    }
    SetWindowScreen(screen);
    return screen;
}

void DestroyScreen(PlatformScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (WindowScreen() == screen) {
        SetWindowScreen(nullptr);
    }
    Release(screen->frameSurface);
    // The device before the Direct3D object.
    Release(screen->device);
    Release(screen->direct3D);
    delete screen;
}

bool ScreenPacedByVsync(const PlatformScreen* screen) {
    // A lost device presents nothing, so it waits for nothing either.
    return screen != nullptr && screen->pacedByVsync && !screen->deviceLost;
}

void StopRelyingOnVsync(PlatformScreen* screen) {
    if (screen != nullptr) {
        screen->pacedByVsync = false;
    }
}

std::string ScreenRendererName(const PlatformScreen* screen) {
    if (screen == nullptr) {
        return "none";
    }
    if (screen->presenter == Presenter::GDI) {
        return "GDI";
    }
    return screen->exclusive ? "Direct3D 9, full screen" : "Direct3D 9, windowed";
}

bool DrawBackBuffer(PlatformScreen* screen, const uint32_t* backBuffer) {
    if (screen == nullptr || backBuffer == nullptr) {
        return false;
    }
    screen->frame.assign(backBuffer,
                         backBuffer + size_t(PLATFORM_FRAME_WIDTH) * PLATFORM_FRAME_HEIGHT);
    FollowWindowSize(screen);
    screen->place = PlaceBackBuffer(screen->outputWidth, screen->outputHeight);
    if (screen->presenter == Presenter::DIRECT3D9) {
        return DrawDirect3D(screen);
    }
    return true;
}

void PresentScreen(PlatformScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (screen->presenter == Presenter::GDI) {
        HDC dc = GetDC(screen->window->window);
        if (dc != nullptr) {
            PaintGdi(screen, dc);
            ReleaseDC(screen->window->window, dc);
        }
        return;
    }
    if (screen->deviceLost) {
        return;
    }
    const HRESULT result = screen->device->Present(nullptr, nullptr, nullptr, nullptr);
    if (result == D3DERR_DEVICELOST) {
        // Another program took the display, or the user switched away from
        // full screen: DrawBackBuffer resets the device once it can be.
        screen->deviceLost = true;
    }
}

void RepaintScreen(PlatformScreen* screen) {
    if (screen->presenter == Presenter::GDI) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(screen->window->window, &paint);
        if (dc != nullptr) {
            PaintGdi(screen, dc);
        }
        EndPaint(screen->window->window, &paint);
    }
    // Direct3D shows the next frame within a frame's time anyway.
}

bool RecoverScreen(PlatformScreen* screen, bool /*deviceReset*/, std::string* error) {
    if (screen == nullptr || screen->presenter != Presenter::DIRECT3D9) {
        return true;
    }
    const HRESULT state = screen->device->TestCooperativeLevel();
    if (state == D3DERR_DEVICELOST) {
        screen->deviceLost = true;  // not yet: the display is still taken
        if (error != nullptr) {
            *error = "the Direct3D device is still lost";
        }
        return false;
    }
    // Everything in the default pool goes before a reset.
    Release(screen->frameSurface);
    D3DPRESENT_PARAMETERS params = PresentParameters(screen, refreshRate);
    const HRESULT result = screen->device->Reset(&params);
    if (result != D3D_OK || !MakeFrameSurface(screen)) {
        screen->deviceLost = true;
        if (error != nullptr) {
            *error = "the Direct3D device could not be reset (" + HresultText(result) + ")";
        }
        return false;
    }
    screen->deviceLost = false;
    return true;
}

bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height) {
    if (screen == nullptr || pixels == nullptr || screen->frame.empty()) {
        return false;
    }
    *width = screen->outputWidth;
    *height = screen->outputHeight;
    if (screen->presenter == Presenter::DIRECT3D9) {
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* copy = nullptr;
        bool read = false;
        if (screen->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) == D3D_OK &&
            screen->device->CreateOffscreenPlainSurface(UINT(*width), UINT(*height),
                                                        D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                        nullptr) == D3D_OK &&
            screen->device->GetRenderTargetData(backBuffer, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                pixels->resize(size_t(*width) * size_t(*height));
                for (int32_t y = 0; y < *height; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
                    for (int32_t x = 0; x < *width; ++x) {
                        (*pixels)[size_t(y) * *width + x] = row[x] | BLACK;
                    }
                }
                copy->UnlockRect();
                read = true;
            }
        }
        Release(copy);
        Release(backBuffer);
        return read;
    }
    // GDI: what the window's device context holds.
    HWND window = screen->window->window;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool read = false;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        PaintGdi(screen, memory);
        GdiFlush();
        pixels->resize(size_t(*width) * size_t(*height));
        const auto* source = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < pixels->size(); ++i) {
            (*pixels)[i] = source[i] | BLACK;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        read = true;
    }
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return read;
}
