/*
 * Paints a recorded path, or a set of reachable paths, into a 32-bit ARGB canvas as lines, discs
 * coloured by state, jump and key marks and small text labels. DrawPath and DrawReach map foot
 * points to canvas positions with ToCanvas, then paint in layers from back to front, since later
 * pixels cover earlier ones. The shapes all end in BlendPixel, which clips to the canvas, so a
 * mark may hang over the edge. The labels of one DrawPath call share a LabelBoxes, so the order of
 * labelling decides which ones find room.
 */
#include "analysis/path_marks.h"

#include <algorithm>
#include <cmath>

#include "player/states.h"

namespace {

// Its alpha is 255, so WithAlpha(OUTLINE, a) has exactly the alpha a.
constexpr uint32_t OUTLINE = 0xFF101018u;

// 3 by 5 glyphs, one string of 15 cells per character, row by row.
struct Glyph {
    char c;
    const char* cells;
};
// The five strings of an entry join into one, and DrawLabel reads cells 0 to 14 of it without
// checking, so a new glyph needs exactly 15. Letters are stored in upper case only; GlyphCells
// folds the lower case.
constexpr Glyph FONT[] = {
    {'0',
     "###"
     "#.#"
     "#.#"
     "#.#"
     "###"},
    {'1',
     ".#."
     "##."
     ".#."
     ".#."
     "###"},
    {'2',
     "###"
     "..#"
     "###"
     "#.."
     "###"},
    {'3',
     "###"
     "..#"
     ".##"
     "..#"
     "###"},
    {'4',
     "#.#"
     "#.#"
     "###"
     "..#"
     "..#"},
    {'5',
     "###"
     "#.."
     "###"
     "..#"
     "###"},
    {'6',
     "###"
     "#.."
     "###"
     "#.#"
     "###"},
    {'7',
     "###"
     "..#"
     ".#."
     ".#."
     ".#."},
    {'8',
     "###"
     "#.#"
     "###"
     "#.#"
     "###"},
    {'9',
     "###"
     "#.#"
     "###"
     "..#"
     "###"},
    {'A',
     ".#."
     "#.#"
     "###"
     "#.#"
     "#.#"},
    {'B',
     "##."
     "#.#"
     "##."
     "#.#"
     "##."},
    {'C',
     ".##"
     "#.."
     "#.."
     "#.."
     ".##"},
    {'D',
     "##."
     "#.#"
     "#.#"
     "#.#"
     "##."},
    {'E',
     "###"
     "#.."
     "##."
     "#.."
     "###"},
    {'F',
     "###"
     "#.."
     "##."
     "#.."
     "#.."},
    {'G',
     ".##"
     "#.."
     "#.#"
     "#.#"
     ".##"},
    {'H',
     "#.#"
     "#.#"
     "###"
     "#.#"
     "#.#"},
    {'I',
     "###"
     ".#."
     ".#."
     ".#."
     "###"},
    {'J',
     "..#"
     "..#"
     "..#"
     "#.#"
     ".#."},
    {'K',
     "#.#"
     "#.#"
     "##."
     "#.#"
     "#.#"},
    {'L',
     "#.."
     "#.."
     "#.."
     "#.."
     "###"},
    {'M',
     "#.#"
     "###"
     "###"
     "#.#"
     "#.#"},
    {'N',
     "##."
     "#.#"
     "#.#"
     "#.#"
     "#.#"},
    {'O',
     ".#."
     "#.#"
     "#.#"
     "#.#"
     ".#."},
    {'P',
     "##."
     "#.#"
     "##."
     "#.."
     "#.."},
    {'Q',
     ".#."
     "#.#"
     "#.#"
     "##."
     ".##"},
    {'R',
     "##."
     "#.#"
     "##."
     "#.#"
     "#.#"},
    {'S',
     ".##"
     "#.."
     ".#."
     "..#"
     "##."},
    {'T',
     "###"
     ".#."
     ".#."
     ".#."
     ".#."},
    {'U',
     "#.#"
     "#.#"
     "#.#"
     "#.#"
     "###"},
    {'V',
     "#.#"
     "#.#"
     "#.#"
     "#.#"
     ".#."},
    {'W',
     "#.#"
     "#.#"
     "###"
     "###"
     "#.#"},
    {'X',
     "#.#"
     "#.#"
     ".#."
     "#.#"
     "#.#"},
    {'Y',
     "#.#"
     "#.#"
     ".#."
     ".#."
     ".#."},
    {'Z',
     "###"
     "..#"
     ".#."
     "#.."
     "###"},
    {' ',
     "..."
     "..."
     "..."
     "..."
     "..."},
    {'-',
     "..."
     "..."
     "###"
     "..."
     "..."},
    {'+',
     "..."
     ".#."
     "###"
     ".#."
     "..."},
    {'<',
     "..#"
     ".#."
     "#.."
     ".#."
     "..#"},
    {'>',
     "#.."
     ".#."
     "..#"
     ".#."
     "#.."},
    {':',
     "..."
     ".#."
     "..."
     ".#."
     "..."},
    {'.',
     "..."
     "..."
     "..."
     "..."
     ".#."},
    {'/',
     "..#"
     "..#"
     ".#."
     "#.."
     "#.."},
    {'=',
     "..."
     "###"
     "..."
     "###"
     "..."},
    {'#',
     "#.#"
     "###"
     "#.#"
     "###"
     "#.#"},
    {'(',
     ".#."
     "#.."
     "#.."
     "#.."
     ".#."},
    {')',
     ".#."
     "..#"
     "..#"
     "..#"
     ".#."},
};
// A box in place of a character FONT lacks, so the label keeps the length LabelWidth counted for
// it.
constexpr const char* UNKNOWN_GLYPH =
    "###"
    "#.#"
    "#.#"
    "#.#"
    "###";

// Never returns null. The search goes byte by byte, so a character of several bytes in UTF-8 comes
// out as several boxes.
const char* GlyphCells(char c) {
    const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    for (const Glyph& glyph : FONT) {
        if (glyph.c == upper) {
            return glyph.cells;
        }
    }
    return UNKNOWN_GLYPH;
}

// Scales the alpha already in argb instead of replacing it: 128 scaled by 128 gives 128 * 128 /
// 255 = 64. The colour bits stay. alpha must be at most 255, or the product can overflow the top
// byte.
uint32_t WithAlpha(uint32_t argb, uint32_t alpha) {
    return (argb & 0x00FFFFFFu) | (((argb >> 24) * alpha / 255u) << 24);
}

// The labels drawn so far in one picture, so a later one does not cover an
// earlier one.
struct LabelBoxes {
    // Flat groups of four, so the length must stay a multiple of 4 for the stride in Free.
    std::vector<int32_t> boxes;  // x, y, w, h
    bool Free(int32_t x, int32_t y, int32_t w, int32_t h) const {
        for (size_t i = 0; i < boxes.size(); i += 4) {
            // The comparisons are strict, so boxes that only touch do not collide: one at x 10
            // with width 20 leaves x 30 free.
            if (x < boxes[i] + boxes[i + 2] && boxes[i] < x + w &&
                y < boxes[i + 1] + boxes[i + 3] && boxes[i + 1] < y + h) {
                return false;
            }
        }
        return true;
    }
};

// A label beside canvas point (cx, cy): below right, above right, below left
// or above left, whichever is free first; none when all are taken.
void PlaceLabel(PathCanvas& canvas, LabelBoxes& taken, float cx, float cy, float gap,
                const std::string& text, uint32_t argb, int32_t size) {
    const int32_t w = LabelWidth(text, size);
    // Five rows of cells plus one pixel of outline above and below, to match the 2 that LabelWidth
    // adds across.
    const int32_t h = 5 * size + 2;
    const int32_t g = int32_t(std::lround(gap));
    const int32_t x = int32_t(std::lround(cx)), y = int32_t(std::lround(cy));
    const int32_t candidates[][2] = {
        {x + g, y + g}, {x + g, y - g - h}, {x - g - w, y + g}, {x - g - w, y - g - h}};
    for (const auto& [lx, ly] : candidates) {
        // The whole box must lie inside the canvas, so near an edge the label moves to another
        // side instead of being cut.
        if (lx >= 0 && ly >= 0 && lx + w <= canvas.width && ly + h <= canvas.height &&
            taken.Free(lx, ly, w, h)) {
            // DrawLabel puts its outline one pixel left of and above the position it is given; the
            // offset of 1 keeps that outline inside the reserved box.
            DrawLabel(canvas, lx + 1, ly + 1, text, argb, size);
            taken.boxes.insert(taken.boxes.end(), {lx, ly, w, h});
            return;
        }
    }
}

// Whole pixels per glyph cell, as the glyphs cannot be drawn at fractions: scale 1.5 gives 2, and
// a scale of 0.3 is held at 1 so that the text does not vanish.
int32_t LabelSize(const PathCanvas& canvas) {
    return std::max(1, int32_t(std::lround(canvas.scale)));
}

// An upward triangle centred on (cx, cy): the apex mark.
void DrawApexMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb) {
    // The first pass paints a larger dark shape and the second the mark over it, which leaves a
    // rim. The rim takes its alpha from argb, so it fades together with the mark.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float s = pass == 0 ? size + 1.5f : size;
        const uint32_t colour = pass == 0 ? WithAlpha(OUTLINE, argb >> 24) : argb;
        // One row of pixels per step, from the tip at -s down to 0.6 s, widening by 0.6 to each
        // side. With s = 5 that is nine rows, the last of them 11 pixels wide.
        for (float dy = -s; dy <= s * 0.6f; dy += 1.0f) {
            const float half = (dy + s) * 0.6f;
            FillRect(canvas, int32_t(std::lround(cx - half)), int32_t(std::lround(cy + dy)),
                     int32_t(std::lround(2 * half)) + 1, 1, colour);
        }
    }
}

