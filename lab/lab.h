// The movement lab: the game's frames with time controls (pause, step,
// rewind, speed, reset), record and replay in the trace tool's script
// format, and drawings over the frame. It runs on the platform contract, so
// the tests drive it on the null backend exactly as the window does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/reach.h"
#include "app/frame_sequence.h"
#include "gfx/display.h"
#include "key_script/key_script.h"
#include "lab/canvas.h"
#include "lab/timeline.h"
#include "player/seams.h"

struct PlatformWindow;

// The canvas: the visible 512 by 448 stage area of the game's frame at the
// left, the panels at the right.
constexpr int32_t LAB_STAGE_LEFT = VISIBLE_LEFT;  // where the stage area starts in the game's frame
constexpr int32_t LAB_STAGE_TOP = VISIBLE_TOP;
constexpr int32_t LAB_STAGE_WIDTH = VISIBLE_WIDTH;
constexpr int32_t LAB_STAGE_HEIGHT = VISIBLE_HEIGHT;
constexpr int32_t LAB_PANEL_WIDTH = 216;
constexpr int32_t LAB_CANVAS_WIDTH = LAB_STAGE_WIDTH + LAB_PANEL_WIDTH;
constexpr int32_t LAB_CANVAS_HEIGHT = LAB_STAGE_HEIGHT;

constexpr int32_t LAB_TRAIL_LENGTH = 120;

// The most frames the lab keeps: some 80 MB of records and keys, over four
// hours of play. A longer script is replayed up to here.
constexpr int64_t LAB_MAX_FRAMES = 1000000;

// What is drawn over the frame; every drawing starts off.
struct LabDrawings {
    bool help = false;    // F1: the controls
    bool probes = false;  // F2: the hit box and the probes of this frame
    bool trail = false;   // F3: the last LAB_TRAIL_LENGTH positions
    bool reach = false;   // F4: the reach of a jump from this frame
    bool grid = false;    // F5: the tile grid and codes
};

struct Lab {
    LabTimeline timeline;
    KeyScript script;                    // the script given on the command line, if any
    std::vector<int64_t> scriptRunEnds;  // the last frame of each of its runs
    bool replaying = false;              // frames up to script.frames take the script's keys
    KeyReader live;                      // the keys of frames that are not replayed
    SoundSeam sound;                     // plays the landing sound
    PlatformWindow* window = nullptr;    // for F11; may be null

    int64_t maxFrames = LAB_MAX_FRAMES;  // play pauses at this frame
    bool paused = false;
    int32_t speedShift = 0;  // a frame every 1 << speedShift ticks: 1, 1/2, 1/4, 1/8
    int64_t ticks = 0;
    bool rewinding = false;    // Backspace held
    bool muted = false;        // M
    bool audioPaused = false;  // what AudioSetPaused was last told
    LabDrawings drawings;

    std::string savePath;  // F9 writes here; empty: the next free lab-NNN.keys
    std::string message;   // one line for the panel (the last save, say)

    Display display;
    Canvas canvas;

    // The reach drawn last (empty before the first) and the record it is
    // of: a paused frame keeps it, a new record computes it again (the
    // costliest drawing; see kestrel-lab-bench).
    std::vector<ReachPath> reach;
    Player reachStart;
};

// The lab at frame 0, replaying script when it has frames.
void StartLab(Lab& lab, const KeyScript& script);

// Plays frames up to frame, at once and without sound, and pauses there:
// the script's keys, and past its end no key (the keyboard is not read).
// False when frame is negative or past lab.maxFrames (it then pauses at
// lab.maxFrames), or when a stop signal came meanwhile: it is answered
// within a few thousand frames, well under 0.1 s.
bool PauseAt(Lab& lab, int64_t frame);

// The lab's controls, one per key of its help (F1).
enum LabControlKey : int32_t {
    CONTROL_NONE = 0,
    CONTROL_SPACE,
    CONTROL_PERIOD,
    CONTROL_COMMA,
    CONTROL_BACKSPACE,
    CONTROL_TAB,
    CONTROL_1,
    CONTROL_2,
    CONTROL_3,
    CONTROL_4,
    CONTROL_R,
    CONTROL_M,
    CONTROL_F1,
    CONTROL_F2,
    CONTROL_F3,
    CONTROL_F4,
    CONTROL_F5,
    CONTROL_F9,
    CONTROL_F11,
};

// The control of a key the window reports (its code, platform/platform.h);
// CONTROL_NONE for a key that is no control.
int32_t LabControlOfKey(int32_t keyCode);

// A control key pressed (down) or released.
void LabControl(Lab& lab, int32_t controlKey, bool down);

// One tick of the display: plays, rewinds or waits by the time controls.
void LabTick(Lab& lab);

// Composes the canvas for the shown frame (textures and the sprite batch
// must be loaded) and returns it.
const Canvas& ComposeLab(Lab& lab);

// Writes the keys of every frame kept as a script to lab.savePath (or the
// next free lab-NNN.keys); the message says where, or why not. True when
// written.
bool SaveLabScript(Lab& lab);
