// kestrel-trace: runs the game headless on scripted keys and prints what the
// character did, frame by frame, as CSV; optionally saves composed frames.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/frame_sequence.h"
#include "gfx/display.h"
#include "platform/frame_loop.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "player/game.h"
#include "player/player.h"
#include "tools/png_writer.h"
#include "tools/trace_script.h"

namespace {

// main reads the options and the script, opens each picture file before the first frame, then
// hands TraceFrame to the frame loop with a TraceRun as its context. On each call TraceFrame moves
// the script on by one frame, sets its keys, lets RenderFrame update the game, appends a CSV row
// and writes the pictures due at that frame. The rows gather in memory and reach standard output
// only after the loop, so a failed picture leaves that output empty. The map of shots belongs to
// main and is shared through a pointer in TraceRun.
constexpr int EXIT_BAD_INPUT = 2;

const char* const USAGE =
    "usage: kestrel-trace [--shot FRAME:FILE.png]... [SCRIPT]\n"
    "\n"
    "Runs the game headless on a scripted input and prints, as CSV, the character's\n"
    "record before the first frame (frame 0) and after each frame's update.\n"
    "The script comes from the file SCRIPT, or from standard input.\n"
    "\n"
    "Script: one line per frame, or COUNT frames when the first token is a positive\n"
    "integer; the other tokens are the keys held during those frames. '#' starts a\n"
    "comment; empty lines are not frames. Example: '12 X RIGHT'.\n"
    "Keys: H L K J X LEFT RIGHT UP DOWN (any case), or a single - for no key.\n"
    "\n"
    "  --shot FRAME:FILE.png  write the whole 640x480 frame FRAME (from 1) as PNG\n"
    "  --help                 print this help\n";

// main returns the result directly, so a message on stderr goes together with exit status 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kestrel-trace: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

// Whole values print as integers, others in the shortest form that reads
// back as the same float.
std::string FormatCoordinate(float value) {
    // The bound of 1e18 keeps the cast inside long long, whose limit is about 9.2e18. Infinities
    // and NaN fail the first test and go to to_chars. So 12.0 gives 12, and 0.5 gives 0.5.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18f) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// The order of the fields must match the header line that main puts in front of the rows. sounds
// is the number for this frame alone, not the running total.
void AppendRow(std::string& out, int64_t frame, const Player& p, int64_t sounds) {
    out += std::to_string(frame);
    for (int32_t field : {p.state, p.prevState, p.facing, p.counter, p.running, p.jumpLatch,
                          p.jumpPhase, p.jumpStart, p.fullRiseDone, p.hopIndex, p.hopReset}) {
        out += ',';
        out += std::to_string(field);
    }
    out += ',' + FormatCoordinate(p.x) + ',' + FormatCoordinate(p.y) + ',' +
           std::to_string(p.cellX) + ',' + std::to_string(p.cellY) + ',' + std::to_string(sounds) +
           '\n';
}

struct Shot {
    std::string path;
    // Open from before the run until the picture is written, null otherwise. Whoever closes it
    // must also null it, or DiscardShots would close it a second time.
    FILE* file = nullptr;
    bool opened = false;  // this run created or truncated the file
};

// On a failure, no picture is left behind: the files opened so far are
// closed and removed.
void DiscardShots(std::map<int64_t, std::vector<Shot>>& shots) {
    for (auto& [frame, list] : shots) {
        for (Shot& shot : list) {
            if (shot.file != nullptr) {
                std::fclose(shot.file);
                shot.file = nullptr;
            }
            // When fopen fails, opened stays false and whatever is at that path is left alone.
            // Pictures already written and closed still have it set, so they are removed too.
            if (shot.opened) {
                std::remove(shot.path.c_str());
            }
        }
    }
}

// The first colon splits the value, so the path may hold more of them: 12:a:b.png gives frame 12
// and a:b.png. frame and path may be changed even when the result is false.
bool ParseShot(const std::string& value, int64_t& frame, std::string& path) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        return false;
    }
    const auto [end, status] = std::from_chars(value.data(), value.data() + colon, frame);
    path = value.substr(colon + 1);
    // The number must fill all the text before the colon: 12x:a.png stops at the x and is refused.
    // Zero and negative numbers parse but fail the last test; one too large for int64_t fails by
    // its status.
    return status == std::errc() && end == value.data() + colon && frame > 0;
}

// One run of the trace over the frame loop.
struct TraceRun {
    const KeyScript* script = nullptr;
    std::map<int64_t, std::vector<Shot>>* shots = nullptr;
    Game game;
    ScriptedKeys keys;
    Display display;
    size_t run = 0;      // the script run of the next frame
    int64_t inRun = 0;   // frames of it already played
    int64_t frame = 0;
    std::string out;
    std::string failure;  // set when a picture cannot be written
};

