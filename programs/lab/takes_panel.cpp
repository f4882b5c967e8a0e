/*
 * Draws the list of takes over the stage and tells which take a point on it belongs to. The
 * drawing and the hit test both take their geometry from LayOut, worked out afresh from the lab at
 * each call, so a row on the screen and the take found there agree while the list and the shown
 * take stay the same. The text of a row comes from TakeLine, and TakeModeLine puts the source of
 * the keys into words.
 */
#include "programs/lab/takes_panel.h"

#include <algorithm>
#include <string>

#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

namespace {

constexpr uint32_t PANEL = 0xF0000000u;
constexpr uint32_t TEXT = 0xFFE0E0E0u;
constexpr uint32_t TEXT_HEAD = 0xFF60C0FFu;
constexpr uint32_t TEXT_UNSAVED = 0xFFFFA040u;
constexpr int32_t LINE = 12;
constexpr int32_t MOST_LINES = 30;

// Where the panel is and which takes it lists.
struct PanelLayout {
    size_t first, lines;  // the takes listed: lines of them from index first
    int32_t left, top, width, height;
    int32_t takesTop;  // the canvas row of the first take's line
};

PanelLayout LayOut(const Lab& lab) {
    PanelLayout layout{};
    const size_t count = lab.takes.list.size();
    // The shown take's neighbours when there are more takes than lines.
    layout.lines = std::min<size_t>(count, MOST_LINES);
    // Centres the shown take, within the list's ends. Of 100 takes with 30 lines, shown index 50
    // starts the list at 35, index 95 at 70 and index 5 at 0. The test before subtracting keeps
    // the unsigned value from wrapping.
    layout.first =
        std::min(count - layout.lines,
                 lab.takes.shown > layout.lines / 2 ? lab.takes.shown - layout.lines / 2 : 0);
    layout.left = 4;
    layout.top = 4;
    layout.width = LAB_STAGE_WIDTH - 8;
    // Four lines besides the takes, two above and two below, and a margin of 6 at top and bottom:
    // 2 takes give 84.
    layout.height = int32_t(layout.lines + 4) * LINE + 12;
    layout.takesTop = layout.top + 6 + 2 * LINE;
    return layout;
}

}  // namespace

std::string TakeModeLine(const Lab& lab) {
    const std::string take = "take " + std::to_string(ShownTake(lab).number);
    // Before the last frame there are keys to replay; at the last frame livePastEnd decides
    // instead.
    if (lab.timeline.frame < LastFrame(lab.timeline)) {
        return lab.replaying ? "replay of " + take : "your keys over " + take;
    }
    return lab.livePastEnd ? "past the end: live keys" : "live keys, " + take;
}

// A branched take may read "> 3  104 frames  from 1 at 40  unsaved". Unsaved is tested first,
// since a take played on after a save still has its savedTo.
std::string TakeLine(const Lab& lab, size_t index) {
    const LabTake& take = lab.takes.list[index];
    std::string line = (index == lab.takes.shown ? "> " : "  ") + std::to_string(take.number) +
                       "  " + std::to_string(TakeLength(lab, index)) + " frames  ";
    line += take.parent == 0
                ? "from the start"
                : "from " + std::to_string(take.parent) + " at " + std::to_string(take.fork);
    if (!take.name.empty()) {
        line += "  \"" + take.name + "\"";
    }
    for (const LabMarker& m : take.markers) {
        line += "  @" + std::to_string(m.frame) + " " + m.note;
    }
    if (TakeUnsaved(lab, index)) {
        line += "  unsaved";
    } else if (!take.savedTo.empty()) {
        line += "  in " + take.savedTo;
    }
    return line;
}

int32_t TakeAtPanelPoint(const Lab& lab, int32_t x, int32_t y) {
    if (!lab.showTakes) {
        return 0;
    }
    const PanelLayout layout = LayOut(lab);
    // Points above the first row must go before the division, which rounds towards zero and would
    // put those just above it in row 0. The result 0 means no take, as numbers start at 1.
    if (x < layout.left || x >= layout.left + layout.width || y < layout.takesTop) {
        return 0;
    }
    const size_t line = size_t((y - layout.takesTop) / LINE);
    return line < layout.lines ? lab.takes.list[layout.first + line].number : 0;
}

void DrawTakesPanel(Lab& lab) {
    if (!lab.showTakes) {
        return;
    }
    PathCanvas view = StageView(lab.canvas);
    const PanelLayout layout = LayOut(lab);
    const size_t first = layout.first;
    const size_t lines = layout.lines;
    const int32_t height = layout.height;
    const int32_t left = layout.left;
    const int32_t top = layout.top;
    const int32_t width = layout.width;
    FillRect(view, left, top, width, height, PANEL);
    OutlineRect(view, left, top, width, height, TEXT_HEAD);
    int32_t y = top + 6;
    const size_t columns = size_t((width - 12) / LAB_TEXT_ADVANCE);
    // Each call moves y down a line, so the order of the calls is the layout: two lines must come
    // before the takes to match takesTop. Text past the panel's width is cut.
    auto line = [&](const std::string& text, uint32_t colour) {
        DrawLabText(view, left + 6, y, text.substr(0, columns), colour);
        y += LINE;
    };
    line("takes  (T hides it; PgUp PgDn or a click: another)", TEXT_HEAD);
    line("  take  length  branches from  saved", TEXT);
    for (size_t i = first; i < first + lines; ++i) {
        line(TakeLine(lab, i), TakeUnsaved(lab, i) ? TEXT_UNSAVED : TEXT);
    }
    // Both lines are drawn even without a path, as the height counts them.
    line(lab.recoveryPath.empty() ? "no recovery file" : "unsaved takes go to", TEXT_HEAD);
    line(lab.recoveryPath, TEXT);
}
