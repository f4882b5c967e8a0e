/*
 * Draws a player's path or a set of reachable paths, with marks, labels and legends, into a canvas
 * of ARGB pixels. DrawPath and DrawReach turn playfield points into canvas points with ToCanvas
 * and lay lines first, marks over them and labels last; the shapes end in BlendPixel or FillRect,
 * which clip and blend. Labels are kept apart by the PathLabels that canvas.labels points to:
 * marks reserve boxes with Take, the placing functions look for room with Free, and labels that
 * find none are counted. A caller that sets canvas.labels keeps boxes and count across drawings;
 * otherwise OwnLabels lends a set for one.
 */
#include "lib/pictures/path_marks.h"

#include <algorithm>
#include <cmath>

#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/pictures/font_3x5.h"

namespace {

constexpr uint32_t OUTLINE = 0xFF101018u;
// The marks' palette. The states' colours are in their rows (game/player/states.cpp);
// the steering choices are told apart by the same five.
constexpr uint32_t MARK_WHITE = 0xFFFFFFFFu;
constexpr uint32_t MARK_ORANGE = 0xFFFF8A00u;
constexpr uint32_t MARK_YELLOW = 0xFFFFE030u;
constexpr uint32_t MARK_PINK = 0xFFF0207Au;
constexpr uint32_t MARK_BLUE = 0xFF3050FFu;
constexpr uint32_t MARK_GREY = 0xFF909090u;

// What a label draws for a byte the font has no glyph for.
constexpr const char* BOX_GLYPH = "75557";

// Labels are in capitals: a lower-case letter draws as its upper case.
const char* LabelGlyph(char byte) {
    const char upper = (byte >= 'a' && byte <= 'z') ? char(byte - 'a' + 'A') : byte;
    const char* glyph = FontGlyph(upper);
    // A byte without a glyph still takes a letter's place, so the text stays as wide as LabelWidth
    // says; a two-byte UTF-8 character shows as two boxes.
    return glyph != nullptr ? glyph : BOX_GLYPH;
}

uint32_t WithAlpha(uint32_t argb, uint32_t alpha) {
    // Scales the alpha the colour already has: an opaque colour takes alpha as it is, and 128
    // faded by 128 becomes 64. alpha must lie in 0 to 255, or the product no longer fits the top
    // byte.
    return (argb & 0x00FFFFFFu) | (((argb >> 24) * alpha / 255u) << 24);
}

// Points canvas.labels at a picture's own labels for one drawing where
// the caller gave none.
struct OwnLabels {
    PathCanvas& canvas;
    PathLabels own;
    bool borrowed;
    // Remembers whether the pointer was null, so that a caller's own labels are neither replaced
    // here nor cleared at the end.
    explicit OwnLabels(PathCanvas& c) : canvas(c), borrowed(c.labels == nullptr) {
        if (borrowed) {
            canvas.labels = &own;
        }
    }
    ~OwnLabels() {
        // own dies with this object, so a pointer to it left in the canvas would dangle.
        if (borrowed) {
            canvas.labels = nullptr;
        }
    }
    OwnLabels(const OwnLabels&) = delete;
    OwnLabels& operator=(const OwnLabels&) = delete;
};

// A path's hold length under its end, centred; where that is taken, a row
// lower, down to a few rows. The same number already there in the first row
// it would take stands for both.
void PlaceHoldLabel(PathCanvas& canvas, float cx, float top, const std::string& text, uint32_t argb,
                    int32_t size) {
    PathLabels& taken = *canvas.labels;
    constexpr int32_t ROWS = 5;
    const int32_t w = LabelWidth(text, size);
    // Five font rows and one canvas pixel of outline above and below: 12 at size 2, so the five
    // tries reach 60 pixels down.
    const int32_t h = 5 * size + 2;
    const int32_t x = int32_t(std::lround(cx)) - w / 2;
    for (int32_t row = 0; row < ROWS; ++row) {
        const int32_t y = int32_t(std::lround(top)) + row * h;
        // x is the same in all the rows, so a label past the side fits in none of them, and one
        // past the bottom would just go lower.
        if (x < 0 || y < 0 || x + w > canvas.width || y + h > canvas.height) {
            ++taken.leftOut;
            return;
        }
        // Asks for one font pixel more on either side than it then takes, so that two numbers side
        // by side do not read as one.
        if (taken.Free(x - size, y, w + 2 * size, h)) {
            DrawLabel(canvas, x + 1, y + 1, text, argb, size);
            taken.Take(x, y, w, h, text);
            return;
        }
        if (taken.SameTextAt(x, y, w, h, text)) {
            return;
        }
    }
    ++taken.leftOut;
}

// Labels one font pixel bigger than the picture's scale: readable at a
// glance, small beside the stage.
int32_t LabelSize(const PathCanvas& canvas) {
    return std::max(1, int32_t(std::lround(canvas.scale)) + 1);
}

}  // namespace

void DrawApexMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb) {
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float s = pass == 0 ? size + 1.5f : size;
        const uint32_t colour = pass == 0 ? WithAlpha(OUTLINE, argb >> 24) : argb;
        // A triangle of one-pixel rows with its tip at cy - s, widening by about 1.2 pixels a row;
        // the first pass is the same shape 1.5 larger, in the outline colour. At size 3 the
        // coloured rows are 1, 2, 3, 5 and 6 wide.
        for (float dy = -s; dy <= s * 0.6f; dy += 1.0f) {
            const float half = (dy + s) * 0.6f;
            FillRect(canvas, int32_t(std::lround(cx - half)), int32_t(std::lround(cy + dy)),
                     int32_t(std::lround(2 * half)) + 1, 1, colour);
        }
    }
}

void DrawHeadBumpMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb) {
    const int32_t w = int32_t(std::lround(2.0f * size)), h = std::max(2, int32_t(size / 2.0f));
    const int32_t x = int32_t(std::lround(cx)) - w / 2, y = int32_t(std::lround(cy)) - h;
    FillRect(canvas, x - 1, y - 1, w + 2, h + 2, WithAlpha(OUTLINE, argb >> 24));
    FillRect(canvas, x, y, w, h, argb);
}

bool HeadBumped(const PathPoint& before, const PathPoint& after) {
    // Looks for the step from rising to falling between two consecutive points. An apex in free
    // air makes the same step, so the tile search below is what tells a ceiling from it.
    if (before.state != STATE_JUMP || before.jumpPhase != JUMP_RISE || after.state != STATE_JUMP ||
        after.jumpPhase != JUMP_FALL) {
        return false;
    }
    // The rows just above the hit box's top edge, across the box's width:
    // the ceiling test leaves the head a pixel or so under the block.
    const int32_t row = int32_t(std::floor((double(after.y) + HIT_TOP - 2) / TILE_SIZE));
    // floor, not a plain cast, because a cast would pull -0.5 up to column 0. HIT_RIGHT is taken
    // as one past the box, so the last column is that of the pixel before it.
    const int32_t left = int32_t(std::floor((double(after.x) + HIT_LEFT) / TILE_SIZE));
    const int32_t right = int32_t(std::floor((double(after.x) + HIT_RIGHT - 1) / TILE_SIZE));
    if (row < 0 || row >= STAGE_ROWS) {
        return false;
    }
    for (int32_t column = std::max(0, left); column <= std::min(STAGE_COLUMNS - 1, right);
         ++column) {
        if (IsSolidTile(StageMap[row][column])) {
            return true;
        }
    }
    return false;
}

void DrawLandingMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb) {
    const float t = std::max(1.0f, size / 3.0f);
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? 1.0f : 0.0f;
        const uint32_t colour = pass == 0 ? WithAlpha(OUTLINE, argb >> 24) : argb;
        // Thickens both strokes of the cross by drawing them shifted sideways in half-pixel steps,
        // small enough that rounding leaves no gap. At size 9, t is 3 and the coloured pass runs o
        // from -1.5 to 1.5.
        for (float o = -t / 2 - grow; o <= t / 2 + grow; o += 0.5f) {
            DrawLine(canvas, cx - size - grow + o, cy - size - grow, cx + size + grow + o,
                     cy + size + grow, colour);
            DrawLine(canvas, cx - size - grow + o, cy + size + grow, cx + size + grow + o,
                     cy - size - grow, colour);
        }
    }
}

void DrawKeyChangeMark(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb) {
    DrawRing(canvas, cx, cy, radius, argb);
    DrawRing(canvas, cx, cy, radius + 1.0f, WithAlpha(MARK_WHITE, argb >> 24));
}