// A thick X centred on (cx, cy): the touch-down mark.
void DrawCrossMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb) {
    const float t = std::max(1.0f, size / 3.0f);
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? 1.0f : 0.0f;
        const uint32_t colour = pass == 0 ? WithAlpha(OUTLINE, argb >> 24) : argb;
        // Thickness comes from repeating each diagonal shifted sideways; half-pixel steps leave no
        // gaps. For size 6, t is 2 and o runs from -1 to 1 in five lines, or from -2 to 2 in nine
        // for the outline.
        for (float o = -t / 2 - grow; o <= t / 2 + grow; o += 0.5f) {
            DrawLine(canvas, cx - size - grow + o, cy - size - grow, cx + size + grow + o,
                     cy + size + grow, colour);
            DrawLine(canvas, cx - size - grow + o, cy + size + grow, cx + size + grow + o,
                     cy - size - grow, colour);
        }
    }
}

}  // namespace

// The result keeps its fraction; the drawing functions round it to a pixel themselves.
PathFoot ToCanvas(const PathCanvas& canvas, PathFoot playfield) {
    return {canvas.originX + playfield.x * canvas.scale,
            canvas.originY + playfield.y * canvas.scale};
}

void BlendPixel(PathCanvas& canvas, int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || canvas.pixels == nullptr) {
        return;
    }
    // Rows follow each other without padding, so the width is also the stride.
    uint32_t& pixel = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)];
    const uint32_t a = argb >> 24;
    if (a == 255) {
        pixel = argb;
        return;
    }
    // The result is always opaque, and the alpha of the pixel underneath is ignored.
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t src = (argb >> shift) & 0xFF, dst = (pixel >> shift) & 0xFF;
        // Adding 127 rounds to nearest instead of down. Source 255 over 0 at alpha 128 gives
        // (32640 + 127) / 255 = 128.
        out |= ((src * a + dst * (255 - a) + 127) / 255) << shift;
    }
    pixel = out;
}

