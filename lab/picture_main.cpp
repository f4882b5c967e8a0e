// kestrel-lab-picture: the lab's canvas as a PNG, made on the null backend
// exactly as the window composes it: a script played to a frame, drawings
// switched on by their keys. The README's lab pictures are made with it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lab/lab.h"
#include "outputs/output_file.h"
#include "outputs/png_writer.h"
#include "outputs/printable.h"
#include "platform/platform.h"

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

const char* const USAGE =
    "usage: kestrel-lab-picture SCRIPT FRAME FILE.png [KEY]...\n"
    "\n"
    "Plays SCRIPT (the trace tool's format) in the lab to FRAME, presses each KEY\n"
    "(F1 to F8: the lab's drawings) and writes the lab's canvas to FILE.png.\n";

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kestrel-lab-picture: %s\n", message.c_str());
    return code;
}

// "F1" to "F8": the control of that key; CONTROL_NONE for anything else.
int32_t ControlOfName(const std::string& name) {
    // Exactly two characters, with either case of F: "f3" passes, "F10" and "F9" do not.
    if (name.size() != 2 || (name[0] != 'F' && name[0] != 'f') || name[1] < '1' || name[1] > '8') {
        return CONTROL_NONE;
    }
    // Counts up from KEY_F1, so the key codes of F1 to F8 have to follow one another: "F3" gives
    // KEY_F1 + 2.
    return LabControlOfKey(KEY_F1 + (name[1] - '1'));
}

// Prepares, opens, writes, closes and commits in that order, each step only after the ones before
// it worked, apart from the close. A failure anywhere ends in DiscardOutput, and reason then says
// why.
bool WriteCanvas(const Canvas& canvas, const std::string& path, std::string& reason) {
    OutputFile file{path};
    bool written = PrepareOutput(file, reason);
    if (written) {
        // Cleared so that the check below does not report an error left over from earlier calls.
        errno = 0;
        std::FILE* out = OpenOutput(file);
        written =
            out != nullptr && WritePng(out, canvas.pixels.data(), canvas.width, canvas.height);
        // The close stands left of the && so that an opened file is closed even after a failed
        // write. Its result counts too, since buffered bytes may fail only when they are flushed
        // here.
        written = (out == nullptr || std::fclose(out) == 0) && written;
        if (!written) {
            // A failure that set no errno still gets a text.
            reason = errno != 0 ? std::strerror(errno) : "write error";
        }
        written = written && CommitOutput(file, reason);
    }
    if (!written) {
        DiscardOutput(file);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 4) {
        return Fail(EXIT_BAD_INPUT, "needs SCRIPT FRAME FILE.png (see --help)");
    }
    KeyScript script;
    if (std::string error; !ReadKeyScriptFile(argv[1], script, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    int64_t frame = 0;
    // The parse comes first because it fills in frame for the comparison. The script's last frame
    // is allowed: with 120 frames, 120 passes and 121 does not.
    if (!ParseFrameNumber(argv[2], frame) || frame > script.frames) {
        return Fail(EXIT_BAD_INPUT, "bad FRAME '" + Printable(argv[2]) + "' (0 to " +
                                        std::to_string(script.frames) + ")");
    }
    // All key names are resolved before the lab starts, so a mistyped one ends the program before
    // anything is played or written.
    std::vector<int32_t> controls;
    for (int i = 4; i < argc; ++i) {
        const int32_t control = ControlOfName(argv[i]);
        if (control == CONTROL_NONE) {
            return Fail(EXIT_BAD_INPUT, "unknown key '" + Printable(argv[i]) + "' (F1 to F7)");
        }
        controls.push_back(control);
    }

    static Lab lab;
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, script);
    PauseAt(lab, frame);
    for (int32_t control : controls) {
        // A press and then its release, the pair that a real key sends through the window's key
        // observer.
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    // Composed without a LabTick before it, unlike in the window's frame routine, so no tick comes
    // between the pause and the picture.
    const Canvas& canvas = ComposeLab(lab);
    if (std::string reason; !WriteCanvas(canvas, argv[3], reason)) {
        return Fail(EXIT_FAILED, "cannot write " + Printable(argv[3]) + ": " + reason);
    }
    return 0;
}
