/*
 * Turns an output size into one of the lab's canvas layouts. ChooseLabLayout tries the kinds in
 * enum order, gets the rectangles of each from LabLayoutOf and scores it with LabStageRows, the
 * stage's height in output rows. No state is kept: the same output size gives the same layout.
 */
#include "programs/lab/layout.h"

#include "platform/common/placement.h"

LabLayout LabLayoutOf(int32_t kind) {
    LabLayout layout;
    layout.kind = kind;
    switch (kind) {
        case LAB_LAYOUT_COLUMN:
            layout.width = LAB_STAGE_WIDTH + LAB_NARROW_PANEL_WIDTH + LAB_LEGEND_WIDTH;
            layout.panel = {LAB_STAGE_WIDTH, 0, LAB_NARROW_PANEL_WIDTH, LAB_CANVAS_HEIGHT};
            layout.legends = {LAB_STAGE_WIDTH + LAB_NARROW_PANEL_WIDTH, 0, LAB_LEGEND_WIDTH,
                              LAB_CANVAS_HEIGHT};
            layout.messageWidth = LAB_NARROW_PANEL_WIDTH + LAB_LEGEND_WIDTH;
            break;
        case LAB_LAYOUT_NARROW:
            layout.width = LAB_STAGE_WIDTH + LAB_NARROW_PANEL_WIDTH;
            layout.panel = {LAB_STAGE_WIDTH, 0, LAB_NARROW_PANEL_WIDTH, LAB_CANVAS_HEIGHT};
            layout.legends = {};
            layout.compact = true;
            layout.messageWidth = LAB_NARROW_PANEL_WIDTH;
            break;
        case LAB_LAYOUT_BELOW:
            layout.width = LAB_STAGE_WIDTH;
            layout.height = 2 * LAB_CANVAS_HEIGHT;
            layout.panel = {0, LAB_CANVAS_HEIGHT, LAB_PANEL_WIDTH, LAB_CANVAS_HEIGHT};
            layout.legends = {LAB_PANEL_WIDTH, LAB_CANVAS_HEIGHT, LAB_STAGE_WIDTH - LAB_PANEL_WIDTH,
                              LAB_CANVAS_HEIGHT};
            break;
        default:
            // An unknown kind loses the number stored above as well, so the result reads as a
            // plain wide layout.
            layout = LabLayout{};
            break;
    }
    return layout;
}

double LabStageRows(const LabLayout& layout, int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return 0.0;
    }
    const PixelRect placed =
        PlacePicture(outputWidth, outputHeight, layout.width, layout.height,
                     PixelRect{0, 0, layout.width, layout.height}, PICTURE_SCALE_SHARP);
    // The placed height covers the whole canvas, so the stage's share is taken from it: on
    // 1280x720 the wide canvas is 720 rows high and the stage 720 * 448 / 480 = 672, above the 648
    // that 0.9 asks for.
    return double(placed.height) * LAB_STAGE_HEIGHT / layout.height;
}

LabLayout ChooseLabLayout(int32_t outputWidth, int32_t outputHeight) {
    LabLayout best;
    double bestRows = -1.0;
    // From the widest panels to the narrowest.
    for (int32_t kind = LAB_LAYOUT_WIDE; kind < LAB_LAYOUT_COUNT; ++kind) {
        const LabLayout layout = LabLayoutOf(kind);
        const double rows = LabStageRows(layout, outputWidth, outputHeight);
        if (outputHeight > 0 && rows >= LAB_STAGE_LEAST_SHARE * outputHeight) {
            return layout;
        }
        // Strictly greater, so a tie keeps the earlier, wider layout. The layout below is reached
        // only here: its stage is 448 of 960 canvas rows, under half the output.
        if (rows > bestRows) {
            best = layout;
            bestRows = rows;
        }
    }
    return best;
}
