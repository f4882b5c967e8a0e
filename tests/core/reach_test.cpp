// The reach of a jump and the path marks: simulated paths are the game's own
// frames, the envelope stops where more holding changes nothing, and the
// marks land where the path says.
#include "lib/sim/reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/player/seams.h"
#include "game/player/states.h"
#include "lib/pictures/path_marks.h"
#include "tests/core/test_support.h"

namespace {

struct SimulatedCase {
    const char* name;
    std::vector<uint32_t> before;  // keys of the real run up to the start
    std::vector<uint32_t> after;   // keys of the simulated frames
};

std::vector<uint32_t> Repeat(uint32_t keys, int n) {
    return std::vector<uint32_t>(size_t(n), keys);
}

std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SimulatePathTest : public GameTest, public testing::WithParamInterface<SimulatedCase> {};

// A simulated path is what the game does with the same keys, and leaves the
// game it was taken from where it was.
TEST_P(SimulatePathTest, FollowsTheGameFrameByFrame) {
    const SimulatedCase& c = GetParam();
    for (uint32_t keys : c.before) {
        keyboard.held = keys;
        UpdatePlayer(game);
    }
    const Player start = player();
    const std::vector<PathPoint> path = SimulatePath(player(), c.after);
    EXPECT_TRUE(start == player());
    ASSERT_EQ(path.size(), c.after.size() + 1);
    EXPECT_EQ(path[0].x, start.x);
    EXPECT_EQ(path[0].y, start.y);
    for (size_t i = 0; i < c.after.size(); ++i) {
        keyboard.held = c.after[i];
        UpdatePlayer(game);
        ASSERT_EQ(path[i + 1].x, player().x) << "frame " << i + 1;
        ASSERT_EQ(path[i + 1].y, player().y) << "frame " << i + 1;
        ASSERT_EQ(path[i + 1].state, player().state) << "frame " << i + 1;
        ASSERT_EQ(path[i + 1].jumpPhase, player().jumpPhase) << "frame " << i + 1;
        ASSERT_EQ(path[i + 1].keys, c.after[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatePathTest,
    testing::Values(SimulatedCase{"FullJump", {}, Repeat(FRAME_KEY_X, 45)},
                    SimulatedCase{
                        "RunThenHopLeft", Repeat(FRAME_KEY_RIGHT, 30),
                        Join(Repeat(FRAME_KEY_X | FRAME_KEY_LEFT, 2), Repeat(FRAME_KEY_LEFT, 40))},
                    SimulatedCase{"FromMidAir", Repeat(FRAME_KEY_X | FRAME_KEY_RIGHT, 9),
                                  Repeat(FRAME_KEY_LEFT, 50)}),
    [](const testing::TestParamInfo<SimulatedCase>& info) { return info.param.name; });

// A path as ComputeReach would follow it, without cutting it.
std::vector<PathPoint> Uncut(const ReachPath& path, int32_t hold, int32_t frames) {
    std::vector<uint32_t> keys;
    for (int32_t frame = 1; frame <= frames; ++frame) {
        uint32_t k = frame <= hold ? uint32_t(FRAME_KEY_X) : 0u;
        switch (path.steer) {
            case REACH_STEER_LEFT:
                k |= FRAME_KEY_LEFT;
                break;
            case REACH_STEER_RIGHT:
                k |= FRAME_KEY_RIGHT;
                break;
            case REACH_STEER_RIGHT_THEN_LEFT:
                k |= frame < path.switchFrame ? FRAME_KEY_RIGHT : FRAME_KEY_LEFT;
                break;
            case REACH_STEER_LEFT_THEN_RIGHT:
                k |= frame < path.switchFrame ? FRAME_KEY_LEFT : FRAME_KEY_RIGHT;
                break;
            default:
                break;
        }
        keys.push_back(k);
    }
    return SimulatePath(Player{}, keys);
}

bool SameMotionPrefix(const std::vector<PathPoint>& a, const std::vector<PathPoint>& b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].state != b[i].state) {
            return false;
        }
    }
    return true;
}

TEST(Reach, FromTheStartCoversEveryUsefulHoldAndSteering) {
    const std::vector<ReachPath> paths = ComputeReach(Player{});
    ASSERT_EQ(paths.size() % REACH_STEER_COUNT, 0u);
    const int32_t longestHold = paths.back().hold;
    ASSERT_GT(longestHold, 1);
    for (size_t i = 0; i < paths.size(); ++i) {
        const ReachPath& path = paths[i];
        EXPECT_EQ(path.hold, int32_t(i / REACH_STEER_COUNT));
        EXPECT_EQ(path.steer, ReachSteer(i % REACH_STEER_COUNT));
        const size_t n = path.points.size();
        const std::vector<PathPoint> uncut = Uncut(path, path.hold, int32_t(n) - 1);
        EXPECT_TRUE(SameMotionPrefix(path.points, uncut, n)) << "path " << i;
        if (path.hold == 0) {
            EXPECT_EQ(path.apex, -1);  // no press, no jump
            continue;
        }
        // The landing is the first point back on the ground, and it ends the path.
        ASSERT_GT(path.landing, 0) << "path " << i;
        EXPECT_EQ(size_t(path.landing), n - 1);
        EXPECT_FALSE(IsAirborne(path.points[n - 1].state, path.points[n - 1].jumpPhase));
        for (size_t f = 1; f < n - 1; ++f) {
            EXPECT_TRUE(IsAirborne(path.points[f].state, path.points[f].jumpPhase))
                << i << ":" << f;
            EXPECT_GE(path.points[f].y, path.points[size_t(path.apex)].y);
        }
    }
    // One more frame of holding changes nothing: every choice of the longest
    // hold is the same as with one more frame of the key.
    for (size_t s = 0; s < REACH_STEER_COUNT; ++s) {
        const ReachPath& last = paths[paths.size() - REACH_STEER_COUNT + s];
        const size_t n = last.points.size();
        EXPECT_TRUE(SameMotionPrefix(last.points, Uncut(last, longestHold + 1, int32_t(n)), n));
        const ReachPath& before = paths[paths.size() - 2 * REACH_STEER_COUNT + s];
        EXPECT_EQ(before.hold, longestHold - 1);
    }
    // The full jump straight up: apex y 217 after 20 frames, touch-down after 39.
    const ReachPath& full = paths[paths.size() - REACH_STEER_COUNT + REACH_STEER_NONE];
    EXPECT_EQ(full.apex, 20);
    EXPECT_EQ(full.points[20].y, 217.0f);
    EXPECT_EQ(full.landing, 39);
    // Holding longer reaches higher, never lower.
    for (size_t i = 2 * REACH_STEER_COUNT; i < paths.size(); i += REACH_STEER_COUNT) {
        const ReachPath& a = paths[i - REACH_STEER_COUNT];
        const ReachPath& b = paths[i];
        EXPECT_LE(b.points[size_t(b.apex)].y, a.points[size_t(a.apex)].y) << "hold " << b.hold;
    }
}

TEST(Reach, TheSwitchComesHalfwayAndGroundPathsRunAsLongAsTheLongestJump) {
    const std::vector<ReachPath> paths = ComputeReach(Player{});
    int32_t longestLanding = 0;
    for (const ReachPath& path : paths) {
        longestLanding = std::max(longestLanding, path.landing);
    }
    for (size_t i = 0; i < paths.size(); i += REACH_STEER_COUNT) {
        const ReachPath& straight = paths[i];
        const int32_t frames =
            straight.landing >= 0 ? straight.landing : int32_t(straight.points.size()) - 1;
        for (int32_t s : {REACH_STEER_RIGHT_THEN_LEFT, REACH_STEER_LEFT_THEN_RIGHT}) {
            const ReachPath& path = paths[i + size_t(s)];
            EXPECT_EQ(path.switchFrame, std::max(1, (frames + 1) / 2));
            const uint32_t first =
                s == REACH_STEER_RIGHT_THEN_LEFT ? FRAME_KEY_RIGHT : FRAME_KEY_LEFT;
            for (size_t f = 1; f < path.points.size(); ++f) {
                const uint32_t side = path.points[f].keys & (FRAME_KEY_LEFT | FRAME_KEY_RIGHT);
                EXPECT_EQ(side == first, int32_t(f) < path.switchFrame) << f;
            }
        }
        if (straight.hold == 0) {
            EXPECT_EQ(int32_t(straight.points.size()), longestLanding + 1);  // runs on the ground
        }
    }
}

TEST(Reach, FindJumpsSplitsARunIntoItsJumps) {
    // Two full jumps in a row, the key released in between, and a stand.
    const std::vector<PathPoint> path = SimulatePath(
        Player{}, Join(Join(Repeat(FRAME_KEY_X, 45), Repeat(0, 3)), Repeat(FRAME_KEY_X, 50)));
    const std::vector<JumpSpan> jumps = FindJumps(path);
    ASSERT_EQ(jumps.size(), 2u);
    for (const JumpSpan& jump : jumps) {
        EXPECT_EQ(jump.apex - jump.takeOff, 19);
        EXPECT_EQ(jump.landing - jump.takeOff, 38);
        EXPECT_EQ(path[size_t(jump.apex)].y, 217.0f);
    }
    EXPECT_EQ(jumps[0].takeOff, 1);
    EXPECT_EQ(jumps[1].takeOff, 49);
}

// Just after a landing with X still held the latch is used: holding on
// would never jump, so each path lets go until the latch is armed and then
// holds, and the jumps are those of a fresh standing start a frame later.
TEST_F(GameTest, ReachWithXStillHeldOnTheGroundLetsGoFirst) {
    for (int i = 0; i < 45; ++i) {
        keyboard.held = FRAME_KEY_X;
        UpdatePlayer(game);
    }
    ASSERT_EQ(player().state, STATE_STOP);
    ASSERT_EQ(player().jumpLatch, JUMP_LATCH_USED);
    ASSERT_TRUE(ReachLetsGoFirst(player()));
    const std::vector<ReachPath> paths = ComputeReach(player());
    const std::vector<ReachPath> fresh = ComputeReach(Player{});
    ASSERT_EQ(paths.size(), fresh.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const ReachPath& path = paths[i];
        EXPECT_EQ(path.release, 1) << i;  // standing arms it at the first frame let go
        for (size_t f = 1; f < path.points.size(); ++f) {
            const bool held = int32_t(f) > path.release && int32_t(f) <= path.release + path.hold;
            EXPECT_EQ((path.points[f].keys & FRAME_KEY_X) != 0, held) << i << ":" << f;
        }
        if (path.apex > 0) {
            EXPECT_EQ(path.points[size_t(path.apex)].y, fresh[i].points[size_t(fresh[i].apex)].y)
                << i;
        }
    }
    EXPECT_EQ(paths.back().hold, fresh.back().hold);
    EXPECT_GT(paths.back().hold, 1);
}

// In the air X held on only lengthens the rise: no letting go first.
TEST_F(GameTest, ReachInTheAirWithXHeldHoldsOn) {
    for (int i = 0; i < 5; ++i) {
        keyboard.held = FRAME_KEY_X;
        UpdatePlayer(game);
    }
    ASSERT_EQ(player().jumpLatch, JUMP_LATCH_USED);
    EXPECT_FALSE(ReachLetsGoFirst(player()));
    const std::vector<ReachPath> paths = ComputeReach(player());
    EXPECT_GT(paths.back().hold, 1);
    for (const ReachPath& path : paths) {
        EXPECT_EQ(path.release, 0);
    }
    EXPECT_FALSE(ReachLetsGoFirst(Player{}));  // standing, the latch armed
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

struct Picture {
    std::vector<uint32_t> pixels;
    PathCanvas canvas;
    Picture(int32_t w, int32_t h, uint32_t fill = 0xFF00C0C0u) : pixels(size_t(w) * h, fill) {
        canvas.pixels = pixels.data();
        canvas.width = w;
        canvas.height = h;
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * canvas.width + x]; }
};

TEST(PathMarks, BlendPixelMixesByAlphaAndStaysInside) {
    Picture picture(4, 4, 0xFF000000u);
    BlendPixel(picture.canvas, 1, 1, 0xFFFF0000u);
    BlendPixel(picture.canvas, 2, 2, 0x80FFFFFFu);
    for (int32_t outside : {-1, 4}) {
        BlendPixel(picture.canvas, outside, 0, 0xFFFFFFFFu);
        BlendPixel(picture.canvas, 0, outside, 0xFFFFFFFFu);
    }
    EXPECT_EQ(picture.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(picture.At(2, 2), 0xFF808080u);
    int32_t changed = 0;
    for (uint32_t p : picture.pixels) {
        changed += p != 0xFF000000u;
    }
    EXPECT_EQ(changed, 2);
}

TEST(PathMarks, LabelDrawsTheGlyphCellsWithAnOutline) {
    Picture picture(40, 20, 0xFF00C0C0u);
    const int32_t size = 2;
    const int32_t width = DrawLabel(picture.canvas, 4, 4, "17", 0xFFFFFFFFu, size);
    EXPECT_EQ(width, LabelWidth("17", size));
    // "1": .#. ##. .#. .#. ### -- "7": ### ..# ..# ..# ..#
    const char* one = ".#.##..#..#.###";
    const char* seven = "###..#..#..#..#";
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            for (auto [cells, glyph] : {std::pair{one, 0}, std::pair{seven, 1}}) {
                const uint32_t pixel =
                    picture.At(4 + glyph * 4 * size + column * size, 4 + row * size);
                EXPECT_EQ(pixel == 0xFFFFFFFFu, cells[row * 3 + column] == '#')
                    << glyph << " " << row << "," << column;
            }
        }
    }
    // The outline surrounds the ink; far from it the picture is untouched.
    EXPECT_NE(picture.At(4 + 2, 3), 0xFF00C0C0u);
    EXPECT_EQ(picture.At(38, 18), 0xFF00C0C0u);
}