void FillRect(PathCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    // Clipping before the loops keeps a rectangle far larger than the canvas from costing time
    // outside it. A zero or negative size leaves the loops empty.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, canvas.width), y1 = std::min(y + h, canvas.height);
    for (int32_t py = y0; py < y1; ++py) {
        for (int32_t px = x0; px < x1; ++px) {
            BlendPixel(canvas, px, py, argb);
        }
    }
}

void DrawLine(PathCanvas& canvas, float x0, float y0, float x1, float y1, uint32_t argb) {
    const float steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    // One step per pixel along the longer axis leaves no gaps: from (0, 0) to (6, 2), n is 6 and
    // the rows are 0, 0, 1, 1, 1, 2, 2. The minimum of 1 avoids dividing by zero when both ends
    // coincide, and that line is a single pixel.
    const int32_t n = std::max(1, int32_t(steps));
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    for (int32_t i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        const int32_t x = int32_t(std::lround(x0 + (x1 - x0) * t));
        const int32_t y = int32_t(std::lround(y0 + (y1 - y0) * t));
        if (x != lastX || y != lastY) {  // a translucent line blends each pixel once
            BlendPixel(canvas, x, y, argb);
            lastX = x;
            lastY = y;
        }
    }
}

void DrawDisc(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb) {
    const int32_t r = int32_t(std::ceil(radius));
    const int32_t x = int32_t(std::lround(cx)), y = int32_t(std::lround(cy));
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            // The extra 0.25 rounds out small discs: radius 0.9 gives a limit of 1.06, so the four
            // direct neighbours are filled too, where 0.81 would leave only the centre.
            if (float(dx * dx + dy * dy) <= radius * radius + 0.25f) {
                BlendPixel(canvas, x + dx, y + dy, argb);
            }
        }
    }
}