PathFoot ToCanvas(const PathCanvas& canvas, PathFoot playfield) {
    return {canvas.originX + playfield.x * canvas.scale,
            canvas.originY + playfield.y * canvas.scale};
}

void BlendPixel(PathCanvas& canvas, int32_t x, int32_t y, uint32_t argb) {
    // Pixels off the canvas are dropped here, so the shapes need no clipping of their own. With a
    // null pixel buffer nothing is drawn, yet labels are still placed and counted.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || canvas.pixels == nullptr) {
        return;
    }
    uint32_t& pixel = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)];
    const uint32_t a = argb >> 24;
    if (a == 255) {
        pixel = argb;
        return;
    }
    // A blended pixel comes out opaque whatever alpha it had. Adding 127 rounds the division:
    // white at alpha 128 over black gives (32640 + 127) / 255 = 128.
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t src = (argb >> shift) & 0xFF, dst = (pixel >> shift) & 0xFF;
        out |= ((src * a + dst * (255 - a) + 127) / 255) << shift;
    }
    pixel = out;
}

void FillRect(PathCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, canvas.width), y1 = std::min(y + h, canvas.height);
    // std::fill needs x0 below x1, and clipping can leave them reversed for a rectangle wholly off
    // the side; the loops below then do nothing.
    if (argb >> 24 == 255 && canvas.pixels != nullptr && x0 < x1) {
        // Opaque: what BlendPixel would write, a row at a time.
        for (int32_t py = y0; py < y1; ++py) {
            uint32_t* row = canvas.pixels + size_t(py) * size_t(canvas.width);
            std::fill(row + x0, row + x1, argb);
        }
        return;
    }
    for (int32_t py = y0; py < y1; ++py) {
        for (int32_t px = x0; px < x1; ++px) {
            BlendPixel(canvas, px, py, argb);
        }
    }
}

void DrawLine(PathCanvas& canvas, float x0, float y0, float x1, float y1, uint32_t argb) {
    // Takes as many steps as the longer side has pixels, so the line has no holes; the floor of 1
    // keeps a line of no length from dividing by zero and draws it as one pixel.
    const float steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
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
            // The added quarter lets in pixels just past the radius: at radius 1.4 the limit is
            // 2.21, so the diagonal neighbours at 2 count and the disc is 3 by 3.
            if (float(dx * dx + dy * dy) <= radius * radius + 0.25f) {
                BlendPixel(canvas, x + dx, y + dy, argb);
            }
        }
    }
}

void DrawRing(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb) {
    // One more than the radius rounded up, as the ring takes in pixels up to 0.6 outside it. With
    // as much inside, the band is just over a pixel wide, which closes the circle.
    const int32_t r = int32_t(std::ceil(radius)) + 1;
    const int32_t x = int32_t(std::lround(cx)), y = int32_t(std::lround(cy));
    for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float d = std::sqrt(float(dx * dx + dy * dy));
            if (std::fabs(d - radius) < 0.6f) {
                BlendPixel(canvas, x + dx, y + dy, argb);
            }
        }
    }
}

void PathLabels::Take(int32_t x, int32_t y, int32_t w, int32_t h, std::string text) {
    // Four numbers go into boxes for one entry in texts, which is why SameTextAt reads texts[i /
    // 4]; adding to one list alone would pair texts with the wrong boxes.
    boxes.insert(boxes.end(), {x, y, w, h});
    texts.push_back(std::move(text));
}

namespace {

bool BoxesOverlap(const int32_t* box, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Right and lower edges are exclusive: a box from 0 of width 10 leaves x 10 free.
    return x < box[0] + box[2] && box[0] < x + w && y < box[1] + box[3] && box[1] < y + h;
}

}  // namespace

bool PathLabels::Free(int32_t x, int32_t y, int32_t w, int32_t h) const {
    for (size_t i = 0; i < boxes.size(); i += 4) {
        if (BoxesOverlap(&boxes[i], x, y, w, h)) {
            return false;
        }
    }
    // drawn holds what DrawLabel has written, including labels that did not go through Take, such
    // as a legend drawn earlier with the same labels.
    for (size_t i = 0; i < drawn.size(); i += 4) {
        if (BoxesOverlap(&drawn[i], x, y, w, h)) {
            return false;
        }
    }
    return true;
}

