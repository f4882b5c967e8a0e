/*
 * Runs the movement lab tick by tick: it plays, replays, steps, rewinds and seeks through the
 * shown take, and composes the picture of the shown frame. Key events go through LabKey and
 * LabControl, which mostly set state such as paused, speed, rewinding and stepHeld; LabTick then
 * reads that state and moves the timeline through Forward or Back. Forward is the one place here
 * where live keys can branch or lengthen a take, while Back and SeekFrame only move the shown
 * frame and turn replaying on. StartLab has to run before the rest, since it resets the takes,
 * sets the tuning and sizes the canvas. Code that changes paused, muted or rewinding relies on
 * UpdateAudioPause to pass the change on to the platform.
 */
#include "programs/lab/lab.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "game/frame/frame_sequence.h"
#include "lib/files/output_file.h"
#include "lib/keys/key_script_writer.h"
#include "platform/platform.h"
#include "programs/lab/drawings.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes_panel.h"
#include "programs/lab/timeline_bar.h"

namespace {

void PlayLanding(Lab& lab) {
    if (lab.sound.playLanding != nullptr) {
        lab.sound.playLanding(lab.sound.context);
    }
}

// Music and sounds stop where they are while the lab does not play.
void UpdateAudioPause(Lab& lab) {
    // The platform is told only when the wanted state changes, so this can be called on every tick
    // and after every control.
    const bool wanted = lab.muted || lab.paused || lab.rewinding;
    if (wanted != lab.audioPaused) {
        lab.audioPaused = wanted;
        AudioSetPaused(wanted);
    }
}

// A frame takes well under a microsecond: while frames are played at once,
// a stop signal is looked for every few thousand.
constexpr int64_t STOP_CHECK_FRAMES = 4096;

// The FrameKeys held now on a key reader.
uint32_t SampleKeys(const KeyReader& keys) {
    uint32_t held = 0;
    // Walks the single bits 1, 2, 4 and so on up to the mask. A reader with no held function gives
    // 0, the same as no key pressed.
    for (uint32_t bit = 1; bit <= FRAME_KEYS_ALL; bit <<= 1) {
        if (keys.held != nullptr && keys.held(keys.context, FrameKeyVirtual(bit))) {
            held |= bit;
        }
    }
    return held;
}

// One frame forward; false, paused, at the last frame the lab keeps. Inside
// the shown take a replay takes its keys; the keys held, when they differ
// from the take's, start a new take there; past its end they add a frame.
// Unless live, no key is held and the keyboard is not read. The landing
// sound is heard only when the lab plays.
bool Forward(Lab& lab, bool audible, bool live = true) {
    LabTimeline& timeline = lab.timeline;
    // The limit is tested before anything is touched, so at the last frame neither the take nor
    // its change count moves.
    if (timeline.frame >= lab.maxFrames) {
        lab.paused = true;
        lab.message = "the lab keeps at most " + std::to_string(lab.maxFrames) + " frames";
        UpdateAudioPause(lab);
        return false;
    }
    const size_t f = size_t(timeline.frame);
    const bool inside = f < timeline.keys.size();
    uint32_t keys = 0;
    if (inside && lab.replaying) {
        keys = timeline.keys[f];
        lab.looking = true;
    } else {
        keys = live ? SampleKeys(lab.live) : 0;
        const bool differs = inside && keys != timeline.keys[f];
        // The branch comes before the step, so the differing keys are played in the new take and
        // not in the one that was shown.
        if (differs) {
            BranchShownTake(lab);
        }
        // Replaying a take, or holding exactly the keys it already has, leaves its content alone
        // and is not counted. StartLab copies this count as the mark of what needs no recovery
        // write.
        if (!inside || differs) {
            ++lab.takes.changes;
        }
        // The first frame played on after a replay or a look back says so.
        lab.livePastEnd = !inside && (lab.livePastEnd || lab.looking);
        // Cleared only after livePastEnd has read it. The first live frame past the end finds
        // looking true and sets livePastEnd; later ones keep it set through its own old value.
        lab.looking = false;
    }
    const bool landed = StepForward(timeline, keys);
    lab.waitsForFirstKey = false;
    if (landed && audible && !lab.audioPaused) {
        PlayLanding(lab);
    }
    return true;
}

// A step back or a rewind: the shown frame moves, the take stays.
void Back(Lab& lab) {
    StepBack(lab.timeline);
    lab.replaying = true;
    lab.livePastEnd = false;
    lab.looking = true;
}

// The frames one due tick moves: 1 << speed from speed 1 up, else one.
int64_t FramesPerTick(const Lab& lab) {
    // Speed 3 gives 1 << 3 = 8 frames; speed -2 gives 1, and TickDue then spaces the ticks out.
    return lab.speed > 0 ? int64_t(1) << lab.speed : 1;
}

// True when this tick moves: every tick from speed 1 up, every
// 1 << -speed ticks below.
bool TickDue(const Lab& lab) {
    // At speed -3 the ticks 0, 8, 16 and so on move. The first test also keeps a positive speed
    // from reaching the shift, where its negated value would be an invalid count.
    return lab.speed >= 0 || lab.ticks % (int64_t(1) << -lab.speed) == 0;
}

// G, the digits, Return: the frame typed is shown. Any other control ends
// the typing first.
bool TypeFrameNumber(Lab& lab, int32_t controlKey) {
    // Returns true when the key was used up here. Digits past the length limit are swallowed too,
    // so that they do not change the speed in the middle of typing.
    if (controlKey >= CONTROL_0 && controlKey <= CONTROL_9) {
        if (lab.frameEntry.size() < LAB_FRAME_ENTRY_DIGITS) {
            lab.frameEntry += char('0' + (controlKey - CONTROL_0));
        }
        return true;
    }
    if (controlKey == CONTROL_BACKSPACE) {
        if (!lab.frameEntry.empty()) {
            lab.frameEntry.pop_back();
        }
        return true;
    }
    // Every key but a digit or Backspace closes the entry, whether or not it is used up.
    lab.enteringFrame = false;
    if (controlKey == CONTROL_RETURN) {
        int64_t frame = 0;
        if (ParseFrameNumber(lab.frameEntry, frame)) {
            const int64_t last = LastFrame(lab.timeline);
            // On false the seek has already shown the nearest frame, so only the message is left
            // to set.
            if (!SeekFrame(lab, frame)) {
                lab.message = "take " + std::to_string(ShownTake(lab).number) + " has only " +
                              std::to_string(last) + " frames";
            }
        }
        return true;
    }
    // G is used up, so it closes the entry instead of opening a new one in LabControl. Any other
    // key returns false and still does its own work.
    return controlKey == CONTROL_G;
}

// Shows the outcome of a save on the panel and says it on stderr.
bool Report(Lab& lab, const std::string& message, bool saved) {
    lab.message = message;
    std::fprintf(stderr, "kestrel-lab: %s\n", message.c_str());
    return saved;
}

}  // namespace

