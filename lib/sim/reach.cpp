/*
 * Steps copies of a player record through the game's own update and turns the results into paths.
 * Simulation is the shared engine: SimulatePath feeds it a given key list, while FollowChoice
 * makes up the keys frame by frame from a hold length and a steering choice. FollowHold groups the
 * steering choices of one hold, and ComputeReach lengthens the hold until the motion stops
 * changing, then follows again the groups whose unsteered path never landed. The result therefore
 * comes in blocks of REACH_STEER_COUNT paths, which ComputeReach itself relies on.
 */
#include "lib/sim/reach.h"

#include <algorithm>

#include "game/player/game.h"
#include "game/player/stage.h"

namespace {

// The keys are not compared: a longer hold can differ in keys alone, and ComputeReach asks whether
// the motion changed. Paths of different lengths are unequal.
bool SameMotion(const std::vector<PathPoint>& a, const std::vector<PathPoint>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const PathPoint& p, const PathPoint& q) {
            return p.x == q.x && p.y == q.y && p.state == q.state && p.jumpPhase == q.jumpPhase;
        });
}

// The switch frame already holds the second direction: with switchFrame 21, frames 1 to 20 steer
// one way and 21 on the other.
FrameKeys SteerKeys(ReachSteer steer, int32_t frame, int32_t switchFrame) {
    switch (steer) {
        case REACH_STEER_LEFT:
            return FRAME_KEY_LEFT;
        case REACH_STEER_RIGHT:
            return FRAME_KEY_RIGHT;
        case REACH_STEER_RIGHT_THEN_LEFT:
            return frame < switchFrame ? FRAME_KEY_RIGHT : FRAME_KEY_LEFT;
        case REACH_STEER_LEFT_THEN_RIGHT:
            return frame < switchFrame ? FRAME_KEY_LEFT : FRAME_KEY_RIGHT;
        default:
            return 0;
    }
}

// A game of its own: the copied record, scripted keys and a counted sound
// that plays nothing. It shares nothing with the run it was copied from.
struct Simulation {
    ScriptedKeys held;
    Game game;
    Simulation(const Player& start, const Tuning& tuning) {
        game.player = start;
        ConnectScriptedKeys(game, held);
        // Only the address is kept, so the tuning must outlive the simulation.
        game.tuning = &tuning;
    }
    Simulation(const Simulation&) = delete;  // game.keys points at held
    PathPoint Step(FrameKeys keys) {
        held.current = keys;
        UpdatePlayer(game);
        return PointOf(game.player, keys);
    }
};

// Follows one choice up to its first landing after being airborne, and
// finds the apex on the way.
ReachPath FollowChoice(const Player& start, const Tuning& tuning, int32_t hold, ReachSteer steer,
                       int32_t switchFrame, int32_t maxFrames) {
    ReachPath path;
    path.hold = hold;
    path.steer = steer;
    path.switchFrame = switchFrame;
    path.points.reserve(64);
    path.points.push_back(PointOf(start, 0));
    Simulation simulation(start, tuning);
    bool inAir = IsAirborne(start.state, start.jumpPhase);
    if (inAir) {
        // A start in the air is the highest point until a frame rises above it, and the next
        // touch-down counts as the landing.
        path.apex = 0;
    }
    // The first frame the jump key is held; 0 until the latch is armed
    // again after letting go.
    int32_t holdFrom = ReachLetsGoFirst(start) ? 0 : 1;
    for (int32_t frame = 1; frame <= maxFrames; ++frame) {
        // A hold of 3 from holdFrom 1 presses X in frames 1, 2 and 3. While holdFrom is 0, or with
        // hold 0, X stays up.
        const bool jumpHeld = holdFrom > 0 && frame >= holdFrom && frame < holdFrom + hold;
        const uint32_t keys =
            SteerKeys(steer, frame, switchFrame) | (jumpHeld ? uint32_t(FRAME_KEY_X) : 0u);
        const PathPoint p = simulation.Step(keys);
        path.points.push_back(p);
        // Read after the step, so the press starts in the frame after the one that armed the
        // latch: armed in frame 2 gives release 2 and holdFrom 3.
        if (holdFrom == 0 && simulation.game.player.jumpLatch == JUMP_LATCH_ARMED) {
            holdFrom = frame + 1;
            path.release = frame;
        }
        if (IsAirborne(p.state, p.jumpPhase)) {
            // y grows downwards, so smaller is higher; the strict comparison keeps the first of
            // equal heights.
            if (path.apex < 0 || p.y < path.points[size_t(path.apex)].y) {
                path.apex = frame;
            }
            inAir = true;
        } else if (inAir) {
            // Ground frames before the take-off do not end the path; only a point on the ground
            // after an airborne one does.
            path.landing = frame;
            break;
        }
    }
    return path;
}

}  // namespace

PathPoint PointOf(const Player& player, FrameKeys keys) {
    return {player.x, player.y, player.state, player.jumpPhase, keys};
}

PathFoot FootPoint(const PathPoint& point) {
    return {point.x + float(HIT_LEFT + HIT_RIGHT) / 2.0f, point.y + float(HIT_BOTTOM)};
}

bool IsAirborne(int32_t state, int32_t jumpPhase) {
    return state == STATE_JUMP && (jumpPhase == JUMP_RISE || jumpPhase == JUMP_FALL);
}