bool PathLabels::SameTextAt(int32_t x, int32_t y, int32_t w, int32_t h,
                            const std::string& text) const {
    for (size_t i = 0; i < boxes.size(); i += 4) {
        if (texts[i / 4] == text && BoxesOverlap(&boxes[i], x, y, w, h)) {
            return true;
        }
    }
    return false;
}

void PlaceLabel(PathCanvas& canvas, float cx, float cy, float gap, const std::string& text,
                uint32_t argb, int32_t size, bool above) {
    PathLabels& taken = *canvas.labels;
    const int32_t w = LabelWidth(text, size);
    const int32_t h = 5 * size + 2;
    const int32_t g = int32_t(std::lround(gap));
    const int32_t x = int32_t(std::lround(cx)), y = int32_t(std::lround(cy));
    const int32_t below = y + g, over = y - g - h;
    const int32_t first = above ? over : below;
    const int32_t second = above ? below : over;
    // Tried in order: centred, right, then left on the preferred side, then the same on the other.
    // For "12PX" at size 2, which is 32 by 12, above (100, 50) with no gap, that starts at (84,
    // 38), (100, 38) and (68, 38).
    const int32_t candidates[][2] = {{x - w / 2, first},  {x + g, first},  {x - g - w, first},
                                     {x - w / 2, second}, {x + g, second}, {x - g - w, second}};
    for (const auto& [lx, ly] : candidates) {
        if (lx >= 0 && ly >= 0 && lx + w <= canvas.width && ly + h <= canvas.height &&
            taken.Free(lx - size, ly, w + 2 * size, h)) {
            // The box includes the outline, so the letters start one pixel in; DrawLabel records
            // this same box in drawn.
            DrawLabel(canvas, lx + 1, ly + 1, text, argb, size);
            taken.Take(lx, ly, w, h);
            return;
        }
    }
    ++taken.leftOut;
}

int32_t DrawLeftOut(PathCanvas& canvas, int32_t x, int32_t y) {
    // Returns y unmoved when there is nothing to say, so a caller can go on from the result either
    // way. The count comes from labels the caller set, as those lent by OwnLabels are gone after
    // their drawing.
    if (canvas.labels == nullptr || canvas.labels->leftOut == 0) {
        return y;
    }
    const int32_t n = canvas.labels->leftOut;
    DrawLabel(canvas, x, y, "NOT SHOWN:", 0xFFD8D8D8u, 2);
    DrawLabel(canvas, x, y + 16, std::to_string(n) + (n == 1 ? " LABEL" : " LABELS"), 0xFFD8D8D8u,
              2);
    return y + 32;
}

int32_t LabelWidth(std::string_view text, int32_t size) {
    // A letter takes three font pixels and a gap of one; the last gap is dropped and two pixels of
    // outline are added. "AB" at size 2 gives 16 - 2 + 2 = 16.
    return text.empty() ? 0 : int32_t(text.size()) * 4 * size - size + 2;
}

std::string FitLabel(std::string_view text, int32_t width, int32_t size) {
    if (LabelWidth(text, size) <= width) {
        return std::string(text);
    }
    std::string cut(text);
    // Drops letters until the three dots fit as well: at size 2 a width of 40 holds five
    // characters, so "LANDING" becomes "LA...".
    while (!cut.empty() && LabelWidth(cut + "...", size) > width) {
        cut.pop_back();
    }
    while (!cut.empty() && cut.back() == ' ') {
        cut.pop_back();  // "A..." reads better than "A ..."
    }
    std::string dots = "...";
    while (!dots.empty() && LabelWidth(cut + dots, size) > width) {
        dots.pop_back();
    }
    return cut + dots;
}

