// Which way the Windows backend shows its pictures: through Direct3D 9,
// where a GPU draws for it, or by GDI into the window's own pixels, where
// Direct3D 9 cannot be had, would draw on the processor anyway, or
// KESTREL_PRESENT asks for it. The same values
// as on the SDL backend, meaning the same there and here.
#include "platform/win32/present_way.h"

#include <string>
#include <vector>

#include "platform/common/software_rasteriser.h"
#include "platform/win32/present_d3d9.h"
#include "platform/win32/present_gdi.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"

bool PresentWayAsked(PresentWay* way, std::string* error) {
    // The Windows environment itself, not the C library's copy of it.
    const DWORD size = GetEnvironmentVariableW(L"KESTREL_PRESENT", nullptr, 0);
    std::wstring asked(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1 && GetEnvironmentVariableW(L"KESTREL_PRESENT", asked.data(), size) != size - 1) {
        asked.clear();  // changed between the two calls: as if unset
    }
    if (asked.empty()) {
        *way = PresentWay::Automatic;
    } else if (asked == L"renderer") {
        *way = PresentWay::Renderer;
    } else if (asked == L"surface") {
        *way = PresentWay::Surface;
    } else {
        if (error != nullptr) {
            *error = "KESTREL_PRESENT is \"" + NarrowText(asked) +
                     "\"; it may be \"renderer\", \"surface\" or unset";
        }
        return false;
    }
    return true;
}

std::vector<Presenter> PresentersFor(PresentWay way, bool direct3DInSoftware) {
    switch (way) {
        case PresentWay::Renderer:
            return {Presenter::DIRECT3D9};
        case PresentWay::Surface:
            return {Presenter::GDI};
        case PresentWay::Automatic:
            break;
    }
    if (direct3DInSoftware) {
        return {Presenter::GDI};
    }
    return {Presenter::DIRECT3D9, Presenter::GDI};
}

namespace {

constexpr UINT GL_RENDERER_NAME = 0x1F01;  // glGetString's GL_RENDERER

// OpenGL's renderer string, from a context on a window of its own (a
// window's pixel format is set once); "" where there is no OpenGL.
// opengl32.dll is loaded for the question only.
std::string OpenGlRenderer() {
    HMODULE gl = LoadLibraryW(L"opengl32.dll");
    if (gl == nullptr) {
        return "";
    }
    using CreateContext = HGLRC(WINAPI*)(HDC);
    using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
    using DeleteContext = BOOL(WINAPI*)(HGLRC);
    using GetString = const unsigned char*(WINAPI*)(UINT);
    auto symbol = [gl](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(gl, name));
    };
    auto createContext = reinterpret_cast<CreateContext>(symbol("wglCreateContext"));
    auto makeCurrent = reinterpret_cast<MakeCurrent>(symbol("wglMakeCurrent"));
    auto deleteContext = reinterpret_cast<DeleteContext>(symbol("wglDeleteContext"));
    auto getString = reinterpret_cast<GetString>(symbol("glGetString"));
    std::string renderer;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HDC dc = window != nullptr ? GetDC(window) : nullptr;
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    const int chosen = dc != nullptr ? ChoosePixelFormat(dc, &format) : 0;
    if (createContext != nullptr && makeCurrent != nullptr && deleteContext != nullptr &&
        getString != nullptr && chosen != 0 && SetPixelFormat(dc, chosen, &format)) {
        if (HGLRC context = createContext(dc)) {
            if (makeCurrent(dc, context)) {
                const unsigned char* name = getString(GL_RENDERER_NAME);
                renderer = name != nullptr ? reinterpret_cast<const char*>(name) : "";
                makeCurrent(nullptr, nullptr);
            }
            deleteContext(context);
        }
    }
    if (dc != nullptr) {
        ReleaseDC(window, dc);
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
    FreeLibrary(gl);
    return renderer;
}

}  // namespace

bool Direct3DDrawsInSoftware() {
    if (RunningUnderWine()) {
        return NamesSoftwareRasteriser(OpenGlRenderer().c_str());
    }
    return Direct3DAdapterIsSoftware();
}

bool ChoosePresenter(PlatformScreen* screen, PresentWay way, int32_t pictureWidth,
                     int32_t pictureHeight, std::string* error) {
    std::string reason;
    const bool inSoftware = way == PresentWay::Automatic && Direct3DDrawsInSoftware();
    for (Presenter presenter : PresentersFor(way, inSoftware)) {
        if (presenter == Presenter::GDI) {
            StartGdi(screen);
            return true;
        }
        if (StartDirect3D(screen, pictureWidth, pictureHeight, &reason)) {
            return true;
        }
    }
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}
