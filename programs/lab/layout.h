// How the lab's canvas is laid out for the window's output. The stage area
// (the game's visible 512 by 448) is always at the canvas's top left and
// the timeline's strip under it; the panel (time, keys, record, drawings,
// message) and the legends' column go beside them where the output is wide
// enough, in narrower columns where it is not, and under them where it is
// tall and narrow. The layout is chosen so that the stage fills at least
// LAB_STAGE_LEAST_SHARE of the output's height where one of the layouts
// beside it can, else as much as any layout lets it.
#pragma once

#include <cstdint>

#include "game/frame/frame_sequence.h"
#include "platform/platform.h"

constexpr int32_t LAB_STAGE_LEFT = VISIBLE_LEFT;  // where the stage area starts in the game's frame
constexpr int32_t LAB_STAGE_TOP = VISIBLE_TOP;
constexpr int32_t LAB_STAGE_WIDTH = VISIBLE_WIDTH;
constexpr int32_t LAB_STAGE_HEIGHT = VISIBLE_HEIGHT;
// The timeline of the takes, under the stage area (programs/lab/timeline_bar.h).
constexpr int32_t LAB_TIMELINE_HEIGHT = 32;

// The wide layout, the one the window opens with: the panel and the
// legends' column right of the stage. 848 by 480 is a little narrower than
// 16:9, so on the common full screens (1280x720 to 1920x1080) the height
// decides the scale and the stage fills 448/480 of the screen's height.
constexpr int32_t LAB_PANEL_WIDTH = 216;
constexpr int32_t LAB_LEGEND_LEFT = LAB_STAGE_WIDTH + LAB_PANEL_WIDTH;
constexpr int32_t LAB_LEGEND_WIDTH = 120;
constexpr int32_t LAB_CANVAS_WIDTH = LAB_LEGEND_LEFT + LAB_LEGEND_WIDTH;
constexpr int32_t LAB_CANVAS_HEIGHT = LAB_STAGE_HEIGHT + LAB_TIMELINE_HEIGHT;

// The narrower panel of the column layouts: 16 characters a line.
constexpr int32_t LAB_NARROW_PANEL_WIDTH = 136;

enum LabLayoutKind : int32_t {
    // 848 by 480: the panel (216) and the legends (120) beside the stage.
    LAB_LAYOUT_WIDE = 0,
    // 768 by 480 (16:10): the narrow panel (136) and the legends (120).
    LAB_LAYOUT_COLUMN,
    // 648 by 480 (a little wider than 4:3): one column of 136, the panel
    // compact (the keys as text, the drawings on two lines) and the legends
    // in it under the record.
    LAB_LAYOUT_NARROW,
    // 512 by 960, for tall and narrow outputs: the panel (216) and the
    // legends (296) under the timeline.
    LAB_LAYOUT_BELOW,
    LAB_LAYOUT_COUNT
};

struct LabLayout {
    int32_t kind = LAB_LAYOUT_WIDE;
    int32_t width = LAB_CANVAS_WIDTH;  // the canvas
    int32_t height = LAB_CANVAS_HEIGHT;
    PixelRect panel{LAB_STAGE_WIDTH, 0, LAB_PANEL_WIDTH, LAB_CANVAS_HEIGHT};
    // Empty where the panel holds the legends (the narrow layout).
    PixelRect legends{LAB_LEGEND_LEFT, 0, LAB_LEGEND_WIDTH, LAB_CANVAS_HEIGHT};
    bool compact = false;  // the panel's compact form, the legends in it
    // The message's lines run this wide from the panel's left: across the
    // legends' column too where the panel is narrow and the column beside.
    int32_t messageWidth = LAB_PANEL_WIDTH;
};

// The stage keeps at least this part of the output's height in the widest
// layout that gives it that.
constexpr double LAB_STAGE_LEAST_SHARE = 0.9;

LabLayout LabLayoutOf(int32_t kind);

// The widest layout in which the stage, scaled as large as fits, fills at
// least LAB_STAGE_LEAST_SHARE of the output's height; where none does, the
// one in which it is highest (the wider of two alike). The wide layout for
// an output of no size.
LabLayout ChooseLabLayout(int32_t outputWidth, int32_t outputHeight);

// The stage's height on an output of this size with the layout's canvas
// as large as fits (sharp scaling), in output rows.
double LabStageRows(const LabLayout& layout, int32_t outputWidth, int32_t outputHeight);