void DrawRing(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb) {
    const int32_t r = int32_t(std::ceil(radius)) + 1;
    const int32_t x = int32_t(std::lround(cx)), y = int32_t(std::lround(cy));
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float d = std::sqrt(float(dx * dx + dy * dy));
            // Keeps pixels less than 0.6 from the circle, a band about one pixel thick. For radius
            // 3, offset (2, 2) at distance 2.83 is in and (3, 2) at 3.61 is out.
            if (std::fabs(d - radius) < 0.6f) {
                BlendPixel(canvas, x + dx, y + dy, argb);
            }
        }
    }
}

int32_t LabelWidth(std::string_view text, int32_t size) {
    // A character takes three cells and a gap cell; the last gap is dropped and the outline adds
    // 2. "Y72" at size 1 is 12 - 1 + 2 = 13.
    return text.empty() ? 0 : int32_t(text.size()) * 4 * size - size + 2;
}

int32_t DrawLabel(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t argb,
                  int32_t size) {
    size = std::max(size, 1);
    const uint32_t outline = WithAlpha(OUTLINE, argb >> 24);
    // The outline of the whole text goes down first. Outlining and filling cell by cell would let
    // the outline of one cell darken neighbours already filled.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char* cells = GlyphCells(text[i]);
            const int32_t gx = x + int32_t(i) * 4 * size;
            for (int32_t row = 0; row < 5; ++row) {
                for (int32_t column = 0; column < 3; ++column) {
                    if (cells[row * 3 + column] != '#') {
                        continue;
                    }
                    const int32_t px = gx + column * size, py = y + row * size;
                    if (pass == 0) {
                        FillRect(canvas, px - 1, py - 1, size + 2, size + 2, outline);
                    } else {
                        FillRect(canvas, px, py, size, size, argb);
                    }
                }
            }
        }
    }
    return LabelWidth(text, size);
}

// Fully opaque colours, which callers fade with WithAlpha. The path, the reach and the legend all
// ask here, so their colours agree.
uint32_t StateColour(int32_t state) {
    switch (state) {
        case STATE_STOP:
            return 0xFFFFFFFFu;
        case STATE_RUN_RIGHT:
            return 0xFFFF8A00u;
        case STATE_RUN_LEFT:
            return 0xFFFFE030u;
        case STATE_JUMP:
            return 0xFFF0207Au;
        case STATE_LADDER:
            return 0xFF3050FFu;
        default:
            return 0xFF909090u;
    }
}

