#include "programs/lab/lab_tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "game/player/stage.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/frame_keys.h"
#include "lib/keys/key_script.h"
#include "lib/sim/jump_measure.h"
#include "lib/tuning/tuning_file.h"
#include "programs/lab/golden_scripts.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/legends.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"

namespace {

std::string Number(float value) {
    return std::to_string(std::lround(value));
}

std::string Change(const std::string& before, const std::string& after) {
    return before == after ? before : before + " > " + after;
}

std::string AirText(int32_t frames) {
    return frames < 0 ? "none" : std::to_string(frames);
}

// ": block 5,6 at frame 39" when the stage cut the jump short.
std::string CutText(const JumpMeasure& m) {
    if (m.cutFrame < 0) {
        return "";
    }
    return ": block " + std::to_string(m.cutColumn) + "," + std::to_string(m.cutRow) +
           " at frame " + std::to_string(m.cutFrame);
}

// The first frame at which a script's run under tuning parts from the
// game's own (its golden trace); -1 when it never does.
int64_t FirstDifferingFrame(const KeyScript& script, const Tuning& tuning) {
    ScriptedKeys keysOwn, keysTuned;
    Game own, tuned;
    tuned.tuning = &tuning;
    ConnectScriptedKeys(own, keysOwn);
    ConnectScriptedKeys(tuned, keysTuned);
    int64_t frame = 0;
    for (const ScriptRun& run : script.runs) {
        for (int64_t i = 0; i < run.count; ++i) {
            keysOwn.current = keysTuned.current = run.keys;
            UpdatePlayer(own);
            UpdatePlayer(tuned);
            ++frame;
            if (!(own.player == tuned.player) || own.landingSounds != tuned.landingSounds) {
                return frame;
            }
        }
    }
    return -1;
}

}  // namespace

bool OpenLabTuning(Lab& lab, const std::string& path, std::string& error) {
    LabTuning& t = lab.tuning;
    t = LabTuning{};
    t.path = path;
    if (!ReadTuningText(path, t.text, error) || !ParseTuningText(t.text, path, t.current, error)) {
        return false;
    }
    t.before = t.current;
    lab.timeline.tuning = &t.current;
    ReplayTimeline(lab.timeline);
    return true;
}

bool CheckLabTuning(Lab& lab) {
    LabTuning& t = lab.tuning;
    if (t.path.empty()) {
        return false;
    }
    std::string text, error;
    if (!ReadTuningText(t.path, text, error)) {
        // A file gone for a moment (an editor saving by renaming) is read
        // again at the next check; one there but unreadable says why, and
        // so does one whose very existence cannot be told (a loop of links).
        std::error_code failed;
        if (std::filesystem::exists(t.path, failed) || failed) {
            lab.message = error;
        }
        return false;
    }
    if (text == t.text) {
        return false;
    }
    t.text = text;
    Tuning next;
    if (!ParseTuningText(t.text, t.path, next, error)) {
        t.error = error;
        lab.message = "tuning kept: the file is bad";
        lab.drawings.moved = true;
        NoteSwitchedOn(lab, CONTROL_F10 - CONTROL_DRAWING);
        return false;
    }
    t.error.clear();
    ApplyLabTuning(lab, next);
    return true;
}

void ApplyLabTuning(Lab& lab, const Tuning& next) {
    LabTuning& t = lab.tuning;
    t.ghost = lab.timeline.records;
    t.ghostTake = ShownTake(lab).number;
    t.before = t.current;
    t.current = next;
    lab.timeline.tuning = &t.current;
    ReplayTimeline(lab.timeline);
    t.moved = WhatMoved(t.before, t.current);
    t.reachBefore.clear();
    lab.reach.clear();  // computed again under the new numbers
    ++t.reloads;
    lab.drawings.moved = true;
    NoteSwitchedOn(lab, CONTROL_F10 - CONTROL_DRAWING);
    lab.message = "tuning read again (" + std::to_string(t.reloads) + ")";
}

