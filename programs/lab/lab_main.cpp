// kestrel-lab: the game's frames in a window with time controls, record and
// replay, and drawings over the frame. See programs/lab/lab.h and the README.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "platform/common/frame_loop.h"
#include "platform/platform.h"
#include "programs/lab/commands.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_options.h"
#include "programs/lab/recovery.h"
#include "sound/sound.h"
#ifdef KESTREL_LAB_SHOTS
#include "lib/files/png_writer.h"
#endif

namespace {

constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kestrel-lab: %s\n", message.c_str());
    return code;
}

PlatformScreen* labScreen = nullptr;

#ifdef KESTREL_LAB_SHOTS
constexpr LabPngWriter PNG_WRITER = WritePng;
#else
constexpr LabPngWriter PNG_WRITER = nullptr;
#endif

// --commands: run one a frame in the window, all at once headless.
struct CommandRun {
    std::vector<LabCommand> commands;
    size_t next = 0;
    LabCommandOutputs outputs;
    std::string error;
    bool Done() const { return !error.empty() || outputs.quit || next >= commands.size(); }
};
CommandRun commandRun;
bool runningCommands = false;

void RunNextCommand(Lab& lab) {
    if (runningCommands && !commandRun.Done()) {
        RunLabCommand(lab, commandRun.commands[commandRun.next++], commandRun.outputs,
                      commandRun.error);
    }
}

// The name and markers a script's comment lines give its take.
void ReadScriptNotes(const std::string& path, LabTake& take) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        ReadTakeNoteLine(line, take);
    }
}

// After the commands: what they saved written, or the bad line said.
int FinishCommands(const std::string& path) {
    if (!commandRun.error.empty()) {
        return Fail(EXIT_BAD_INPUT, Printable(path) + ": " + commandRun.error);
    }
    if (std::string error; !WriteLabCommandOutputs(commandRun.outputs, PNG_WRITER, error)) {
        return Fail(EXIT_START_FAILED, error);
    }
    return 0;
}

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
    RunNextCommand(lab);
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
    for (const std::string& note : recovered.notes) {
        std::fprintf(stderr, "kestrel-lab: %s\n", note.c_str());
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

    if (options.headless && options.commandsPath.empty()) {
        return Fail(EXIT_BAD_INPUT, "--headless runs --commands FILE: give one");
    }
    if (!options.commandsPath.empty()) {
        std::ifstream in(options.commandsPath);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            return Fail(EXIT_BAD_INPUT, "cannot read " + Printable(options.commandsPath));
        }
        if (std::string error; !ParseLabCommands(text.str(), commandRun.commands, error)) {
            return Fail(EXIT_BAD_INPUT, Printable(options.commandsPath) + ": " + error);
        }
        for (const LabCommand& command : commandRun.commands) {
            if (command.verb == "shot" && PNG_WRITER == nullptr) {
                return Fail(EXIT_BAD_INPUT, Printable(options.commandsPath) + ": line " +
                                                std::to_string(command.line) +
                                                ": this build writes no PNG");
            }
        }
        runningCommands = true;
    }

    static Lab lab;
    std::string error;
    if (!tuningPath.empty() && !OpenLabTuning(lab, tuningPath, error)) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    InstallStopSignals();
    if (options.headless) {
        // The lab's core alone: no window, no sound, no recovery file (what
        // the commands keep is what they save).
        LoadTextures(lab.display);
        CreateSpriteBatch(lab.display);
        lab.savePath = savePath;
        if (recoverPath.empty()) {
            StartLab(lab, script);
            ReadScriptNotes(scriptPath, ShownTake(lab));
        } else {
            StartLabFromRecovery(lab, recovered);
        }
        if (pauseAt >= 0) {
            PauseAt(lab, pauseAt);
        }
        lab.paused = true;
        while (!commandRun.Done() && !StopSignalled()) {
            RunNextCommand(lab);
        }
        return FinishCommands(options.commandsPath);
    }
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
        ReadScriptNotes(scriptPath, ShownTake(lab));
        lab.scriptPath = scriptPath;
        lab.recoveryPath = NewRecoveryPath();
        lab.message = "unsaved takes go to " + lab.recoveryPath;
    } else {
        StartLabFromRecovery(lab, recovered);
        // A plain script is the user's: the takes go on in a file of their own.
        lab.recoveryPath = recovered.fromRecoveryFile ? recoverPath : NewRecoveryPath();
        lab.message = "recovered " + std::to_string(lab.takes.list.size()) + " takes" +
                      (recovered.notes.empty() ? "" : "; " + recovered.notes.front());
    }
    if (runningCommands) {
        // A run of commands keeps what it saves, and no recovery file.
        lab.recoveryPath.clear();
        lab.message = "running " + Printable(options.commandsPath);
    }
    if (pauseAt >= 0 && !PauseAt(lab, pauseAt) && StopSignalled()) {
        // Stopped on the way, as Escape would have stopped it.
        WriteRecovery(lab);
        DestroyScreen(screen);
        DestroyMainWindow(lab.window);
        return 0;
    }
    // On stdout: stderr is for what went wrong.
    if (!runningCommands) {
        std::printf("kestrel-lab: takes not saved are kept in %s\n",
                    Printable(lab.recoveryPath).c_str());
        std::fflush(stdout);
    }
    ObserveKeys(KeyObserver{OnKey, &lab});
    ObservePointer(PointerObserver{OnPointer, &lab});
    ShowMainWindow(lab.window);

    if (runningCommands) {
        // The commands in the window, a frame each, then the end.
        lab.paused = true;
        while (!commandRun.Done() && !StopSignalled()) {
            RunFrameLoop(screen, FrameCallback{RunLabFrame, &lab}, 1);
        }
        ObserveKeys(KeyObserver{});
        ObservePointer(PointerObserver{});
        lab.route.job.reset();
        DestroyScreen(screen);
        DestroyMainWindow(lab.window);
        return FinishCommands(options.commandsPath);
    }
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
