#include "programs/lab/recovery.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "game/player/states.h"
#include "lib/files/float_text.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "programs/lab/lab.h"

namespace {

// The prefix of a take's lines in the file when they are not the script.
constexpr const char* COMMENTED = "#: ";
// The file's first line, before the count of takes.
constexpr const char* RECOVERY_HEADING = "# kestrel-lab recovery file: ";

// The most frames a recovery file may bring back, all its takes together:
// some 64 MB of keys.
constexpr int64_t RECOVERY_MAX_FRAMES = 16 * LAB_MAX_FRAMES;

std::string Coordinate(float value) {
    return ShortestFloatText(value);
}

std::vector<size_t> UnsavedTakes(const Lab& lab) {
    std::vector<size_t> unsaved;
    for (size_t i = 0; i < lab.takes.list.size(); ++i) {
        if (TakeUnsaved(lab, i)) {
            unsaved.push_back(i);
        }
    }
    return unsaved;
}

int64_t ShownFrameOf(const Lab& lab, size_t index) {
    return index == lab.takes.shown ? lab.timeline.frame : lab.takes.list[index].frame;
}

// The record after frame of a take: the shown take has it, another is
// played to there.
Player RecordAt(const Lab& lab, size_t index, int64_t frame) {
    if (index == lab.takes.shown) {
        return lab.timeline.records[size_t(frame)];
    }
    LabTimeline timeline;
    const std::vector<uint32_t>& keys = TakeKeys(lab, index);
    for (int64_t f = 0; f < frame; ++f) {
        StepForward(timeline, keys[size_t(f)]);
    }
    return timeline.records.back();
}

std::string TakeHeading(const Lab& lab, size_t index) {
    const LabTake& take = lab.takes.list[index];
    std::string heading = "take " + std::to_string(take.number) + ": " +
                          std::to_string(TakeLength(lab, index)) + " frames";
    if (take.parent != 0) {
        heading += ", branches from take " + std::to_string(take.parent) + " at frame " +
                   std::to_string(take.fork);
    }
    return heading + ", shown at frame " + std::to_string(ShownFrameOf(lab, index));
}

// A take's runs, one line each, prefixed.
std::string TakeLines(const std::vector<uint32_t>& keys, const char* prefix) {
    const std::string script = WriteKeyScript(KeyScriptFromFrames(keys), "");
    std::string lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines += prefix + line + "\n";
        }
    }
    return lines;
}

// "# take N: L frames[, branches from take P at frame F][, shown at frame S]"
bool ParseHeading(const std::string& line, LabTake& take) {
    long long length = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "# take %d: %lld frames%n", &take.number, &length, &used) < 2 ||
        take.number <= 0) {
        return false;
    }
    const char* rest = line.c_str() + used;
    long long fork = 0;
    long long frame = 0;
    int more = 0;
    if (std::sscanf(rest, ", branches from take %d at frame %lld%n", &take.parent, &fork, &more) ==
        2) {
        take.fork = fork;
        rest += more;
    }
    if (std::sscanf(rest, ", shown at frame %lld", &frame) == 1) {
        take.frame = frame;
    }
    return true;
}

}  // namespace

std::string NewRecoveryPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "lab-recovery-%04d%02d%02d-%02d%02d%02d-%ld.keys",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, long(getpid()));
    return name;
}

std::string RecoveryText(const Lab& lab) {
    const std::vector<size_t> unsaved = UnsavedTakes(lab);
    std::string text = RECOVERY_HEADING + std::to_string(unsaved.size()) +
                       (unsaved.size() == 1 ? " take" : " takes") + " not saved\n";
    if (unsaved.empty()) {
        return text;
    }
    // The script lines: the shown take when it is unsaved, else the newest.
    size_t script = unsaved.back();
    if (std::find(unsaved.begin(), unsaved.end(), lab.takes.shown) != unsaved.end()) {
        script = lab.takes.shown;
    }
    const int64_t frame = ShownFrameOf(lab, script);
    const Player p = RecordAt(lab, script, frame);
    const char* state = StateName(p.state);
    text += "# shown: take " + std::to_string(lab.takes.list[script].number) + ", frame " +
            std::to_string(frame) + ", x " + Coordinate(p.x) + ", y " + Coordinate(p.y) +
            ", state " + std::to_string(p.state) + " " + (state != nullptr ? state : "?") + "\n";
    text +=
        "# kestrel-lab --recover FILE brings every take back; as a script it is the shown one\n";
    for (size_t index : unsaved) {
        text += "# " + TakeHeading(lab, index) + "\n";
        text += TakeLines(TakeKeys(lab, index), index == script ? "" : COMMENTED);
    }
    return text;
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& reason) {
    OutputFile file{path};
    bool written = PrepareOutput(file, reason);
    if (written) {
        errno = 0;
        std::FILE* out = OpenOutput(file);
        written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        written = (out == nullptr || std::fclose(out) == 0) && written;
        if (!written) {
            reason = errno != 0 ? std::strerror(errno) : "write error";
        }
        written = written && CommitOutput(file, reason);
    }
    if (!written) {
        DiscardOutput(file);
    }
    return written;
}