// Labels are in capitals, and a byte the font has no glyph for draws as a
// box, not as a gap.
TEST(PathMarks, LabelsDrawLowerCaseAsCapitalsAndUnknownBytesAsABox) {
    struct Case {
        const char* text;
        const char* sameAs;
    };
    for (const Case& c : {Case{"left>right", "LEFT>RIGHT"}, Case{"\x80\xff", "00"}}) {
        Picture drawn(60, 20, 0xFF00C0C0u), expected(60, 20, 0xFF00C0C0u);
        DrawLabel(drawn.canvas, 2, 2, c.text, 0xFFFFFFFFu, 1);
        DrawLabel(expected.canvas, 2, 2, c.sameAs, 0xFFFFFFFFu, 1);
        EXPECT_EQ(drawn.pixels, expected.pixels) << c.text;
        EXPECT_NE(drawn.pixels, Picture(60, 20, 0xFF00C0C0u).pixels) << c.text;
    }
}

TEST(PathMarks, EachStateHasItsOwnColour) {
    std::set<uint32_t> colours;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        colours.insert(StateColour(StateTable[i].value));
    }
    EXPECT_EQ(colours.size(), size_t(STATE_COUNT));
    EXPECT_EQ(colours.count(StateColour(1)), 0u);  // 1 is no state
}

