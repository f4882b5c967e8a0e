/*
 * Turns command text into checked LabCommands, runs them one at a time on a Lab, and writes the
 * files they ask for. Parsing settles what the text alone can show, such as operand counts, key
 * names and output paths. Checks that depend on the take wait until the command runs, since
 * earlier edits may have changed its length. Saves and shots gather in LabCommandOutputs, which
 * the caller hands to WriteLabCommandOutputs after the last command.
 */
#include "programs/lab/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "game/frame/frame_sequence.h"
#include "game/player/stage.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"

namespace {

// The usage text is more than a message: ParseLine counts a command's operands by the space in it,
// so a new row must keep one space between two operands and none within one.
struct Verb {
    const char* name;
    const char* usage;  // its operands, for the error
};
constexpr Verb VERBS[] = {
    {"seek", "N"},          {"set", "KEY A-B"},    {"clear", "KEY A-B"}, {"toggle", "KEY N"},
    {"insert", "N COUNT"},  {"delete", "N COUNT"}, {"undo", ""},         {"redo", ""},
    {"marker", "N [TEXT]"}, {"name", "TEXT"},      {"save", "FILE"},     {"shot", "FILE"},
    {"take", "N"},          {"quit", ""},          {"target", "C,R"},    {"window", "K"},
    {"waypoint", "C,R"},    {"route", ""},         {"curve", ""},        {"depth", "N"},
};

// "C,R": a tile of the stage.
bool ParseTile(const std::string& text, int64_t& column, int64_t& row) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseFrameNumber(text.substr(0, comma), column) &&
           ParseFrameNumber(text.substr(comma + 1), row) && column < STAGE_COLUMNS &&
           row < STAGE_ROWS;
}

std::string At(int64_t line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

// "A-B" or "A".
bool ParseRange(const std::string& text, int64_t& a, int64_t& b) {
    // A single frame is a range of one: "7" gives a = 7 and b = 7, "10-20" gives 10 and 20.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return ParseFrameNumber(text, a) && ParseFrameNumber(text, b);
    }
    return ParseFrameNumber(text.substr(0, dash), a) && ParseFrameNumber(text.substr(dash + 1), b);
}

// The words of a line, and what follows the first `keep` of them as it is.
std::vector<std::string> Words(const std::string& line, size_t keep, std::string& rest) {
    std::istringstream in(line);
    // getline leaves rest untouched when the words used up the line, so without this a reused
    // string would keep its earlier text.
    rest.clear();
    std::vector<std::string> words;
    // The count is tested before a word is read, otherwise one word too many would be taken out of
    // rest. For "marker 5 jump here" with keep 2, rest is " jump here".
    for (std::string word; words.size() < keep && in >> word;) {
        words.push_back(word);
    }
    std::getline(in, rest);
    return words;
}

