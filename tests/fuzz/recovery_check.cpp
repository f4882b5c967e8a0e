// The lab's recovery reader held to its one-line errors, and what it
// brings back to takes the lab can show: numbers it can count on from,
// forks within each take's frames, and a lab that draws them.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "lib/files/printable.h"
#include "platform/null/null_backend.h"
#include "programs/lab/lab.h"
#include "programs/lab/recovery.h"
#include "tests/fuzz/checks.h"

namespace {

constexpr const char* NAME = "fuzz.keys";

bool OneLine(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

std::string CheckRecoveryInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RecoveredTakes recovered;
    std::string error;
    const std::string prefix = std::string(NAME) + ": ";
    if (!ReadRecoveryText(in, NAME, recovered, error)) {
        if (error.rfind(prefix, 0) != 0 || error.size() == prefix.size() || !OneLine(error)) {
            return "the error is not one line naming the file: '" + Printable(error) + "'";
        }
        return "";
    }
    if (recovered.takes.empty()) {
        return "read, yet no take";
    }
    for (const std::string& note : recovered.notes) {
        if (note.rfind(prefix + "take ", 0) != 0 || !OneLine(note)) {
            return "a note that does not name the file and the take: '" + Printable(note) + "'";
        }
    }
    for (size_t i = 0; i < recovered.takes.size(); ++i) {
        const LabTake& take = recovered.takes[i];
        const std::string which = "take " + std::to_string(take.number);
        if (take.number < 1 || take.number > 1000000 || take.parent < 0 || take.parent > 1000000) {
            return which + ": a number past what the lab counts on from";
        }
        if (take.fork < 0 || take.fork > int64_t(take.keys.size())) {
            return which + ": the fork " + std::to_string(take.fork) + " outside its " +
                   std::to_string(take.keys.size()) + " frames";
        }
        if (int64_t(take.keys.size()) > LAB_MAX_FRAMES) {
            return which + ": more frames than the lab keeps";
        }
        for (size_t j = 0; j < i; ++j) {
            if (recovered.takes[j].number == take.number) {
                return which + " twice";
            }
        }
    }
    // The lab shows them and draws its first frames, its takes cut short so
    // that each input stays cheap.
    NullReset();
    const auto lab = std::make_unique<Lab>();
    lab->maxFrames = 2000;
    StartLabFromRecovery(*lab, recovered);
    for (int tick = 0; tick < 2; ++tick) {
        LabTick(*lab);
    }
    const LabTake& shown = ShownTake(*lab);
    if (shown.fork < 0 || shown.fork > LastFrame(lab->timeline)) {
        return "the shown take forks outside its frames";
    }
    return "";
}