int32_t DrawLabel(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t argb,
                  int32_t size) {
    size = std::max(size, 1);
    if (canvas.labels != nullptr && !text.empty()) {
        canvas.labels->drawn.insert(canvas.labels->drawn.end(),
                                    {x - 1, y - 1, LabelWidth(text, size), 5 * size + 2});
    }
    const uint32_t outline = WithAlpha(OUTLINE, argb >> 24);
    // Outlines for the whole text come first, then the letters; done pixel by pixel, the outline
    // of one font pixel would cover its neighbour in the same letter.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char* glyph = LabelGlyph(text[i]);
            const int32_t gx = x + int32_t(i) * 4 * size;
            for (int32_t row = 0; row < FONT_GLYPH_HEIGHT; ++row) {
                for (int32_t column = 0; column < FONT_GLYPH_WIDTH; ++column) {
                    if (!GlyphPixel(glyph, column, row)) {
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

uint32_t StateColour(int32_t state) {
    const StateRow* row = FindState(state);
    return row != nullptr ? 0xFF000000u | row->pathRgb : MARK_GREY;
}

std::string KeysLabel(FrameKeys keys) {
    std::string label;
    const std::pair<FrameKeys, const char*> names[] = {{FRAME_KEY_X, "X"},
                                                       {FRAME_KEY_LEFT, "<"},
                                                       {FRAME_KEY_RIGHT, ">"},
                                                       {FRAME_KEY_UP, "UP"},
                                                       {FRAME_KEY_DOWN, "DN"}};
    // The order of names decides the text, so the jump comes before a direction whichever was
    // pressed first. No action gives a dash, which tells a frame without keys from a label that
    // was left out.
    const FrameKeys actions = FrameKeyActions(keys);
    for (const auto& [bit, name] : names) {
        if ((actions & bit) != 0) {
            label += label.empty() ? "" : " ";
            label += name;
        }
    }
    return label.empty() ? "-" : label;
}

void DrawStateLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size) {
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const StateRow& row = StateTable[i];
        const int32_t line = y + i * 8 * size;
        DrawDisc(canvas, float(x + 2 * size), float(line + 2 * size), 2.0f * float(size), OUTLINE);
        DrawDisc(canvas, float(x + 2 * size), float(line + 2 * size), 1.5f * float(size),
                 StateColour(row.value));
        DrawLabel(canvas, x + 6 * size, line, row.legendName, StateColour(row.value), size);
    }
}

int32_t DrawPathLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size) {
    DrawStateLegend(canvas, x, y, size);
    // Skips the rows DrawStateLegend has just drawn, so the 8 * size must stay equal to its row
    // step; the rest is a gap.
    y += STATE_COUNT * 8 * size + 4 * size;
    const float s = float(size);
    const uint32_t text = 0xFFD8D8D8u;
    const float cx = float(x) + 2.5f * s;
    auto line = [&](const char* label) {
        // Writes beside the mark and then moves y on, so a mark has to be drawn before its line()
        // call.
        DrawLabel(canvas, x + 7 * size, y, label, text, size);
        y += 8 * size;
    };
    FillRect(canvas, int32_t(cx - s / 2), y - size, std::max(1, size), 6 * size, OUTLINE);
    line("EVERY 10");
    DrawApexMark(canvas, cx, float(y) + 2 * s, 2.5f * s, MARK_WHITE);
    line("APEX: PX UP");
    DrawLandingMark(canvas, cx, float(y) + 2 * s, 2.0f * s, MARK_WHITE);
    line("LANDING");
    DrawHeadBumpMark(canvas, cx, float(y) + 3 * s, 2.5f * s, MARK_WHITE);
    line("HEAD BUMP");
    DrawKeyChangeMark(canvas, cx, float(y) + 2 * s, 2.0f * s, 0xFF000000u);
    line("KEYS NOW");
    line("< > UP DN X");
    return y;
}

uint32_t SteerColour(ReachSteer steer) {
    switch (steer) {
        case REACH_STEER_NONE:
            return MARK_WHITE;
        case REACH_STEER_LEFT:
            return MARK_YELLOW;
        case REACH_STEER_RIGHT:
            return MARK_ORANGE;
        case REACH_STEER_RIGHT_THEN_LEFT:
            return MARK_PINK;
        case REACH_STEER_LEFT_THEN_RIGHT:
            return MARK_BLUE;
        default:
            return MARK_GREY;
    }
}

int32_t DrawReachLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size) {
    const float s = float(size);
    const float cx = float(x) + 2.5f * s;
    for (int32_t i = 0; i < REACH_STEER_COUNT; ++i) {
        const ReachSteer steer = ReachSteer(i);
        FillRect(canvas, x, y + size, 5 * size, 2 * size, OUTLINE);
        FillRect(canvas, x, y + size + size / 2, 5 * size, size, SteerColour(steer));
        DrawLabel(canvas, x + 7 * size, y, ReachSteerName(steer), SteerColour(steer), size);
        y += 8 * size;
    }
    y += 4 * size;
    DrawDisc(canvas, cx, float(y) + 2 * s, 1.8f * s, OUTLINE);
    DrawDisc(canvas, cx, float(y) + 2 * s, 1.1f * s, MARK_WHITE);
    DrawLabel(canvas, x + 7 * size, y, "APEX", 0xFFD8D8D8u, size);
    y += 8 * size;
    DrawLandingMark(canvas, cx, float(y) + 2 * s, 1.8f * s, MARK_WHITE);
    DrawLabel(canvas, x + 7 * size, y, "LANDING", 0xFFD8D8D8u, size);
    y += 8 * size;
    DrawRing(canvas, cx, float(y) + 2 * s, 2.5f * s, OUTLINE);
    DrawLabel(canvas, x + 7 * size, y, "START", 0xFFD8D8D8u, size);
    y += 8 * size;
    DrawLabel(canvas, x, y, "PX: APEX HEIGHT", 0xFFD8D8D8u, size);
    y += 8 * size;
    DrawLabel(canvas, x, y, "N: FRAMES X HELD", 0xFFD8D8D8u, size);
    return y + 8 * size;
}

