/*
 * Turns a frame's record into one CSV line, splits such a line back into fields, and builds the
 * help text for the columns. FormatRow fills a caller's RowBuffer field by field, writing codes as
 * numbers or, on request, as names looked up in the game's tables. The help text draws on the same
 * tables, so the codes it lists are those the rows use. The order of the columns is a contract
 * between the header, FormatRow and the readers of stored traces, and has to change in all of them
 * together.
 */
#include "programs/trace/csv_rows.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/player/sheet_cells.h"
#include "game/player/states.h"

// ReadTraceCsv accepts a file only if its first line equals this text, and Expectation::Compare
// takes its column names from it. Any change here makes traces stored earlier unreadable to
// --compare.
const char* const CSV_HEADER =
    "frame,state,prevState,facing,counter,running,jumpLatch,jumpPhase,jumpStart,"
    "fullRiseDone,hopIndex,hopReset,x,y,cellX,cellY,sound";

namespace {

struct CodeName {
    int32_t value;
    const char* name;
};
constexpr CodeName FACING_NAMES[] = {{FACING_RIGHT, "RIGHT"}, {FACING_LEFT, "LEFT"}};
constexpr CodeName LATCH_NAMES[] = {{JUMP_LATCH_USED, "USED"}, {JUMP_LATCH_ARMED, "ARMED"}};

// Picks the phases of STATE_JUMP out of the table of all states' phases, since the jumpPhase
// column needs no others.
std::vector<CodeName> JumpPhaseNames() {
    std::vector<CodeName> names;
    for (int32_t i = 0; i < STATE_PHASE_COUNT; ++i) {
        if (StatePhaseTable[i].state == STATE_JUMP) {
            names.push_back({StatePhaseTable[i].phase, StatePhaseTable[i].name});
        }
    }
    return names;
}
// Built while the program starts, so rows with names must not be formatted from another file's
// static initialisers.
const std::vector<CodeName> PHASE_NAMES = JumpPhaseNames();

// Names may be an array or a vector. A value that no entry matches falls through to the number, so
// an unexpected code still shows in the row.
template <class Names>
void AddCode(RowBuffer& row, int32_t value, const Names& names, bool useNames) {
    if (useNames) {
        for (const CodeName& n : names) {
            if (n.value == value) {
                row.Add(n.name);
                return;
            }
        }
    }
    row.Add(value);
}

void AddState(RowBuffer& row, int32_t value, bool useNames) {
    const StateRow* state = useNames ? FindState(value) : nullptr;
    if (state != nullptr) {
        row.Add(state->traceName);
    } else {
        row.Add(value);
    }
}

// "NAME VALUE" of one code.
std::string Code(const char* name, int32_t value) {
    return std::string(name) + " " + std::to_string(value);
}

// "STOP 0, RUN_RIGHT 2, ...": every state of the table.
std::string StateCodes() {
    std::string text;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        text += (i > 0 ? ", " : "") + Code(StateTable[i].traceName, StateTable[i].value);
    }
    return text;
}

template <class Names>
std::string Codes(const Names& names) {
    std::string text;
    for (size_t i = 0; i < std::size(names); ++i) {
        text += (i > 0 ? ", " : "") + Code(names[i].name, names[i].value);
    }
    return text;
}

// The part of a name before its number: "RUN_RIGHT_" of "RUN_RIGHT_2";
// empty when it does not end in _ and a digit.
std::string NumberedStem(const std::string& name) {
    // The last underscore must be the last character but one, so exactly one digit may follow:
    // "RUN_RIGHT_12" gives an empty stem and is listed by its full name.
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 2 != name.size() ||
        name[underscore + 1] < '0' || name[underscore + 1] > '9') {
        return "";
    }
    return name.substr(0, underscore + 1);
}

// The cells' names, a numbered series shortened: "RUN_RIGHT_1 to _3".
std::string CellNames() {
    std::string text;
    // The loop moves i itself, past the whole series just written.
    for (int32_t i = 0; i < FRAME_COUNT;) {
        const std::string name = FrameTable[i].traceName;
        const std::string stem = NumberedStem(name);
        int32_t last = i;
        // Only neighbours in the table are joined. If entries 0 to 2 are RUN_RIGHT_1 to
        // RUN_RIGHT_3, last stops at 2, the text is "RUN_RIGHT_1 to _3" and i goes on at 3. An
        // empty stem never joins, or unnumbered neighbours would merge.
        while (!stem.empty() && last + 1 < FRAME_COUNT &&
               NumberedStem(FrameTable[last + 1].traceName) == stem) {
            ++last;
        }
        text += i > 0 ? ", " : "";
        text += name;
        if (last > i) {
            text += std::string(" to _") + FrameTable[last].traceName[stem.size()];
        }
        i = last + 1;
    }
    return text;
}

