// Two runs side by side: the moments that matter in each (take-off, apex,
// landing), lined up by frame or by one of those moments, and the first
// frame where their records part, with the rule that decided it: the state
// handler that ran and the first question it asked (a key poll, a tile read,
// an overlap of the push-out) that was answered differently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "lib/sim/reach.h"

// One question the rules asked during a frame, in the order asked.
enum RuleQuestion : int32_t {
    RULE_KEY,      // a key poll: key is the virtual key, answer 1 held, 0 not
    RULE_TILE,     // a tile read at (row, column): answer is the code read
    RULE_OVERLAP,  // the push-out found the hit box in the solid tile at (row, column)
    RULE_TUNING,   // a tuning entry read: key is the TuningEntry, column its index
};
struct RuleAnswer {
    int32_t question = RULE_KEY;
    int32_t key = 0;
    int32_t row = 0, column = 0;
    int32_t answer = 0;
    bool operator==(const RuleAnswer&) const = default;
};

// "the poll of X (jump): held", "the tile read at row 12, column 3: 2 (block)",
// "jump.hop_rise[4] read 3".
std::string DescribeAnswer(const RuleAnswer& answer);

struct RunFrame {
    Player record;                    // after the frame; frame 0 holds the start
    int64_t sounds = 0;               // landing sounds started in the frame
    FrameKeys keys = 0;               // the keys held during it
    std::vector<RuleAnswer> answers;  // what the rules asked in it
};

struct RecordedRun {
    std::string name;  // what the reports call it: a file name
    std::vector<RunFrame> frames;
    bool answersKnown = false;  // false for a run read from a stored trace
    bool keysKnown = false;
};

// One frame of the game with every key poll and probe noted into the frame;
// keys are the frame's keys as the run holds them (game.keys answers the
// polls as usual).
RunFrame StepRecorded(Game& game, FrameKeys keys);

// The moments of a run's first jump; frame numbers are -1 when missing.
struct RunMoments {
    int64_t takeOff = -1;
    float takeOffX = 0.0f;  // x of the record before the take-off
    float takeOffY = 0.0f;  // and its y
    bool rose = true;       // false for a walk off an edge: a fall, no apex
    int64_t apex = -1;
    float apexHeight = 0.0f;  // pixels above the record before the take-off
    int64_t landing = -1;
    float landingX = 0.0f;
};
RunMoments FirstJumpMoments(const RecordedRun& run);

// The moments of every jump of a run, in order (a jump still in the air at
// the end has no landing).
std::vector<RunMoments> JumpMoments(const RecordedRun& run);

enum RunAlign : int32_t { ALIGN_FRAME, ALIGN_TAKEOFF, ALIGN_APEX, ALIGN_LANDING };

// "frame", "takeoff", "apex", "landing"; false for anything else.
bool ParseRunAlign(const std::string& text, RunAlign& align);
const char* RunAlignName(RunAlign align);

// The frame of each run that the alignment puts together (0 and 0 by
// frame); false when a run has no such moment.
bool AlignmentFrames(const RecordedRun& a, const RecordedRun& b, RunAlign align, int64_t& frameA,
                     int64_t& frameB);

// The jumps of two runs paired by when and where they take off (frames and
// x counted from each run's origin), in order; a jump of one run that pairs
// with none of the other's has -1 there.
struct JumpPair {
    int32_t a = -1, b = -1;
};
std::vector<JumpPair> PairJumps(const std::vector<RunMoments>& a, const std::vector<RunMoments>& b,
                                int64_t frameA, float xA, int64_t frameB, float xB);

// Where a run's positions and frames are counted from under an alignment:
// frame 0 and x 0 by frame; otherwise the frame of the moment and the x and
// y of the record before the take-off of the first jump.
struct RunOrigin {
    int64_t frame = 0;
    float x = 0.0f, y = 0.0f;
};
RunOrigin OriginOf(const RecordedRun& run, RunAlign align);

struct FieldDifference {
    std::string field;  // as the trace's CSV header names it
    std::string a, b;   // the values, as the CSV writes them
};

struct Divergence {
    bool found = false;
    int64_t frameA = -1, frameB = -1;  // the first frames whose records differ
    std::vector<FieldDifference> fields;
    // The rule that ran: the handler of the state both records were in
    // before the frame, and its phase ("take-off", "rise", "fall", "landing
    // pose" for a jump; empty otherwise).
    std::string handler;
    std::string phase;
    bool questionFound = false;  // the answers are known and one differed
    int32_t questionIndex = -1;  // its place among the frame's questions, from 0
    std::string questionA, questionB;
};

// The first pair of frames, from the aligned frames on, whose records or
// sounds differ; only the frames both runs have are compared. Aligned by a
// moment, x and y are compared from each run's origin (OriginOf).
Divergence FindDivergence(const RecordedRun& a, const RecordedRun& b, int64_t fromA, int64_t fromB,
                          RunAlign align = ALIGN_FRAME);

// What followed from the first difference, read from the records and the
// probes: within the frames both runs have from that frame on, the first
// solid tile one run's hit box entered (or ladder its probe found) in a row
// where the other's met none in the same frame, and the first change of
// state (a jump's phase counted) one run made that the other did not make
// in the same frame.
struct FollowOn {
    bool found = false;
    int64_t frameA = -1, frameB = -1;
    bool byA = true;    // which run met it or made it
    std::string what;   // "the hit box met block 5,6", "JUMP RISE to JUMP FALL"
    std::string other;  // for a change: the other run's state, "JUMP RISE"
};
struct FollowOns {
    bool tilesKnown = false;  // false when a run's probes are not known (a stored trace)
    FollowOn tile, change;
};
FollowOns FindFollowOns(const RecordedRun& a, const RecordedRun& b, const Divergence& d);

// A record's state by the state table's trace name, with its phase where
// the state has phases and the record shows one: "STOP", "JUMP FALL".
std::string StatePhaseName(const Player& record);

// The whole report: the moments table and the first divergence.
std::string CompareReport(const RecordedRun& a, const RecordedRun& b, RunAlign align);

// The name of the handler of a state value ("UpdateJump"); "no handler"
// for a state without one.
const char* HandlerName(int32_t state);

// The fields of a record and its sounds as the trace's CSV writes them, in
// its column order (without the frame).
std::vector<std::string> RecordFields(const Player& record, int64_t sounds);
extern const char* const RECORD_FIELD_NAMES[16];
