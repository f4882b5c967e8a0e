/*
 * Draws the outcome of a route search over a picture of the stage, either as the route with the
 * slack of its key changes and its tricks, or as a tile map of standing frames with letters for
 * the tiles not reached. Two picture functions stack these layers and fill a text column left of
 * the playfield, laid out in fixed canvas pixels. The layers themselves go through ToCanvas and
 * grow with the canvas's scale. Later layers blend over earlier ones, so the call order matters.
 * Labels avoid each other through canvas.labels, which the route drawings lend for the length of a
 * call when it is null.
 */
#include "lib/pictures/route_marks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "game/player/stage.h"

namespace {

// The top byte is the opacity: 0xE0 for the narrow band and 0xC0 for the wide one, so the picture
// still shows through both.
constexpr uint32_t BAND_SAME = 0xE040E060u;
constexpr uint32_t BAND_MORE = 0xC03070FFu;
constexpr uint32_t LABEL = 0xFFFFFFFFu;

// Blends each channel linearly, a at t = 0 and b at t = 1: 0x20 to 0xE0 at 0.5 is 32 + 192 * 0.5 =
// 128, or 0x80. t must stay within 0 to 1, or a channel could leave its 8 bits and spill into its
// neighbour.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto channel = [&](int shift) {
        const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
        return uint32_t(std::lround(x + (y - x) * t)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// A stroke of the given width through the foot points from..to. Each
// canvas pixel is blended once, so the band's alpha stays even.
void Band(PathCanvas& canvas, const std::vector<PathPoint>& points, int32_t from, int32_t to,
          float width, uint32_t argb) {
    // Points must not be empty here, since the upper bound would be -1, below the lower one. A
    // change at frame 0 asks for index -1 and is moved to the first point.
    from = std::clamp(from, 0, int32_t(points.size()) - 1);
    to = std::clamp(to, 0, int32_t(points.size()) - 1);
    const float radius = width / 2.0f;
    // Neighbouring segments overlap around the point they share, so covered pixels are remembered
    // across the whole stroke. The flags last for one call: two bands that cross still blend over
    // each other.
    std::vector<bool> covered(size_t(canvas.width) * size_t(canvas.height));
    // The first pass runs from this point to itself, so a band with from equal to to still shows
    // as a dot. With from beyond to, nothing is drawn.
    PathFoot a = ToCanvas(canvas, FootPoint(points[size_t(from)]));
    for (int32_t i = from; i <= to; ++i) {
        const PathFoot b = ToCanvas(canvas, FootPoint(points[size_t(i)]));
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length2 = dx * dx + dy * dy;
        // The segment's bounding box, cut to the canvas. The cut also keeps the index into covered
        // in range, which BlendPixel's own skipping would not do.
        const int32_t x0 = std::max(0, int32_t(std::floor(std::min(a.x, b.x) - radius)));
        const int32_t x1 =
            std::min(canvas.width - 1, int32_t(std::ceil(std::max(a.x, b.x) + radius)));
        const int32_t y0 = std::max(0, int32_t(std::floor(std::min(a.y, b.y) - radius)));
        const int32_t y1 =
            std::min(canvas.height - 1, int32_t(std::ceil(std::max(a.y, b.y) + radius)));
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                // Distances are measured from the pixel's centre.
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // The nearest place on the segment, 0 at a and 1 at b; clamping gives the stroke
                // round ends. With a = (0, 0), b = (10, 0) and centre (12.5, 0.5), 1.25 becomes 1
                // and the distance is about 2.55, inside a radius of 3.5. A zero-length segment
                // takes 0 to avoid dividing by zero.
                const float t =
                    length2 > 0
                        ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0f, 1.0f)
                        : 0.0f;
                const size_t at = size_t(y) * size_t(canvas.width) + size_t(x);
                if (!covered[at] &&
                    std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)) <= radius) {
                    covered[at] = true;
                    BlendPixel(canvas, x, y, argb);
                }
            }
        }
        a = b;
    }
}

}  // namespace