int32_t ApexHeight(const std::vector<PathPoint>& points, const JumpSpan& jump) {
    // Measured from the point before the take-off, or from the first point when there is none
    // before it. y grows downward, so a rise is positive: from 176.0 to 140.4 gives 36.
    const PathPoint& from = points[size_t(std::max(jump.takeOff - 1, 0))];
    return int32_t(std::lround(from.y - points[size_t(jump.apex)].y));
}

std::string ApexLabel(int32_t height) {
    return std::to_string(height) + "PX";
}

void DrawPath(PathCanvas& canvas, const std::vector<PathPoint>& points, const PathStyle& style) {
    if (points.empty()) {
        return;
    }
    const float s = canvas.scale;
    const float radius = style.markRadius * s;
    const int32_t labelSize = LabelSize(canvas);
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
    for (size_t i = 0; i < points.size(); ++i) {
        DrawDisc(canvas, at[i].x, at[i].y, radius + 0.8f, line);
        DrawDisc(canvas, at[i].x, at[i].y, radius,
                 WithAlpha(StateColour(points[i].state), style.alpha));
    }
    // From here to the end of the function canvas.labels is set, which the Take and PlaceLabel
    // calls below need.
    const OwnLabels own(canvas);
    // No label covers a mark of the path.
    const int32_t mark = int32_t(std::ceil(radius + 1.0f));
    for (const PathFoot& p : at) {
        canvas.labels->Take(int32_t(std::lround(p.x)) - mark, int32_t(std::lround(p.y)) - mark,
                            2 * mark + 1, 2 * mark + 1);
    }
    const uint32_t white = WithAlpha(MARK_WHITE, style.alpha);
    // Labels take room in the order they are placed: apex heights, then keys, then frame numbers,
    // so in a crowded picture the frame numbers have the least room left.
    if (style.jumpMarks) {
        for (const JumpSpan& jump : FindJumps(points)) {
            // Still rising (or level at the top): it may go higher yet.
            // A walk off a ledge falls at once: it has no apex to mark.
            const bool past = jump.landing >= 0 || points.back().y > points[size_t(jump.apex)].y;
            if (!past || ApexHeight(points, jump) <= 0) {
                if (jump.landing >= 0) {
                    const PathFoot land = at[size_t(jump.landing)];
                    DrawLandingMark(canvas, land.x, land.y, 3.0f * s, white);
                }
                continue;
            }
            const PathFoot apex = at[size_t(jump.apex)];
            DrawApexMark(canvas, apex.x, apex.y - radius - 4 * s, 3.0f * s, white);
            PlaceLabel(canvas, apex.x, apex.y - radius - 7.5f * s, 0.0f,
                       ApexLabel(ApexHeight(points, jump)), white, labelSize, true);
            if (jump.landing >= 0) {
                const PathFoot land = at[size_t(jump.landing)];
                DrawLandingMark(canvas, land.x, land.y, 3.0f * s, white);
            }
        }
    }
    if (style.jumpMarks) {
        // A ceiling cut the rise short: a bar over the head.
        for (size_t i = 1; i < points.size(); ++i) {
            if (HeadBumped(points[i - 1], points[i])) {
                // The middle of the hit box's top edge, not the foot point that the other marks
                // use.
                const PathFoot head = ToCanvas(canvas, {points[i].x + (HIT_LEFT + HIT_RIGHT) / 2.0f,
                                                        points[i].y + float(HIT_TOP)});
                DrawHeadBumpMark(canvas, head.x, head.y, 3.0f * s, white);
            }
        }
    }
    if (style.keyChanges) {
        for (size_t i = 1; i < points.size(); ++i) {
            // The first frame after the start gets a label whatever its keys, so the path says
            // what it began with. Comparing actions means that going from a letter to its arrow is
            // no change.
            if (i == 1 || FrameKeyActions(points[i].keys) != FrameKeyActions(points[i - 1].keys)) {
                DrawKeyChangeMark(canvas, at[i].x, at[i].y, radius + 2.5f * s,
                                  WithAlpha(0xFF000000u, style.alpha));
                PlaceLabel(canvas, at[i].x, at[i].y, radius + 4.0f * s, KeysLabel(points[i].keys),
                           WithAlpha(0xFFB8FFB8u, style.alpha), labelSize, true);
            }
        }
    }
    if (style.tickEvery > 0) {
        for (size_t i = 1; i < points.size(); ++i) {
            // Point 0 is firstFrame itself: starting at 95 with a tick every 10, the first tick is
            // at i = 5, frame 100.
            const int32_t frame = style.firstFrame + int32_t(i);
            if (frame % style.tickEvery != 0) {
                continue;
            }
            FillRect(canvas, int32_t(std::lround(at[i].x - s / 2)), int32_t(std::lround(at[i].y)),
                     std::max(1, int32_t(s)), int32_t(std::lround(6 * s)), line);
            PlaceLabel(canvas, at[i].x, at[i].y, 7.0f * s, std::to_string(frame), white, labelSize,
                       false);
        }
    }
}

