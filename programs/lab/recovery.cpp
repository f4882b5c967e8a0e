#include "programs/lab/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/player/states.h"
#include "lib/files/float_text.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"

namespace {

// The prefix of a take's lines in the file when they are not the script.
constexpr const char* COMMENTED = "#: ";
// The new file is closed in any program the lab might start; Windows has
// no such flag, and starts none.
#ifdef O_CLOEXEC
constexpr int CLOSE_ON_EXEC = O_CLOEXEC;
#else
constexpr int CLOSE_ON_EXEC = 0;
#endif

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

// The largest take number a file may give: far more takes than a lab
// makes, and room to count on from it.
constexpr long long TAKE_NUMBER_MAX = 1000000;

// "# take N: L frames[, branches from take P at frame F][, shown at frame S]"
// The numbers are read wide and checked later, so that none overflows.
bool ParseHeading(const std::string& line, LabTake& take, long long& number, long long& parent) {
    long long length = 0;
    int used = 0;
    number = 0;
    parent = 0;
    if (std::sscanf(line.c_str(), "# take %lld: %lld frames%n", &number, &length, &used) < 2 ||
        number <= 0) {
        return false;
    }
    const char* rest = line.c_str() + used;
    long long fork = 0;
    long long frame = 0;
    int more = 0;
    if (std::sscanf(rest, ", branches from take %lld at frame %lld%n", &parent, &fork, &more) ==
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
        text += TakeNoteLines(lab.takes.list[index]);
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

std::string ClaimFreeScriptPath(std::string& reason) {
    for (int number = 1; number < 1000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "lab-%03d.keys", number);
        // O_EXCL makes the test and the taking one step: of two labs in one
        // folder only one creates the name. A link there, even a broken
        // one, holds the name too.
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | CLOSE_ON_EXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) {
            reason = std::string(name) + ": " + std::strerror(errno);
            return "";
        }
    }
    reason = "lab-001.keys to lab-999.keys are all taken";
    return "";
}

void ReleaseScriptPath(const std::string& path) {
    std::error_code failed;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, failed)) &&
        std::filesystem::file_size(path, failed) == 0 && !failed) {
        std::filesystem::remove(path, failed);
    }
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
    return ReadRecoveryText(in, path, recovered, error);
}

bool ReadRecoveryText(std::istream& in, const std::string& path, RecoveredTakes& recovered,
                      std::string& error) {
    recovered = RecoveredTakes{};
    std::vector<std::string> texts(1);  // texts[0]: lines before any heading
    std::vector<LabTake> takes;
    LabTake plain;  // the notes of a plain script
    for (std::string line; std::getline(in, line);) {
        LabTake take;
        long long number = 0, parent = 0;
        if (ReadTakeNoteLine(line, takes.empty() ? plain : takes.back())) {
            // A name or a marker, the take's under whose heading it is.
        } else if (line.rfind("# take ", 0) == 0 && ParseHeading(line, take, number, parent)) {
            if (number > TAKE_NUMBER_MAX || parent < 0 || parent > TAKE_NUMBER_MAX) {
                error = Printable(path) + ": take " + std::to_string(number) +
                        ": a take number past " + std::to_string(TAKE_NUMBER_MAX);
                return false;
            }
            take.number = int32_t(number);
            take.parent = int32_t(parent);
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
        LabTake take = plain;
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
        // Its frames up to the fork are the parent's, so the fork lies within
        // them; one outside (a file edited by hand) is mended, and said.
        const int64_t length = int64_t(takes[i].keys.size());
        if (takes[i].fork < 0 || takes[i].fork > length) {
            const int64_t mended = std::clamp<int64_t>(takes[i].fork, 0, length);
            recovered.notes.push_back(
                Printable(path) + ": take " + std::to_string(takes[i].number) +
                " branches at frame " + std::to_string(takes[i].fork) + ", outside its " +
                std::to_string(length) + " frames: taken as frame " + std::to_string(mended));
            takes[i].fork = mended;
        }
        total += length;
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
        take.fork = std::clamp<int64_t>(take.fork, 0, int64_t(take.keys.size()));
        take.savedFrames = -1;
        take.savedTo.clear();
    }
    SetTakes(lab, std::move(takes), recovered.shown, recovered.frame);
    lab.paused = true;
}
