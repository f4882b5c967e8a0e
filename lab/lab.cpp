#include "lab/lab.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/frame_sequence.h"
#include "key_script/key_script_writer.h"
#include "lab/lab_draw.h"
#include "outputs/output_file.h"
#include "platform/platform.h"

namespace {

void PlayLanding(Lab& lab) {
    if (lab.sound.playLanding != nullptr) {
        lab.sound.playLanding(lab.sound.context);
    }
}

// Music and sounds stop where they are while the lab does not play.
void UpdateAudioPause(Lab& lab) {
    const bool wanted = lab.muted || lab.paused || lab.rewinding;
    if (wanted != lab.audioPaused) {
        lab.audioPaused = wanted;
        AudioSetPaused(wanted);
    }
}

// The FrameKeys of frame (from 1) of the lab's script; 0 past its end.
uint32_t ScriptKeysAt(const Lab& lab, int64_t frame) {
    const auto run = std::lower_bound(lab.scriptRunEnds.begin(), lab.scriptRunEnds.end(), frame);
    if (frame < 1 || run == lab.scriptRunEnds.end()) {
        return 0;
    }
    return lab.script.runs[size_t(run - lab.scriptRunEnds.begin())].keys;
}

// The FrameKeys held now on a key reader.
uint32_t SampleKeys(const KeyReader& keys) {
    uint32_t held = 0;
    for (uint32_t bit = 1; bit <= FRAME_KEYS_ALL; bit <<= 1) {
        if (keys.held != nullptr && keys.held(keys.context, FrameKeyVirtual(bit))) {
            held |= bit;
        }
    }
    return held;
}

// The keys the next frame takes: the script's while replaying, else the
// keys held now (or none, without reading the keyboard, unless live).
uint32_t NextFrameKeys(const Lab& lab, bool live) {
    const int64_t next = lab.timeline.frame + 1;
    if (lab.replaying && next <= lab.script.frames) {
        return ScriptKeysAt(lab, next);
    }
    return live ? SampleKeys(lab.live) : 0;
}

// One frame forward; false, paused, at the last frame the lab keeps. The
// landing sound is heard only when the lab plays.
bool Forward(Lab& lab, bool audible, bool live = true) {
    if (lab.timeline.frame >= lab.maxFrames) {
        lab.paused = true;
        lab.message = "the lab keeps at most " + std::to_string(lab.maxFrames) + " frames";
        UpdateAudioPause(lab);
        return false;
    }
    const bool landed = StepForward(lab.timeline, NextFrameKeys(lab, live));
    if (landed && audible && !lab.audioPaused) {
        PlayLanding(lab);
    }
    return true;
}

// Shows the outcome of a save on the panel and says it on stderr.
bool Report(Lab& lab, const std::string& message, bool saved) {
    lab.message = message;
    std::fprintf(stderr, "kestrel-lab: %s\n", message.c_str());
    return saved;
}

// Empty when all thousand names are taken: no saved script is overwritten.
std::string NextFreeScriptPath() {
    for (int number = 1; number < 1000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "lab-%03d.keys", number);
        std::error_code failed;
        if (!std::filesystem::exists(name, failed) && !failed) {
            return name;
        }
    }
    return "";
}

}  // namespace

void StartLab(Lab& lab, const KeyScript& script) {
    ResetTimeline(lab.timeline);
    lab.script = script;
    lab.scriptRunEnds.clear();
    int64_t end = 0;
    for (const ScriptRun& run : script.runs) {
        end += run.count;
        lab.scriptRunEnds.push_back(end);
    }
    lab.replaying = script.frames > 0;
    lab.ticks = 0;
    ResizeCanvas(lab.canvas, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT);
}

bool PauseAt(Lab& lab, int64_t frame) {
    if (frame < 0) {
        return false;
    }
    // A frame takes well under a microsecond: a stop signal is looked for
    // every few thousand.
    constexpr int64_t STOP_CHECK_FRAMES = 4096;
    bool reached = true;
    while (reached && lab.timeline.frame < frame) {
        if (lab.timeline.frame % STOP_CHECK_FRAMES == 0 && StopSignalled()) {
            reached = false;
            break;
        }
        reached = Forward(lab, false, false);
    }
    lab.paused = true;
    UpdateAudioPause(lab);
    return reached;
}

int32_t LabControlOfKey(int32_t keyCode) {
    struct KeyControl {
        int32_t keyCode;
        int32_t control;
    };
    static constexpr KeyControl KEY_CONTROLS[] = {
        {KEY_SPACE, CONTROL_SPACE}, {KEY_PERIOD, CONTROL_PERIOD},
        {KEY_COMMA, CONTROL_COMMA}, {KEY_BACKSPACE, CONTROL_BACKSPACE},
        {KEY_TAB, CONTROL_TAB},     {'1', CONTROL_1},
        {'2', CONTROL_2},           {'3', CONTROL_3},
        {'4', CONTROL_4},           {'R', CONTROL_R},
        {'M', CONTROL_M},           {KEY_F1, CONTROL_F1},
        {KEY_F1 + 1, CONTROL_F2},   {KEY_F1 + 2, CONTROL_F3},
        {KEY_F1 + 3, CONTROL_F4},   {KEY_F1 + 4, CONTROL_F5},
        {KEY_F1 + 8, CONTROL_F9},   {KEY_F1 + 10, CONTROL_F11},
    };
    for (const KeyControl& entry : KEY_CONTROLS) {
        if (entry.keyCode == keyCode) {
            return entry.control;
        }
    }
    return CONTROL_NONE;
}

