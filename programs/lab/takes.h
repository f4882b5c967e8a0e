// The lab's takes: every run of frames played, kept. Looking back (a step
// back, a rewind, a seek) only moves the shown frame; playing other keys
// from a past frame starts a new take that branches there, and the old
// continuation stays as a take of its own that can be shown, played, saved
// and returned to. The shown take's keys and records are the lab's
// LabTimeline; the others keep only their keys (a take's records are those
// of a fresh run of its keys, made again when it is shown).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Lab;

// A marker on a take: a short note at a frame.
struct LabMarker {
    int64_t frame = 0;
    std::string note;
};

// A key change of a route the search found and the frames it may come at
// while the route still reaches its goal, in the take's frames.
struct LabKeyWindow {
    int64_t frame = 0, earliest = 0, latest = 0;
};

struct LabTake {
    int32_t number = 0;  // 1, 2, ...: in the order the takes started
    int32_t parent = 0;  // the take it branches from; 0 for one played from the start
    int64_t fork = 0;    // its frames up to fork are the parent's
    // The keys of every frame, from frame 1; empty for the shown take,
    // whose keys are in lab.timeline.
    std::vector<uint32_t> keys;
    int64_t frame = 0;         // the frame shown when it was last shown
    int64_t savedFrames = -1;  // its length when last saved (or read from a script); -1: never
    std::string savedTo;       // where it was saved
    std::string name;          // empty: none given
    std::vector<LabMarker> markers;     // by frame
    std::vector<LabKeyWindow> windows;  // of a route played from the search (P)
};

struct LabTakes {
    std::vector<LabTake> list;  // in the order they started
    size_t shown = 0;           // the index of the shown take in list
    int32_t nextNumber = 1;
    int64_t changes = 0;  // counts every new frame and take, for the autosave
};

// Back to one empty take, number 1, shown at frame 0.
void ResetTakes(Lab& lab);

// The take shown, and the one with this number (null when there is none).
LabTake& ShownTake(Lab& lab);
const LabTake& ShownTake(const Lab& lab);
const LabTake* FindTake(const Lab& lab, int32_t number);

// The keys of the take at index in lab.takes.list, the shown one included,
// and their count.
const std::vector<uint32_t>& TakeKeys(const Lab& lab, size_t index);
int64_t TakeLength(const Lab& lab, size_t index);

// True when the take has frames that no save holds.
bool TakeUnsaved(const Lab& lab, size_t index);

// R: the shown take is kept (unless it has no frames) and a new, empty one
// is shown at frame 0, playing the keys held. Returns its number.
int32_t NewTake(Lab& lab);

// The shown take branches at its shown frame: a new take with the frames up
// to there is shown, and the old one keeps everything. The lab calls it
// when a frame is played with other keys than the take's. Returns the new
// take's number.
int32_t BranchShownTake(Lab& lab);

// Shows the take with this number at frame (clamped to its frames; a
// negative frame: where it was last shown), replaying its keys. False when
// there is no such take.
bool ShowTake(Lab& lab, int32_t number, int64_t frame);

// The take before or after the shown one in the order they started
// (step -1 or 1), at the frame it was last shown; false at either end.
bool ShowNeighbourTake(Lab& lab, int32_t step);

// For a tool that finds keys to play from the shown frame (a route search):
// a new take that branches from the shown take at frame (clamped to its
// frames) and goes on with keys, shown at frame and playing them, so the
// lab shows the route at once. Returns the new take's number.
int32_t StartTakeFrom(Lab& lab, int64_t frame, const std::vector<uint32_t>& keys);

// Marks the shown take saved to path, and every other take saved there
// unsaved (the file now holds the shown one).
void MarkShownTakeSaved(Lab& lab, const std::string& path);

// The lab's takes replaced by these (numbers unique, each with its keys):
// the one numbered shown (else the last) is shown at frame (clamped), the
// others where they were last shown; new takes are numbered after them.
void SetTakes(Lab& lab, std::vector<LabTake> takes, int32_t shown, int64_t frame);