bool WriteLabDefaultTuning(Lab& lab) {
    std::string path;
    for (int number = 1; number < 1000 && path.empty(); ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "tuning-%03d.toml", number);
        std::error_code failed;
        if (!std::filesystem::exists(name, failed) && !failed) {
            path = name;
        }
    }
    if (path.empty()) {
        lab.message = "cannot write: tuning-001.toml to tuning-999.toml are all taken";
        return false;
    }
    const std::string text = TuningFileText(DEFAULT_TUNING);
    if (std::string reason; !WriteWholeFile(path, text, reason)) {
        lab.message = CannotWrite(path, reason);
        return false;
    }
    LabTuning& t = lab.tuning;
    const bool changes = !(t.current == DEFAULT_TUNING);
    t.path = path;
    t.text = text;
    t.error.clear();
    if (changes) {
        ApplyLabTuning(lab, DEFAULT_TUNING);
    } else {
        t.current = DEFAULT_TUNING;
        lab.timeline.tuning = &t.current;
    }
    lab.message = "wrote the game's numbers to '" + Printable(path) + "'; edit it to tune";
    return true;
}

std::vector<std::string> WhatMoved(const Tuning& before, const Tuning& after) {
    const JumpMeasures b = MeasureJumpKinds(before), a = MeasureJumpKinds(after);
    std::vector<std::string> lines;
    // Measured on the open floor; the stage's own figure under it where the
    // stage differs, with the block that cut the jump, so that a jump cut
    // short is not read as a shorter one. Short lines: they go in a column
    // of 14 characters.
    auto figure = [&](const std::string& name, JumpKind kind, auto value, const char* unit) {
        const std::string open = Change(value(b.open[kind]), value(a.open[kind]));
        lines.push_back(name + " " + open + unit);
        const std::string stage = Change(value(b.stage[kind]), value(a.stage[kind]));
        if (stage != open) {
            const JumpMeasure& cut = a.stage[kind].cutFrame >= 0 ? a.stage[kind] : b.stage[kind];
            lines.push_back("  stage " + stage + unit + CutText(cut));
        }
    };
    auto apex = [](const JumpMeasure& m) { return Number(m.apex); };
    auto air = [](const JumpMeasure& m) { return AirText(m.air); };
    auto distance = [](const JumpMeasure& m) { return Number(m.distance); };
    figure("jump apex", JUMP_FULL, apex, "");
    figure("jump air", JUMP_FULL, air, "");
    figure("hop apex", JUMP_HOP, apex, "");
    figure("hop air", JUMP_HOP, air, "");
    figure("run jump", JUMP_RUNNING, distance, " px");
    lines.push_back("golden traces");
    for (size_t i = 0; i < GOLDEN_SCRIPT_COUNT; ++i) {
        std::istringstream in(GOLDEN_SCRIPTS[i].keys);
        KeyScript script;
        std::string error;
        if (!ParseKeyScript(in, script, error)) {
            continue;  // the golden tests name a broken script
        }
        const int64_t from = FirstDifferingFrame(script, after);
        lines.push_back(" " + std::string(GOLDEN_SCRIPTS[i].name) + " " +
                        (from < 0 ? "same" : "from " + std::to_string(from)));
    }
    const std::vector<TuningChange> changes = TuningChanges(before, after);
    lines.push_back(std::to_string(changes.size()) +
                    (changes.size() == 1 ? " entry changed" : " entries changed"));
    for (size_t i = 0; i < changes.size() && i < 3; ++i) {
        lines.push_back(" " + changes[i].key + " " + changes[i].before + ">" + changes[i].after);
    }
    return lines;
}

// F10's legend: what the last change moved, or the bad file's line in red,
// each line wrapped between words to the column.
void LabMovedLegend(Lab& lab, LabLegendColumn& c) {
    const LabTuning& t = lab.tuning;
    const size_t columns = size_t(std::max(1, (c.width - 2) / LAB_TEXT_ADVANCE));
    if (t.reloads == 0 && t.error.empty()) {
        c.Text(t.path.empty() ? "no tuning file" : "no change yet", LAB_TEXT_DIM);
        return;
    }
    c.Text("tuning " + std::to_string(t.reloads) + ": " + (t.error.empty() ? "read" : "kept"),
           t.error.empty() ? LAB_TEXT : LAB_COLOUR_HIT_BOX);
    if (!t.error.empty()) {
        for (const std::string& part : WrapLabText(t.error, columns)) {
            c.Text(part, LAB_COLOUR_HIT_BOX);
        }
    }
    for (const std::string& line : t.moved) {
        // Indented as the line is, its continuations too.
        const size_t indent = std::min(line.find_first_not_of(' '), line.size());
        const size_t width = columns > indent ? columns - indent : 1;
        const std::vector<std::string> parts = WrapLabText(line.substr(indent), width);
        for (size_t i = 0; i < parts.size(); ++i) {
            c.Text(std::string(indent, ' ') + parts[i],
                   indent > 1 ? LAB_COLOUR_PROBE_TILE : LAB_TEXT);
        }
    }
}