void StartLab(Lab& lab, const KeyScript& script) {
    ResetTakes(lab);
    // This may point into lab itself, so a Lab that was started must stay where it is in memory: a
    // copy would still point at the first one's tuning. It is set before the script's frames are
    // stepped.
    lab.timeline.tuning = lab.tuning.path.empty() ? &DEFAULT_TUNING : &lab.tuning.current;
    // A stop signal is answered within a few thousand frames here too.
    bool stopped = false;
    for (const ScriptRun& run : script.runs) {
        // The limit can cut a run in the middle, and once stopped is set the remaining runs add
        // nothing either.
        for (int64_t i = 0; i < run.count && LastFrame(lab.timeline) < lab.maxFrames && !stopped;
             ++i) {
            stopped = LastFrame(lab.timeline) % STOP_CHECK_FRAMES == 0 && StopSignalled();
            StepForward(lab.timeline, run.keys);
        }
    }
    // Stepping the script left the shown frame at its end; the replay is to begin at the start.
    lab.timeline.frame = 0;
    if (script.frames > 0) {
        // It is in its file already.
        ShownTake(lab).savedFrames = LastFrame(lab.timeline);
    }
    lab.waitsForFirstKey = LastFrame(lab.timeline) == 0;
    lab.replaying = true;
    lab.livePastEnd = false;
    lab.looking = false;
    lab.ticks = 0;
    lab.recoveredChanges = lab.takes.changes;
    // Makes a full autosave interval lie behind already at tick 0: 0 - (-180) = 180 ticks.
    lab.recoveryTick = -LAB_AUTOSAVE_TICKS;
    ResizeCanvas(lab.canvas, lab.layout.width, lab.layout.height);
}

