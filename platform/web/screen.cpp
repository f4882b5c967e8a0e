// The web backend's screen: each picture is placed and scaled by our own
// scaler into the part of the canvas it covers and put there pixel for
// pixel (at a whole scale only the part that changed since the last); the
// browser scales nothing (the canvas has the display's own pixels) and
// smooths nothing.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/common/placement.h"
#include "platform/common/scale_picture.h"
#include "platform/platform.h"
#include "platform/web/page.h"

namespace {

// clang-format off
EM_JS(void, ClearCanvas, (), {
    const canvas = Module["canvas"];
    const context = canvas.getContext("2d", {alpha: false});
    context.fillStyle = "#000";
    context.fillRect(0, 0, canvas.width, canvas.height);
});

EM_JS(void, PutPixels, (const void* pixels, int x, int y, int width, int height), {
    const context = Module["canvas"].getContext("2d", {alpha: false});
    // An ImageData cannot lie over a threaded program's shared memory: there
    // the pixels are copied out first.
    const size = width * height * 4;
    const bytes = HEAPU8.buffer instanceof ArrayBuffer
        ? new Uint8ClampedArray(HEAPU8.buffer, pixels, size)
        : new Uint8ClampedArray(HEAPU8.slice(pixels, pixels + size).buffer);
    context.putImageData(new ImageData(bytes, width, height), x, y);
});

EM_JS(int, ReadCanvas, (void* pixels, int width, int height), {
    const context = Module["canvas"].getContext("2d", {alpha: false});
    const data = context.getImageData(0, 0, width, height).data;
    HEAPU8.set(data, pixels);
    return 1;
});
// clang-format on

// ARGB (blue first in memory) to the canvas's RGBA, opaque.
uint32_t CanvasPixel(uint32_t argb) {
    return 0xFF000000u | (argb & 0x0000FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace

void CanvasSize(int32_t* width, int32_t* height) {
    int w = 0;
    int h = 0;
    emscripten_get_canvas_element_size(PAGE_CANVAS, &w, &h);
    *width = w;
    *height = h;
}

PlatformScreen* CreateScreen(PlatformWindow* window, int32_t, int32_t, std::string* error) {
    if (window == nullptr) {
        if (error != nullptr) {
            *error = "the screen needs a window, and there is none";
        }
        return nullptr;
    }
    return new PlatformScreen{};
}

void DestroyScreen(PlatformScreen* screen) {
    delete screen;
}

// The animation frames are the display's refreshes; the frame loop takes a
// step only at those that the refresh pacer allows.
bool ScreenPacedByVsync(const PlatformScreen*) {
    return true;
}

void StopRelyingOnVsync(PlatformScreen*) {}

bool ScreenOutputSize(PlatformScreen*, int32_t* width, int32_t* height) {
    CanvasSize(width, height);
    return *width > 0 && *height > 0;
}

std::string ScreenRendererName(const PlatformScreen*) {
    return "2d canvas";
}

bool DrawPicture(PlatformScreen* screen, const PlatformPicture& picture) {
    if (screen == nullptr || !PictureIsDrawable(picture)) {
        return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    CanvasSize(&width, &height);
    if (width <= 0 || height <= 0) {
        return false;
    }
    const PixelRect placed =
        PlacePicture(width, height, picture.width, picture.height, picture.shown, picture.scaling);
    const bool whole = width != screen->canvasWidth || height != screen->canvasHeight ||
                       !(placed == screen->placed);
    if (whole) {
        ClearCanvas();
        screen->canvasWidth = width;
        screen->canvasHeight = height;
    }
    screen->placed = placed;
    screen->pictureWidth = picture.width;
    screen->pictureHeight = picture.height;
    // Kept current on every draw, so that the next one knows what changed.
    const PixelRect changed =
        TakeChangedPart(&screen->shownPicture, picture.pixels, picture.width, picture.height);
    const int32_t scale = WholeScaleOf(placed, picture.width, picture.height);
    PixelRect part = ClipToTarget(placed, width, height);
    if (!whole && scale > 0) {
        // Outside the part that changed the canvas holds the last picture.
        part = ClipToTarget(PixelRect{placed.x + changed.x * scale, placed.y + changed.y * scale,
                                      changed.width * scale, changed.height * scale},
                            width, height);
    }
    if (part.width <= 0 || part.height <= 0) {
        return true;
    }
    screen->rgba.resize(size_t(part.width) * size_t(part.height));
    const PixelTarget target{screen->rgba.data(), part.width, part.height, part.width};
    const PixelRect local{placed.x - part.x, placed.y - part.y, placed.width, placed.height};
    ScalePicture(picture.pixels, picture.width, picture.height, local, target,
                 picture.scaling == PICTURE_SCALE_SHARP);
    std::transform(screen->rgba.begin(), screen->rgba.end(), screen->rgba.begin(), CanvasPixel);
    PutPixels(screen->rgba.data(), part.x, part.y, part.width, part.height);
    return true;
}

// The browser shows the canvas when the animation frame's callback returns.
void PresentScreen(PlatformScreen*) {}

bool RecoverScreen(PlatformScreen* screen, bool, std::string*) {
    return screen != nullptr;
}

bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height) {
    if (screen == nullptr) {
        return false;
    }
    CanvasSize(width, height);
    pixels->resize(size_t(*width) * size_t(*height));
    if (pixels->empty() || ReadCanvas(pixels->data(), *width, *height) == 0) {
        return false;
    }
    // RGBA back to ARGB: the same swap both ways.
    std::transform(pixels->begin(), pixels->end(), pixels->begin(), CanvasPixel);
    return true;
}
