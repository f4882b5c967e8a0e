// The numbers the movement is made of: the run's delays, speeds and poses,
// the rise, hop and fall tables, the steering step, the landing pose, the
// ladder's step and the push-out. The rules read them from the Tuning their
// Game points at; DEFAULT_TUNING holds the game's own, and the game never
// uses any other. The instruments may load others from a file.
#pragma once

#include <cstdint>

// The most entries a step table may have.
constexpr int32_t TUNING_TABLE_MAX = 64;

// A table of per-frame pixel steps, read by a frame counter from 1:
// steps[1] to steps[length]; steps[0] and everything past length are 0 and
// never read.
struct StepTable {
    int32_t length = 0;
    int32_t steps[TUNING_TABLE_MAX + 1] = {};
    bool operator==(const StepTable&) const = default;
};

// Makes a step table from its entries, first entry first.
template <int32_t N>
constexpr StepTable MakeStepTable(const int32_t (&entries)[N]) {
    static_assert(N >= 1 && N <= TUNING_TABLE_MAX);
    StepTable table;
    table.length = N;
    for (int32_t i = 0; i < N; ++i) {
        table.steps[i + 1] = entries[i];
    }
    return table;
}

struct RunTuning {
    // Frames the direction is held before the run counts; the last of them
    // shows the standing cell.
    int32_t startupFrames = 2;
    // Run frames without movement after the start-up.
    int32_t standstillFrames = 4;
    // Frames at the slow speed after the standstill; the fast speed follows.
    int32_t slowFrames = 5;
    int32_t slowStep = 2;  // pixels per frame
    int32_t fastStep = 3;  // pixels per frame
    // Positions in the run cycle (counted from the end of the standstill)
    // that show the poses 1, 2, 3 and 2 again; the last one starts the cycle
    // over, so the cycle is posePositions[3] + 1 frames long.
    int32_t posePositions[4] = {4, 9, 14, 19};
    bool operator==(const RunTuning&) const = default;
};

constexpr int32_t DEFAULT_FULL_RISE[] = {0, 8, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 3, 3};
constexpr int32_t DEFAULT_HOP_RISE[] = {3, 2, 2, 1, 0, 0};
// 0, then ceil(counter / 2) for counter 2 to 41.
constexpr int32_t DEFAULT_FALL[] = {0,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,
                                    8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                    15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21};

struct JumpTuning {
    // Rise per frame while the jump key is held, by the jump's frame.
    StepTable fullRise = MakeStepTable(DEFAULT_FULL_RISE);
    // Rise per frame of the short hop after a release or the full rise.
    StepTable hopRise = MakeStepTable(DEFAULT_HOP_RISE);
    // Fall per frame, by the fall's frame; a longer fall keeps the last step.
    StepTable fall = MakeStepTable(DEFAULT_FALL);
    int32_t steerStep = 3;  // pixels per frame sideways in the air
    // Frames after the touch-down that show run cell 1, run cell 3, and end
    // the pose standing.
    int32_t landingPose[3] = {1, 2, 3};
    // The run counter a landing with a direction held hands over with; the
    // run goes on counting from it.
    int32_t landingRunCounter = 8;
    bool operator==(const JumpTuning&) const = default;
};

struct LadderTuning {
    int32_t climbStep = 2;      // pixels per climbing frame, up and down
    int32_t framesPerCell = 7;  // climbing frames between two changes of the cell
    bool operator==(const LadderTuning&) const = default;
};

struct CollisionTuning {
    // Pixels the push-out moves the box back per step, until it no longer
    // overlaps a solid tile.
    int32_t pushOutStep = 1;
    // The hit box inside the 64 by 64 box: x + left to x + right, y + top to
    // y + bottom.
    int32_t hitLeft = 17;
    int32_t hitRight = 47;
    int32_t hitTop = 4;
    int32_t hitBottom = 60;
    bool operator==(const CollisionTuning&) const = default;
};

struct Tuning {
    RunTuning run;
    JumpTuning jump;
    LadderTuning ladder;
    CollisionTuning collision;
    bool operator==(const Tuning&) const = default;
};

// The game's own tuning.
inline constexpr Tuning DEFAULT_TUNING{};

// Each number the rules read, for the instruments that note the reads
// (ReadTuning in stage.h). A table or row entry is read with its index from
// 1, as the tuning file counts; a single number with index 0.
enum TuningEntry : int32_t {
    TUNE_STARTUP_FRAMES,
    TUNE_STANDSTILL_FRAMES,
    TUNE_SLOW_FRAMES,
    TUNE_SLOW_STEP,
    TUNE_FAST_STEP,
    TUNE_POSE_POSITIONS,
    TUNE_FULL_RISE,
    TUNE_FULL_RISE_LENGTH,
    TUNE_HOP_RISE,
    TUNE_HOP_RISE_LENGTH,
    TUNE_FALL,
    TUNE_STEER_STEP,
    TUNE_LANDING_POSE,
    TUNE_LANDING_RUN_COUNTER,
    TUNE_CLIMB_STEP,
    TUNE_FRAMES_PER_CELL,
    TUNE_PUSH_OUT_STEP,
    TUNE_HIT_LEFT,
    TUNE_HIT_RIGHT,
    TUNE_HIT_TOP,
    TUNE_HIT_BOTTOM,
    TUNE_ENTRY_COUNT
};

// The entries by the tuning file's names, section first ("jump.hop_rise");
// a length is the table's name with " length".
inline constexpr const char* TUNING_ENTRY_NAMES[TUNE_ENTRY_COUNT] = {"run.startup_frames",
                                                                     "run.standstill_frames",
                                                                     "run.slow_frames",
                                                                     "run.slow_step",
                                                                     "run.fast_step",
                                                                     "run.pose_positions",
                                                                     "jump.full_rise",
                                                                     "jump.full_rise length",
                                                                     "jump.hop_rise",
                                                                     "jump.hop_rise length",
                                                                     "jump.fall",
                                                                     "jump.steer_step",
                                                                     "jump.landing_pose",
                                                                     "jump.landing_run_counter",
                                                                     "ladder.climb_step",
                                                                     "ladder.frames_per_cell",
                                                                     "collision.push_out_step",
                                                                     "collision.hit_left",
                                                                     "collision.hit_right",
                                                                     "collision.hit_top",
                                                                     "collision.hit_bottom"};