bool PauseAt(Lab& lab, int64_t frame) {
    if (frame < 0) {
        return false;
    }
    if (frame <= LastFrame(lab.timeline)) {
        SeekFrame(lab, frame);
    }
    bool reached = true;
    // Does nothing when the seek already reached the frame. Replaying a take of 10 frames from
    // frame 0, a call for frame 15 replays 10 frames and adds 5 with no key. Forward returns false
    // at lab.maxFrames, which ends the loop.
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

bool SeekFrame(Lab& lab, int64_t frame) {
    const int64_t last = LastFrame(lab.timeline);
    // The frame is clamped but the result tells of the one asked for: with 100 frames, 130 shows
    // frame 100 and -5 shows frame 0, both returning false.
    lab.timeline.frame = std::clamp<int64_t>(frame, 0, last);
    lab.replaying = true;
    lab.livePastEnd = false;
    lab.looking = true;
    return frame >= 0 && frame <= last;
}

// The first match wins, in the order digits, drawings, the table here, route keys. A route key
// that shares its code with an earlier entry therefore comes out as that entry's control.
int32_t LabControlOfKey(int32_t keyCode) {
    struct KeyControl {
        int32_t keyCode;
        int32_t control;
    };
    static constexpr KeyControl KEY_CONTROLS[] = {
        {KEY_SPACE, CONTROL_SPACE},
        {KEY_PERIOD, CONTROL_PERIOD},
        {KEY_COMMA, CONTROL_COMMA},
        {KEY_BACKSPACE, CONTROL_BACKSPACE},
        {KEY_TAB, CONTROL_TAB},
        {'R', CONTROL_R},
        {'T', CONTROL_T},
        {'G', CONTROL_G},
        {KEY_RETURN, CONTROL_RETURN},
        {KEY_HOME, CONTROL_HOME},
        {KEY_END, CONTROL_END},
        {KEY_PAGE_UP, CONTROL_PAGE_UP},
        {KEY_PAGE_DOWN, CONTROL_PAGE_DOWN},
        {'M', CONTROL_M},
        {'W', CONTROL_W},
        {KEY_F1 + 8, CONTROL_F9},
        {KEY_F1 + 10, CONTROL_F11},
        {VK_LEFT, CONTROL_ARROW_LEFT},
        {VK_RIGHT, CONTROL_ARROW_RIGHT},
        {VK_UP, CONTROL_ARROW_UP},
        {VK_DOWN, CONTROL_ARROW_DOWN},
        {'S', CONTROL_S},
        {'C', CONTROL_C},
        {'B', CONTROL_B},
        {'V', CONTROL_V},
        {'Z', CONTROL_Z},
        {'Y', CONTROL_Y},
        {'N', CONTROL_N},
        {KEY_DELETE, CONTROL_DELETE},
        {KEY_INSERT, CONTROL_INSERT},
        {KEY_LEFT_BRACKET, CONTROL_LEFT_BRACKET},
        {KEY_RIGHT_BRACKET, CONTROL_RIGHT_BRACKET},
        {KEY_MINUS, CONTROL_MINUS},
        {KEY_EQUALS, CONTROL_EQUALS},
    };
    if (keyCode >= '0' && keyCode <= '9') {
        // Needs CONTROL_0 to CONTROL_9 to stay consecutive in the enum.
        return CONTROL_0 + (keyCode - '0');
    }
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        if (LAB_DRAWINGS[i].keyCode == keyCode) {
            // The row's index is its control, so reordering LAB_DRAWINGS also changes what
            // CONTROL_F1 to CONTROL_F10 mean.
            return CONTROL_DRAWING + i;
        }
    }
    for (const KeyControl& entry : KEY_CONTROLS) {
        if (entry.keyCode == keyCode) {
            return entry.control;
        }
    }
    for (int32_t i = 0; i < LAB_ROUTE_KEY_COUNT; ++i) {
        // A row with key code 0 is skipped, so a reported code of 0 cannot match it.
        if (LAB_ROUTE_KEYS[i].keyCode != 0 && LAB_ROUTE_KEYS[i].keyCode == keyCode) {
            return LAB_ROUTE_KEYS[i].control;
        }
    }
    return CONTROL_NONE;
}

