/*
 * Turns full ARGB pictures into GIF images that hold only what differs from the picture already
 * shown. BeginGif opens the encoder, AddGifFrame finds the changed rectangle, picks a palette and
 * hands indexed pixels to PutGifImage, and EndGif writes the trailer and flushes. Frames depend on
 * one another through the previous picture, which records the colours a viewer shows rather than
 * those asked for, so they must be added in display order.
 */
#include "lib/files/gif_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lib/files/gif_encoder.h"

struct GifAnimation {
    // Owned: freed by the deleter, or by EndGif, which sets it to null first.
    GifEncoder* encoder = nullptr;
    std::FILE* file = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> previous;  // the picture as shown so far
    int64_t frames = 0;
};

namespace {

// The colour cube for a rectangle with more than 255 colours: 6 levels of
// red, 7 of green, 6 of blue.
uint8_t CubeIndex(uint32_t argb) {
    // The divisions round down, so only 255 reaches the top level. 0x808080 gives levels 2, 3 and
    // 2, hence index (2 * 7 + 3) * 6 + 2 = 104; the largest index is 251.
    const uint32_t r = ((argb >> 16) & 0xFF) * 5 / 255 + 0;
    const uint32_t g = ((argb >> 8) & 0xFF) * 6 / 255;
    const uint32_t b = (argb & 0xFF) * 5 / 255;
    return uint8_t((r * 7 + g) * 6 + b);
}

GifRgb CubeColour(int32_t index) {
    // Takes the index apart again: 104 gives levels 2, 3 and 2, and so the colour 102, 127, 102.
    const int32_t r = index / 42, g = index / 6 % 7, b = index % 6;
    return {uint8_t(r * 255 / 5), uint8_t(g * 255 / 6), uint8_t(b * 255 / 5)};
}

}  // namespace

void GifAnimationDeleter::operator()(GifAnimation* animation) const {
    if (animation != nullptr) {
        FreeGifEncoder(animation->encoder);
    }
    delete animation;
}

GifAnimationPtr BeginGif(std::FILE* file, int32_t width, int32_t height, std::string& error) {
    GifAnimationPtr animation(new GifAnimation);
    animation->file = file;
    animation->width = width;
    animation->height = height;
    animation->encoder = OpenGifEncoder(file, width, height, error);
    if (animation->encoder == nullptr) {
        return nullptr;
    }
    animation->previous.assign(size_t(width) * size_t(height), 0);
    return animation;
}

bool AddGifFrame(GifAnimation& animation, const uint32_t* argb, int32_t delay, std::string& error) {
    if (delay < 0 || delay > GIF_MAX_DELAY) {
        error = "a frame delay of " + std::to_string(delay) +
                " hundredths of a second does not fit a GIF (at most " +
                std::to_string(GIF_MAX_DELAY) + ")";
        return false;
    }
    const int32_t w = animation.width, h = animation.height;
    // The rectangle that changed; the whole picture for the first frame.
    int32_t left = 0, top = 0, right = w - 1, bottom = h - 1;
    // The first frame counts every pixel as changed: previous starts as zeros, so black pixels
    // would otherwise be left transparent with nothing beneath them.
    const bool first = animation.frames == 0;
    auto changed = [&](int32_t x, int32_t y) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return first || ((argb[i] ^ animation.previous[i]) & 0x00FFFFFFu) != 0;
    };
    if (!first) {
        // Starts from an inside-out rectangle that the first changed pixel replaces. Changes at
        // (10, 5) and (12, 9) alone give columns 10 to 12 and rows 5 to 9, so rw is 3 and rh is 5.
        left = w;
        top = h;
        right = -1;
        bottom = -1;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (changed(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {  // nothing changed: one transparent pixel holds the delay
            left = right = top = bottom = 0;
        }
    }
    const int32_t rw = right - left + 1, rh = bottom - top + 1;
    // Index 0 is transparent (unchanged); the colours follow.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<GifRgb> colours = {{0, 0, 0}};
    bool exact = true;
    // The break below leaves only the current row, so exact is tested here to stop the rest.
    for (int32_t y = top; y <= bottom && exact; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (!changed(x, y)) {
                continue;
            }
            const uint32_t c = argb[size_t(y) * size_t(w) + size_t(x)] & 0x00FFFFFFu;
            if (index.count(c) == 0) {
                // Index 0 is taken, so 255 colours fit; the 256th distinct one switches to the
                // cube.
                if (colours.size() == 256) {
                    exact = false;
                    break;
                }
                index[c] = uint8_t(colours.size());
                colours.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            }
        }
    }
    std::vector<uint8_t> pixels(size_t(rw) * size_t(rh));
    if (!exact) {
        colours.clear();
        for (int32_t i = 0; i < 252; ++i) {
            colours.push_back(CubeColour(i));
        }
    }
    // The cube fills 0 to 251, with black at 0, so the see-through index moves to 252.
    const int32_t transparent = exact ? 0 : 252;
    // PutGifImage reads 256 entries however many are in use.
    colours.resize(256, {0, 0, 0});
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            uint8_t value = uint8_t(transparent);
            // This test reads previous[i], so it must come before the update below. The palette
            // pass left previous alone, so both passes agree on what changed, and in the exact
            // case the colour is already in index.
            if (changed(x, y)) {
                value = exact ? index[argb[i] & 0x00FFFFFFu] : CubeIndex(argb[i]);
                // What is shown now, so the next frame compares with it.
                const GifRgb& shown = colours[value];
                // With the cube this is the approximate colour, so a pixel whose wanted colour
                // differs from it counts as changed again in the next frame.
                animation.previous[i] =
                    exact ? argb[i]
                          : (uint32_t(shown.red) << 16 | uint32_t(shown.green) << 8 | shown.blue);
            }
            pixels[size_t(y - top) * size_t(rw) + size_t(x - left)] = value;
        }
    }
    if (!PutGifImage(*animation.encoder, left, top, rw, rh, colours.data(), pixels.data(), delay,
                     transparent, error)) {
        return false;
    }
    // Counted only once written: if the first frame fails, the next one is still drawn whole.
    ++animation.frames;
    return true;
}

bool EndGif(GifAnimationPtr animation, std::string& error) {
    GifEncoder* encoder = animation->encoder;
    // CloseGifEncoder frees the encoder even when it fails, so the deleter must not find it here.
    animation->encoder = nullptr;
    if (!CloseGifEncoder(encoder, error)) {
        return false;
    }
    errno = 0;
    // Buffered bytes may meet a full disk only now; ferror also catches an error left by an
    // earlier write.
    if (std::fflush(animation->file) != 0 || std::ferror(animation->file) != 0) {
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

int32_t GifDelay(int64_t index, int32_t every) {
    // Start of frame k in hundredths: k * every * 100 / 60, rounded.
    auto start = [every](int64_t k) { return (k * every * 100 + 30) / 60; };
    // Subtracting rounded starts keeps rounding errors from adding up. With every = 1 the starts
    // are 0, 2, 3, 5, so the delays run 2, 1, 2: three frames in exactly 5 hundredths.
    return int32_t(start(index + 1) - start(index));
}