// text after head, broken at spaces into lines of at most 80 characters,
// the lines after the first indented by indent spaces; ends in a newline.
std::string Wrapped(const std::string& head, const std::string& text, size_t indent) {
    std::string out, line = head;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        end = end == std::string::npos ? text.size() : end;
        const std::string word = text.substr(at, end - at);
        // The 1 is the space before the word: a line of 75 characters still takes a word of 4 (75
        // + 1 + 4 = 80), while one of 5 starts a new line. The first word always stays with head,
        // and no word is split.
        if (!first && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line = std::string(indent, ' ') + word;
        } else {
            line += (first ? "" : " ") + word;
        }
        first = false;
        at = end + 1;
    }
    return out + line + "\n";
}

}  // namespace

// The terminating zero is not copied; size alone says where the row ends.
void RowBuffer::Add(const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(data + size, text, n);
    size += n;
}

void RowBuffer::Add(int64_t value) {
    size = size_t(std::to_chars(data + size, data + sizeof(data), value).ptr - data);
}

void RowBuffer::Coordinate(float value) {
    // Without this branch a whole value such as 1000000 would print as 1e+06, the shortest form.
    // The bound keeps the cast within int64_t, whose limit is about 9.2e18; larger values,
    // infinities and NaN take the other branch.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18f) {
        Add(static_cast<int64_t>(value));
    } else {
        size = size_t(std::to_chars(data + size, data + sizeof(data), value).ptr - data);
    }
}

void FormatRow(RowBuffer& row, int64_t frame, const Player& p, int64_t sounds, bool names) {
    // Starting from zero lets one buffer serve row after row.
    row.size = 0;
    row.Add(frame);
    row.Comma();
    AddState(row, p.state, names);
    row.Comma();
    AddState(row, p.prevState, names);
    row.Comma();
    AddCode(row, p.facing, FACING_NAMES, names);
    for (int32_t field : {p.counter, p.running}) {
        row.Comma();
        row.Add(field);
    }
    row.Comma();
    AddCode(row, p.jumpLatch, LATCH_NAMES, names);
    row.Comma();
    AddCode(row, p.jumpPhase, PHASE_NAMES, names);
    for (int32_t field : {p.jumpStart, p.fullRiseDone, p.hopIndex, p.hopReset}) {
        row.Comma();
        row.Add(field);
    }
    row.Comma();
    row.Coordinate(p.x);
    row.Comma();
    row.Coordinate(p.y);
    row.Comma();
    // FRAME_COUNT stands for "no name": it is set when names are off, and also tested on what
    // FrameOfCell returns. In both cases cellX is written as a number; cellY is a number either
    // way.
    const FrameId cell = names ? FrameOfCell(p) : FRAME_COUNT;
    if (cell != FRAME_COUNT) {
        row.Add(FrameTable[cell].traceName);
    } else {
        row.Add(p.cellX);
    }
    row.Comma();
    row.Add(p.cellY);
    row.Comma();
    row.Add(sounds);
    row.data[row.size++] = '\n';
}

// The codes come from the tables, but the text around them is fixed. The two notes on jumpLatch go
// with LATCH_NAMES[0] and [1], so reordering that array would swap their meanings. The indent of
// 16 is the width of "  state         ", which lines up the wrapped codes.
std::string CsvColumnsHelp() {
    return std::string(
               "CSV columns (one row per frame; positions in playfield pixels, y downwards,\n"
               "the playfield is 512x448 and starts 64 pixels right of the frame's left edge):\n"
               "  frame         frame number; 0 is the record before the first update\n") +
           Wrapped("  state         ", StateCodes(), 16) +
           "  prevState     the state before the last change of state (same codes)\n"
           "  facing        " +
           Codes(FACING_NAMES) +
           "\n"
           "  counter       the current state's frame counter (frames; its use per state)\n"
           "  running       1 once a run is past its start-up step, else 0\n"
           "  jumpLatch     " +
           Code(LATCH_NAMES[0].name, LATCH_NAMES[0].value) +
           " (the press that started a jump or let-go is still held),\n"
           "                " +
           Code(LATCH_NAMES[1].name, LATCH_NAMES[1].value) +
           " (the key was seen released: a press jumps)\n"
           "  jumpPhase     " +
           Codes(PHASE_NAMES) +
           " (the landing pose); kept after a jump\n"
           "  jumpStart     1 when the next jump update is a take-off\n"
           "  fullRiseDone  1 once the held jump's full rise (14 steps) is used up\n"
           "  hopIndex      the short hop's step, 1 to 6 (0: none)\n"
           "  hopReset      1 when the next hop starts from its first step\n"
           "  x, y          top left of the character's 64x64 box (pixels; may be fractional)\n"
           "  cellX, cellY  top left of the current cell in the 64x64-cell character sheet\n"
           "                (sheet pixels); the pair names the animation frame shown\n"
           "  sound         landing sounds started in this frame (count)\n"
           "With --names: state, prevState, facing, jumpLatch and jumpPhase as the names\n" +
           Wrapped("above, and cellX as the animation frame's name ", "(" + CellNames() + ").", 0);
}

std::vector<std::string> SplitCsvRow(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        // Without a further comma the count is huge and substr stops at the end of the line. Empty
        // fields are kept: "a,,b" gives three, a comma at the end adds an empty one, and an empty
        // line gives one.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}