void LabControl(Lab& lab, int32_t controlKey, bool down) {
    if (controlKey == CONTROL_BACKSPACE) {
        lab.rewinding = down;
        UpdateAudioPause(lab);
        return;
    }
    if (!down) {
        return;
    }
    switch (controlKey) {
        case CONTROL_SPACE:
            lab.paused = !lab.paused;
            break;
        case CONTROL_PERIOD:
            if (lab.paused) {
                Forward(lab, false);
            }
            break;
        case CONTROL_COMMA:
            if (lab.paused) {
                StepBack(lab.timeline);
            }
            break;
        case CONTROL_1:
        case CONTROL_2:
        case CONTROL_3:
        case CONTROL_4:
            lab.speedShift = controlKey - CONTROL_1;
            break;
        case CONTROL_R:
            ResetTimeline(lab.timeline);
            lab.replaying = lab.script.frames > 0;
            break;
        case CONTROL_TAB:
            // Taking the keys: from the shown frame on, the held keys play.
            lab.replaying = false;
            break;
        case CONTROL_M:
            lab.muted = !lab.muted;
            break;
        case CONTROL_F1:
            lab.drawings.help = !lab.drawings.help;
            break;
        case CONTROL_F2:
            lab.drawings.probes = !lab.drawings.probes;
            break;
        case CONTROL_F3:
            lab.drawings.trail = !lab.drawings.trail;
            break;
        case CONTROL_F4:
            lab.drawings.reach = !lab.drawings.reach;
            break;
        case CONTROL_F5:
            lab.drawings.grid = !lab.drawings.grid;
            break;
        case CONTROL_F9:
            SaveLabScript(lab);
            break;
        case CONTROL_F11:
            SetWindowFullScreen(lab.window, !WindowIsFullScreen(lab.window));
            break;
        default:
            break;
    }
    UpdateAudioPause(lab);
}

void LabTick(Lab& lab) {
    UpdateAudioPause(lab);
    const bool due = lab.ticks % (int64_t(1) << lab.speedShift) == 0;
    ++lab.ticks;
    if (!due) {
        return;
    }
    if (lab.rewinding) {
        StepBack(lab.timeline);
    } else if (!lab.paused) {
        Forward(lab, true);
        if (lab.replaying && lab.timeline.frame == lab.script.frames) {
            // The replay stops on its last frame; play goes on live from there.
            lab.paused = true;
            lab.replaying = false;
            lab.message = "end of the script";
            UpdateAudioPause(lab);
        }
    }
}

const Canvas& ComposeLab(Lab& lab) {
    const Player& shown = lab.timeline.records[size_t(lab.timeline.frame)];
    ComposeFrame(lab.display, shown);
    if (lab.canvas.width != LAB_CANVAS_WIDTH || lab.canvas.height != LAB_CANVAS_HEIGHT) {
        ResizeCanvas(lab.canvas, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT);
    }
    // The stage area is the game's frame; the panel fills the rest itself.
    if (lab.display.spriteBatch != nullptr) {
        const std::vector<uint32_t>& frame = lab.display.spriteBatch->backBuffer;
        for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
            const uint32_t* from =
                frame.data() + size_t(row + LAB_STAGE_TOP) * BACK_BUFFER_WIDTH + LAB_STAGE_LEFT;
            std::copy(from, from + LAB_STAGE_WIDTH,
                      lab.canvas.pixels.begin() + ptrdiff_t(row) * lab.canvas.width);
        }
    } else {
        std::fill(lab.canvas.pixels.begin(), lab.canvas.pixels.end(), 0xFF000000u);
    }
    DrawLabDrawings(lab);
    DrawLabPanel(lab);
    return lab.canvas;
}

bool SaveLabScript(Lab& lab) {
    const std::string path = lab.savePath.empty() ? NextFreeScriptPath() : lab.savePath;
    if (path.empty()) {
        return Report(lab, "cannot save: lab-001.keys to lab-999.keys are all taken", false);
    }
    const KeyScript script = KeyScriptFromFrames(lab.timeline.keys);
    const std::string text =
        WriteKeyScript(script, "kestrel-lab: " + std::to_string(script.frames) + " frames");
    // Written beside it and renamed into place: a failed save leaves no
    // half script, and an older one there stays whole.
    OutputFile file{path};
    std::string reason;
    bool saved = PrepareOutput(file, reason);
    if (saved) {
        errno = 0;
        std::FILE* out = OpenOutput(file);
        saved = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        saved = (out == nullptr || std::fclose(out) == 0) && saved;
        if (!saved) {
            reason = errno != 0 ? std::strerror(errno) : "write error";
        }
        saved = saved && CommitOutput(file, reason);
    }
    if (!saved) {
        DiscardOutput(file);
        return Report(lab, CannotWrite(path, reason), false);
    }
    return Report(lab,
                  "saved " + std::to_string(script.frames) + " frames to '" + Printable(path) + "'",
                  true);
}
