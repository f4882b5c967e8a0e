// The movement lab: the game's frames with time controls (pause, step,
// rewind, speed, reset), record and replay in the trace tool's script
// format, and drawings over the frame. It runs on the platform contract, so
// the tests drive it on the null backend exactly as the window does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/seams.h"
#include "lib/keys/key_script.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_search.h"
#include "programs/lab/canvas.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab_graph.h"
#include "programs/lab/lab_tuning.h"
#include "programs/lab/layout.h"
#include "programs/lab/takes.h"
#include "programs/lab/timeline.h"
#include "programs/lab/view.h"

struct PlatformWindow;

constexpr int32_t LAB_TRAIL_LENGTH = 120;

// The most frames the lab keeps: some 80 MB of records and keys, over four
// hours of play. A longer script is replayed up to here.
constexpr int64_t LAB_MAX_FRAMES = 1000000;

// The speeds, as frames a tick: 1/8 to 8 (LabControl's keys 4 to 1, then 5
// to 7).
constexpr int32_t LAB_SLOWEST = -3;  // a frame every 1 << 3 ticks
constexpr int32_t LAB_FASTEST = 3;   // 1 << 3 frames a tick

// '.' and ',' held: after this many ticks they repeat, a step each tick
// that plays at the chosen speed.
constexpr int64_t LAB_STEP_REPEAT_DELAY = 20;

// While the takes change, the unsaved ones are written to the recovery file
// at most this many ticks apart (3 s at 60 Hz): a lab that is killed loses
// no more.
constexpr int64_t LAB_AUTOSAVE_TICKS = 180;

// The longest frame number that can be typed (G).
constexpr size_t LAB_FRAME_ENTRY_DIGITS = 7;

// What is drawn over the frame; every drawing starts off. Each flag is a
// row's of LAB_DRAWINGS (programs/lab/drawings.h), which gives its key.
struct LabDrawings {
    bool help = false;    // F1: the controls
    bool probes = false;  // F2: the hit box and the probes of this frame
    bool trail = false;   // F3: the last LAB_TRAIL_LENGTH positions
    bool reach = false;   // F4: the reach of a jump from this frame
    bool grid = false;    // F5: the tile grid and codes
    bool map = false;     // F6: the fewest frames to stand on each tile, from the frame shown then
    // F7: the game's own overlay left out of the stage area, so the stage
    // under it shows; the stage area is then no longer the game's frame.
    bool hideOverlay = false;
    bool graph = false;   // F8: the graph of the motion of the shown take, over the panel
    bool editor = false;  // E: the grid of the shown take's keys by frame, to edit them
    // F10: what the last change of tuning moved, in the legends; switched
    // on by each change, so that what it moved is seen.
    bool moved = false;
};

// P and the arrows pick a tile; Return finds the fastest route from the
// shown frame to standing on it (kestrel-route's search), with every key
// change's window at least K frames and through the waypoints in turn, and
// plays it as a new take branching at the shown frame (StartTakeFrom).
struct LabRoute {
    bool choosing = false;  // the target is shown and the arrows move it
    int32_t column = 0, row = 0;
    int32_t window = 1;  // K (LAB_ROUTE_MOST_WINDOW at most)
    struct Tile {
        int32_t column = 0, row = 0;
        bool operator==(const Tile&) const = default;
    };
    std::vector<Tile> via;  // the waypoints, stood on in turn before the target
    // The last curve (lab_route.cpp): its lines for the panel, and the
    // target, frame and take it is of.
    std::vector<std::string> curve;
    Tile curveTarget;
    int64_t curveFrame = -1;
    int32_t curveTake = 0;
    // The search of the map drawing (F6), its levels dropped: the tiles,
    // the counts. mapFrame: the frame it was searched from; -1 for none.
    RouteSearchResult map;
    int64_t mapFrame = -1;
    int32_t maxFrames = -1;  // how deep the searches go; -1: all the way
    // The search under way on a thread of its own, if one is (lab_route.cpp);
    // the frames go on meanwhile. Dropping it cancels and waits for it.
    std::shared_ptr<struct LabRouteJob> job;
};

struct Lab {
    LabTimeline timeline;  // the shown take
    LabTakes takes;        // every take, the shown one included
    // The frames kept in the shown take after the shown one replay its keys;
    // false after Tab: the keys held play, and the first frame played with
    // other keys than the take's starts a new take there. Past the take's
    // last frame the keys held play either way.
    bool replaying = true;
    bool livePastEnd = false;          // played on past the end of a replay
    bool waitsForFirstKey = false;     // opened with no script (LabWaitsForKey)
    bool looking = false;              // the last move was a look back or a replayed frame
    KeyReader live;                    // the keys of frames that are not replayed
    SoundSeam sound;                   // plays the landing sound
    PlatformWindow* window = nullptr;  // for F11; may be null