// Frames beyond either end take the end colour, and a most of 0 gives green. For 50 of 200, t is
// 0.25, halfway from green to yellow: 0xB080C030. Both halves meet at yellow, so the scale has no
// jump at 0.5.
uint32_t MapShade(int32_t frames, int32_t most) {
    const float t = most > 0 ? std::clamp(float(frames) / float(most), 0.0f, 1.0f) : 0.0f;
    // Green through yellow to red.
    return t < 0.5f ? Mix(0xB020C040u, 0xB0E0C020u, t * 2.0f)
                    : Mix(0xB0E0C020u, 0xB0D02020u, (t - 0.5f) * 2.0f);
}

// The largest frame has to be known before the first tile is shaded, hence two passes. Starting
// from 0 keeps the negative frames out of it.
void DrawStandingMap(PathCanvas& canvas, const RouteSearchResult& result) {
    int32_t most = 0;
    for (const auto& row : result.tiles) {
        for (const RouteNode& node : row) {
            most = std::max(most, node.frame);
        }
    }
    const int32_t size = std::max(1, int32_t(std::lround(canvas.scale)));
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const PathFoot topLeft =
                ToCanvas(canvas, {float(column * TILE_SIZE), float(row * TILE_SIZE)});
            // The size comes from the rounded corners, not from a rounded tile size, so adjoining
            // tiles share an edge at fractional scales. Edges at 0, 16.5 and 33 round to 0, 17 and
            // 33, giving widths of 17 and 16 with no gap or overlap.
            const PathFoot bottomRight = ToCanvas(canvas, {float(column * TILE_SIZE + TILE_SIZE),
                                                           float(row * TILE_SIZE + TILE_SIZE)});
            const int32_t x = int32_t(std::lround(topLeft.x)), y = int32_t(std::lround(topLeft.y));
            const int32_t w = int32_t(std::lround(bottomRight.x)) - x;
            const int32_t h = int32_t(std::lround(bottomRight.y)) - y;
            const RouteNode node = result.tiles[row][column];
            // A negative frame marks a tile that is never stood on; 0 is a real frame and gets a
            // shade and a number.
            if (node.frame < 0) {
                FillRect(canvas, x, y, w, h, MAP_NEVER_STANDS);
                continue;
            }
            FillRect(canvas, x, y, w, h, MapShade(node.frame, most));
            const std::string text = std::to_string(node.frame);
            DrawLabel(canvas, x + (w - LabelWidth(text, size)) / 2, y + (h - 5 * size) / 2, text,
                      LABEL, size);
        }
    }
}

namespace {

// WHY_UNPROVEN has no case of its own and takes the white default.
uint32_t ReasonColour(UnreachableKind kind) {
    switch (kind) {
        case WHY_NO_SURFACE:
            return 0xFF8C9AA8u;  // the most of any map: quiet
        case WHY_FOOT_NEVER_THERE:
            return 0xFFC0C0C0u;
        case WHY_NO_FIT:
            return 0xFFFF9040u;
        case WHY_TOO_HIGH:
            return 0xFFFFE030u;
        case WHY_BOTH_DIRECTIONS:
            return 0xFFFF70D0u;
        default:
            return 0xFFFFFFFFu;
    }
}

// The order of the legend's lines. A kind missing from this list would still get its letter on the
// map but no line explaining it.
constexpr UnreachableKind REASON_ORDER[] = {WHY_FOOT_NEVER_THERE, WHY_NO_SURFACE,
                                            WHY_NO_FIT,           WHY_TOO_HIGH,
                                            WHY_BOTH_DIRECTIONS,  WHY_UNPROVEN};

}  // namespace

// Centres each letter on its tile. Call it after DrawStandingMap, whose tile fills would otherwise
// be blended over the letters.
void DrawUnreachableMarks(PathCanvas& canvas, const UnreachableMap& why) {
    const int32_t size = std::max(1, int32_t(std::lround(canvas.scale)));
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const UnreachableKind kind = why.tiles[row][column].kind;
            if (kind == WHY_REACHED) {
                continue;
            }
            const PathFoot middle = ToCanvas(canvas, {float(column * TILE_SIZE + TILE_SIZE / 2),
                                                      float(row * TILE_SIZE + TILE_SIZE / 2)});
            const std::string letter(1, UnreachableLetter(kind));
            DrawLabel(canvas, int32_t(std::lround(middle.x)) - LabelWidth(letter, size) / 2,
                      int32_t(std::lround(middle.y)) - 5 * size / 2, letter, ReasonColour(kind),
                      size);
        }
    }
}

