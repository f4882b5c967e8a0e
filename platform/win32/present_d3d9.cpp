// Direct3D 9, in exclusive full screen at the picture's size (the game's
// 640 by 480) where the display offers that mode, otherwise in the window
// made to cover the desktop. Each picture is copied into a surface and
// stretched onto the back buffer with point filtering; a sharp picture at
// no whole scale arrives already scaled to the output (picture.cpp).
#include "platform/win32/present_d3d9.h"

#include <string>
#include <vector>

#include "platform/common/software_rasteriser.h"
#include "platform/platform.h"
#include "platform/win32/screen.h"

// After the Windows headers (window.h).
#include <d3d9.h>

namespace {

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

// Loaded at run time, so that the program starts (on GDI) where it is
// missing.
IDirect3D9* CreateDirect3D() {
    HMODULE library = LoadLibraryW(L"d3d9.dll");
    if (library == nullptr) {
        return nullptr;
    }
    auto create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
}

// Microsoft's PCI vendor number: its adapters are the basic display driver
// and WARP, both drawing on the processor.
constexpr DWORD MICROSOFT_VENDOR = 0x1414;

// The refresh rate of the display's mode of width by height (60 Hz when it
// has one), or 0 when it has none.
UINT ModeRefresh(IDirect3D9* direct3D, int32_t width, int32_t height) {
    UINT found = 0;
    const UINT modes = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE mode{};
        if (direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode) != D3D_OK ||
            mode.Width != UINT(width) || mode.Height != UINT(height)) {
            continue;
        }
        if (mode.RefreshRate == 60 || found == 0) {
            found = mode.RefreshRate != 0 ? mode.RefreshRate : 60;
        }
    }
    return found;
}

D3DPRESENT_PARAMETERS PresentParameters(const PlatformScreen* screen) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = UINT(screen->outputWidth);
    params.BackBufferHeight = UINT(screen->outputHeight);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = screen->window->window;
    params.Windowed = screen->exclusive ? FALSE : TRUE;
    params.FullScreen_RefreshRateInHz = screen->exclusive ? screen->refreshRate : 0;
    params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return params;
}

bool MakePictureSurface(PlatformScreen* screen) {
    Release(screen->pictureSurface);
    if (screen->drawnWidth <= 0 || screen->drawnHeight <= 0) {
        return true;
    }
    if (screen->device->CreateOffscreenPlainSurface(
            UINT(screen->drawnWidth), UINT(screen->drawnHeight), D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
            &screen->pictureSurface, nullptr) != D3D_OK) {
        screen->pictureSurface = nullptr;
        return false;
    }
    screen->surfaceWidth = screen->drawnWidth;
    screen->surfaceHeight = screen->drawnHeight;
    return true;
}

// The part of the placed picture that falls on the output, and the part of
// the picture it shows.
bool ClipPlacement(const PlatformScreen* screen, RECT* source, RECT* target) {
    const PixelRect& place = screen->drawnPlace;
    if (place.width <= 0 || place.height <= 0) {
        return false;
    }
    target->left = place.x > 0 ? place.x : 0;
    target->top = place.y > 0 ? place.y : 0;
    target->right =
        place.x + place.width < screen->outputWidth ? place.x + place.width : screen->outputWidth;
    target->bottom = place.y + place.height < screen->outputHeight ? place.y + place.height
                                                                   : screen->outputHeight;
    if (target->right <= target->left || target->bottom <= target->top) {
        return false;
    }
    auto toPictureX = [&](LONG x) {
        return LONG(int64_t(x - place.x) * screen->drawnWidth / place.width);
    };
    auto toPictureY = [&](LONG y) {
        return LONG(int64_t(y - place.y) * screen->drawnHeight / place.height);
    };
    *source = RECT{toPictureX(target->left), toPictureY(target->top), toPictureX(target->right),
                   toPictureY(target->bottom)};
    return source->right > source->left && source->bottom > source->top;
}

}  // namespace

bool Direct3DAdapterIsSoftware() {
    IDirect3D9* direct3D = CreateDirect3D();
    if (direct3D == nullptr) {
        return false;
    }
    D3DADAPTER_IDENTIFIER9 adapter{};
    const bool known = direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter) == D3D_OK;
    Release(direct3D);
    return known &&
           (adapter.VendorId == MICROSOFT_VENDOR || NamesSoftwareRasteriser(adapter.Description));
}

