// --anim FROM:TO:FILE.gif and --anim-every N: an animated GIF of frames FROM
// to TO at the game's pace.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/files/printable.h"
#include "lib/keys/key_script_writer.h"
#include "lib/pictures/path_marks.h"
#include "lib/pictures/stage_picture.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

namespace {

// The most frames an animation keeps: at the GIF's 1.5 KB or so a frame of
// the game, some 150 MB and half a minute of encoding.
constexpr int64_t ANIM_MAX_FRAMES = 100000;

// The longest --anim-every whose frame delay fits the GIF's 16 bits of
// hundredths of a second: 39321 game frames are 65535 hundredths.
constexpr int64_t ANIM_MAX_EVERY = int64_t(GIF_MAX_DELAY) * 60 / 100;

// The strip under the playfield where each frame of an animation says which
// it is and what was held in it.
constexpr int32_t CAPTION_TOP = 452;

}  // namespace

// Draws on a copy, so the frame passed in stays without a caption for other uses. The strip is
// filled before the label is drawn, or the fill would cover the text.
std::vector<uint32_t> CaptionedFrame(const std::vector<uint32_t>& pixels, int64_t frame,
                                     FrameKeys keys) {
    std::vector<uint32_t> out = pixels;
    PathCanvas canvas{out.data(), BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT};
    FillRect(canvas, PLAYFIELD_SCREEN_X, CAPTION_TOP, 512, BACK_BUFFER_HEIGHT - CAPTION_TOP - 2,
             0xFF000000u);
    DrawLabel(canvas, PLAYFIELD_SCREEN_X + 4, CAPTION_TOP + 4,
              "frame " + std::to_string(frame) + "  keys " + ScriptKeysText(keys), 0xFFFFFFFFu, 2);
    return out;
}

bool TakeAnim(Options& options, const std::string& value, std::string& error) {
    if (options.anim) {
        error = "--anim is given twice";
        return false;
    }
    int64_t frames[2] = {0, 0};
    std::string path;
    // The order is tested only after the parse has succeeded. Equal ends are allowed and give an
    // animation of one frame. The options stay untouched until the whole value has passed.
    if (!ParseFramesAndPath(value, 2, frames, path) || frames[1] < frames[0]) {
        error =
            "bad --anim '" + Printable(value) + "' (expected FROM:TO:FILE.gif, 0 <= FROM <= TO)";
        return false;
    }
    options.anim.emplace();
    options.anim->from = frames[0];
    options.anim->to = frames[1];
    options.anim->file = {path};
    return true;
}

bool TakeAnimEvery(Options& options, const std::string& value, std::string& error) {
    int64_t n = 0;
    if (!ParseEvery("--anim-every", value, n, error)) {
        return false;
    }
    // Tested while n is still 64 bits wide; below this bound the cast to int32_t can't lose
    // anything.
    if (n > ANIM_MAX_EVERY) {
        error = "bad --anim-every '" + Printable(value) + "' (at most " +
                std::to_string(ANIM_MAX_EVERY) + ": a GIF shows a frame for at most " +
                std::to_string(GIF_MAX_DELAY / 100) + "." + std::to_string(GIF_MAX_DELAY % 100) +
                " s)";
        return false;
    }
    options.animEvery = int32_t(n);
    return true;
}

// Kept apart from TakeAnimEvery because --anim may come later among the arguments, so this must
// run once all of them are taken. A step of 1 passes without --anim, since it leaves out no frame.
bool CheckAnimEvery(const Options& options, std::string& error) {
    if (options.animEvery > 1 && !options.anim) {
        error = "--anim-every needs --anim";
        return false;
    }
    return true;
}

void AnimFiles(Options& options, std::vector<PictureFile>& pictures) {
    if (options.anim) {
        // The entry points into options.anim, so the request must not be reset or replaced while
        // the list is in use.
        pictures.push_back({&options.anim->file, ".gif"});
    }
}

