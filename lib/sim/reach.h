// The reach of a jump: every path the character can take from one exact
// record, for every jump-key hold length and steering choice. Each path is
// simulated on a copy of the record with its own keys and its own sound
// count, so the run it was taken from is never touched.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"
#include "lib/keys/frame_keys.h"

// The record after one frame (points[0] of a path is the start itself).
struct PathPoint {
    float x = 0.0f;  // Player::x and y: top left of the 64 by 64 box
    float y = 0.0f;
    int32_t state = STATE_STOP;
    int32_t jumpPhase = JUMP_RISE;
    FrameKeys keys = 0;  // held during the frame that led here
};

// The point of a record, reached with the keys given.
PathPoint PointOf(const Player& player, FrameKeys keys);

// The fixed point of the box a path is drawn through: the centre of the
// hit box's bottom edge, in playfield pixels.
struct PathFoot {
    float x, y;
};
PathFoot FootPoint(const PathPoint& point);

// Rising or falling: in the air, not in the landing pose.
bool IsAirborne(int32_t state, int32_t jumpPhase);

// One stretch in the air within a list of points, as indices into it.
struct JumpSpan {
    int32_t takeOff;  // the first airborne point
    int32_t apex;     // the highest airborne point (the first, on a tie)
    int32_t landing;  // the first point after it that is not airborne; -1 if none
};
std::vector<JumpSpan> FindJumps(const std::vector<PathPoint>& points);

// Runs keys.size() frames from a copy of start, keys[i] held in frame i + 1,
// under the tuning given. The reach steers with the arrows and jumps with X.
// Returns keys.size() + 1 points, the start first.
std::vector<PathPoint> SimulatePath(const Player& start, const std::vector<FrameKeys>& keys,
                                    const Tuning& tuning = DEFAULT_TUNING);

enum ReachSteer : int32_t {
    REACH_STEER_NONE,
    REACH_STEER_LEFT,
    REACH_STEER_RIGHT,
    REACH_STEER_RIGHT_THEN_LEFT,  // right held, then left from the switch frame on
    REACH_STEER_LEFT_THEN_RIGHT,
    REACH_STEER_COUNT
};

// "none", "left", "right", "right>left", "left>right".
const char* ReachSteerName(ReachSteer steer);

struct ReachPath {
    // The jump key is held for hold frames from frame release + 1 on (from
    // frame 1 when release is 0), and let go after.
    int32_t hold = 0;
    // A start that has the jump key held and its latch used on the ground
    // (just after a landing with X held, say) cannot jump before X is let
    // go: each path then first lets go, for the frames until the record's
    // latch is armed again, and release counts them. 0 otherwise.
    int32_t release = 0;
    ReachSteer steer = REACH_STEER_NONE;
    // The first frame of the second direction for the switching choices: half
    // the frames the unsteered path of the same hold takes to land. -1 for
    // the others.
    int32_t switchFrame = -1;
    // points[i] is the record after i frames; the path ends at its landing or
    // at the horizon.
    std::vector<PathPoint> points;
    int32_t apex = -1;     // index of the highest airborne point; -1 if never airborne
    int32_t landing = -1;  // index of the first touch-down after being airborne; -1 if none
};

struct ReachOptions {
    // The longest a path is followed. The choices of a hold whose unsteered
    // path never lands stop where the longest landed path stops.
    int32_t maxFrames = 240;
    // Hold lengths are tried from 0 up; the search stops at the first length
    // that changes no path against the one before, or at this one.
    int32_t maxHold = 120;
    // The rules' numbers the paths are simulated with; never null.
    const Tuning* tuning = &DEFAULT_TUNING;
};

// True when the jumps from start come only after letting go of the jump key:
// it is held (the latch used) and the character is not in the air, where
// holding it on only lengthens a rise.
bool ReachLetsGoFirst(const Player& start);

// Every hold length from 0 to the longest that still changes a path, each
// with the REACH_STEER_COUNT steering choices, in that order (hold-major);
// after letting go first where ReachLetsGoFirst says so.
std::vector<ReachPath> ComputeReach(const Player& start, const ReachOptions& options = {});