bool ReachLetsGoFirst(const Player& start) {
    return start.jumpLatch == JUMP_LATCH_USED && !IsAirborne(start.state, start.jumpPhase);
}

std::vector<JumpSpan> FindJumps(const std::vector<PathPoint>& points) {
    std::vector<JumpSpan> jumps;
    bool inAir = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const PathPoint& p = points[i];
        if (IsAirborne(p.state, p.jumpPhase)) {
            if (!inAir) {
                // landing stays -1 if the points end in the air. A list that begins in the air
                // opens its first jump at index 0.
                jumps.push_back({int32_t(i), int32_t(i), -1});
                inAir = true;
            } else if (p.y < points[size_t(jumps.back().apex)].y) {
                jumps.back().apex = int32_t(i);
            }
        } else if (inAir) {
            jumps.back().landing = int32_t(i);
            inAir = false;
        }
    }
    return jumps;
}

std::vector<PathPoint> SimulatePath(const Player& start, const std::vector<FrameKeys>& keys,
                                    const Tuning& tuning) {
    std::vector<PathPoint> points;
    points.reserve(keys.size() + 1);
    points.push_back(PointOf(start, 0));
    Simulation simulation(start, tuning);
    for (FrameKeys frameKeys : keys) {
        points.push_back(simulation.Step(frameKeys));
    }
    return points;
}

const char* ReachSteerName(ReachSteer steer) {
    switch (steer) {
        case REACH_STEER_NONE:
            return "none";
        case REACH_STEER_LEFT:
            return "left";
        case REACH_STEER_RIGHT:
            return "right";
        case REACH_STEER_RIGHT_THEN_LEFT:
            return "right>left";
        case REACH_STEER_LEFT_THEN_RIGHT:
            return "left>right";
        default:
            return "?";
    }
}

namespace {

// The five choices of one hold length; the switch comes halfway through the
// unsteered path's frames.
std::vector<ReachPath> FollowHold(const Player& start, const Tuning& tuning, int32_t hold,
                                  int32_t maxFrames) {
    std::vector<ReachPath> choices;
    choices.push_back(FollowChoice(start, tuning, hold, REACH_STEER_NONE, -1, maxFrames));
    // The unsteered path is followed first because its length sets the switch frame. This refers
    // into choices, so it may be read only until the next push_back, which can move the elements.
    const ReachPath& straight = choices.front();
    const int32_t straightFrames =
        straight.landing >= 0 ? straight.landing : int32_t(straight.points.size()) - 1;
    // Landing at 41 gives (41 + 1) / 2 = 21. The result is at least 1, since frames count from 1.
    const int32_t switchFrame = std::max(1, (straightFrames + 1) / 2);
    for (int32_t s = REACH_STEER_LEFT; s < REACH_STEER_COUNT; ++s) {
        const ReachSteer steer = ReachSteer(s);
        const bool switching =
            steer == REACH_STEER_RIGHT_THEN_LEFT || steer == REACH_STEER_LEFT_THEN_RIGHT;
        choices.push_back(
            FollowChoice(start, tuning, hold, steer, switching ? switchFrame : -1, maxFrames));
    }
    return choices;
}

}  // namespace

std::vector<ReachPath> ComputeReach(const Player& start, const ReachOptions& options) {
    const int32_t maxFrames = std::max(options.maxFrames, 1);
    std::vector<ReachPath> paths;
    for (int32_t hold = 0; hold <= std::max(options.maxHold, 0); ++hold) {
        std::vector<ReachPath> choices = FollowHold(start, *options.tuning, hold, maxFrames);
        if (hold > 0) {
            // The block of the previous hold. Hold 0 skips this test and is kept whatever it
            // gives, so there is a block to look back at.
            const ReachPath* before = &paths[paths.size() - REACH_STEER_COUNT];
            bool changed = false;
            for (int32_t s = 0; s < REACH_STEER_COUNT; ++s) {
                changed = changed || !SameMotion(before[s].points, choices[size_t(s)].points);
            }
            if (!changed) {
                // Leaves before the insert, so the hold that changed nothing is not in the result.
                break;
            }
        }
        paths.insert(paths.end(), choices.begin(), choices.end());
    }
    // A hold whose unsteered path never lands (the ground paths of a
    // standing start) is followed as long as the longest landed path, so
    // walking and jumping are compared over the same time, and switches
    // halfway through that.
    int32_t longest = -1;
    for (const ReachPath& path : paths) {
        longest = std::max(longest, path.landing);
    }
    // With no landing at all there is no length to take over, and a longest equal to maxFrames
    // would repeat the same run.
    if (longest > 0 && longest < maxFrames) {
        for (size_t i = 0; i < paths.size(); i += REACH_STEER_COUNT) {
            if (paths[i].landing < 0) {
                const std::vector<ReachPath> shorter =
                    FollowHold(start, *options.tuning, paths[i].hold, longest);
                // FollowHold returns REACH_STEER_COUNT paths, so the block is overwritten in place
                // and the order stays. With longest 40 the switch comes at (40 + 1) / 2 = 20.
                std::copy(shorter.begin(), shorter.end(), paths.begin() + std::ptrdiff_t(i));
            }
        }
    }
    return paths;
}