bool PrepareAnim(TraceRun& trace, int64_t frames, std::string& error) {
    std::optional<AnimRequest>& anim = trace.options->anim;
    if (!anim) {
        return true;
    }
    // Testing the end is enough, as TakeAnim has already refused a FROM beyond TO.
    if (anim->to > frames) {
        return Beyond("--anim", anim->to, frames, error);
    }
    // Both ends count: 10 to 20 every 3 gives 10 / 3 + 1 = 4 frames, namely 10, 13, 16 and 19.
    // AnimAfterStep picks the same ones by remainder, so the two must change together.
    const int64_t kept = (anim->to - anim->from) / trace.options->animEvery + 1;
    if (kept > ANIM_MAX_FRAMES) {
        error = "--anim keeps at most " + std::to_string(ANIM_MAX_FRAMES) + " frames; " +
                std::to_string(anim->from) + " to " + std::to_string(anim->to) + " every " +
                std::to_string(trace.options->animEvery) + " are " + std::to_string(kept);
        return false;
    }
    // AnimAfterStep takes its pixels from ComposedFrame, so the run has to know that frames are
    // wanted.
    trace.composeNeeded = true;
    return true;
}

bool OpenAnim(TraceRun& trace, std::string& error) {
    std::optional<AnimRequest>& anim = trace.options->anim;
    if (!anim) {
        return true;
    }
    anim->out = OpenOutput(anim->file);
    // errno is read at once, before another call can change it.
    std::string reason = anim->out == nullptr ? std::strerror(errno) : "";
    if (anim->out != nullptr) {
        anim->gif = BeginGif(anim->out, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, reason);
    }
    // Covers both failures: without a file the GIF was never begun, and otherwise BeginGif has
    // given the reason. In the second case the file is still open in anim->out, where AnimDiscard
    // can close it.
    if (anim->gif == nullptr) {
        error = CannotWrite(anim->file.path, reason);
        return false;
    }
    return true;
}

// Takes one frame of the run and returns at once for those outside the range or between the steps.
// A failed write is left in trace.failure, as there is no return value to carry it.
void AnimAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys) {
    const Options& options = *trace.options;
    if (!options.anim || frame < options.anim->from || frame > options.anim->to ||
        (frame - options.anim->from) % options.animEvery != 0) {
        return;
    }
    const std::vector<uint32_t> pixels = CaptionedFrame(ComposedFrame(trace, frame), frame, keys);
    AnimRequest& anim = *trace.options->anim;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    // The delay is worked out from the number of frames already kept, 0 for the first, so kept may
    // rise only after the frame has been added.
    if (!AddGifFrame(*anim.gif, pixels.data(), GifDelay(anim.kept, options.animEvery), error)) {
        trace.failure = CannotWrite(anim.file.path, error);
        return;
    }
    ++anim.kept;
    anim.seconds += SecondsSince(start);
}

void AnimFinish(TraceRun& trace) {
    if (!trace.options->anim) {
        return;
    }
    AnimRequest& anim = *trace.options->anim;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    // The GIF has to end before the file is closed, and || keeps that order by running its left
    // side first.
    if (!EndGif(std::move(anim.gif), error) || std::fclose(anim.out) != 0) {
        trace.failure = CannotWrite(anim.file.path, error);
    }
    anim.out = nullptr;
    anim.seconds += SecondsSince(start);
    if (trace.failure.empty() && trace.options->timing) {
        std::fprintf(stderr, "kestrel-trace: anim: %lld frames composed and encoded in %.1f ms\n",
                     static_cast<long long>(anim.kept), anim.seconds * 1e3);
    }
}

// Copes with a request at any stage: one with no GIF or no file skips that part, and a second call
// finds nothing left to close.
void AnimDiscard(Options& options) {
    if (options.anim) {
        // Closing the GIF writes its trailer through the file: it goes first,
        // while the file is still open.
        options.anim->gif.reset();
        if (options.anim->out != nullptr) {
            std::fclose(options.anim->out);
            options.anim->out = nullptr;
        }
    }
}
