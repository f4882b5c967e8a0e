// The takes panel (T), over the stage area: every take with its length,
// where it branches from, whether a save holds it; and the recovery file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Lab;

// Draws the panel into lab.canvas when lab.showTakes is on.
void DrawTakesPanel(Lab& lab);

// The panel's mode line: whether the frames after the shown one replay the
// take, play the keys held over it, or add to it (past the end of a
// replay, it says so). At most 26 characters.
std::string TakeModeLine(const Lab& lab);

// The number of the take whose line in the panel is at canvas pixel (x, y);
// 0 when the panel is off or no take's line is there.
int32_t TakeAtPanelPoint(const Lab& lab, int32_t x, int32_t y);

// One take's line in the panel: "3  104 frames  from 1 at 40  unsaved".
std::string TakeLine(const Lab& lab, size_t index);