const uint32_t* TraceFrame(void* context) {
    TraceRun& trace = *static_cast<TraceRun*>(context);
    // With runs of 2 and 3 frames, the third call finds inRun at 2 and moves to the second run.
    // Being a loop, it also steps over a run of zero frames. There is no check for the last run:
    // the frame loop must not make more calls than the counts add up to.
    while (trace.inRun == trace.script->runs[trace.run].count) {
        ++trace.run;
        trace.inRun = 0;
    }
    // Must be set before RenderFrame, which plays the frame with these keys.
    trace.keys.current = trace.script->runs[trace.run].keys;
    ++trace.inRun;
    ++trace.frame;
    // landingSounds is a running total, so the row gets the difference: going from 3 to 4 during
    // this frame is written as 1.
    const int64_t soundsBefore = trace.game.landingSounds;
    RenderFrame(trace.game, trace.display);
    AppendRow(trace.out, trace.frame, trace.game.player, trace.game.landingSounds - soundsBefore);
    auto found = trace.shots->find(trace.frame);
    // This return also protects the line below: without shots main creates no sprite batch, so
    // there is no back buffer to read.
    if (found == trace.shots->end() || !trace.failure.empty()) {
        return nullptr;
    }
    const std::vector<uint32_t>& pixels = trace.display.spriteBatch->backBuffer;
    for (Shot& shot : found->second) {
        const bool written =
            WritePng(shot.file, pixels.data(), BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
        // fclose comes first so that the file is closed even when WritePng failed. Its own result
        // counts as well, because buffered bytes may reach the disk only then.
        if (std::fclose(shot.file) != 0 || !written) {
            shot.file = nullptr;
            trace.failure = "cannot write '" + shot.path + "'";
            NullRequestStop();
            return nullptr;
        }
        shot.file = nullptr;
    }
    return pixels.data();
}

}  // namespace

int main(int argc, char** argv) {
    std::map<int64_t, std::vector<Shot>> shots;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // Searching backwards from position 0 makes rfind a plain prefix test, and the 7 below is
        // the length of that prefix.
        if (arg == "--shot" || arg.rfind("--shot=", 0) == 0) {
            std::string value;
            if (arg == "--shot") {
                if (i + 1 >= argc) {
                    return Fail("--shot needs FRAME:FILE.png");
                }
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            int64_t frame = 0;
            std::string path;
            if (!ParseShot(value, frame, path)) {
                return Fail("bad --shot '" + value + "' (expected FRAME:FILE.png, FRAME from 1)");
            }
            shots[frame].push_back({path, nullptr});
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail("unknown option '" + arg + "' (see --help)");
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return Fail("more than one script given: '" + arg + "'");
        }
    }

    KeyScript script;
    std::string error;
    if (scriptPath.empty()) {
        if (!ParseKeyScript(std::cin, script, error)) {
            return Fail(error);
        }
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            return Fail("cannot read script '" + scriptPath + "': " + std::strerror(errno));
        }
        if (!ParseKeyScript(in, script, error)) {
            return Fail(error);
        }
    }
    for (auto& [frame, list] : shots) {
        if (frame > script.frames) {
            return Fail("--shot " + std::to_string(frame) + ": the script has only " +
                        std::to_string(script.frames) + " frames");
        }
        for (Shot& shot : list) {
            // Opening before the run reports an unwritable path before any frame is played.
            shot.file = std::fopen(shot.path.c_str(), "wb");
            if (shot.file == nullptr) {
                // Copied before DiscardShots, whose calls to fclose and remove may change errno.
                const std::string reason = std::strerror(errno);
                DiscardShots(shots);
                return Fail("cannot write '" + shot.path + "': " + reason);
            }
            shot.opened = true;
        }
    }

    // The trace runs on the null backend's frame loop: no window, no
    // sound, a fake clock; each frame's keys come from the script.
    TraceRun trace;
    trace.script = &script;
    trace.shots = &shots;
    // The scripted reader is built in the game, handed to the null backend, and then replaced in
    // the game by the live reader, so the keys take the platform's route. The order matters: once
    // game.keys is replaced, the scripted reader can no longer be copied from it.
    ConnectScriptedKeys(trace.game, trace.keys);
    NullUseKeys(trace.game.keys);
    trace.game.keys = LiveKeyReader();
    // Frames are composed only when one is to be saved; the character's
    // update is the same either way.
    if (!shots.empty()) {
        LoadTextures(trace.display);
        CreateSpriteBatch(trace.display);
    }
    trace.out =
        "frame,state,prevState,facing,counter,running,jumpLatch,jumpPhase,jumpStart,"
        "fullRiseDone,hopIndex,hopReset,x,y,cellX,cellY,sound\n";
    AppendRow(trace.out, 0, trace.game.player, 0);

    std::string windowError;
    PlatformWindow* window = CreateMainWindow(&windowError);
    PlatformScreen* screen = CreateScreen(window, &windowError);
    RunFrameLoop(screen, FrameCallback{TraceFrame, &trace}, script.frames);
    DestroyScreen(screen);
    DestroyMainWindow(window);
    if (!trace.failure.empty()) {
        // Pictures finished at earlier frames are removed as well, and the CSV is not printed.
        DiscardShots(shots);
        return Fail(trace.failure);
    }
    std::fwrite(trace.out.data(), 1, trace.out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