TEST(PathMarks, EveryFrameIsMarkedAtItsFootInItsStateColour) {
    // A run to the right and a hop, drawn at scale 2 with an offset origin.
    const std::vector<PathPoint> path =
        SimulatePath(Player{}, Join(Repeat(FRAME_KEY_RIGHT, 30), Repeat(FRAME_KEY_X, 50)));
    Picture picture(1280, 960);
    picture.canvas.originX = 128.0f;
    picture.canvas.scale = 2.0f;
    PathStyle plain;
    plain.tickEvery = 0;
    plain.keyChanges = false;
    plain.jumpMarks = false;
    DrawPath(picture.canvas, path, plain);
    std::set<int32_t> states;
    for (const PathPoint& point : path) {
        const PathFoot foot = FootPoint(point);
        const int32_t x = int32_t(std::lround(128.0f + 2.0f * foot.x));
        const int32_t y = int32_t(std::lround(2.0f * foot.y));
        // A later mark may cover an earlier one only where they overlap.
        bool coveredLater = false;
        for (const PathPoint& later : path) {
            if (&later > &point) {
                const PathFoot f = FootPoint(later);
                coveredLater =
                    coveredLater || (std::fabs(f.x - foot.x) < 3 && std::fabs(f.y - foot.y) < 3);
            }
        }
        if (!coveredLater) {
            EXPECT_EQ(picture.At(x, y), StateColour(point.state)) << point.x << "," << point.y;
            states.insert(point.state);
        }
    }
    EXPECT_GE(states.size(), 3u);  // standing, running and jumping all seen
}

