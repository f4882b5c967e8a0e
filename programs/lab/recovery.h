// The lab's recovery file: the takes not yet saved, written through the
// safe output writer every few seconds while they change and when the lab
// ends, so that a lab that is killed or crashes loses at most those
// seconds. It is a key script: the lines that are not comments are one take
// (the shown one, or the newest unsaved one), so `kestrel-trace FILE` and
// `kestrel-lab FILE` replay it; every take is in it as comment lines under
// its heading, and `kestrel-lab --recover FILE` brings them all back:
//
//   # kestrel-lab recovery file: 2 takes not saved
//   # shown: take 3, frame 50, x 118, y 368, state 2 RUN
//   # take 1: 157 frames, shown at frame 140
//   #: 157 RIGHT
//   # take 3: 104 frames, branches from take 1 at frame 40, shown at frame 50
//   40 RIGHT
//   64 X
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "programs/lab/takes.h"

struct Lab;

// A name for this run's recovery file in the working folder, made of the
// time and the process id: lab-recovery-YYYYMMDD-HHMMSS-PID.keys.
std::string NewRecoveryPath();

// The recovery file's text for the lab's unsaved takes.
std::string RecoveryText(const Lab& lab);

// Writes the unsaved takes to lab.recoveryPath: when there are some, or the
// file was written before (it then says that none is left). Nothing when
// the path is empty. False, with the message saying why, when it could not
// be written.
bool WriteRecovery(Lab& lab);

// Called by LabTick every tick: WriteRecovery once the takes changed, at
// most every LAB_AUTOSAVE_TICKS ticks.
void AutosaveTakes(Lab& lab);

// Takes read back from a recovery file, and the take and frame it shows.
struct RecoveredTakes {
    std::vector<LabTake> takes;
    int32_t shown = 0;
    int64_t frame = 0;
    bool fromRecoveryFile = false;  // false: from a plain script, which is no place to write takes
    // What was mended on the way, one line each naming the file and the
    // take: a fork outside the take's frames is taken as its nearest end.
    std::vector<std::string> notes;
};

// Reads a recovery file; a plain script is one take. Each take keeps at
// most LAB_MAX_FRAMES frames. False with a one-line message that names the
// file (and the take) when it cannot be read, a take's lines are wrong, or
// its takes hold more than 16 times LAB_MAX_FRAMES frames together.
bool ReadRecoveryFile(const std::string& path, RecoveredTakes& recovered, std::string& error);

// The same for a text being read; path names it in the messages.
bool ReadRecoveryText(std::istream& in, const std::string& path, RecoveredTakes& recovered,
                      std::string& error);

// The lab with the recovered takes (none saved), showing the named take at
// its frame, paused. The recovery file stays lab.recoveryPath's to set.
void StartLabFromRecovery(Lab& lab, const RecoveredTakes& recovered);

// The first free name of lab-001.keys to lab-999.keys in the working
// folder, taken by creating it empty, so that no other lab saves there; the
// save then writes it through the safe writer. Empty with the reason when
// all are taken or none can be made.
std::string ClaimFreeScriptPath(std::string& reason);

// Gives back a name claimed for a save that failed: removed while it is
// still the empty file the claim made.
void ReleaseScriptPath(const std::string& path);

// The safe output writer on a whole text: to a temporary file beside path,
// renamed over it when complete. False with the reason.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string& reason);
