// The lab following a tuning file: kestrel-lab --tuning FILE reads the file
// again whenever its text changes. A good file replaces the tuning and the
// take shown is played again under it, its path before the change kept as
// a ghost and the reach kept as it was beside the new one; a bad file keeps
// the last good tuning and shows its one line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"
#include "lib/sim/reach.h"

struct Lab;

// The file is read every this many display ticks (half a second at 60 Hz).
constexpr int64_t LAB_TUNING_CHECK_TICKS = 30;

struct LabTuning {
    std::string path;  // empty: the game's own numbers, no file followed
    Tuning current = DEFAULT_TUNING;
    Tuning before = DEFAULT_TUNING;  // the tuning the last reload replaced
    std::string text;                // the file's text when last read
    int64_t reloads = 0;
    std::string error;               // the last bad file's one line; empty while the file is good
    std::vector<Player> ghost;       // the shown take's records under `before`, at the last reload
    int32_t ghostTake = 0;           // that take's number
    std::vector<std::string> moved;  // what the last reload moved, one panel line each
    std::vector<ReachPath> reachBefore;  // the reach of the shown record under `before`
    Player reachBeforeStart;
};

// Reads the tuning file at the start; false with the one line of a bad or
// unreadable file.
bool OpenLabTuning(Lab& lab, const std::string& path, std::string& error);

// Reads the file again and, if its text changed, takes it (or its error).
// True when the tuning was replaced.
bool CheckLabTuning(Lab& lab);

// Replaces the tuning: plays the take again under it, keeping the old path
// as a ghost and listing what moved.
void ApplyLabTuning(Lab& lab, const Tuning& next);

// The W key: the game's own numbers, each entry with what it does and its
// unit (as kestrel-trace --write-tuning writes them), into the next free
// tuning-001.toml to tuning-999.toml of the working folder, none
// overwritten; the lab follows that file from then on, so that an editor
// beside it tunes the take shown. False, with the message saying why, when
// nothing could be written.
bool WriteLabDefaultTuning(Lab& lab);

// What a change of tuning moves, as panel lines: the apex and air time of a
// full jump and of the shortest hop from the start, the distance of a
// running jump, the first frame at which each golden trace (the game's own
// movement) would differ under the new numbers, and how many entries
// changed.
std::vector<std::string> WhatMoved(const Tuning& before, const Tuning& after);