// Lists just the kinds that occur in the map and returns the y for whatever comes next, which is
// the y passed in when none occur.
int32_t DrawUnreachableLegend(PathCanvas& canvas, const UnreachableMap& why, int32_t x, int32_t y,
                              int32_t width) {
    const int32_t size = std::max(1, int32_t(std::lround(canvas.scale)));
    for (const UnreachableKind kind : REASON_ORDER) {
        bool used = false;
        for (const auto& row : why.tiles) {
            for (const UnreachableReason& r : row) {
                used = used || r.kind == kind;
            }
        }
        if (!used) {
            continue;
        }
        const std::string letter(1, UnreachableLetter(kind));
        // Names start one space after the letter, and FitLabel shortens them to what is left of
        // width from there.
        const int32_t nameX = x + LabelWidth(letter + " ", size);
        DrawLabel(canvas, x, y, letter, ReasonColour(kind), size);
        DrawLabel(canvas, nameX, y, FitLabel(UnreachableLegendName(kind), x + width - nameX, size),
                  0xFFD0D0D0u, size);
        // Five font rows and two rows of space.
        y += 7 * size;
    }
    return y;
}

namespace {

// A frame of thin lines around a playfield box.
void Outline(PathCanvas& canvas, float left, float top, float right, float bottom, uint32_t argb) {
    const PathFoot a = ToCanvas(canvas, {left, top}), b = ToCanvas(canvas, {right, bottom});
    DrawLine(canvas, a.x, a.y, b.x, a.y, argb);
    DrawLine(canvas, b.x, a.y, b.x, b.y, argb);
    DrawLine(canvas, b.x, b.y, a.x, b.y, argb);
    DrawLine(canvas, a.x, b.y, a.x, a.y, argb);
}

}  // namespace

// canvas.labels must be set by the caller, since it is used here without a null check.
void DrawRouteArcPicture(PathCanvas& canvas, const std::vector<PathPoint>& points,
                         const std::vector<KeyChange>& changes,
                         const std::vector<RouteTrick>& tricks, const RouteGoal& goal,
                         int64_t firstFrame) {
    constexpr uint32_t WHITE = 0xFFFFFFFFu, GREY = 0xFFD0D0D0u;
    if (goal.tile) {
        Outline(canvas, float(goal.column * TILE_SIZE), float(goal.row * TILE_SIZE),
                float(goal.column * TILE_SIZE + TILE_SIZE), float(goal.row * TILE_SIZE + TILE_SIZE),
                WHITE);
    }
    if (goal.box) {
        Outline(canvas, goal.left, goal.top, goal.right, goal.bottom, 0xFFFFE030u);
    }
    // Has to come before DrawRouteArc, so that PlaceLabel already finds the column occupied when
    // it looks for room.
    canvas.labels->Take(0, 0, int32_t(canvas.originX), canvas.height);  // the legend's column
    DrawRouteArc(canvas, points, changes, tricks, firstFrame);
    // The first point is the state before any frame has run, so 61 points make 60 frames. The
    // empty case is split off because the unsigned subtraction would wrap.
    const size_t frames = points.empty() ? 0 : points.size() - 1;
    DrawLabel(canvas, 6, 40, "ROUTE", WHITE, 2);
    DrawLabel(canvas, 6, 60, std::to_string(frames) + " FRAMES", WHITE, 2);
    if (firstFrame > 0) {
        DrawLabel(canvas, 6, 80, "FROM " + std::to_string(firstFrame), GREY, 2);
    }
    const int32_t y = DrawPathLegend(canvas, 6, 110, 2);
    // BAND_SAME's colour at full opacity; change the two together.
    FillRect(canvas, 6, y + 6, 16, 10, 0xFF40E060u);
    DrawLabel(canvas, 26, y + 6, "SAME", GREY, 2);
    FillRect(canvas, 6, y + 24, 16, 10, 0xFF40A0FFu);
    DrawLabel(canvas, 26, y + 24, "+1 FRAME", GREY, 2);
    // Comes last because the count of labels left out is final once the arc is drawn. The inner
    // call runs first and gives the y to continue from.
    DrawLeftOut(canvas, 6, DrawRouteTrickLegend(canvas, tricks, y + 48) + 8);
}

