// kestrel-lab: the game's frames in a window with time controls, record and
// replay, and drawings over the frame. See programs/lab/lab.h and the README.
#include <cstdio>
#include <string>

#include "lib/files/output_file.h"
#include "platform/common/frame_loop.h"
#include "platform/platform.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_options.h"
#include "programs/lab/recovery.h"
#include "sound/sound.h"

namespace {

constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kestrel-lab: %s\n", message.c_str());
    return code;
}

PlatformScreen* labScreen = nullptr;

// The whole canvas is shown, in the layout and at the view chosen for the
// output's size now. The pointer's events between two frames are on the
// canvas last drawn, and so in the layout it was composed in.
PlatformPicture RunLabFrame(void* context) {
    Lab& lab = *static_cast<Lab*>(context);
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    if (!ScreenOutputSize(labScreen, &outputWidth, &outputHeight)) {
        outputWidth = outputHeight = 0;
    }
    FitLabToOutput(lab, outputWidth, outputHeight);
    LabTick(lab);
    const Canvas& canvas = ComposeLab(lab);
    return PlatformPicture{canvas.pixels.data(), canvas.width, canvas.height,
                           PixelRect{0, 0, canvas.width, canvas.height}, lab.view.scaling};
}

void OnPointer(void* context, int32_t x, int32_t y, int32_t phase) {
    LabPointer(*static_cast<Lab*>(context), x, y, phase);
}

void OnKey(void* context, int32_t keyCode, bool down) {
    LabKey(*static_cast<Lab*>(context), keyCode, down);
}

}  // namespace

int main(int argc, char** argv) {
    LabOptions options;
    bool help = false;
    if (std::string error; !ParseLabOptions(argc, argv, options, help, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    if (help) {
        std::fputs(LabUsage().c_str(), stdout);
        return 0;
    }
    const std::string& scriptPath = options.scriptPath;
    const std::string& savePath = options.savePath;
    const std::string& recoverPath = options.recoverPath;
    const std::string& tuningPath = options.tuningPath;
    const int64_t pauseAt = options.pauseAt;

    if (!recoverPath.empty() && !scriptPath.empty()) {
        return Fail(EXIT_BAD_INPUT, "a script and --recover: give one of them");
    }
    KeyScript script;
    if (std::string error; !scriptPath.empty() && !ReadKeyScriptFile(scriptPath, script, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    RecoveredTakes recovered;
    if (std::string error;
        !recoverPath.empty() && !ReadRecoveryFile(recoverPath, recovered, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    if (pauseAt > LAB_MAX_FRAMES) {
        return Fail(EXIT_BAD_INPUT, "--pause-at " + std::to_string(pauseAt) +
                                        ": the lab keeps at most " +
                                        std::to_string(LAB_MAX_FRAMES) + " frames");
    }
    if (pauseAt > 0 && !scriptPath.empty() && pauseAt > script.frames) {
        return Fail(EXIT_BAD_INPUT, "--pause-at " + std::to_string(pauseAt) +
                                        ": the script has only " + std::to_string(script.frames) +
                                        " frames");
    }
    // A save that could never be written is said now, not at the first F9.
    if (std::string reason; !savePath.empty() && !CheckOutput(savePath, reason)) {
        return Fail(EXIT_BAD_INPUT, "--save: " + CannotWrite(savePath, reason));
    }

    static Lab lab;
    std::string error;
    if (!tuningPath.empty() && !OpenLabTuning(lab, tuningPath, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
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
    labScreen = screen;
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);

    // Without an audio device the lab still runs, silent, and says so.
    if (AudioOpen()) {
        LoadLandingSound();
        PlayGameMusic();
    } else {
        std::fprintf(stderr, "kestrel-lab: no audio device (%s); the lab runs silent\n",
                     AudioError());
        lab.message = "no audio device: the lab runs silent";
    }
    lab.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    lab.live = LiveKeyReader();
    lab.savePath = savePath;
    if (recoverPath.empty()) {
        StartLab(lab, script);
        lab.recoveryPath = NewRecoveryPath();
        lab.message = "unsaved takes go to " + lab.recoveryPath;
    } else {
        StartLabFromRecovery(lab, recovered);
        // A plain script is the user's: the takes go on in a file of their own.
        lab.recoveryPath = recovered.fromRecoveryFile ? recoverPath : NewRecoveryPath();
        lab.message = "recovered " + std::to_string(lab.takes.list.size()) + " takes";
    }
    if (pauseAt >= 0 && !PauseAt(lab, pauseAt) && StopSignalled()) {
        // Stopped on the way, as Escape would have stopped it.
        WriteRecovery(lab);
        DestroyScreen(screen);
        DestroyMainWindow(lab.window);
        return 0;
    }
    // On stdout: stderr is for what went wrong.
    std::printf("kestrel-lab: takes not saved are kept in %s\n",
                Printable(lab.recoveryPath).c_str());
    std::fflush(stdout);
    ObserveKeys(KeyObserver{OnKey, &lab});
    ObservePointer(PointerObserver{OnPointer, &lab});
    ShowMainWindow(lab.window);

    RunFrameLoop(screen, FrameCallback{RunLabFrame, &lab}, -1);

    // Escape, the window closed or a stop signal: the unsaved takes are
    // written before anything else is let go.
    ObserveKeys(KeyObserver{});
    ObservePointer(PointerObserver{});
    lab.route.job.reset();  // a route search under way is cancelled: it ends within a level
    int32_t unsaved = 0;
    for (size_t i = 0; i < lab.takes.list.size(); ++i) {
        unsaved += TakeUnsaved(lab, i) ? 1 : 0;
    }
    if (WriteRecovery(lab) && unsaved > 0) {
        std::printf("kestrel-lab: %s holds the takes not saved (kestrel-lab --recover %s)\n",
                    Printable(lab.recoveryPath).c_str(), Printable(lab.recoveryPath).c_str());
    }
    DestroyScreen(screen);
    DestroyMainWindow(lab.window);
    return 0;
}
