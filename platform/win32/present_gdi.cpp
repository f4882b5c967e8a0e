// GDI: the last picture kept and painted into the window by StretchDIBits,
// nearest pixel, at every present and on every WM_PAINT; never exclusive
// full screen, never paced by the display.
#include "platform/win32/present_gdi.h"

#include <vector>

#include "platform/platform.h"
#include "platform/win32/screen.h"

namespace {

// Shared by the present, WM_PAINT and read-back paths, which differ only in the dc they pass. It
// goes by the recorded output size, not the live client area, and paints all black until a picture
// exists.
void PaintGdi(PlatformScreen* screen, HDC dc) {
    const RECT output{0, 0, screen->outputWidth, screen->outputHeight};
    const PixelRect& place = screen->drawnPlace;
    if (screen->pixels.empty() || screen->drawnPixels == nullptr) {
        FillRect(dc, &output, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    // Black around the picture, never over it: no flicker between the two.
    const int saved = SaveDC(dc);
    // With a 1920 by 1080 output and a picture placed at x 240, 1440 wide, the picture ends at
    // 1680, so the fill reaches only two bars 240 pixels wide.
    ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
    FillRect(dc, &output, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The exclusion has to go before the picture is painted, or it would clip the picture itself
    // away.
    RestoreDC(dc, saved);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = screen->drawnWidth;
    info.bmiHeader.biHeight = -screen->drawnHeight;  // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);  // nearest pixel, no blending
    StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, screen->drawnWidth,
                  screen->drawnHeight, screen->drawnPixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

void StartGdi(PlatformScreen* screen) {
    screen->presenter = Presenter::GDI;
    screen->exclusive = false;
    screen->pacedByVsync = false;
    if (!screen->window->lab) {
        CoverRect(screen->window->window, PrimaryMonitorRect());
    }
    // Measured after CoverRect, so the output is the size the window has just been given; the
    // lab's window keeps its own.
    ClientSize(screen->window->window, &screen->outputWidth, &screen->outputHeight);
}

void PresentGdi(PlatformScreen* screen) {
    HDC dc = GetDC(screen->window->window);
    if (dc != nullptr) {
        PaintGdi(screen, dc);
        ReleaseDC(screen->window->window, dc);
    }
}

// BeginPaint validates the update region and limits painting to it. EndPaint is called even
// without a dc, to pair with BeginPaint.
void RepaintGdi(PlatformScreen* screen) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(screen->window->window, &paint);
    if (dc != nullptr) {
        PaintGdi(screen, dc);
    }
    EndPaint(screen->window->window, &paint);
}

// Paints the picture again off screen instead of reading the window, so windows lying over it
// cannot show up in the result. The caller sizes pixels to the output: the loop runs to
// pixels->size() with no other bound.
bool ReadGdi(PlatformScreen* screen, std::vector<uint32_t>* pixels) {
    HDC dc = GetDC(screen->window->window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = screen->outputWidth;
    info.bmiHeader.biHeight = -screen->outputHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool read = false;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        PaintGdi(screen, memory);
        // GDI may batch its drawing, so it must be flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        const auto* source = static_cast<const uint32_t*>(bits);
        // Rows of 32-bit pixels have no padding, so one index serves both buffers. BI_RGB leaves
        // the top byte unused: 0x00123456 becomes 0xFF123456.
        for (size_t i = 0; i < pixels->size(); ++i) {
            (*pixels)[i] = source[i] | BLACK;
        }
        // A bitmap still selected into a dc cannot be deleted, so the old one goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        read = true;
    }
    DeleteDC(memory);
    ReleaseDC(screen->window->window, dc);
    return read;
}