bool ParseLine(const std::string& line, LabCommand& c, std::string& why) {
    std::string rest;
    std::vector<std::string> w = Words(line, 1, rest);
    c.verb = w[0];
    const Verb* verb = nullptr;
    for (const Verb& v : VERBS) {
        verb = c.verb == v.name ? &v : verb;
    }
    if (verb == nullptr) {
        why = "unknown command '" + Printable(c.verb) + "'";
        return false;
    }
    const std::string usage = c.verb + (*verb->usage != 0 ? std::string(" ") + verb->usage : "");
    // These verbs take the remainder of the line as one text, so a name or a path may contain
    // spaces. They return before the operand count below, which would refuse such text.
    if (c.verb == "marker" || c.verb == "name" || c.verb == "save" || c.verb == "shot") {
        w = Words(line, c.verb == "marker" ? 2 : 1, rest);
        // Notes go through CleanNote; a path is kept as typed.
        c.text = c.verb == "marker" || c.verb == "name" ? CleanNote(rest) : rest;
        if (c.verb != "marker") {
            const size_t from = c.text.find_first_not_of(' ');
            c.text = from == std::string::npos ? "" : c.text.substr(from);
        }
        // A marker may have an empty text, but it needs its frame number.
        if (c.verb == "marker" && (w.size() < 2 || !ParseFrameNumber(w[1], c.a))) {
            why = "expected " + usage;
            return false;
        }
        if (c.verb != "marker" && c.text.empty()) {
            why = "expected " + usage;
            return false;
        }
        // Checking the path during parsing refuses an unusable file before a command has run.
        if (c.verb == "save" || c.verb == "shot") {
            if (std::string reason; !CheckOutput(c.text, reason)) {
                why = CannotWrite(c.text, reason);
                return false;
            }
        }
        return true;
    }
    // Four words are one more than the longest command here needs, so a surplus operand shows in
    // the count: "seek 5 6" gives three words where two are wanted.
    w = Words(line, 4, rest);
    const std::string operands = verb->usage;
    // No usage means no operand, a usage without a space means one, otherwise two: "" is 0, "C,R"
    // is 1, "KEY A-B" is 2.
    const size_t wanted = operands.empty() ? 0 : operands.find(' ') == std::string::npos ? 1 : 2;
    if (w.size() != wanted + 1 || rest.find_first_not_of(" \t\r") != std::string::npos) {
        why = "expected " + usage;
        return false;
    }
    // Verbs without operands match no branch below and pass as they are.
    bool good = true;
    if (c.verb == "seek" || c.verb == "take" || c.verb == "depth") {
        good = ParseFrameNumber(w[1], c.a);
    } else if (c.verb == "set" || c.verb == "clear" || c.verb == "toggle") {
        c.lane = LabEditLaneNamed(w[1]);
        if (c.lane < 0) {
            why = "unknown key '" + Printable(w[1]) + "' (left right up down x)";
            return false;
        }
        good = c.verb == "toggle" ? ParseFrameNumber(w[2], c.a) : ParseRange(w[2], c.a, c.b);
    } else if (c.verb == "insert" || c.verb == "delete") {
        good = ParseFrameNumber(w[1], c.a) && ParseFrameNumber(w[2], c.b);
    } else if (c.verb == "target" || c.verb == "waypoint") {
        if (!ParseTile(w[1], c.a, c.b)) {
            why = "expected " + usage + ", a tile of the stage (0-" +
                  std::to_string(STAGE_COLUMNS - 1) + ",0-" + std::to_string(STAGE_ROWS - 1) + ")";
            return false;
        }
    } else if (c.verb == "window") {
        if (!ParseFrameNumber(w[1], c.a) || c.a < 1 || c.a > LAB_ROUTE_MOST_WINDOW) {
            why = "expected " + usage + ", K from 1 to " + std::to_string(LAB_ROUTE_MOST_WINDOW);
            return false;
        }
    }
    if (!good) {
        why = "expected " + usage + ", frames and counts as whole numbers";
    }
    return good;
}

}  // namespace