// The full jump's apex is 107 pixels above the floor it left, and is
// marked only once the path is past it.
TEST(PathMarks, AnApexIsMarkedWithItsHeightOnceThePathIsPastIt) {
    const std::vector<PathPoint> jump = SimulatePath(Player{}, Repeat(FRAME_KEY_X, 42));
    const std::vector<JumpSpan> jumps = FindJumps(jump);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(ApexHeight(jump, jumps[0]), 107);
    EXPECT_EQ(ApexLabel(107), "107PX");
    PathStyle bare;
    bare.tickEvery = 0;
    bare.keyChanges = false;
    bare.jumpMarks = false;
    PathStyle marked = bare;
    marked.jumpMarks = true;
    const struct {
        size_t frames;  // points drawn: frames 0 to frames - 1
        bool apexMarked;
    } cases[] = {{12, false}, {21, false}, {22, true}, {43, true}};
    for (const auto& c : cases) {
        const std::vector<PathPoint> part(jump.begin(), jump.begin() + ptrdiff_t(c.frames));
        Picture plain(640, 480), withMarks(640, 480);
        DrawPath(plain.canvas, part, bare);
        DrawPath(withMarks.canvas, part, marked);
        EXPECT_EQ(plain.pixels != withMarks.pixels, c.apexMarked) << c.frames << " points";
    }
}

}  // namespace