// Names follow the order of the table, not of the bits: jump with right gives "X R". Bits outside
// the table are ignored, and no known key gives "-", so the result is never empty.
std::string KeysLabel(uint32_t keys) {
    std::string label;
    const std::pair<uint32_t, const char*> names[] = {{PATH_KEY_JUMP, "X"},
                                                      {PATH_KEY_LEFT, "L"},
                                                      {PATH_KEY_RIGHT, "R"},
                                                      {PATH_KEY_UP, "U"},
                                                      {PATH_KEY_DOWN, "D"}};
    for (const auto& [bit, name] : names) {
        if ((keys & bit) != 0) {
            label += label.empty() ? "" : " ";
            label += name;
        }
    }
    return label.empty() ? "-" : label;
}

void DrawStateLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size) {
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const StateRow& row = StateTable[i];
        // Lines are 8 cells apart: 5 for the glyphs and 3 between them.
        const int32_t line = y + i * 8 * size;
        DrawDisc(canvas, float(x + 2 * size), float(line + 2 * size), 2.0f * float(size), OUTLINE);
        // The colour goes by the row's value, not its index i, so the table's order does not
        // matter here.
        DrawDisc(canvas, float(x + 2 * size), float(line + 2 * size), 1.5f * float(size),
                 StateColour(row.value));
        std::string name = row.overlayName;
        if (row.value == STATE_RUN_RIGHT || row.value == STATE_RUN_LEFT) {
            name += row.value == STATE_RUN_RIGHT ? " R" : " L";
        }
        DrawLabel(canvas, x + 6 * size, line, name, StateColour(row.value), size);
    }
}

void DrawPath(PathCanvas& canvas, const std::vector<PathPoint>& points, const PathStyle& style) {
    if (points.empty()) {
        return;
    }
    const float s = canvas.scale;
    const float radius = style.markRadius * s;
    const int32_t labelSize = LabelSize(canvas);
    // Runs parallel to points, so the indices FindJumps returns serve for both.
    std::vector<PathFoot> at(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        at[i] = ToCanvas(canvas, FootPoint(points[i]));
    }
    // The line under the marks, then the marks, then what labels them, so no
    // mark hides a label.
    const uint32_t line = WithAlpha(OUTLINE, style.alpha);
    for (size_t i = 1; i < points.size(); ++i) {
        DrawLine(canvas, at[i - 1].x, at[i - 1].y, at[i].x, at[i].y, line);
    }
    // Each point paints its rim and its fill before the next, so where points crowd together the
    // later one lies on top.
    for (size_t i = 0; i < points.size(); ++i) {
        DrawDisc(canvas, at[i].x, at[i].y, radius + 0.8f, line);
        DrawDisc(canvas, at[i].x, at[i].y, radius,
                 WithAlpha(StateColour(points[i].state), style.alpha));
    }
    // Shared by the three blocks below: jump heights claim room first, then key changes, then
    // frame numbers.
    LabelBoxes labels;
    const uint32_t white = WithAlpha(0xFFFFFFFFu, style.alpha);
    if (style.jumpMarks) {
        for (const JumpSpan& jump : FindJumps(points)) {
            const PathFoot apex = at[size_t(jump.apex)];
            // Canvas y grows downwards, so subtracting lifts the mark clear of the disc, and the
            // label's anchor higher still.
            DrawApexMark(canvas, apex.x, apex.y - radius - 3 * s, 2.5f * s, white);
            const int32_t height = int32_t(std::lround(points[size_t(jump.apex)].y));
            PlaceLabel(canvas, labels, apex.x, apex.y - 6 * s, 4 * s, "Y" + std::to_string(height),
                       white, labelSize);
            // A negative index means the jump has no landing among the points, so it gets no
            // cross.
            if (jump.landing >= 0) {
                const PathFoot land = at[size_t(jump.landing)];
                DrawCrossMark(canvas, land.x, land.y, 2.5f * s, white);
            }
        }
    }
    if (style.keyChanges) {
        for (size_t i = 1; i < points.size(); ++i) {
            // Point 1 is labelled even without a change, so the keys at the start of the path can
            // be read.
            if (i == 1 || points[i].keys != points[i - 1].keys) {
                DrawRing(canvas, at[i].x, at[i].y, radius + 2.5f * s,
                         WithAlpha(0xFF000000u, style.alpha));
                PlaceLabel(canvas, labels, at[i].x, at[i].y - 4 * s, 3 * s,
                           KeysLabel(points[i].keys), WithAlpha(0xFFB0FFB0u, style.alpha),
                           labelSize);
            }
        }
    }
    if (style.tickEvery > 0) {
        for (size_t i = 0; i < points.size(); ++i) {
            const int32_t frame = style.firstFrame + int32_t(i);
            // Ticks follow the frame number, not the index: with firstFrame 95 and tickEvery 10
            // they fall at i = 5, 15 and so on. The first point gets none, even on a multiple.
            if (frame % style.tickEvery != 0 || i == 0) {
                continue;
            }
            FillRect(canvas, int32_t(std::lround(at[i].x - s / 2)), int32_t(std::lround(at[i].y)),
                     std::max(1, int32_t(s)), int32_t(std::lround(6 * s)), line);
            PlaceLabel(canvas, labels, at[i].x, at[i].y + 4 * s, 2 * s, std::to_string(frame),
                       white, labelSize);
        }
    }
}