bool StartDirect3D(PlatformScreen* screen, int32_t pictureWidth, int32_t pictureHeight,
                   std::string* reason) {
    screen->direct3D = CreateDirect3D();
    if (screen->direct3D == nullptr) {
        *reason = "Direct3D 9 is not available";
        return false;
    }
    HWND window = screen->window->window;
    // The game's window goes full screen at its picture's size where the
    // display offers it. Wine offers common modes, but on an X server that
    // cannot change its mode it only pretends to switch: there the mode is
    // taken only where the desktop already has it.
    screen->refreshRate = 0;
    if (!screen->window->lab) {
        screen->refreshRate = ModeRefresh(screen->direct3D, pictureWidth, pictureHeight);
        if (RunningUnderWine() && (GetSystemMetrics(SM_CXSCREEN) != pictureWidth ||
                                   GetSystemMetrics(SM_CYSCREEN) != pictureHeight)) {
            screen->refreshRate = 0;
        }
    }
    screen->exclusive = screen->refreshRate != 0;
    if (screen->exclusive) {
        screen->outputWidth = pictureWidth;
        screen->outputHeight = pictureHeight;
        CoverRect(window, RECT{0, 0, pictureWidth, pictureHeight});
    } else {
        if (!screen->window->lab) {
            CoverRect(window, PrimaryMonitorRect());
        }
        ClientSize(window, &screen->outputWidth, &screen->outputHeight);
    }
    HRESULT result = D3DERR_NOTAVAILABLE;
    for (DWORD processing :
         {DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING), DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING)}) {
        D3DPRESENT_PARAMETERS params = PresentParameters(screen);
        result = screen->direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                processing, &params, &screen->device);
        if (result == D3D_OK) {
            break;
        }
    }
    if (result != D3D_OK) {
        *reason = "no Direct3D 9 device (" + HresultText(result) + ")";
        Release(screen->direct3D);
        screen->exclusive = false;
        return false;
    }
    D3DCAPS9 caps{};
    screen->device->GetDeviceCaps(&caps);
    D3DDISPLAYMODE mode{};
    screen->direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    const UINT refresh = screen->exclusive ? screen->refreshRate : mode.RefreshRate;
    // Wine presents at once whatever the interval asks (175 to 219 frames a
    // second), so there the frame loop paces itself from the start.
    screen->pacedByVsync = (caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE) != 0 &&
                           (refresh == 60 || refresh == 59) && !RunningUnderWine();
    screen->presenter = Presenter::DIRECT3D9;
    return true;
}

void StopDirect3D(PlatformScreen* screen) {
    Release(screen->pictureSurface);
    // The device before the Direct3D object.
    Release(screen->device);
    Release(screen->direct3D);
}

bool DrawDirect3D(PlatformScreen* screen) {
    if (screen->deviceLost && !RecoverDirect3D(screen, nullptr)) {
        return false;
    }
    if ((screen->pictureSurface == nullptr || screen->surfaceWidth != screen->drawnWidth ||
         screen->surfaceHeight != screen->drawnHeight) &&
        !MakePictureSurface(screen)) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    if (screen->pictureSurface->LockRect(&locked, nullptr, D3DLOCK_DISCARD) != D3D_OK) {
        return false;
    }
    const size_t rowBytes = size_t(screen->drawnWidth) * sizeof(uint32_t);
    for (int32_t y = 0; y < screen->drawnHeight; ++y) {
        CopyMemory(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                   screen->drawnPixels + size_t(y) * size_t(screen->drawnWidth), rowBytes);
    }
    screen->pictureSurface->UnlockRect();
    IDirect3DDevice9* device = screen->device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    IDirect3DSurface9* backBuffer = nullptr;
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) != D3D_OK) {
        return false;
    }
    RECT source{};
    RECT target{};
    bool drawn = true;
    if (ClipPlacement(screen, &source, &target)) {
        drawn = device->StretchRect(screen->pictureSurface, &source, backBuffer, &target,
                                    D3DTEXF_POINT) == D3D_OK;
    }
    backBuffer->Release();
    return drawn;
}

void PresentDirect3D(PlatformScreen* screen) {
    if (screen->deviceLost) {
        return;
    }
    if (screen->device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) {
        // Another program took the display, or the user switched away from
        // full screen: the next picture resets the device once it can be.
        screen->deviceLost = true;
    }
}

bool RecoverDirect3D(PlatformScreen* screen, std::string* error) {
    if (screen->device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        screen->deviceLost = true;  // not yet: the display is still taken
        if (error != nullptr) {
            *error = "the Direct3D device is still lost";
        }
        return false;
    }
    // Everything in the default pool goes before a reset.
    Release(screen->pictureSurface);
    D3DPRESENT_PARAMETERS params = PresentParameters(screen);
    const HRESULT result = screen->device->Reset(&params);
    if (result != D3D_OK) {
        screen->deviceLost = true;
        if (error != nullptr) {
            *error = "the Direct3D device could not be reset (" + HresultText(result) + ")";
        }
        return false;
    }
    screen->deviceLost = false;
    return true;
}

bool ReadDirect3D(PlatformScreen* screen, std::vector<uint32_t>* pixels) {
    const int32_t width = screen->outputWidth;
    const int32_t height = screen->outputHeight;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    bool read = false;
    if (screen->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) == D3D_OK &&
        screen->device->CreateOffscreenPlainSurface(UINT(width), UINT(height), D3DFMT_X8R8G8B8,
                                                    D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
        screen->device->GetRenderTargetData(backBuffer, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int32_t y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
                for (int32_t x = 0; x < width; ++x) {
                    (*pixels)[size_t(y) * size_t(width) + size_t(x)] = row[x] | BLACK;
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