void DrawStandingMapPicture(PathCanvas& canvas, const RouteSearchResult& result,
                            const UnreachableMap& why, bool fromStart) {
    constexpr uint32_t WHITE = 0xFFFFFFFFu, GREY = 0xFFD0D0D0u;
    // Text starts at x = 6, so this leaves 2 pixels before the playfield: with originX at 128 the
    // width is 120 and lines end by 126.
    const int32_t width = int32_t(canvas.originX) - 8;
    DrawStandingMap(canvas, result);
    DrawUnreachableMarks(canvas, why);
    // The same maximum that DrawStandingMap finds for itself, so the shade bar below matches the
    // tiles.
    int32_t most = 0;
    for (const auto& row : result.tiles) {
        for (const RouteNode& node : row) {
            most = std::max(most, node.frame);
        }
    }
    DrawLabel(canvas, 6, 40, "STANDING", WHITE, 2);
    DrawLabel(canvas, 6, 54, "FRAMES", WHITE, 2);
    DrawLabel(canvas, 6, 76, fromStart ? "FROM START" : "FROM SCRIPT", GREY, 2);
    DrawLabel(canvas, 6, 90, std::to_string(result.choices.size()) + " KEYS", GREY, 2);
    DrawLabel(canvas, 6, 112, "RECORDS", GREY, 2);
    DrawLabel(canvas, 6, 126, std::to_string(result.records), WHITE, 2);
    DrawLabel(canvas, 6, 148, "DEEPEST", GREY, 2);
    DrawLabel(canvas, 6, 162, std::to_string(result.deepest), WHITE, 2);
    if (!result.complete) {
        DrawLabel(canvas, 6, 176, "(CUT)", GREY, 2);
    }
    // The shades, near to far.
    for (int32_t i = 0; i <= 100; ++i) {
        // The shades are translucent, so black goes down first to give the bar an even base
        // whatever the canvas holds there.
        FillRect(canvas, 6 + i, 200, 1, 14, 0xFF000000u);
        FillRect(canvas, 6 + i, 200, 1, 14, MapShade(i * most / 100, most));
    }
    DrawLabel(canvas, 6, 218, "0", GREY, 2);
    // Right-aligned to the end of the bar at x = 106.
    DrawLabel(canvas, 106 - LabelWidth(std::to_string(most), 2), 218, std::to_string(most), GREY,
              2);
    FillRect(canvas, 6, 240, 16, 14, 0xFF000000u);
    FillRect(canvas, 6, 240, 16, 14, 0x60FFFFFFu);
    DrawLabel(canvas, 6, 258, "DARK:", GREY, 2);
    DrawLabel(canvas, 6, 272, "NEVER", GREY, 2);
    DrawLabel(canvas, 6, 286, "STANDS", GREY, 2);
    DrawLabel(canvas, 6, 310, "WHY, AT THE", GREY, 2);
    DrawLabel(canvas, 6, 324, "FOOT'S TILE:", GREY, 2);
    DrawUnreachableLegend(canvas, why, 6, 342, width);
}

void DrawLeniencyBands(PathCanvas& canvas, const std::vector<PathPoint>& points,
                       const std::vector<KeyChange>& changes) {
    // Band cannot clamp its range against an empty list.
    if (points.empty()) {
        return;
    }
    const float s = canvas.scale;
    // The change at frame f is first held in frame f: it starts from the
    // record after frame f - 1.
    for (const KeyChange& c : changes) {
        // With earliestMore 10 and latestMore 14 the band runs from points[9] to points[13].
        Band(canvas, points, c.earliestMore - 1, c.latestMore - 1, 12.0f * s, BAND_MORE);
    }
    // A second loop, so that no change's wide band covers another's narrow one. At scale 1 the
    // widths of 12 and 7 leave a rim of 2.5 pixels on each side.
    for (const KeyChange& c : changes) {
        Band(canvas, points, c.earliest - 1, c.latest - 1, 7.0f * s, BAND_SAME);
    }
}

