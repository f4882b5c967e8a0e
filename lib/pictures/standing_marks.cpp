/*
 * Draws how two sets of standing frames differ, tile by tile, over a picture of the stage, with a
 * key beside it. ChangeColour sorts each tile's pair of counts into one of five colours, and the
 * tile marks and the key take them from the same constants, so the two agree.
 * DrawStandingChangePicture draws the marks first, then goes down the legend column by fixed
 * heights to the key.
 */
#include "lib/pictures/standing_marks.h"

#include <string>

namespace {

constexpr uint32_t COLOUR_REACHABLE = 0xFF30E040u;
constexpr uint32_t COLOUR_UNREACHABLE = 0xFFFF3030u;
constexpr uint32_t COLOUR_QUICKER = 0xFFFFE030u;
constexpr uint32_t COLOUR_SLOWER = 0xFF40A0FFu;
constexpr uint32_t COLOUR_SAME = 0xFFB0B0B0u;
constexpr uint32_t COLOUR_TEXT = 0xFFFFFFFFu;

// A negative count means the tile is not stood on. The signs are tested before the counts are
// compared, or an after of -1 against a before of 30 would count as quicker.
uint32_t ChangeColour(int32_t before, int32_t after) {
    if (before < 0) {
        return COLOUR_REACHABLE;
    }
    if (after < 0) {
        return COLOUR_UNREACHABLE;
    }
    return after < before ? COLOUR_QUICKER : after > before ? COLOUR_SLOWER : COLOUR_SAME;
}

std::string Frames(int32_t frames) {
    return frames < 0 ? "-" : std::to_string(frames);
}

}  // namespace

void DrawStandingChanges(PathCanvas& canvas, const StandingFrames& before,
                         const StandingFrames& after) {
    const auto size = int32_t(float(TILE_SIZE) * canvas.scale);
    for (int32_t r = 0; r < STAGE_ROWS; ++r) {
        for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
            const int32_t b = before.frames[r][c], a = after.frames[r][c];
            // ChangeColour tests before first and would call a tile reached under neither tuning
            // newly reachable, so such tiles are left out here.
            if (b < 0 && a < 0) {
                continue;
            }
            const PathFoot corner = ToCanvas(canvas, {float(c * TILE_SIZE), float(r * TILE_SIZE)});
            const auto x = int32_t(corner.x), y = int32_t(corner.y);
            const uint32_t colour = ChangeColour(b, a);
            const bool same = colour == COLOUR_SAME;
            FillRect(canvas, x, y, size, size,
                     (colour & 0x00FFFFFFu) | (same ? 0x30000000u : 0x70000000u));
            // Two nested outlines make a frame two pixels thick: with size 32, the pass for t = 1
            // starts one pixel in and its sides are 30 long.
            for (int32_t t = 0; t < 2; ++t) {
                FillRect(canvas, x + t, y + t, size - 2 * t, 1, colour);
                FillRect(canvas, x + t, y + size - 1 - t, size - 2 * t, 1, colour);
                FillRect(canvas, x + t, y + t, 1, size - 2 * t, colour);
                FillRect(canvas, x + size - 1 - t, y + t, 1, size - 2 * t, colour);
            }
            DrawLabel(canvas, x + 4, y + 5, Frames(b), COLOUR_TEXT, 2);
            DrawLabel(canvas, x + 4, y + size - 16, same ? "=" : Frames(a), COLOUR_TEXT, 2);
        }
    }
}

int32_t DrawStandingChangeKey(PathCanvas& canvas, const std::string& beforeName,
                              const std::string& afterName, int32_t x, int32_t y, int32_t width) {
    constexpr int32_t SIZE = 2, LINE = 14;
    const struct {
        uint32_t colour;
        std::string text;
    } key[] = {{COLOUR_TEXT, "TOP:"},
               {COLOUR_TEXT, " " + beforeName},
               {COLOUR_TEXT, "BOTTOM:"},
               {COLOUR_TEXT, " " + afterName},
               {0, ""},
               {COLOUR_REACHABLE, "NOW REACHABLE"},
               {COLOUR_UNREACHABLE, "NOW UNREACHABLE"},
               {COLOUR_QUICKER, "QUICKER"},
               {COLOUR_SLOWER, "SLOWER"},
               {COLOUR_SAME, "THE SAME"}};
    for (const auto& k : key) {
        // The entry without text is a gap of half a line, so the key is 9 * 14 + 7 = 133 pixels
        // high. The space before each name keeps an empty name from being taken for the gap.
        if (!k.text.empty()) {
            DrawLabel(canvas, x, y, FitLabel(k.text, width, SIZE), k.colour, SIZE);
        }
        y += k.text.empty() ? LINE / 2 : LINE;
    }
    return y;
}

void DrawStandingChangePicture(PathCanvas& canvas, const StandingFrames& before,
                               const StandingFrames& after, const std::string& beforeName,
                               const std::string& afterName) {
    DrawStandingChanges(canvas, before, after);
    DrawLabel(canvas, 6, 40, "STANDING", COLOUR_TEXT, 2);
    DrawLabel(canvas, 6, 54, "FRAMES", COLOUR_TEXT, 2);
    DrawLabel(canvas, 6, 76, "TWO", 0xFFD0D0D0u, 2);
    DrawLabel(canvas, 6, 90, "TUNINGS", 0xFFD0D0D0u, 2);
    const size_t changed = StandingChanges(before, after).size();
    DrawLabel(canvas, 6, 112, std::to_string(changed) + " TILES", COLOUR_TEXT, 2);
    DrawLabel(canvas, 6, 126, "CHANGED", COLOUR_TEXT, 2);
    // From x = 6 this width ends the key 2 pixels left of originX.
    DrawStandingChangeKey(canvas, beforeName, afterName, 6, 152, int32_t(canvas.originX) - 8);
}