void DrawReach(PathCanvas& canvas, const std::vector<ReachPath>& paths, const PathStyle& style) {
    // Looks at the first path alone, which is also the one the start ring is taken from below; the
    // other paths are taken to begin at the same place.
    if (paths.empty() || paths.front().points.empty()) {
        return;
    }
    const float s = canvas.scale;
    // Under each path a dark line, so the colours read over the tiles too.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (const ReachPath& path : paths) {
            const uint32_t colour = pass == 0 ? WithAlpha(OUTLINE, style.alpha / 2)
                                              : WithAlpha(SteerColour(path.steer), style.alpha);
            for (size_t i = 1; i < path.points.size(); ++i) {
                const PathFoot a = ToCanvas(canvas, FootPoint(path.points[i - 1]));
                const PathFoot b = ToCanvas(canvas, FootPoint(path.points[i]));
                const float o = pass == 0 ? 1.0f : 0.0f;
                DrawLine(canvas, a.x + o, a.y + o, b.x + o, b.y + o, colour);
            }
        }
    }
    for (const ReachPath& path : paths) {
        if (path.apex >= 0) {
            const PathFoot apex = ToCanvas(canvas, FootPoint(path.points[size_t(path.apex)]));
            DrawDisc(canvas, apex.x, apex.y, 1.8f * s, WithAlpha(OUTLINE, style.alpha));
            DrawDisc(canvas, apex.x, apex.y, 1.1f * s, WithAlpha(MARK_WHITE, style.alpha));
        }
        if (path.landing >= 0) {
            const PathFoot land = ToCanvas(canvas, FootPoint(path.points[size_t(path.landing)]));
            DrawLandingMark(canvas, land.x, land.y, 1.8f * s, WithAlpha(MARK_WHITE, style.alpha));
        }
    }
    const PathFoot start = ToCanvas(canvas, FootPoint(paths.front().points.front()));
    DrawRing(canvas, start.x, start.y, 4 * s, WithAlpha(OUTLINE, style.alpha));
    DrawRing(canvas, start.x, start.y, 4 * s - 1, WithAlpha(MARK_WHITE, style.alpha));
    if (!style.jumpMarks && !style.holdLabels) {
        return;
    }
    // Smaller than a path's labels where the picture is large (there are
    // many), but never below 2 font pixels a canvas pixel: the lab's canvas
    // at 1x is also read scaled down, smoothed.
    const int32_t labelSize = std::max(2, int32_t(std::lround(s)));
    const OwnLabels own(canvas);
    PathLabels& labels = *canvas.labels;
    // No label covers an apex's dot.
    const int32_t dot = int32_t(std::ceil(1.8f * s));
    // The dots of the whole set are reserved before the first label, or an early label could cover
    // the dot of a later path.
    for (const ReachPath& path : paths) {
        if (path.apex >= 0) {
            const PathFoot apex = ToCanvas(canvas, FootPoint(path.points[size_t(path.apex)]));
            labels.Take(int32_t(std::lround(apex.x)) - dot, int32_t(std::lround(apex.y)) - dot,
                        2 * dot + 1, 2 * dot + 1);
        }
    }
    if (style.jumpMarks) {
        // The unsteered paths' apexes, the highest first: where they crowd,
        // the top ones keep their labels.
        std::vector<const ReachPath*> straight;
        const ReachPath* highest[REACH_STEER_COUNT] = {};
        for (const ReachPath& path : paths) {
            if (path.apex <= 0) {
                continue;
            }
            if (path.steer == REACH_STEER_NONE) {
                straight.push_back(&path);
            }
            const ReachPath*& top = highest[path.steer];
            // Smaller y is higher. The strict comparison keeps the first of equally high paths.
            if (top == nullptr ||
                path.points[size_t(path.apex)].y < top->points[size_t(top->apex)].y) {
                top = &path;
            }
        }
        // And the highest of each steering choice.
        for (const ReachPath* top : highest) {
            if (top != nullptr && top->steer != REACH_STEER_NONE) {
                straight.push_back(top);
            }
        }
        // Being stable, the sort leaves an unsteered path ahead of a steered one of equal height,
        // as they were added in that order; with a height said once, the unsteered one gets the
        // label.
        std::stable_sort(straight.begin(), straight.end(),
                         [](const ReachPath* a, const ReachPath* b) {
                             return a->points[size_t(a->apex)].y < b->points[size_t(b->apex)].y;
                         });
        // A height is said once, at the first (highest) apex that has it.
        std::vector<int32_t> said;
        for (const ReachPath* path : straight) {
            const std::vector<JumpSpan> jumps = FindJumps(path->points);
            const int32_t height = jumps.empty() ? 0 : ApexHeight(path->points, jumps.front());
            if (height <= 0 || std::find(said.begin(), said.end(), height) != said.end()) {
                continue;
            }
            // Noted before the label is placed, so a height that finds no room is counted as left
            // out once, not again for another path that shares it.
            said.push_back(height);
            const PathFoot apex = ToCanvas(canvas, FootPoint(path->points[size_t(path->apex)]));
            PlaceLabel(canvas, apex.x, apex.y, 3.0f * s, ApexLabel(height),
                       WithAlpha(MARK_WHITE, style.alpha), labelSize, true);
        }
    }
    if (style.holdLabels) {
        // Paths of one steering choice that end on the same pixel share a
        // label: the range of their holds.
        struct End {
            ReachSteer steer;
            int32_t x, y, fewest, most;
        };
        std::vector<End> ends;
        for (const ReachPath& path : paths) {
            // A path still in the air ends at its last point. A path without points would wrap
            // this size to a huge index, so each must have at least one.
            const size_t last = path.landing >= 0 ? size_t(path.landing) : path.points.size() - 1;
            const PathFoot at = ToCanvas(canvas, FootPoint(path.points[last]));
            const int32_t x = int32_t(std::lround(at.x)), y = int32_t(std::lround(at.y));
            auto same = std::find_if(ends.begin(), ends.end(), [&](const End& e) {
                return e.steer == path.steer && e.x == x && e.y == y;
            });
            if (same == ends.end()) {
                ends.push_back({path.steer, x, y, path.hold, path.hold});
            } else {
                // Holds of 3, 5 and 4 ending on one pixel become "3-5"; the label gives the
                // extremes and does not say that the counts between them end there too.
                same->fewest = std::min(same->fewest, path.hold);
                same->most = std::max(same->most, path.hold);
            }
        }
        for (const End& end : ends) {
            const std::string text =
                std::to_string(end.fewest) +
                (end.most > end.fewest ? "-" + std::to_string(end.most) : std::string());
            // Paths of different steering that end together with the same text show it once, in
            // the colour of the first, because PlaceHoldLabel skips a number already there.
            PlaceHoldLabel(canvas, float(end.x), float(end.y) + 3.0f * s, text,
                           WithAlpha(SteerColour(end.steer), style.alpha), labelSize);
        }
    }
}
