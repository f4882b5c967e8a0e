#include "programs/lab/drawings.h"

#include <cctype>

#include "platform/platform.h"
#include "programs/lab/lab_graph.h"
#include "programs/lab/lab_route.h"

// What the rows draw, each defined in the file named.
void DrawLabHelp(Lab& lab, PathCanvas& view);             // lab_draw.cpp
void DrawLabProbes(Lab& lab, PathCanvas& view);           // lab_draw.cpp
void DrawLabTrail(Lab& lab, PathCanvas& view);            // lab_draw.cpp
void DrawLabReach(Lab& lab, PathCanvas& view);            // lab_draw.cpp
void DrawLabGrid(Lab& lab, PathCanvas& view);             // lab_draw.cpp
void LabProbesLegend(Lab& lab, LabLegendColumn& column);  // legends.cpp
void LabTrailLegend(Lab& lab, LabLegendColumn& column);   // legends.cpp
void LabReachLegend(Lab& lab, LabLegendColumn& column);   // legends.cpp
void LabGridLegend(Lab& lab, LabLegendColumn& column);    // legends.cpp
void LabMapLegend(Lab& lab, LabLegendColumn& column);     // legends.cpp
void LabGraphLegend(Lab& lab, LabLegendColumn& column);   // legends.cpp
void DrawLabEditGrid(Lab& lab, PathCanvas& view);         // editor_grid.cpp
void LabEditorLegend(Lab& lab, LabLegendColumn& column);  // editor_grid.cpp
void LabMovedLegend(Lab& lab, LabLegendColumn& column);   // lab_tuning.cpp

namespace {

// The map is searched from the frame shown when it is switched on.
void MapSwitched(Lab& lab) {
    if (lab.drawings.map) {
        SearchLabMap(lab);
    }
}

void GraphSwitched(Lab& lab) {
    if (!lab.drawings.graph) {
        lab.graph = LabGraph{};
    }
}

}  // namespace

// The layers: the map under the grid, the paths over both, the probes over
// the paths, the help over everything.
const LabDrawingRow LAB_DRAWINGS[] = {
    {"F1", KEY_F1, "this help", &LabDrawings::help, nullptr, "on", "off", LAB_LAYER_TOP,
     DrawLabHelp, nullptr, nullptr, nullptr},
    {"F2", KEY_F1 + 1, "hit box and probes", &LabDrawings::probes, "probes", "on", "off", 4,
     DrawLabProbes, LabProbesLegend, "probes", nullptr},
    {"F3", KEY_F1 + 2, "trail", &LabDrawings::trail, "trail", "on", "off", 2, DrawLabTrail,
     LabTrailLegend, "trail", nullptr},
    {"F4", KEY_F1 + 3, "reach of a jump", &LabDrawings::reach, "reach", "on", "off", 3,
     DrawLabReach, LabReachLegend, "reach", nullptr},
    {"F5", KEY_F1 + 4, "tile grid", &LabDrawings::grid, "grid", "on", "off", 1, DrawLabGrid,
     LabGridLegend, "tile codes", nullptr},
    {"F6", KEY_F1 + 5, "standing map from here", &LabDrawings::map, "map", "on", "off", 0,
     DrawLabMap, LabMapLegend, "map", MapSwitched},
    {"F7", KEY_F1 + 6, "hide the game's overlay", &LabDrawings::hideOverlay, "overlay", "hidden",
     "shown", 0, nullptr, nullptr, nullptr, nullptr},
    {"F8", KEY_F1 + 7, "graph of the motion", &LabDrawings::graph, "graph", "on", "off", 0, nullptr,
     LabGraphLegend, "graph", GraphSwitched},
    // No line of its own in the wide panel, which has none to spare: its
    // legend says it is on.
    {"E", 'E', "input grid: edit the keys", &LabDrawings::editor, nullptr, "on", "off", 50,
     DrawLabEditGrid, LabEditorLegend, "input grid", nullptr},
    // In the legends, so that it covers neither the stage nor the map.
    {"F10", KEY_F1 + 9, "what the tuning moved", &LabDrawings::moved, nullptr, "on", "off", 0,
     nullptr, LabMovedLegend, "moved", nullptr},
};
const int32_t LAB_DRAWING_COUNT = int32_t(std::size(LAB_DRAWINGS));

const LabDrawingRow* LabDrawingOfControl(int32_t control) {
    const int32_t i = control - CONTROL_DRAWING;
    return i >= 0 && i < LAB_DRAWING_COUNT ? &LAB_DRAWINGS[i] : nullptr;
}

int32_t LabDrawingControlNamed(const std::string& name) {
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        const std::string key = LAB_DRAWINGS[i].key;
        bool same = key.size() == name.size();
        for (size_t c = 0; same && c < key.size(); ++c) {
            same = std::toupper(static_cast<unsigned char>(name[c])) == key[c];
        }
        if (same) {
            return CONTROL_DRAWING + i;
        }
    }
    return CONTROL_NONE;
}

std::string LabDrawingKeys() {
    // Runs of neighbouring keys as "F1 to F8", the runs by commas.
    std::string keys;
    for (int32_t i = 0; i < LAB_DRAWING_COUNT;) {
        int32_t j = i;
        while (j + 1 < LAB_DRAWING_COUNT &&
               LAB_DRAWINGS[j + 1].keyCode == LAB_DRAWINGS[j].keyCode + 1) {
            ++j;
        }
        keys += (keys.empty() ? "" : ", ") + std::string(LAB_DRAWINGS[i].key);
        if (j > i) {
            keys += std::string(" to ") + LAB_DRAWINGS[j].key;
        }
        i = j + 1;
    }
    return keys;
}

std::string LabDrawingHelpLine(const LabDrawingRow& row) {
    std::string line = row.key;
    line.resize(std::max<size_t>(line.size() + 1, 8), ' ');
    return line + row.help;
}
