// --sensitivity: the search again for every tuning value moved one step up
// and one step down, side by side on the cores, and what each changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"
#include "lib/files/output_file.h"
#include "lib/sim/route_search.h"
#include "lib/sim/standing_change.h"
#include "lib/sim/tuning_goal.h"
#include "lib/tuning/tuning_file.h"

// The steps of base that only names (values as the tuning file names them,
// "run.fast_step", "jump.full_rise[3]", or whole tables, "run"), every
// step when only is empty. False with the error for a name that matches
// no value.
bool SensitivitySteps(const Tuning& base, const std::vector<std::string>& only,
                      std::vector<TuningStep>& steps, std::string& error);

struct SensitivityRow {
    std::string name;  // "run.fast_step +1"
    StandingFrames after;
    StandingSummary standing;
    JumpFigures jumps;
    double seconds = 0.0;  // its search's
};

struct SensitivityReport {
    std::string text, csv;
    StandingFrames before;
    std::vector<SensitivityRow> rows;  // in the steps' order
    JumpFigures jumps;                 // the base tuning's
    std::string error;
};

// own: the complete search under base. startOf gives the start under a
// tuning (the start script played with it). threads: in all; each search
// takes threadsEach of them, and threads / threadsEach run side by side.
SensitivityReport Sensitivity(const RouteSearchResult& own, const Tuning& base,
                              const std::vector<TuningStep>& steps,
                              const std::function<Player(const Tuning&)>& startOf, RouteKeySet keys,
                              int32_t threads, int32_t threadsEach = 1);

// The report as a chart (lib/pictures/sensitivity_chart.h) in a PNG; false
// with the one line of the error.
bool WriteSensitivityChart(const OutputFile& file, const SensitivityReport& report,
                           const std::string& heading, std::string& error);

// --tune-for: the fewest values moved, one step each, under which the goal
// is met within frames: every single step first, then every two steps of
// two values, each searched to frames only, side by side. found false when
// none of those reaches it.
struct TuneForAnswer {
    bool found = false;
    Tuning tuning;
    std::vector<std::string> moved;  // "run.fast_step +1", ...
    int32_t frames = -1;             // the fewest frames under it
    int64_t searches = 0;
    std::string error;
};
TuneForAnswer TuneFor(const std::function<bool(const Player&)>& goal, int32_t frames,
                      const Tuning& base, const std::function<Player(const Tuning&)>& startOf,
                      RouteKeySet keys, int32_t threads);