// The key is offered in turn to the number being typed, the route and the editor, and the first to
// use it ends the call. Only the editor among these sees releases; below it Backspace and the step
// keys need them too, and the other controls act on the press alone.
void LabControl(Lab& lab, int32_t controlKey, bool down) {
    if (down && lab.enteringFrame && TypeFrameNumber(lab, controlKey)) {
        return;
    }
    if (down && LabRouteControl(lab, controlKey)) {
        return;
    }
    if (LabEditorControl(lab, controlKey, down)) {
        return;
    }
    if (controlKey == CONTROL_BACKSPACE) {
        lab.rewinding = down;
        UpdateAudioPause(lab);
        return;
    }
    if (controlKey == CONTROL_PERIOD || controlKey == CONTROL_COMMA) {
        const int32_t step = controlKey == CONTROL_PERIOD ? 1 : -1;
        if (down) {
            // Noted even while playing. When paused, the press itself makes the first step and
            // LabTick makes the repeats.
            lab.stepHeld = step;
            lab.stepHeldTicks = 0;
            if (lab.paused) {
                step > 0 ? void(Forward(lab, false)) : Back(lab);
            }
        } else if (lab.stepHeld == step) {
            lab.stepHeld = 0;
        }
        return;
    }
    if (!down) {
        return;
    }
    if (const LabDrawingRow* drawing = LabDrawingOfControl(controlKey)) {
        lab.drawings.*drawing->on = !(lab.drawings.*drawing->on);
        // Has to follow the flip, as it reads the new flag. A drawing's control then passes
        // through the switch by its default case.
        NoteSwitchedOn(lab, controlKey - CONTROL_DRAWING);
        if (drawing->switched != nullptr) {
            drawing->switched(lab);
        }
    }
    switch (controlKey) {
        case CONTROL_SPACE:
            lab.paused = !lab.paused;
            break;
        case CONTROL_1:
        case CONTROL_2:
        case CONTROL_3:
        case CONTROL_4:
            // Key 1 gives 0, the game's speed, and 4 gives -3, a frame every 8 ticks. Below, 5
            // gives 1 and 7 gives 3, which is 8 frames a tick.
            lab.speed = CONTROL_1 - controlKey;
            break;
        case CONTROL_5:
        case CONTROL_6:
        case CONTROL_7:
            lab.speed = controlKey - CONTROL_4;
            break;
        case CONTROL_R: {
            const int32_t take = NewTake(lab);
            SayWhile(lab, "take " + std::to_string(take) + " from the start",
                     [take](const Lab& l) { return ShownTake(l).number == take; });
            break;
        }
        case CONTROL_TAB:
            // Taking the keys: from the shown frame on, the held keys play.
            lab.replaying = false;
            break;
        case CONTROL_T:
            lab.showTakes = !lab.showTakes;
            break;
        case CONTROL_G:
            lab.enteringFrame = true;
            lab.frameEntry.clear();
            break;
        case CONTROL_HOME:
            SeekFrame(lab, 0);
            break;
        case CONTROL_END:
            SeekFrame(lab, LastFrame(lab.timeline));
            break;
        case CONTROL_PAGE_UP:
        case CONTROL_PAGE_DOWN:
            ShowNeighbourTake(lab, controlKey == CONTROL_PAGE_UP ? -1 : 1);
            break;
        case CONTROL_M:
            lab.muted = !lab.muted;
            break;
        case CONTROL_W:
            WriteLabDefaultTuning(lab);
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

bool LabWaitsForKey(const Lab& lab) {
    // The take's number is tested as well, so only take 1 waits; another empty take starts at
    // once.
    return lab.waitsForFirstKey && LastFrame(lab.timeline) == 0 && lab.timeline.frame == 0 &&
           ShownTake(lab).number == 1 && SampleKeys(lab.live) == 0;
}

void NoteSwitchedOn(Lab& lab, int32_t row) {
    // Removed first, so a row is in the list at most once. From {2, 0}, switching 0 off leaves
    // {2}, and switching it on again gives {0, 2}.
    std::erase(lab.switchedOn, row);
    if (lab.drawings.*LAB_DRAWINGS[row].on) {
        lab.switchedOn.insert(lab.switchedOn.begin(), row);
    }
}

void LabKey(Lab& lab, int32_t keyCode, bool down) {
    // Only presses can go into the note. Releases always reach LabControl, so a rewind or step
    // held when the typing began still ends.
    if (down && LabEditorTypeNote(lab, keyCode)) {
        return;
    }
    const int32_t control = LabControlOfKey(keyCode);
    if (control != CONTROL_NONE) {
        LabControl(lab, control, down);
    }
}

void SayWhile(Lab& lab, const std::string& message, std::function<bool(const Lab&)> lasts) {
    lab.message = message;
    // The second copy lets LabTick see whether another message has replaced this one, which it
    // must not clear. The callback outlives the call, so it should capture by value.
    lab.endingMessage = message;
    lab.lasts = std::move(lasts);
}

void LabTick(Lab& lab) {
    if (lab.lasts && lab.message == lab.endingMessage && !lab.lasts(lab)) {
        lab.message.clear();
        lab.lasts = nullptr;
    }
    FinishLabSearch(lab);
    UpdateAudioPause(lab);
    if (lab.ticks % LAB_TUNING_CHECK_TICKS == 0) {
        CheckLabTuning(lab);
        CheckLabScript(lab);
    }
    // Decided before ticks is advanced, so it is about the same tick as the file checks above.
    const bool due = TickDue(lab);
    ++lab.ticks;
    // Counts only while paused with a step key held. With a delay of 20, the first 19 ticks wait
    // and the 20th may move.
    if (lab.paused && lab.stepHeld != 0 && ++lab.stepHeldTicks < LAB_STEP_REPEAT_DELAY) {
        // A step key just pressed waits before it repeats.
    } else if (due) {
        for (int64_t i = 0; i < FramesPerTick(lab); ++i) {
            // Rewinding wins over both play and pause. When paused with no step key held, neither
            // branch runs and the frame stays.
            if (lab.rewinding || (lab.paused && lab.stepHeld < 0)) {
                Back(lab);
            } else if (!lab.paused || lab.stepHeld > 0) {
                if (!lab.paused && LabWaitsForKey(lab)) {
                    break;  // an empty take starts at its first key, not before
                }
                // Read before Forward moves the frame, so that reaching the end by replay can be
                // told from adding a live frame there.
                const bool replayed = lab.replaying && lab.timeline.frame < LastFrame(lab.timeline);
                if (!Forward(lab, !lab.paused)) {
                    break;
                }
                // At 8 frames a tick, a replay at frame 97 of 100 plays three frames and drops the
                // other five. A step with '.' onto the last frame does not come here, as the lab
                // is paused already.
                if (!lab.paused && replayed && lab.timeline.frame == LastFrame(lab.timeline)) {
                    // A replay stops on its last frame; play goes on live from there.
                    lab.paused = true;
                    const int32_t take = ShownTake(lab).number;
                    const int64_t last = lab.timeline.frame;
                    SayWhile(lab, "end of take " + std::to_string(take),
                             [take, last](const Lab& l) {
                                 return ShownTake(l).number == take && l.timeline.frame == last;
                             });
                    UpdateAudioPause(lab);
                    break;
                }
            }
        }
    }
    // Reached on every tick, paused or not, and after the movement, so this tick's frames are
    // included.
    AutosaveTakes(lab);
}

void FitLabToOutput(Lab& lab, int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        lab.view = LabView{};
        return;
    }
    lab.layout = ChooseLabLayout(outputWidth, outputHeight);
    // Uses the layout chosen just above, so the two calls cannot be swapped.
    lab.view = ChooseLabView(outputWidth, outputHeight, lab.layout.width, lab.layout.height);
}

const Canvas& ComposeLab(Lab& lab) {
    const Player& shown = lab.timeline.records[size_t(lab.timeline.frame)];
    ComposeFrame(lab.display, shown, !lab.drawings.hideOverlay);
    // The layout can change with the output's size between frames. The canvas has to match it
    // before the stage rows are copied.
    if (lab.canvas.width != lab.layout.width || lab.canvas.height != lab.layout.height) {
        ResizeCanvas(lab.canvas, lab.layout.width, lab.layout.height);
    }
    // The stage area is the game's frame; the panels fill the rest themselves.
    if (lab.display.spriteBatch != nullptr) {
        const std::vector<uint32_t>& frame = lab.display.spriteBatch->backBuffer;
        // Copies the stage's rectangle out of the wider back buffer into the canvas's top left
        // corner. The rows have different strides, and the canvas must be at least as large as the
        // stage.
        for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
            const uint32_t* from =
                frame.data() + size_t(row + LAB_STAGE_TOP) * BACK_BUFFER_WIDTH + LAB_STAGE_LEFT;
            std::copy(from, from + LAB_STAGE_WIDTH,
                      lab.canvas.pixels.begin() + ptrdiff_t(row) * lab.canvas.width);
        }
    } else {
        std::fill(lab.canvas.pixels.begin(), lab.canvas.pixels.end(), 0xFF000000u);
    }
    // These lists describe the canvas being composed now; without clearing, entries of earlier
    // frames would stay in them.
    lab.legendSpots.clear();
    lab.legendLines.clear();
    lab.legendsLeftOut.clear();
    lab.panelLines.clear();
    DrawLabDrawings(lab);
    DrawTakesPanel(lab);
    DrawLabPanel(lab);
    DrawTimelineBar(lab);
    return lab.canvas;
}

