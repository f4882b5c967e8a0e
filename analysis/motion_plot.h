// Graphs of the motion as SVG: x, y and their change per frame over the
// frames, with the state and the keys held as bands under the curves and the
// frame numbers on the axis. One run, or several (a comparison) each
// shifted so that the frames an alignment puts together stand one over the
// other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/run_compare.h"

struct PlotRun {
    const RecordedRun* run = nullptr;
    int64_t shift = 0;  // frame f of the run is drawn at f + shift
};

// The whole SVG document.
std::string MotionPlotSvg(const std::vector<PlotRun>& runs, const std::string& title);
