/*
 * Works out two placements of the canvas, at a whole scale and at the sharp one, and keeps the
 * whole one unless it leaves too much of the output empty. LabViewLine words the result for the
 * panel.
 */
#include "programs/lab/view.h"

#include <cstdio>

#include "platform/common/placement.h"

LabView ChooseLabView(int32_t outputWidth, int32_t outputHeight, int32_t canvasWidth,
                      int32_t canvasHeight) {
    LabView view;
    // The view returned here keeps scale 0, which LabViewLine turns into an empty text.
    if (outputWidth <= 0 || outputHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) {
        return view;
    }
    const PixelRect shown{0, 0, canvasWidth, canvasHeight};
    const PixelRect whole = PlacePicture(outputWidth, outputHeight, canvasWidth, canvasHeight,
                                         shown, PICTURE_SCALE_WHOLE);
    const PixelRect fill = PlacePicture(outputWidth, outputHeight, canvasWidth, canvasHeight, shown,
                                        PICTURE_SCALE_SHARP);
    // Below 1 a whole scale does not exist; nearest sampling would drop rows.
    const bool wholeFits = whole.width >= canvasWidth &&
                           float(whole.height) >= LAB_WHOLE_SCALE_LEAST_FILL * float(fill.height);
    // A canvas 100 high with a sharp fit of 215 stays at 200, as 0.9 x 215 is 193.5; with a fit of
    // 230 it would need 207 and goes sharp.
    view.scaling = wholeFits ? PICTURE_SCALE_WHOLE : PICTURE_SCALE_SHARP;
    view.placed = wholeFits ? whole : fill;
    view.scale = float(view.placed.height) / float(canvasHeight);
    return view;
}

std::string LabViewLine(const LabView& view) {
    if (view.scale <= 0.0f) {
        return "";
    }
    char line[32];
    if (view.scaling == PICTURE_SCALE_WHOLE) {
        std::snprintf(line, sizeof line, "%dx, exact", int(view.scale + 0.5f));
    } else {
        std::snprintf(line, sizeof line, "%.2fx, sharp", double(view.scale));
    }
    return line;
}
