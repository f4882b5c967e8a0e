// Tuning files: the movement's numbers (game/player/tuning.h) as TOML, for the
// instruments. The file has the tables [run], [jump], [ladder] and
// [collision]; an entry left out keeps the game's own value. Every entry is
// checked: a key that is not one of them, a value of the wrong type, a table
// of the wrong length and a value out of its range are refused with one line
// that names the file, the line and the key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/tuning.h"

// The text of a tuning file holding tuning, every entry with a comment that
// says what it does and in what unit. Loading it gives tuning back.
std::string TuningFileText(const Tuning& tuning);

// Reads a tuning file. On failure returns false, leaves tuning as it was and
// sets error to one line "FILE:LINE: KEY: what is wrong" (no LINE when the
// file cannot be read at all; KEY "syntax" for text that is not TOML).
bool LoadTuningFile(const std::string& path, Tuning& tuning, std::string& error);

// Reads a tuning file's text, refusing what cannot be one: a file that is
// not a regular file (a folder, a pipe that would block), or one over 1 MiB.
// False with the one line "FILE: why".
bool ReadTuningText(const std::string& path, std::string& text, std::string& error);

// The same for a text already read; name stands for the file in the error.
bool ParseTuningText(std::string_view text, const std::string& name, Tuning& tuning,
                     std::string& error);

// One entry that differs between two tunings: "jump.full_rise[3]" (a table
// entry, from 1), "jump.full_rise length", or "run.fast_step"; the values
// as the file writes them.
struct TuningChange {
    std::string key;
    std::string before;
    std::string after;
};

// Every entry that differs, in the file's order.
std::vector<TuningChange> TuningChanges(const Tuning& before, const Tuning& after);

// One value of a tuning moved by one step: "run.fast_step" or
// "jump.full_rise[3]" (a table or row entry by itself, from 1), delta +1 or
// -1, and the whole tuning with it.
struct TuningStep {
    std::string key;
    int32_t delta = 0;
    Tuning tuning;
};

// Every value of base one step up and one step down, in the file's order,
// each kept only when the file would accept it (in its range, a row still
// rising, the hit box's edges still in order).
std::vector<TuningStep> TuningSteps(const Tuning& base);

// Moves the value named as TuningStep names it ("jump.full_rise[3]") by
// delta; false, leaving tuning as it was, for no such value or a result the
// file would refuse.
bool MoveTuningValue(Tuning& tuning, const std::string& key, int32_t delta);