bool ParseLabCommands(const std::string& text, std::vector<LabCommand>& commands,
                      std::string& error) {
    commands.clear();
    std::istringstream in(text);
    int64_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments count too, so that the number in an error is the line's number
        // in the file.
        ++number;
        // Text with CRLF line ends leaves a '\r' here, which would otherwise become part of a name
        // or path.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        LabCommand command;
        command.line = number;
        if (std::string why; !ParseLine(line.substr(start), command, why)) {
            error = At(number, why);
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

bool RunLabCommand(Lab& lab, const LabCommand& c, LabCommandOutputs& outputs, std::string& error) {
    // Returns false so that "step || fail(why)" reads as one result: true if the step worked,
    // otherwise the error is set and the command fails.
    const auto fail = [&](const std::string& why) {
        error = At(c.line, why);
        return false;
    };
    // Read anew for every command, because an insert or delete before it may have changed the
    // take's length.
    const int64_t last = LastFrame(lab.timeline);
    const std::string& v = c.verb;
    if (v == "seek") {
        if (c.a > last) {
            return fail("frame " + std::to_string(c.a) + " is past the take's end (" +
                        std::to_string(last) + " frames)");
        }
        SeekFrame(lab, c.a);
        return true;
    }
    if (v == "set" || v == "clear" || v == "toggle" || v == "insert" || v == "delete") {
        // The second number, b, fills both last and count, as it means an end frame for some verbs
        // and an amount for others: "set x 10-20" has last 20, "insert 5 3" has count 3. Toggle
        // has no second number and ends at its first frame.
        LabEdit edit;
        edit.kind = v == "set"      ? EDIT_SET
                    : v == "clear"  ? EDIT_CLEAR
                    : v == "toggle" ? EDIT_TOGGLE
                    : v == "insert" ? EDIT_INSERT
                                    : EDIT_DELETE;
        edit.lane = c.lane;
        edit.first = c.a;
        edit.last = v == "toggle" ? c.a : c.b;
        edit.count = c.b;
        // The harmless case is recognised by the exact wording of lab.message, so rewording that
        // message where it is set would make such a line fail.
        if (!ApplyLabEdit(lab, edit)) {
            // An edit that changes nothing is no fault of the line.
            return lab.message == "no edit: the keys are as they were" || fail(lab.message);
        }
        return true;
    }
    if (v == "undo" || v == "redo") {
        return (v == "undo" ? UndoLabEdit(lab) : RedoLabEdit(lab)) || fail(lab.message);
    }
    if (v == "marker") {
        // Markers start at frame 1, while seek also accepts 0, the start.
        if (c.a < 1 || c.a > last) {
            return fail("frame " + std::to_string(c.a) + " is not in the take (1-" +
                        std::to_string(last) + ")");
        }
        SetLabMarker(lab, c.a, c.text);
        return true;
    }
    if (v == "name") {
        ShownTake(lab).name = c.text;
        // The name is set directly on the take, so the change count has to be raised here by hand.
        ++lab.takes.changes;
        return true;
    }
    if (v == "save") {
        if (last == 0) {
            return fail("the take has no frames");
        }
        // The script is made now, so edits on later lines do not alter what this line saves.
        outputs.texts.push_back({c.text, LabScriptText(lab)});
        return true;
    }
    if (v == "shot") {
        if (lab.display.spriteBatch == nullptr) {
            return fail("no pictures here");
        }
        // The shown frame is composed first, then the back buffer is copied into the output, so a
        // later shot cannot overwrite this picture.
        ComposeFrame(lab.display, lab.timeline.records[size_t(lab.timeline.frame)]);
        outputs.pictures.push_back(
            {c.text, lab.display.spriteBatch->backBuffer, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT});
        return true;
    }
    if (v == "take") {
        // Clamped before the cast, since a large number could otherwise wrap to a valid take:
        // 4294967297 would become 1.
        return ShowTake(lab, int32_t(std::min<int64_t>(c.a, INT32_MAX)), -1) ||
               fail("no take " + std::to_string(c.a));
    }
    if (v == "depth") {
        lab.route.maxFrames = int32_t(std::min<int64_t>(c.a, INT32_MAX));
        return true;
    }
    if (v == "target") {
        // The casts lose nothing, as ParseTile has held both numbers below the stage's size.
        PickLabRouteTarget(lab, int32_t(c.a), int32_t(c.b));
        return true;
    }
    if (v == "window") {
        return SetLabRouteWindow(lab, int32_t(c.a)) || fail(lab.message);
    }
    if (v == "waypoint") {
        return AddLabWaypoint(lab, int32_t(c.a), int32_t(c.b)) || fail(lab.message);
    }
    if (v == "route" || v == "curve") {
        // The search needs a target, so this is refused before RunLabRoute is called.
        if (!lab.route.choosing) {
            return fail("no target: give one first (target C,R)");
        }
        return RunLabRoute(lab, v == "curve") || fail(lab.message);
    }
    if (v == "quit") {
        outputs.quit = true;
        return true;
    }
    // Reached by a verb that has a row in VERBS but no branch above; a new command needs both.
    return fail("unknown command");
}

// Texts are written before pictures, whatever the order of their lines. The first failure ends the
// work, and files already written stay.
bool WriteLabCommandOutputs(const LabCommandOutputs& outputs, LabPngWriter png,
                            std::string& error) {
    for (const LabCommandOutputs::Text& t : outputs.texts) {
        if (std::string reason; !WriteWholeFile(t.path, t.text, reason)) {
            error = CannotWrite(t.path, reason);
            return false;
        }
    }
    for (const LabCommandOutputs::Picture& p : outputs.pictures) {
        if (png == nullptr) {
            error = "cannot write " + Printable(p.path) + ": this build writes no PNG";
            return false;
        }
        OutputFile file{p.path};
        std::string reason;
        // The order matters: prepare, open, write, close, then commit. A failure at any of these
        // steps ends in DiscardOutput.
        bool written = PrepareOutput(file, reason);
        if (written) {
            // Cleared so that an old error code is not reported as the cause; if it is still 0
            // after a failure, the reason is "write error".
            errno = 0;
            std::FILE* out = OpenOutput(file);
            written = out != nullptr && png(out, p.pixels.data(), p.width, p.height);
            // fclose stands before written so that the file is closed even when png failed. Its
            // result counts too, because buffered data may fail to reach the disk only at this
            // point.
            written = (out == nullptr || std::fclose(out) == 0) && written;
            if (!written) {
                reason = errno != 0 ? std::strerror(errno) : "write error";
            }
            written = written && CommitOutput(file, reason);
        }
        if (!written) {
            DiscardOutput(file);
            error = CannotWrite(p.path, reason);
            return false;
        }
    }
    return true;
}