void DrawReach(PathCanvas& canvas, const std::vector<ReachPath>& paths, const PathStyle& style) {
    // Only the first path is checked for points, because the start ring reads its first one; the
    // loops below pass over an empty path by themselves.
    if (paths.empty() || paths.front().points.empty()) {
        return;
    }
    const float s = canvas.scale;
    // Lines are fainter than the marks: alpha 200 gives 150.
    const uint32_t line = WithAlpha(OUTLINE, style.alpha * 3 / 4);
    for (const ReachPath& path : paths) {
        for (size_t i = 1; i < path.points.size(); ++i) {
            const PathFoot a = ToCanvas(canvas, FootPoint(path.points[i - 1]));
            const PathFoot b = ToCanvas(canvas, FootPoint(path.points[i]));
            DrawLine(canvas, a.x, a.y, b.x, b.y, line);
            DrawDisc(canvas, b.x, b.y, 0.6f * s,
                     WithAlpha(StateColour(path.points[i].state), style.alpha));
        }
    }
    // A second loop, so that the lines of a later path do not cross the apex and landing marks of
    // an earlier one.
    for (const ReachPath& path : paths) {
        if (path.apex >= 0) {
            const PathFoot apex = ToCanvas(canvas, FootPoint(path.points[size_t(path.apex)]));
            DrawDisc(canvas, apex.x, apex.y, 1.8f * s, WithAlpha(OUTLINE, style.alpha));
            DrawDisc(canvas, apex.x, apex.y, 1.1f * s, WithAlpha(0xFFFFFFFFu, style.alpha));
        }
        if (path.landing >= 0) {
            const PathFoot land = ToCanvas(canvas, FootPoint(path.points[size_t(path.landing)]));
            DrawCrossMark(canvas, land.x, land.y, 1.8f * s, WithAlpha(0xFFFFFFFFu, style.alpha));
        }
    }
    // Drawn once and last, from the first path alone, which takes the paths to share their
    // starting point. The white ring lies one pixel inside the dark one.
    const PathFoot start = ToCanvas(canvas, FootPoint(paths.front().points.front()));
    DrawRing(canvas, start.x, start.y, 4 * s, WithAlpha(OUTLINE, style.alpha));
    DrawRing(canvas, start.x, start.y, 4 * s - 1, WithAlpha(0xFFFFFFFFu, style.alpha));
}