void DrawLeniencyLabels(PathCanvas& canvas, const std::vector<PathPoint>& points,
                        const std::vector<KeyChange>& changes) {
    PathLabels own;
    PathLabels* given = canvas.labels;
    if (given == nullptr) {
        canvas.labels = &own;
    }
    const int32_t size = std::max(1, int32_t(std::lround(canvas.scale)));
    for (const KeyChange& c : changes) {
        // c.frame counts from the start of points, unlike a trick's first frame in DrawRouteArc. A
        // change at frame 0 is labelled at the first point.
        const size_t i = size_t(std::clamp(c.frame - 1, 0, int32_t(points.size()) - 1));
        const PathFoot at = ToCanvas(canvas, FootPoint(points[i]));
        auto span = [](int32_t a, int32_t b) {
            return a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b);
        };
        // Earliest 12, latest 15, earliestMore 10 and latestMore 15 read "12-15 +10-15"; a range
        // of a single frame shows one number.
        const std::string text =
            span(c.earliest, c.latest) + " +" + span(c.earliestMore, c.latestMore);
        // Prefers the side below the path, while the trick letters prefer the side above.
        PlaceLabel(canvas, at.x, at.y, 6.0f * canvas.scale, text, LABEL, size, false);
    }
    // Must run before own goes out of scope, or the canvas would keep a pointer to a dead object.
    canvas.labels = given;
}

namespace {

// The letter and the short name of each trick's kind, in RouteTrickKind's order.
constexpr const char* TRICK_LETTERS[] = {"K", "S", "B", "M", "L"};
// Indexed by a trick's kind without a range check, as are the letters, so a new kind needs an
// entry in both tables at the same place.
constexpr const char* TRICK_SHORT[] = {"KEEP COUNTER", "NO START-UP", "BOTH DIRS", "MID-AIR",
                                       "LET GO"};
constexpr uint32_t TRICK = 0xFFFF60FFu;
constexpr uint32_t TRICK_TEXT = 0xFFD0D0D0u;

}  // namespace

// Paints the bands first so that the path lies on top of them. Labels are placed in order of call,
// so the path's own get first choice of room, then the key changes', then the tricks'.
void DrawRouteArc(PathCanvas& canvas, const std::vector<PathPoint>& points,
                  const std::vector<KeyChange>& changes, const std::vector<RouteTrick>& tricks,
                  int64_t firstFrame) {
    PathLabels own;
    PathLabels* given = canvas.labels;
    if (given == nullptr) {
        // Set before the calls below, so they all share this one list instead of each starting an
        // empty one.
        canvas.labels = &own;
    }
    DrawLeniencyBands(canvas, points, changes);
    PathStyle style;
    style.firstFrame = int32_t(firstFrame);
    DrawPath(canvas, points, style);
    DrawLeniencyLabels(canvas, points, changes);
    const int32_t size = std::max(1, int32_t(std::lround(canvas.scale)));
    for (const RouteTrick& t : tricks) {
        // Trick frames are numbered like firstFrame: a trick at 130 with firstFrame 100 sits at
        // points[30]. Tricks outside the points are skipped.
        const int64_t at = t.first - firstFrame;
        if (at < 0 || at >= int64_t(points.size())) {
            continue;
        }
        const PathFoot foot = ToCanvas(canvas, FootPoint(points[size_t(at)]));
        // The ring is drawn even when its letter then finds no room.
        DrawRing(canvas, foot.x, foot.y, 3.5f * canvas.scale, TRICK);
        PlaceLabel(canvas, foot.x, foot.y, 5.0f * canvas.scale, TRICK_LETTERS[t.kind], TRICK, size,
                   true);
    }
    canvas.labels = given;
}

// Repeated kinds share one line, in the table's order. Two kinds from y = 100 put lines at 116 and
// 132 and return 148; with no tricks the heading alone returns 116.
int32_t DrawRouteTrickLegend(PathCanvas& canvas, const std::vector<RouteTrick>& tricks, int32_t y) {
    bool used[std::size(TRICK_LETTERS)] = {};
    for (const RouteTrick& t : tricks) {
        used[t.kind] = true;
    }
    DrawLabel(canvas, 6, y, tricks.empty() ? "NO TRICKS" : "TRICKS", TRICK_TEXT, 2);
    y += 16;
    for (size_t k = 0; k < std::size(TRICK_LETTERS); ++k) {
        if (used[k]) {
            DrawLabel(canvas, 6, y, TRICK_LETTERS[k], TRICK, 2);
            DrawLabel(canvas, 22, y, TRICK_SHORT[k], TRICK_TEXT, 2);
            y += 16;
        }
    }
    return y;
}
