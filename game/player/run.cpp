// Running: the start-up delay, the standstill, the slow and fast speeds and
// the four-pose cycle. RunRight and RunLeft are mirror images; one procedure
// serves both through the table of what differs.
#include "game/player/handlers.h"
#include "game/player/rules.h"
#include "game/player/sheet_cells.h"
#include "game/player/stage.h"

namespace {

// The run counter through a run, by the tuning (the game's figures in
// brackets): the start-up counts to startupFrames (2) while running is 0;
// then the run counter has standstillFrames (4) frames without movement,
// slowFrames (5) at slowStep (2 pixels) and the rest at fastStep (3).
//
// The cycle position is (counter - the standstill's end) modulo the cycle
// length, one more than the last pose position (19 + 2 = 21), but the
// counter never gets there: at the last pose it jumps to the position just
// past it (the counter 25), and the next frame's count wraps to position 0.
// So the run repeats every posePositions[3] + 1 (20) frames and the position
// past the last pose is never acted on.
struct RunCounts {
    int32_t standstillEnd;  // run counter below this: no movement (5)
    int32_t fastFrom;       // run counter from this on: fast (10)
    int32_t cycleLength;    // 21
    int32_t cycleRestart;   // 25
};

RunCounts CountsOf(const RunTuning& run) {
    if (liveProbeRecorders.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        NoteTuningRead(TUNE_STANDSTILL_FRAMES, 0, run.standstillFrames);
        NoteTuningRead(TUNE_POSE_POSITIONS, 4, run.posePositions[3]);
        NoteTuningRead(TUNE_SLOW_FRAMES, 0, run.slowFrames);
    }
    const int32_t standstillEnd = run.standstillFrames + 1;
    const int32_t cycleLength = run.posePositions[3] + 2;
    return {standstillEnd, standstillEnd + run.slowFrames, cycleLength,
            standstillEnd + cycleLength - 1};
}

struct RunDirection {
    bool (*ownHeld)(const Game&);
    FrameId stand;
    FrameId poses[4];  // at cycle positions 4, 9, 14, 19
    FrameId jump;
    int32_t facing;
    int32_t sign;  // +1 right, -1 left
};

constexpr RunDirection RUN_RIGHT = {
    RightHeld,
    FRAME_STAND_RIGHT,
    {FRAME_RUN_RIGHT_1, FRAME_RUN_RIGHT_2, FRAME_RUN_RIGHT_3, FRAME_RUN_RIGHT_2},
    FRAME_JUMP_RIGHT,
    FACING_RIGHT,
    +1};
constexpr RunDirection RUN_LEFT = {
    LeftHeld,
    FRAME_STAND_LEFT,
    {FRAME_RUN_LEFT_1, FRAME_RUN_LEFT_2, FRAME_RUN_LEFT_3, FRAME_RUN_LEFT_2},
    FRAME_JUMP_LEFT,
    FACING_LEFT,
    -1};

// One run step after the start-up: count, animate, move, test the floor.
void RunStep(Game& game, const RunDirection& dir) {
    Player& player = game.player;
    const Tuning& tuning = *game.tuning;
    const RunTuning& run = tuning.run;
    const RunCounts counts = CountsOf(run);
    ++player.counter;
    if (player.counter >= counts.standstillEnd) {
        const int32_t position = (player.counter - counts.standstillEnd) % counts.cycleLength;
        int32_t pose = 0;  // the pose position matched, from 1; 0 for none
        while (pose < 4 && position != run.posePositions[pose]) {
            ++pose;
        }
        pose = pose < 4 ? pose + 1 : 0;
        if (liveProbeRecorders.load(std::memory_order_relaxed) != 0) [[unlikely]] {
            // The positions compared, in order, up to the one that matched.
            for (int32_t i = 0; i < (pose > 0 ? pose : 4); ++i) {
                NoteTuningRead(TUNE_POSE_POSITIONS, i + 1, run.posePositions[i]);
            }
        }
        if (pose == 4) {
            player.counter = counts.cycleRestart;
        }
        if (pose > 0) {
            SelectFrame(player, dir.poses[pose - 1]);
        }
        const bool fast = player.counter >= counts.fastFrom;
        const int32_t step = fast ? ReadTuning(TUNE_FAST_STEP, 0, run.fastStep)
                                  : ReadTuning(TUNE_SLOW_STEP, 0, run.slowStep);
        player.x += static_cast<float>(dir.sign * step);
        ClampX(player);
        ResolveCollision(player, tuning.collision, 0, dir.sign * step);
        // Only fast frames re-arm the jump latch.
        if (fast && !JumpHeld(game)) {
            player.jumpLatch = JUMP_LATCH_ARMED;
        }
    }
    if (ProbeFloor(player, tuning.collision) == 1) {
        // Walked off an edge: the next frame's jump update starts a fall.
        player.counter = 0;
        EnterState(player, STATE_JUMP);
    }
}

void RunHandler(Game& game, const RunDirection& dir) {
    Player& player = game.player;
    if (dir.ownHeld(game) && player.running == 0) {
        ++player.counter;
        if (player.counter >= ReadTuning(TUNE_STARTUP_FRAMES, 0, game.tuning->run.startupFrames)) {
            player.running = 1;
            player.counter = 0;
            SelectFrame(player, dir.stand);
        }
    } else if (dir.ownHeld(game)) {
        if (player.running == 1) {
            RunStep(game, dir);
        }
    } else if (player.running == 1) {
        player.running = 0;
        player.facing = dir.facing;
        StopAndStand(player);
    }
    // A release during the start-up changes nothing: the run state lingers.

    // The final tests run after whatever happened above, a transition included.
    if (LeftHeld(game) && RightHeld(game)) {
        player.running = 0;
        player.facing = dir.facing;
        StopAndStand(player);
    } else if (JumpHeld(game) && player.jumpLatch == JUMP_LATCH_ARMED) {
        player.jumpLatch = JUMP_LATCH_USED;
        player.counter = 0;
        SelectFrame(player, dir.jump);
        player.facing = dir.facing;
        EnterState(player, STATE_JUMP);
    }
}

}  // namespace

// The handlers of STATE_RUN_RIGHT and STATE_RUN_LEFT.
void RunRight(Game& game) {
    RunHandler(game, RUN_RIGHT);
}

void RunLeft(Game& game) {
    RunHandler(game, RUN_LEFT);
}