std::string LabScriptText(const Lab& lab) {
    const KeyScript script = KeyScriptFromFrames(lab.timeline.keys);
    std::string text =
        WriteKeyScript(script, "kestrel-lab: " + std::to_string(script.frames) + " frames");
    // The notes go in after the first line, the heading comment. Were there no newline, npos + 1
    // wraps to 0 and they would go at the start.
    text.insert(text.find('\n') + 1, TakeNoteLines(ShownTake(lab)));
    return text;
}

bool SaveLabScript(Lab& lab) {
    const int32_t number = ShownTake(lab).number;
    if (LastFrame(lab.timeline) == 0) {
        return Report(lab, "take " + std::to_string(number) + " has no frames: nothing saved",
                      false);
    }
    // No saved script is overwritten: a new name is taken, never just found free.
    const bool claimed = lab.savePath.empty();
    std::string claimFailed;
    const std::string path = claimed ? ClaimFreeScriptPath(claimFailed) : lab.savePath;
    // Empty only when claiming a name failed, since a savePath in use is never empty.
    if (path.empty()) {
        return Report(lab, "cannot save: " + claimFailed, false);
    }
    const std::string text = LabScriptText(lab);
    // Written beside it and renamed into place: a failed save leaves no
    // half script, and an older one there stays whole.
    if (std::string reason; !WriteWholeFile(path, text, reason)) {
        // Gives back the name claimed for this save; a path set through savePath was not claimed
        // and is left alone.
        if (claimed) {
            ReleaseScriptPath(path);
        }
        return Report(lab, CannotWrite(path, reason), false);
    }
    // Only after the write succeeded, so a failed save leaves the take marked as it was.
    MarkShownTakeSaved(lab, path);
    return Report(lab,
                  "saved take " + std::to_string(number) + ", " +
                      std::to_string(LastFrame(lab.timeline)) + " frames, to '" + Printable(path) +
                      "'",
                  true);
}
