// --sensitivity: the search again for every tuning value moved one step up
// and one step down, side by side on the cores, and what each changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"
#include "lib/sim/route_search.h"

struct SensitivityReport {
    std::string text, csv;
    std::string error;
};

// own: the complete search under base. startOf gives the start under a
// tuning (the start script played with it).
SensitivityReport Sensitivity(const RouteSearchResult& own, const Tuning& base,
                              const std::function<Player(const Tuning&)>& startOf, RouteKeySet keys,
                              int32_t threads);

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