bool WriteRecovery(Lab& lab) {
    if (lab.recoveryPath.empty() || (!lab.recoveryWritten && UnsavedTakes(lab).empty())) {
        return true;
    }
    lab.recoveredChanges = lab.takes.changes;
    lab.recoveryTick = lab.ticks;
    std::string reason;
    if (!WriteWholeFile(lab.recoveryPath, RecoveryText(lab), reason)) {
        lab.message = CannotWrite(lab.recoveryPath, reason);
        if (!lab.recoveryFailing) {
            std::fprintf(stderr, "kestrel-lab: %s\n", lab.message.c_str());
        }
        lab.recoveryFailing = true;
        return false;
    }
    lab.recoveryFailing = false;
    lab.recoveryWritten = true;
    return true;
}

void AutosaveTakes(Lab& lab) {
    if (lab.takes.changes != lab.recoveredChanges &&
        lab.ticks - lab.recoveryTick >= LAB_AUTOSAVE_TICKS) {
        WriteRecovery(lab);
    }
}

bool ReadRecoveryFile(const std::string& path, RecoveredTakes& recovered, std::string& error) {
    std::ifstream in;
    std::string reason;
    if (!OpenForReading(path, in, reason)) {
        error = "cannot read " + Printable(path) + ": " + reason;
        return false;
    }
    recovered = RecoveredTakes{};
    std::vector<std::string> texts(1);  // texts[0]: lines before any heading
    std::vector<LabTake> takes;
    for (std::string line; std::getline(in, line);) {
        LabTake take;
        if (line.rfind("# take ", 0) == 0 && ParseHeading(line, take)) {
            takes.push_back(take);
            texts.emplace_back();
        } else if (line.rfind(COMMENTED, 0) == 0) {
            texts.back() += line.substr(std::strlen(COMMENTED)) + "\n";
        } else if (line.rfind(RECOVERY_HEADING, 0) == 0) {
            recovered.fromRecoveryFile = true;
        } else if (line.rfind("# shown: take ", 0) == 0) {
            long long frame = 0;
            if (std::sscanf(line.c_str(), "# shown: take %d, frame %lld", &recovered.shown,
                            &frame) == 2) {
                recovered.frame = frame;
            }
        } else {
            texts.back() += line + "\n";
        }
    }
    if (in.bad()) {
        error = "cannot read " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    if (takes.empty()) {
        // A plain script: one take.
        LabTake take;
        take.number = 1;
        takes.push_back(take);
        recovered.shown = 1;
        recovered.frame = 0;
    } else {
        texts.erase(texts.begin());
    }
    int64_t total = 0;
    for (size_t i = 0; i < takes.size(); ++i) {
        std::istringstream lines(texts[i]);
        KeyScript script;
        std::string wrong;
        if (!ParseKeyScript(lines, script, wrong)) {
            error = Printable(path) + ": take " + std::to_string(takes[i].number) + ", " + wrong;
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (takes[j].number == takes[i].number) {
                error = Printable(path) + ": take " + std::to_string(takes[i].number) + " twice";
                return false;
            }
        }
        // A take holds at most the frames the lab keeps.
        for (const ScriptRun& run : script.runs) {
            const int64_t room = LAB_MAX_FRAMES - int64_t(takes[i].keys.size());
            takes[i].keys.insert(takes[i].keys.end(), size_t(std::min(run.count, room)), run.keys);
        }
        total += int64_t(takes[i].keys.size());
        if (total > RECOVERY_MAX_FRAMES) {
            error = Printable(path) + ": more than " + std::to_string(RECOVERY_MAX_FRAMES) +
                    " frames in its takes";
            return false;
        }
    }
    recovered.takes = std::move(takes);
    return true;
}

void StartLabFromRecovery(Lab& lab, const RecoveredTakes& recovered) {
    StartLab(lab, KeyScript{});
    if (recovered.takes.empty()) {
        return;
    }
    std::vector<LabTake> takes = recovered.takes;
    for (LabTake& take : takes) {
        if (int64_t(take.keys.size()) > lab.maxFrames) {
            take.keys.resize(size_t(lab.maxFrames));
        }
        take.savedFrames = -1;
        take.savedTo.clear();
    }
    SetTakes(lab, std::move(takes), recovered.shown, recovered.frame);
    lab.paused = true;
}
