// kestrel-lab-picture: the lab's canvas as a PNG, made on the null backend
// exactly as the window composes it: a script played to a frame, drawings
// switched on by their keys. The README's lab pictures are made with it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/output_file.h"
#include "lib/files/png_writer.h"
#include "lib/files/printable.h"
#include "lib/tuning/tuning_file.h"
#include "platform/platform.h"
#include "programs/lab/commands.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_route.h"

namespace {

// The status when the picture could not be written; wrong arguments and input that cannot be used
// give EXIT_BAD_INPUT.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

// main replaces {keys} with the drawings' keys before printing. The marker must stay in the text:
// without it find returns npos and replace throws.
const char* const USAGE =
    "usage: kestrel-lab-picture [--screen WxH] [--tuning FILE] [--commands FILE] SCRIPT\n"
    "                           FRAME FILE.png [KEY]...\n"
    "\n"
    "Plays SCRIPT (the trace tool's format) in the lab to FRAME, presses each KEY\n"
    "({keys}: the lab's drawings; F6's map is searched before the picture is\n"
    "taken) and writes the lab's canvas to FILE.png.\n"
    "\n"
    "  --screen WxH  the canvas laid out as for a window of W by H pixels, the\n"
    "                panel saying how it would be scaled there (default: the\n"
    "                wide layout the window opens with)\n"
    "  --tuning FILE the lab changed from the game's numbers to those of the\n"
    "                tuning FILE at FRAME, as when a followed file changes (F10:\n"
    "                what moved)\n"
    "  --commands FILE  the lab's commands of FILE run after FRAME is shown (as\n"
    "                kestrel-lab --commands; what they save is not written)\n";

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kestrel-lab-picture: %s\n", message.c_str());
    return code;
}

// Writes the PNG through an OutputFile: prepared, opened, written, closed, then committed only if
// every step before it succeeded. A failure at any step discards the output and returns false.
bool WriteCanvas(const Canvas& canvas, const std::string& path, std::string& reason) {
    OutputFile file{path};
    bool written = PrepareOutput(file, reason);
    if (written) {
        // Cleared so that an error left from earlier work is not reported as the reason. If the
        // failure sets no errno, the reason is "write error".
        errno = 0;
        std::FILE* out = OpenOutput(file);
        written =
            out != nullptr && WritePng(out, canvas.pixels.data(), canvas.width, canvas.height);
        // An opened file is closed even after a failed write, and the close counts towards
        // success, because buffered bytes may reach the disk only then.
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

// "WxH" with both from 1 to 100000.
bool ParseScreen(const std::string& text, int32_t& width, int32_t& height) {
    int64_t w = 0, h = 0;
    const size_t x = text.find('x');
    // Both numbers are checked as 64-bit values before they are narrowed, and width and height are
    // set only on success.
    if (x == std::string::npos || !ParseFrameNumber(text.substr(0, x), w) ||
        !ParseFrameNumber(text.substr(x + 1), h) || w < 1 || h < 1 || w > 100000 || h > 100000) {
        return false;
    }
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::string usage = USAGE;
        usage.replace(usage.find("{keys}"), 6, LabDrawingKeys());
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    // These stay 0 without --screen; for an output of no size ChooseLabLayout gives the wide
    // layout.
    int32_t screenWidth = 0, screenHeight = 0;
    // The options are looked for in one fixed order: --screen, --tuning, --commands. Each one
    // found moves argv on by two, so the next option, and finally SCRIPT, is again at argv[1].
    if (argc >= 2 && std::string(argv[1]) == "--screen") {
        if (argc < 3 || !ParseScreen(argv[2], screenWidth, screenHeight)) {
            return Fail(EXIT_BAD_INPUT, "--screen needs WxH, each from 1 to 100000");
        }
        argv += 2;
        argc -= 2;
    }
    std::string tuningPath;
    Tuning tuning;
    if (argc >= 2 && std::string(argv[1]) == "--tuning") {
        std::string text, error;
        if (argc < 3 || !ReadTuningText(argv[2], text, error) ||
            !ParseTuningText(text, argv[2], tuning, error)) {
            return Fail(EXIT_BAD_INPUT, argc < 3 ? "--tuning needs a file" : error);
        }
        tuningPath = argv[2];
        argv += 2;
        argc -= 2;
    }
    std::vector<LabCommand> commands;
    if (argc >= 2 && std::string(argv[1]) == "--commands") {
        std::ifstream in(argc >= 3 ? argv[2] : "");
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        // An empty file passes this test: copying no characters sets the fail state on text, not
        // on in.
        if (argc < 3 || !in) {
            return Fail(EXIT_BAD_INPUT, "--commands needs a file that can be read");
        }
        if (!ParseLabCommands(text.str(), commands, error)) {
            return Fail(EXIT_BAD_INPUT, Printable(argv[2]) + ": " + error);
        }
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        return Fail(EXIT_BAD_INPUT, "needs SCRIPT FRAME FILE.png (see --help)");
    }
    KeyScript script;
    if (std::string error; !ReadKeyScriptFile(argv[1], script, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    int64_t frame = 0;
    // The script's frame count is itself accepted, so a script of 100 frames allows 0 to 100.
    if (!ParseFrameNumber(argv[2], frame) || frame > script.frames) {
        return Fail(EXIT_BAD_INPUT, "bad FRAME '" + Printable(argv[2]) + "' (0 to " +
                                        std::to_string(script.frames) + ")");
    }
    std::vector<int32_t> controls;
    // The keys are turned into controls before the lab starts, so an unknown one ends the program
    // before anything is played.
    for (int i = 4; i < argc; ++i) {
        const int32_t control = LabDrawingControlNamed(argv[i]);
        if (control == CONTROL_NONE) {
            return Fail(EXIT_BAD_INPUT,
                        "unknown key '" + Printable(argv[i]) + "' (" + LabDrawingKeys() + ")");
        }
        controls.push_back(control);
    }

    // Static storage keeps the lab off main's stack.
    static Lab lab;
    FitLabToOutput(lab, screenWidth, screenHeight);
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, script);
    PauseAt(lab, frame);
    // The tuning is applied after the lab is paused at FRAME, so the script starts under the
    // game's numbers and the change happens at that frame. The message is emptied afterwards and
    // stays out of the picture.
    if (!tuningPath.empty()) {
        lab.tuning.path = tuningPath;
        ApplyLabTuning(lab, tuning);
        lab.message.clear();
    }
    for (const LabCommand& command : commands) {
        // The outputs are collected only to satisfy the call and are then dropped. A command that
        // fails ends the program before the picture is written.
        LabCommandOutputs ignored;
        if (std::string error; !RunLabCommand(lab, command, ignored, error)) {
            return Fail(EXIT_BAD_INPUT, error);
        }
    }
    // Each key is pressed and released in the order given. That order can change the picture,
    // because the legends begin with the drawing switched on last.
    for (int32_t control : controls) {
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    if (lab.route.job) {
        // F6's map, drawn once it is searched; the message saying how long
        // it took is left out, so that the picture is the same every time.
        FinishLabSearch(lab, true);
        lab.message.clear();
    }
    const Canvas& canvas = ComposeLab(lab);
    if (std::string reason; !WriteCanvas(canvas, argv[3], reason)) {
        return Fail(EXIT_FAILED, "cannot write " + Printable(argv[3]) + ": " + reason);
    }
    return 0;
}
