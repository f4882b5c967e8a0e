// kestrel-lab: the game's frames in a window with time controls, record and
// replay, and drawings over the frame. See lab/lab.h and the README.
#include <cstdio>
#include <string>

#include "lab/lab.h"
#include "outputs/output_file.h"
#include "platform/frame_loop.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

// Returned when the video, the window or the screen cannot be started; a bad command line or
// script returns 2 instead, so a calling script can tell the two apart.
constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

const char* const USAGE =
    "usage: kestrel-lab [--pause-at FRAME] [--save FILE] [SCRIPT]\n"
    "\n"
    "The game in a window, with time controls and drawings over the frame (F1\n"
    "lists the keys). With SCRIPT (the trace tool's format) the lab replays it;\n"
    "Tab takes the keys from the shown frame on.\n"
    "\n"
    "  --pause-at FRAME  open paused at FRAME (0 is the start)\n"
    "  --save FILE       F9 writes the keys played to FILE (default: the next\n"
    "                    free lab-NNN.keys in the working folder)\n"
    "  --help            print this help\n";

// Hands the code back so that main can print and leave in one statement, return Fail(...).
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kestrel-lab: %s\n", message.c_str());
    return code;
}

// The whole canvas is shown.
PlatformPicture RunLabFrame(void* context) {
    Lab& lab = *static_cast<Lab*>(context);
    // Tick before composing: the picture then shows the state this tick left, not the one before
    // it.
    LabTick(lab);
    const Canvas& canvas = ComposeLab(lab);
    // The picture carries a bare pointer to the canvas's pixels, so the canvas has to stay alive
    // and unresized while the picture is in use.
    return PlatformPicture{canvas.pixels.data(), canvas.width, canvas.height,
                           PixelRect{0, 0, canvas.width, canvas.height}};
}

// Passes on presses and releases alike, since LabControl is told which through down. A key that
// maps to no control is dropped here.
void OnKey(void* context, int32_t keyCode, bool down) {
    const int32_t control = LabControlOfKey(keyCode);
    if (control != CONTROL_NONE) {
        LabControl(*static_cast<Lab*>(context), control, down);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    std::string savePath;
    // -1 stands for "not given", because 0 is a real request: it opens the lab paused at the
    // start.
    int64_t pauseAt = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--pause-at" || arg == "--save") {
            if (i + 1 >= argc) {
                return Fail(EXIT_BAD_INPUT, arg + " needs a value (see --help)");
            }
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash, and ++i keeps the loop from reading it again. When an option is repeated, the
            // last value wins.
            const std::string value = argv[++i];
            if (arg == "--save") {
                // Further down an empty savePath means that no --save was given, so an empty value
                // is refused here instead of passing for the default.
                if (value.empty()) {
                    return Fail(EXIT_BAD_INPUT, "empty path for --save");
                }
                savePath = value;
                continue;
            }
            if (!ParseFrameNumber(value, pauseAt)) {
                return Fail(EXIT_BAD_INPUT,
                            "bad --pause-at '" + Printable(value) + "' (a frame from 0)");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and goes on to be taken as the script's path.
            return Fail(EXIT_BAD_INPUT, "unknown option '" + Printable(arg) + "' (see --help)");
        } else if (arg.empty()) {
            // An empty scriptPath is the mark for "no script yet", so an empty argument must not
            // be stored as one.
            return Fail(EXIT_BAD_INPUT, "empty path for the script");
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return Fail(EXIT_BAD_INPUT, "more than one script given: '" + Printable(arg) + "'");
        }
    }

    KeyScript script;
    // Without a script path nothing is read, and StartLab gets the script as it was
    // default-constructed.
    if (std::string error; !scriptPath.empty() && !ReadKeyScriptFile(scriptPath, script, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    if (pauseAt > LAB_MAX_FRAMES) {
        return Fail(EXIT_BAD_INPUT, "--pause-at " + std::to_string(pauseAt) +
                                        ": the lab keeps at most " +
                                        std::to_string(LAB_MAX_FRAMES) + " frames");
    }
    // The script's last frame is itself allowed: with 300 frames, --pause-at 300 passes and 301 is
    // refused.
    if (pauseAt > 0 && !scriptPath.empty() && pauseAt > script.frames) {
        return Fail(EXIT_BAD_INPUT, "--pause-at " + std::to_string(pauseAt) +
                                        ": the script has only " + std::to_string(script.frames) +
                                        " frames");
    }
    // A save that could never be written is said now, not at the first F9.
    if (std::string reason; !savePath.empty() && !CheckOutput(savePath, reason)) {
        return Fail(EXIT_BAD_INPUT, "--save: " + CannotWrite(savePath, reason));
    }

    // Static storage keeps the lab out of main's stack frame and at one address, which RunLabFrame
    // and OnKey receive as an untyped context pointer.
    static Lab lab;
    std::string error;
    // Installed ahead of PauseAt, so that a stop signal arriving while the lab plays up to the
    // frame is seen by the StopSignalled check below.
    InstallStopSignals();
    if (!StartVideo(&error)) {
        return Fail(EXIT_START_FAILED, error);
    }
    lab.window = CreateLabWindow("kestrel-lab", LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT, &error);
    if (lab.window == nullptr) {
        return Fail(EXIT_START_FAILED, error);
    }
    PlatformScreen* screen = CreateScreen(lab.window, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT, &error);
    if (screen == nullptr) {
        return Fail(EXIT_START_FAILED, "the display could not be started: " + error);
    }
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);

    // Without an audio device the lab still runs, silent; InitSoundLibrary
    // has said why.
    if (InitSoundLibrary() == 0) {
        LoadLandingSound();
        PlayGameMusic();
    }
    lab.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    lab.live = LiveKeyReader();
    lab.savePath = savePath;
    StartLab(lab, script);
    // PauseAt runs only when a frame was asked for, 0 included. Its failure alone does not end the
    // program: without a stop signal the window still opens.
    if (pauseAt >= 0 && !PauseAt(lab, pauseAt) && StopSignalled()) {
        // Stopped on the way, as Escape would have stopped it.
        DestroyScreen(screen);
        DestroyMainWindow(lab.window);
        return 0;
    }
    // Keys are connected only once the lab has started and reached its frame, so no key can act on
    // a half-prepared lab. The window is shown after that for the same reason.
    ObserveKeys(KeyObserver{OnKey, &lab});
    ShowMainWindow(lab.window);

    RunFrameLoop(screen, FrameCallback{RunLabFrame, &lab}, -1);

    // An empty observer replaces OnKey before the teardown, so a late key event no longer reaches
    // the lab.
    ObserveKeys(KeyObserver{});
    DestroyScreen(screen);
    DestroyMainWindow(lab.window);
    return 0;
}
