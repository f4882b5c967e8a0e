// The lab's drawings, one row each: its key and help line, its flag in
// LabDrawings, what it draws over the stage and its legend. The key
// handling, the help (F1), the panel's toggles, the legends and
// kestrel-lab-picture all read the table, so a new drawing is its row, the
// file that draws it and its test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/pictures/path_marks.h"
#include "programs/lab/lab.h"

struct LabLegendColumn;

// The stage area's drawings go on in rising layers; from LAB_LAYER_TOP on,
// over the route's target and the tuning box too.
constexpr int32_t LAB_LAYER_TOP = 100;

struct LabDrawingRow {
    const char* key;        // its key's name: "F2"
    int32_t keyCode;        // the key the window reports (platform/platform.h)
    const char* help;       // its line of the help, after the key
    bool LabDrawings::*on;  // its flag
    const char* toggle;     // the panel's line: "probes"; null: none (only the compact panel's key)
    const char* onWord;     // the panel's word while on ("on") and off ("off")
    const char* offWord;
    int32_t layer;
    void (*draw)(Lab& lab, PathCanvas& view);           // null: nothing over the stage
    void (*legend)(Lab& lab, LabLegendColumn& column);  // null: no legend
    const char* legendTitle;                            // its head, after the key: "tile codes"
    void (*switched)(Lab& lab);                         // after its key; may be null
};

// In the order of the help, the panel and the legends. The control of
// LAB_DRAWINGS[i]'s key is CONTROL_DRAWING + i.
extern const LabDrawingRow LAB_DRAWINGS[];
extern const int32_t LAB_DRAWING_COUNT;

// The row of a control, or null for one that is no drawing's.
const LabDrawingRow* LabDrawingOfControl(int32_t control);

// The control of the drawing whose key is named name in any case ("f3"), or
// CONTROL_NONE.
int32_t LabDrawingControlNamed(const std::string& name);

// "F1 to F8, E": the runs of neighbouring keys.
std::string LabDrawingKeys();

// The drawing's line of the help: its key, then its help from column 8.
std::string LabDrawingHelpLine(const LabDrawingRow& row);
