// Marks, lines, ticks and labels drawn over an ARGB picture, and a path of
// the character drawn with them: one mark per frame coloured by state, a
// tick and the frame number every few frames, the apex and the touch-down
// of each jump, and the frames where the held keys change.
//
// Canvas coordinates are pixels of the picture; the path functions take
// playfield pixels and place them through the canvas's origin and scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/gfx/stage_draw.h"
#include "lib/sim/reach.h"

// The labels of one picture, shared by the drawings made on it: the boxes a
// placed label must not cover (the labels placed so far and the marks of a
// path), every label drawn, and how many found no free place and were left
// out.
struct PathLabels {
    std::vector<int32_t> boxes;      // x, y, w, h each
    std::vector<std::string> texts;  // by box: a hold label's text, else empty
    std::vector<int32_t> drawn;      // x, y, w, h of every label drawn, outline included
    int32_t leftOut = 0;
    void Take(int32_t x, int32_t y, int32_t w, int32_t h, std::string text = {});
    bool Free(int32_t x, int32_t y, int32_t w, int32_t h) const;
    bool SameTextAt(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text) const;
};

struct PathCanvas {
    uint32_t* pixels = nullptr;  // width * height ARGB, rows top to bottom
    int32_t width = 0;
    int32_t height = 0;
    // Where playfield point (0, 0) lies on the canvas and how many canvas
    // pixels one playfield pixel spans. The game's frame: (64, 0), 1.
    float originX = float(PLAYFIELD_SCREEN_X);
    float originY = 0.0f;
    float scale = 1.0f;
    // Where set, labels are placed clear of each other across drawings and
    // every label drawn is noted; the path and reach drawings use their
    // own while it is null.
    PathLabels* labels = nullptr;
};

// Playfield point to canvas point.
PathFoot ToCanvas(const PathCanvas& canvas, PathFoot playfield);

// Alpha-blends argb over one pixel; pixels outside the canvas are skipped.
void BlendPixel(PathCanvas& canvas, int32_t x, int32_t y, uint32_t argb);
void FillRect(PathCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void DrawLine(PathCanvas& canvas, float x0, float y0, float x1, float y1, uint32_t argb);
void DrawDisc(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb);
void DrawRing(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb);

// Text in capitals in the tools' 3 by 5 pixel font (lib/pictures/font_3x5.h),
// each font pixel size by size canvas pixels, with a dark outline so it
// reads over any background. Lower-case letters draw as upper case; a byte
// outside printable ASCII draws as a box.
int32_t DrawLabel(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t argb,
                  int32_t size = 1);
int32_t LabelWidth(std::string_view text, int32_t size = 1);

// text, or as much of it as fits in width canvas pixels with "..." after it
// (as many of the dots as fit when not even one letter does).
std::string FitLabel(std::string_view text, int32_t width, int32_t size = 1);

// "NOT SHOWN:" and "N LABELS" at (x, y) when canvas.labels left some out
// for want of room; returns the y under it (y when none were).
int32_t DrawLeftOut(PathCanvas& canvas, int32_t x, int32_t y);

// A label beside canvas point (cx, cy), gap away: on the preferred side
// (above or below), centred, then to the right, then to the left, then the
// same on the other side, whichever is free of canvas.labels first; left out
// (and counted) when none is. Needs canvas.labels.
void PlaceLabel(PathCanvas& canvas, float cx, float cy, float gap, const std::string& text,
                uint32_t argb, int32_t size, bool above);

// The colour each state's marks are drawn in; grey for a state not in the
// state table.
uint32_t StateColour(int32_t state);

// The colour of each steering choice's paths in DrawReach.
uint32_t SteerColour(ReachSteer steer);

// "X >", "<", "UP" ...: X for the jump, < and > for left and right, UP, DN;
// "-" for no key. A direction's letter and its arrow read the same.
std::string KeysLabel(FrameKeys keys);

// The marks, centred on (cx, cy), each with a dark outline: an upward
// triangle (apex), a thick X (touch-down), a double ring (the keys change).
void DrawApexMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb);
void DrawLandingMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb);
// A bar whose bottom edge is at (cx, cy): where the head met a ceiling.
void DrawHeadBumpMark(PathCanvas& canvas, float cx, float cy, float size, uint32_t argb);

// True when the rise ended between the two points against a solid tile
// right above the hit box: the head bumped a ceiling.
bool HeadBumped(const PathPoint& before, const PathPoint& after);
void DrawKeyChangeMark(PathCanvas& canvas, float cx, float cy, float radius, uint32_t argb);

// The state names in their colours, one under the other.
void DrawStateLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size = 1);
// The key to DrawPath's and DrawReach's marks at (x, y), one entry a line;
// each returns the y below its last line.
int32_t DrawPathLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size = 1);
int32_t DrawReachLegend(PathCanvas& canvas, int32_t x, int32_t y, int32_t size = 1);

struct PathStyle {
    int32_t firstFrame = 0;   // the frame number of points[0]
    int32_t tickEvery = 10;   // a tick and the frame number every this many frames; 0: none
    bool keyChanges = true;   // mark the frames where the held keys change
    bool jumpMarks = true;    // mark each jump's apex (once past it) and touch-down
    bool holdLabels = true;   // DrawReach: each path's hold length at its end
    uint32_t alpha = 0xFF;    // the marks' opacity
    float markRadius = 1.5f;  // in playfield pixels
};

// The height of a jump's apex above its take-off, in whole playfield
// pixels: from the last point before the jump (the jump's first point when
// it starts the list).
int32_t ApexHeight(const std::vector<PathPoint>& points, const JumpSpan& jump);

// What an apex is labelled with: "107PX".
std::string ApexLabel(int32_t height);

// A path over the canvas, through the foot point of each record. A jump's
// apex is marked once the path is past it (falling again, or landed), and
// only when it rose above its take-off.
void DrawPath(PathCanvas& canvas, const std::vector<PathPoint>& points,
              const PathStyle& style = {});

// The envelope of a jump: every path as a thin line in its steering
// choice's colour, each apex as a dot, each landing as a cross, the start as
// a ring; the apexes of the unsteered paths and the highest of each
// steering choice with their heights, and each path's hold length where it
// ends.
void DrawReach(PathCanvas& canvas, const std::vector<ReachPath>& paths,
               const PathStyle& style = {});