    int64_t maxFrames = LAB_MAX_FRAMES;  // play pauses at this frame
    bool paused = false;
    // Frames a tick as a power of two: from LAB_SLOWEST (1/8) to
    // LAB_FASTEST (8); 0 is the game's speed.
    int32_t speed = 0;
    int64_t ticks = 0;
    bool rewinding = false;  // Backspace held
    int32_t stepHeld = 0;    // 1 while '.' is held, -1 while ',' is
    int64_t stepHeldTicks = 0;
    bool showTakes = false;      // T: the takes panel
    bool enteringFrame = false;  // G: a frame number is being typed
    std::string frameEntry;      // its digits so far
    bool dragging = false;       // the pointer was pressed on the timeline
    bool muted = false;          // M
    bool audioPaused = false;    // what AudioSetPaused was last told
    LabDrawings drawings;
    // The rows of LAB_DRAWINGS by when they were last switched on, the
    // latest first: the legends go in this order, so that the key of one
    // left out for want of room, pressed twice, shows it.
    std::vector<int32_t> switchedOn;
    // The panel's lines as the last composed canvas drew them.
    struct PanelLine {
        std::string text;
        PixelRect box;
    };
    std::vector<PanelLine> panelLines;
    // What the last composed canvas showed of the legends: where each was
    // drawn (its row of LAB_DRAWINGS), their lines of text, and the keys of
    // those left out.
    struct LegendSpot {
        int32_t row;
        PixelRect box;
    };
    std::vector<LegendSpot> legendSpots;
    std::vector<PanelLine> legendLines;
    // The labels the drawings over the stage placed in the last frame.
    PathLabels stageLabels;
    std::string legendsLeftOut;
    LabRoute route;

    std::string savePath;  // F9 writes here; empty: the next free lab-NNN.keys
    std::string message;   // one line for the panel (the last save, say)
    // A message about something that may end: while the message is still
    // this text, it stays as long as lasts says so, and is cleared after.
    std::string endingMessage;
    std::function<bool(const Lab&)> lasts;

    // The unsaved takes are written here (programs/lab/recovery.h) every few seconds
    // while they change and when the lab ends; empty: nowhere.
    std::string recoveryPath;
    int64_t recoveredChanges = 0;                // takes.changes when it was last written
    int64_t recoveryTick = -LAB_AUTOSAVE_TICKS;  // the tick it was last written
    bool recoveryWritten = false;                // this run wrote it
    bool recoveryFailing = false;  // the last write failed (said once, not every time)

    Display display;
    Canvas canvas;
    // How the canvas is laid out and how it lands on the window's output,
    // both chosen for its size before each frame is composed (programs/lab/layout.h,
    // programs/lab/view.h); the canvas is composed in this layout, and the pointer's
    // canvas pixels are of it. The view's scale is 0 while unknown.
    LabLayout layout;
    LabView view;

    // The reach drawn last (empty before the first) and the record it is
    // of: a paused frame keeps it, a new record computes it again (the
    // costliest drawing; see kestrel-lab-bench).
    std::vector<ReachPath> reach;
    Player reachStart;

    LabGraph graph;  // the graph of the motion drawn last (F8)

    LabTuning tuning;  // --tuning: the file followed and what its last change moved
    LabEditor editor;  // the grid's cursor, selection, undo and redo

    // The script the lab was started with, followed: a change of its text
    // is read as a new take (CheckLabScript, programs/lab/editor.h).
    std::string scriptPath;
    std::string scriptText;
    bool scriptRead = false;
};

// The lab at frame 0 of take 1: the script's frames (up to lab.maxFrames),
// to be replayed, or none.
void StartLab(Lab& lab, const KeyScript& script);

// Shows frame of the shown take and pauses there; past its end plays on at
// once and without sound, with no key held (the keyboard is not read).
// False when frame is negative or past lab.maxFrames (it then pauses at
// lab.maxFrames), or when a stop signal came meanwhile: it is answered
// within a few thousand frames, well under 0.1 s.
bool PauseAt(Lab& lab, int64_t frame);

// Looking back and forth: shows frame of the shown take (clamped to its
// frames), replaying from there; nothing of any take changes. False when
// the frame was past the take's end (its last frame is shown).
bool SeekFrame(Lab& lab, int64_t frame);

