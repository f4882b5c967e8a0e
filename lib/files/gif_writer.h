// Animated GIFs of composed frames, through giflib. Each frame after the
// first stores only the rectangle that changed, with the unchanged pixels
// in it transparent, and its own exact palette when the rectangle has at
// most 255 colours (the game's frames do); otherwise a fixed colour cube.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct GifAnimation;

struct GifAnimationDeleter {
    void operator()(GifAnimation* animation) const;
};
using GifAnimationPtr = std::unique_ptr<GifAnimation, GifAnimationDeleter>;

// Starts an animation of width by height frames on file, looping forever.
// Null with a reason on failure.
GifAnimationPtr BeginGif(std::FILE* file, int32_t width, int32_t height, std::string& error);

// The longest a GIF shows one frame: its delay is 16 bits of hundredths of
// a second.
constexpr int32_t GIF_MAX_DELAY = 65535;

// Appends one frame of ARGB pixels (alpha ignored) shown for delay
// hundredths of a second, 0 to GIF_MAX_DELAY; a longer delay is refused.
bool AddGifFrame(GifAnimation& animation, const uint32_t* argb, int32_t delay, std::string& error);

// Writes the trailer and flushes the file; the file stays open.
bool EndGif(GifAnimationPtr animation, std::string& error);

// The delay of frame index (from 0) of an animation that shows one frame
// every `every` game frames at 60 game frames a second: the hundredths
// between this frame's start and the next one's, rounded, so the whole
// keeps the game's pace.
int32_t GifDelay(int64_t index, int32_t every);
