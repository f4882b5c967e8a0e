#include "programs/lab/lab_tuning.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "game/player/stage.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/frame_keys.h"
#include "lib/keys/key_script.h"
#include "lib/tuning/tuning_file.h"
#include "programs/lab/golden_scripts.h"
#include "programs/lab/lab.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"

namespace {

// The frames of a jump from standing at the start: its apex height above
// the start and its frames in the air; and the ground it covers.
struct JumpMeasure {
    float apex = 0.0f;
    int32_t air = -1;  // -1: no landing within the frames tried
    float distance = 0.0f;
    // The first block the jump ran into before its landing, or landed on
    // above the floor it took off from: the stage cut the jump short there.
    int32_t cutFrame = -1, cutColumn = -1, cutRow = -1;
};

JumpMeasure MeasureJump(const Tuning& tuning, const std::vector<FrameKeys>& keys) {
    ScriptedKeys scripted;
    Game game;
    game.tuning = &tuning;
    ConnectScriptedKeys(game, scripted);
    std::vector<PathPoint> path{PointOf(game.player, 0)};
    std::vector<ProbeLog> probes(keys.size() + 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        scripted.current = keys[i];
        const ProbeRecorder recorder(&probes[i + 1]);
        UpdatePlayer(game);
        path.push_back(PointOf(game.player, keys[i]));
    }
    const std::vector<JumpSpan> jumps = FindJumps(path);
    JumpMeasure m;
    if (jumps.empty()) {
        return m;
    }
    const JumpSpan& jump = jumps.front();
    const PathPoint& before = path[size_t(std::max(0, jump.takeOff - 1))];
    m.apex = before.y - path[size_t(jump.apex)].y;
    if (jump.landing >= 0) {
        m.air = jump.landing - jump.takeOff;
        m.distance = path[size_t(jump.landing)].x - before.x;
    }
    const int32_t end = jump.landing >= 0 ? jump.landing : int32_t(path.size()) - 1;
    const int32_t floorRow = (Truncate(before.y) + HIT_BOTTOM) / TILE_SIZE;
    for (int32_t f = jump.takeOff; f <= end && m.cutFrame < 0; ++f) {
        for (const ProbeMark& mark : probes[size_t(f)].marks) {
            if (mark.kind == PROBE_OVERLAP && mark.row != floorRow) {
                m.cutFrame = f;
                m.cutColumn = mark.column;
                m.cutRow = mark.row;
                break;
            }
        }
    }
    return m;
}

// " (block 5,6 cut it at frame 39)" when the stage cut the jump short.
std::string CutText(const JumpMeasure& m) {
    if (m.cutFrame < 0) {
        return "";
    }
    return " (block " + std::to_string(m.cutColumn) + "," + std::to_string(m.cutRow) +
           " at frame " + std::to_string(m.cutFrame) + ")";
}

std::vector<FrameKeys> Frames(std::initializer_list<std::pair<int32_t, FrameKeys>> runs) {
    std::vector<FrameKeys> keys;
    for (const auto& [count, held] : runs) {
        keys.insert(keys.end(), size_t(count), held);
    }
    return keys;
}

std::string Number(float value) {
    return std::to_string(int64_t(value));
}

std::string Change(const std::string& before, const std::string& after) {
    return before == after ? before : before + " > " + after;
}

std::string AirText(int32_t frames) {
    return frames < 0 ? "none" : std::to_string(frames);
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
    const std::vector<FrameKeys> full = Frames({{120, FRAME_KEY_X}});
    const std::vector<FrameKeys> hop = Frames({{1, FRAME_KEY_X}, {119, 0}});
    const std::vector<FrameKeys> running =
        Frames({{20, FRAME_KEY_RIGHT}, {20, FRAME_KEY_RIGHT | FRAME_KEY_X}, {80, FRAME_KEY_RIGHT}});
    std::vector<std::string> lines;
    const JumpMeasure fb = MeasureJump(before, full), fa = MeasureJump(after, full);
    const JumpMeasure hb = MeasureJump(before, hop), ha = MeasureJump(after, hop);
    const JumpMeasure rb = MeasureJump(before, running), ra = MeasureJump(after, running);
    lines.push_back("full jump apex " + Change(Number(fb.apex), Number(fa.apex)));
    lines.push_back("full jump air " + Change(AirText(fb.air), AirText(fa.air)));
    lines.push_back("hop apex " + Change(Number(hb.apex), Number(ha.apex)));
    lines.push_back("hop air " + Change(AirText(hb.air), AirText(ha.air)));
    lines.push_back("run jump " + Change(Number(rb.distance), Number(ra.distance)) + " px");
    // On this stage a jump may meet a block: say which, so a jump cut short
    // is not read as a shorter one.
    for (const auto& [name, m] : {std::pair<const char*, const JumpMeasure*>{"before", &rb},
                                  std::pair<const char*, const JumpMeasure*>{"now", &ra}}) {
        if (m->cutFrame >= 0) {
            lines.push_back(std::string(" cut ") + name + CutText(*m));
        }
    }
    for (size_t i = 0; i < GOLDEN_SCRIPT_COUNT; ++i) {
        std::istringstream in(GOLDEN_SCRIPTS[i].keys);
        KeyScript script;
        std::string error;
        if (!ParseKeyScript(in, script, error)) {
            continue;  // the golden tests name a broken script
        }
        const int64_t from = FirstDifferingFrame(script, after);
        lines.push_back(std::string(GOLDEN_SCRIPTS[i].name) + ": " +
                        (from < 0 ? "the same" : "frame " + std::to_string(from)));
    }
    const std::vector<TuningChange> changes = TuningChanges(before, after);
    lines.push_back(std::to_string(changes.size()) + " entries changed");
    for (size_t i = 0; i < changes.size() && i < 3; ++i) {
        lines.push_back(" " + changes[i].key + " " + changes[i].before + ">" + changes[i].after);
    }
    return lines;
}