// The lab's controls, one per key of its help (F1).
enum LabControlKey : int32_t {
    CONTROL_NONE = 0,
    CONTROL_SPACE,
    CONTROL_PERIOD,
    CONTROL_COMMA,
    CONTROL_BACKSPACE,
    CONTROL_TAB,
    CONTROL_0,  // CONTROL_0 + d: the digit d
    CONTROL_1,
    CONTROL_2,
    CONTROL_3,
    CONTROL_4,
    CONTROL_5,
    CONTROL_6,
    CONTROL_7,
    CONTROL_8,
    CONTROL_9,
    CONTROL_R,
    CONTROL_T,
    CONTROL_G,
    CONTROL_RETURN,
    CONTROL_HOME,
    CONTROL_END,
    CONTROL_PAGE_UP,
    CONTROL_PAGE_DOWN,
    CONTROL_M,
    CONTROL_W,
    CONTROL_F9,
    CONTROL_F11,
    CONTROL_P,
    CONTROL_ARROW_LEFT,  // the arrows are controls only while a route's target is picked
    CONTROL_ARROW_RIGHT,
    CONTROL_ARROW_UP,
    CONTROL_ARROW_DOWN,
    // The route's, while its target is picked (programs/lab/lab_route.h).
    CONTROL_U,
    CONTROL_A,
    CONTROL_D,
    CONTROL_Q,
    // The editor's, while its grid is on (programs/lab/editor.h).
    CONTROL_S,
    CONTROL_C,
    CONTROL_B,
    CONTROL_V,
    CONTROL_Z,
    CONTROL_Y,
    CONTROL_N,
    CONTROL_DELETE,
    CONTROL_INSERT,
    CONTROL_LEFT_BRACKET,
    CONTROL_RIGHT_BRACKET,
    CONTROL_MINUS,
    CONTROL_EQUALS,
    // The drawings' keys: CONTROL_DRAWING + i is LAB_DRAWINGS[i]'s
    // (programs/lab/drawings.h). Last, as they run on past it.
    CONTROL_DRAWING,
};
// The drawings' controls by their keys, as the table has them.
constexpr int32_t CONTROL_F1 = CONTROL_DRAWING;
constexpr int32_t CONTROL_F2 = CONTROL_DRAWING + 1;
constexpr int32_t CONTROL_F3 = CONTROL_DRAWING + 2;
constexpr int32_t CONTROL_F4 = CONTROL_DRAWING + 3;
constexpr int32_t CONTROL_F5 = CONTROL_DRAWING + 4;
constexpr int32_t CONTROL_F6 = CONTROL_DRAWING + 5;
constexpr int32_t CONTROL_F7 = CONTROL_DRAWING + 6;
constexpr int32_t CONTROL_F8 = CONTROL_DRAWING + 7;
constexpr int32_t CONTROL_F10 = CONTROL_DRAWING + 9;

// The control of a key the window reports (its code, platform/platform.h);
// CONTROL_NONE for a key that is no control.
int32_t LabControlOfKey(int32_t keyCode);

// A control key pressed (down) or released.
void LabControl(Lab& lab, int32_t controlKey, bool down);

// The drawing of LAB_DRAWINGS[row] goes first among the legends while it
// is on (called after its flag changed).
void NoteSwitchedOn(Lab& lab, int32_t row);

// A key the window reports: typed into a marker's note while one is typed
// (N), else its control's.
void LabKey(Lab& lab, int32_t keyCode, bool down);

// Says message on the panel for as long as lasts holds (checked every tick).
void SayWhile(Lab& lab, const std::string& message, std::function<bool(const Lab&)> lasts);

// True while the lab, opened with no script, has played no frame and no
// game key is held: play waits, so that its first take begins at the first
// key pressed, not with the idle frames before it (the drawings' and the
// time controls' keys are no game keys). A step ('.') or --pause-at still
// plays a frame with no key.
bool LabWaitsForKey(const Lab& lab);

// One tick of the display: plays, rewinds or waits by the time controls.
void LabTick(Lab& lab);

// The window's output is outputWidth by outputHeight pixels: the layout of
// the canvas and its view on the output chosen for it (ChooseLabLayout,
// ChooseLabView). An output of no size (not known) keeps the layout and
// leaves the view unknown.
void FitLabToOutput(Lab& lab, int32_t outputWidth, int32_t outputHeight);

// Composes the canvas for the shown frame (textures and the sprite batch
// must be loaded) and returns it.
const Canvas& ComposeLab(Lab& lab);

// The pointer pressed, dragged or released (POINTER_PRESS and so on,
// platform/platform.h) at canvas pixel (x, y): a press on the timeline
// seeks there, and so does dragging from it; a press on a take's line in
// the takes panel shows that take.
void LabPointer(Lab& lab, int32_t x, int32_t y, int32_t phase);

// Writes the keys of every frame of the shown take as a script to
// lab.savePath (or the next free lab-NNN.keys); the message says where, or
// why not. True when written.
bool SaveLabScript(Lab& lab);

// The script F9 writes: the shown take's keys, its name and markers as
// comment lines.
std::string LabScriptText(const Lab& lab);
