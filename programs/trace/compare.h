// kestrel-trace's runs side by side: the other run of --compare, from a key
// script or a stored trace, and this run recorded with what its rules asked.
#pragma once

#include <cstdint>
#include <string>

#include "game/player/tuning.h"
#include "lib/keys/key_script.h"
#include "lib/sim/run_compare.h"

// The most frames a compared or plotted run may have: each frame's record
// and questions are kept.
constexpr int64_t COMPARE_MAX_FRAMES = 100000;

// A script played from the start under tuning, every frame recorded.
RecordedRun RecordScript(const KeyScript& script, const Tuning& tuning, const std::string& name);

// A stored trace (the CSV the tool writes, numbers not names). False with
// a one-line error naming the file and the line.
bool ReadTraceCsv(const std::string& path, RecordedRun& run, std::string& error);

// The other run: a stored trace when the name ends in .csv, else a key
// script played under tuning. False with a one-line error.
bool LoadOtherRun(const std::string& path, const Tuning& tuning, RecordedRun& run,
                  std::string& error);

// What the reports call a script: its file name, or "standard input".
std::string RunName(const std::string& path);
