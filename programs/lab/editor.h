// The input editor: the shown take's keys as five lanes (left, right, up,
// down, X) over a window of frames (E), edited by keys, by the pointer and
// by command lines. An edit never changes a take: the edited keys are a new
// take that branches from the old one where they first differ, as Tab makes
// one, so the take before the edit stays whole, in the recovery file too,
// and undo and redo only show the one or the other again. The new take is
// played from the record kept before the first frame edited; where its run
// meets the old one again (the same record with the same keys ahead) the
// rest is the old run's, not played again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "lib/keys/frame_keys.h"
#include "platform/platform.h"

struct Lab;
struct LabTake;

// The lanes, top down: each is a game action, held when either key of it is.
constexpr int32_t LAB_EDIT_LANES = 5;
struct LabEditLane {
    const char* name;  // as the commands name it: "left"
    uint32_t set;      // the bit an edit sets
    uint32_t all;      // every bit that holds it (the arrow and the letter)
};
extern const LabEditLane LAB_EDIT_LANE_TABLE[LAB_EDIT_LANES];

// The lane named name ("left" ... "x"), or -1.
int32_t LabEditLaneNamed(const std::string& name);

enum LabEditKind : int32_t {
    EDIT_SET = 0,  // the lane held over frames first to last
    EDIT_CLEAR,    // the lane let go over them
    EDIT_TOGGLE,   // frame first: the lane held if it was not, else let go
    EDIT_INSERT,   // count frames with no key before frame first
    EDIT_DELETE,   // count frames from frame first
    EDIT_PASTE,    // the frames given, inserted before frame first
};

struct LabEdit {
    int32_t kind = EDIT_SET;
    int32_t lane = 0;
    int64_t first = 1, last = 1;  // frames (frame f's keys are timeline.keys[f - 1])
    int64_t count = 0;
    std::vector<uint32_t> frames;  // EDIT_PASTE's
};

// What the last edit did to the run, for the panel and the ghost.
struct LabEditResult {
    int32_t before = 0, after = 0;  // the take edited and the take made
    int64_t firstEdited = 0;        // the first frame whose keys changed
    int64_t differs = -1;       // the first frame whose record differs from the old run's; -1: none
    int64_t meets = -1;         // where the runs meet again, in the new take's frames; -1: never
    int64_t played = 0;         // frames played again (the rest taken from the old run)
    std::vector<Player> ghost;  // the old run's records from ghostFirst on, a window of them
    int64_t ghostFirst = 0;
};

// An undo step: the take shown before the edit and the one made by it.
struct LabEditStep {
    int32_t before = 0, after = 0;
    int64_t frame = 0;  // the frame shown before
};

// Where the grid is and what it shows, as it was last drawn.
constexpr int32_t LAB_GRID_LABELS = 44;   // the lanes' names at the left
constexpr int32_t LAB_GRID_NUMBERS = 12;  // the frame numbers' row
constexpr int32_t LAB_GRID_MARKS = 10;    // the markers' row
constexpr int32_t LAB_GRID_LANE = 12;     // a lane's height
constexpr int32_t LAB_GRID_CELL = 8;      // a column's width
constexpr int32_t LAB_GRID_WINDOWS = 6;   // a route's windows, under the lanes
constexpr int32_t LAB_GRID_HEIGHT =
    4 + LAB_GRID_NUMBERS + LAB_GRID_MARKS + LAB_EDIT_LANES * LAB_GRID_LANE + LAB_GRID_WINDOWS + 4;
constexpr int32_t LAB_GRID_COLUMNS = (512 - LAB_GRID_LABELS - 4) / LAB_GRID_CELL;
constexpr int32_t LAB_GRID_MOST_ZOOM = 64;  // frames a column at most

struct LabEditor {
    int32_t lane = 0;                         // the keys' cursor lane
    int64_t selectFirst = 0, selectLast = 0;  // the selected frames; 0: none
    int32_t zoom = 1;                         // frames a column
    int64_t firstFrame = 1;                   // the grid's first column's first frame
    bool atBottom = false;                    // the grid over the stage's bottom, not its top
    std::vector<uint32_t> copied;             // the frames copied
    std::vector<LabEditStep> undo, redo;
    LabEditResult last;
    // The pointer: painting a lane from frame paintFrom, holding or not;
    // selecting from selectAnchor.
    bool painting = false, paintHeld = false, selecting = false;
    int32_t paintLane = 0;
    int64_t paintFrom = 0, selectAnchor = 0;
    bool typingNote = false;  // N: a marker's note being typed
    std::string note;
};

// The grid's rectangle on the canvas now (over the stage area's top, or
// its bottom while the character is under the top one).
PixelRect LabGridArea(const Lab& lab);

// Applies edit to the shown take as a new take (or, in place, to the shown
// take itself: the drag of a paint goes on in the take its press made),
// plays it from before the first frame edited and shows it at the frame
// shown before (clamped). False, with the reason in lab.message, when the
// edit is out of range or changes nothing.
bool ApplyLabEdit(Lab& lab, const LabEdit& edit, bool inPlace = false);

// Shows the take before the last edit (undo) or after the last undone one
// (redo), at the frame shown then; false when there is none.
bool UndoLabEdit(Lab& lab);
bool RedoLabEdit(Lab& lab);

// The selected frames, or the shown frame alone when none are selected;
// false at frame 0 with nothing selected.
bool LabSelection(const Lab& lab, int64_t& first, int64_t& last);

// The editor's keys while the grid is on (the arrows only while paused);
// true when the control was the editor's.
bool LabEditorControl(Lab& lab, int32_t control, bool down);

// While a marker's note is typed (N): a letter, digit, space or '-' is
// added, Backspace takes one back, Return sets the marker, any other key
// ends it unset. True when the key was the note's.
bool LabEditorTypeNote(Lab& lab, int32_t keyCode);

// A press, drag or release on the grid; true when it was the grid's. A
// press on a lane toggles the key there (every frame of the column) and a
// drag paints the run from it with what the press left; a press on the
// frame numbers selects from there (and shows the frame), a drag extends it.
bool LabEditorPointer(Lab& lab, int32_t x, int32_t y, int32_t phase);

// The grid's frames: the first frame of column c, and the column of a
// frame (it may be outside the grid).
int64_t LabGridFrameOfColumn(const Lab& lab, int32_t column);

// What lies at canvas pixel (x, y) of the grid as last drawn: lane -1 on
// the frame numbers' row; false off the grid's columns.
bool LabGridSpotAt(const Lab& lab, int32_t x, int32_t y, int32_t& lane, int64_t& frame);

// A marker at frame with a note on the shown take, replacing one there;
// an empty note removes it.
void SetLabMarker(Lab& lab, int64_t frame, const std::string& note);

// A take's name and markers as comment lines of a key script, which the
// trace tool reads past: "# name: TEXT" and "# marker FRAME: TEXT".
std::string TakeNoteLines(const LabTake& take);

// A note line into take (a marker replacing one at its frame); false when
// the line is none.
bool ReadTakeNoteLine(const std::string& line, LabTake& take);

// A name or a note as the lab keeps it: printable ASCII, at most 60
// characters, the spaces at either end dropped.
std::string CleanNote(const std::string& text);

// Reads lab.scriptPath again (the first call only takes its text): when
// the text changed and reads as a script, its keys are shown as a new take
// at the frame shown, the take shown before kept. True when a take was
// made; a bad script is said in the message and changes nothing.
bool CheckLabScript(Lab& lab);
