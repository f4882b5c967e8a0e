// Which way the Windows backend shows its pictures: through Direct3D 9,
// where a GPU draws for it, or by GDI into the window's own pixels, where
// Direct3D 9 cannot be had or KESTREL_PRESENT asks for it. The same values
// as on the SDL backend, meaning the same there and here.
#include "platform/win32/present_way.h"

#include <string>
#include <vector>

#include "platform/win32/present_d3d9.h"
#include "platform/win32/present_gdi.h"
#include "platform/win32/text.h"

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

std::vector<Presenter> PresentersFor(PresentWay way) {
    switch (way) {
        case PresentWay::Renderer:
            return {Presenter::DIRECT3D9};
        case PresentWay::Surface:
            return {Presenter::GDI};
        case PresentWay::Automatic:
            break;
    }
    return {Presenter::DIRECT3D9, Presenter::GDI};
}

bool ChoosePresenter(PlatformScreen* screen, PresentWay way, int32_t pictureWidth,
                     int32_t pictureHeight, std::string* error) {
    std::string reason;
    for (Presenter presenter : PresentersFor(way)) {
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
