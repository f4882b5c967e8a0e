// --sensitivity: the search again for every tuning value moved one step up
// and one step down, side by side on the cores, and what each changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
