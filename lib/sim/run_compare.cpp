/*
 * Compares two recorded runs and writes a text report of where and why they part. StepRecorded
 * plays one frame and keeps its record together with the answers the rules got, in the order they
 * asked. From such frames the code takes the moments of each jump, lines the runs up by frame or
 * by a moment of their first jump, and finds the first frame whose records differ. That frame is
 * traced to the handler that ran and the first answer that differs, then followed on to the next
 * tile or change of state that sets the runs apart. CompareReport joins these steps, and an index
 * into a run's frames is the frame number, with the start at 0.
 */
#include "lib/sim/run_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/player/handlers.h"
#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/files/float_text.h"

namespace {

// The rules' key reader, with every answer noted as the frame's next
// question. The probe marks noted so far go first: they were asked before.
struct AnswerTap {
    KeyReader inner;
    ProbeLog* probes;
    std::vector<RuleAnswer>* answers;
    // Marks before this index are already in answers, so each mark is copied once however often
    // TakeMarks runs.
    size_t marksTaken = 0;

    void TakeMarks() {
        for (; marksTaken < probes->marks.size(); ++marksTaken) {
            const ProbeMark& mark = probes->marks[marksTaken];
            if (mark.kind == PROBE_TUNING) {
                // A tuning mark carries its entry number in row, so that goes into the answer's
                // key and the answer's row stays 0. TuningReadName relies on this.
                answers->push_back({RULE_TUNING, mark.row, 0, mark.column, mark.code});
            } else {
                answers->push_back({mark.kind == PROBE_OVERLAP ? RULE_OVERLAP : RULE_TILE, 0,
                                    mark.row, mark.column, mark.code});
            }
        }
    }
    // Stands in for the game's own key reader: context is the tap, which passes the poll on and
    // returns the same answer. A reader without a function counts as not held.
    static bool Held(void* context, int32_t virtualKey) {
        auto& tap = *static_cast<AnswerTap*>(context);
        const bool held =
            tap.inner.held != nullptr && tap.inner.held(tap.inner.context, virtualKey);
        tap.TakeMarks();
        tap.answers->push_back({RULE_KEY, virtualKey, 0, 0, held ? 1 : 0});
        return held;
    }
};

std::string Coordinate(float value) {
    // Whole values print without a fraction, so 96.0 becomes "96". The bound keeps the cast within
    // int64_t, and infinities and NaN go to the float text instead.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18f) {
        return std::to_string(static_cast<int64_t>(value));
    }
    return ShortestFloatText(value);
}

const char* KeyName(int32_t virtualKey) {
    switch (virtualKey) {
        case KEY_X:
            return "X (jump)";
        case KEY_H:
            return "H (left)";
        case KEY_L:
            return "L (right)";
        case KEY_K:
            return "K (up)";
        case KEY_J:
            return "J (down)";
        case VK_LEFT:
            return "LEFT";
        case VK_RIGHT:
            return "RIGHT";
        case VK_UP:
            return "UP";
        case VK_DOWN:
            return "DOWN";
        default:
            return "an unknown key";
    }
}

std::string TileName(int32_t code) {
    switch (code) {
        case TILE_BLOCK:
            return "2 (block)";
        case TILE_LADDER:
            return "3 (ladder)";
        case TILE_GROUND:
            return "4 (ground)";
        case TILE_EMPTY:
            return "10 (empty)";
        default:
            return std::to_string(code);
    }
}

// Names the part of a jump that a frame was about to work on, from the record before it. Outside a
// jump the name is empty, and CompareReport then leaves out the brackets.
std::string PhaseOf(const Player& before) {
    if (before.state != STATE_JUMP) {
        return "";
    }
    // This test comes before the phase, which on a jump's first frame does not yet belong to that
    // jump.
    if (before.jumpStart == 1) {
        return "take-off";
    }
    switch (before.jumpPhase) {
        case JUMP_RISE:
            // A rise is called full only while the latch is used and fullRiseDone is still 0;
            // other rises are short hops.
            return before.jumpLatch == JUMP_LATCH_USED && before.fullRiseDone == 0 ? "full rise"
                                                                                   : "short hop";
        case JUMP_FALL:
            return "fall";
        case JUMP_LAND:
            return "landing pose";
        default:
            return "no phase";
    }
}

// "jump.hop_rise[4]", "run.fast_step".
std::string TuningReadName(const RuleAnswer& a) {
    // The range check comes before the name table is indexed. Column 0 is printed without
    // brackets, so it looks the same as an entry with a single value.
    const bool known = a.key >= 0 && a.key < TUNE_ENTRY_COUNT;
    const std::string name = known ? TUNING_ENTRY_NAMES[a.key] : "an unknown tuning entry";
    return a.column > 0 ? name + "[" + std::to_string(a.column) + "]" : name;
}

std::string Signed(int64_t value) {
    // Zero gets no sign: 3 gives "+3", 0 gives "0" and -3 gives "-3".
    return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string Pad(std::string text, size_t width) {
    // Text that is already as wide as the column is left whole, not cut, so callers have to choose
    // a width with room for a gap.
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

}  // namespace

// The order must match RecordFields value for value, since FindDivergence uses one index for both.
// A field added to one has to be added to the other at the same place.
const char* const RECORD_FIELD_NAMES[16] = {
    "state",     "prevState", "facing",       "counter",  "running",  "jumpLatch",
    "jumpPhase", "jumpStart", "fullRiseDone", "hopIndex", "hopReset", "x",
    "y",         "cellX",     "cellY",        "sound"};

// The sounds are passed in because they are kept in the frame, not in the player's record. They
// come last, as in RECORD_FIELD_NAMES.
std::vector<std::string> RecordFields(const Player& p, int64_t sounds) {
    return {std::to_string(p.state),
            std::to_string(p.prevState),
            std::to_string(p.facing),
            std::to_string(p.counter),
            std::to_string(p.running),
            std::to_string(p.jumpLatch),
            std::to_string(p.jumpPhase),
            std::to_string(p.jumpStart),
            std::to_string(p.fullRiseDone),
            std::to_string(p.hopIndex),
            std::to_string(p.hopReset),
            Coordinate(p.x),
            Coordinate(p.y),
            std::to_string(p.cellX),
            std::to_string(p.cellY),
            std::to_string(sounds)};
}

// Puts one answer into words. What key, row and column hold depends on the question, so the cell
// text built first is used only by the two tile questions.
std::string DescribeAnswer(const RuleAnswer& a) {
    const std::string cell =
        "row " + std::to_string(a.row) + ", column " + std::to_string(a.column);
    switch (a.question) {
        case RULE_KEY:
            return std::string("the poll of ") + KeyName(a.key) + ": " +
                   (a.answer != 0 ? "held" : "not held");
        case RULE_TILE:
            return "the tile read at " + cell + ": " + TileName(a.answer);
        case RULE_OVERLAP:
            return "the push-out found the hit box in the tile at " + cell + ", " +
                   TileName(a.answer);
        case RULE_TUNING:
            return TuningReadName(a) + " read " + std::to_string(a.answer);
        default:
            return "an unknown question";
    }
}

// Plays one frame with the caller's key reader wrapped in a tap, so that key polls, tile probes
// and tuning reads end up in one list in the order they were asked. The keys passed in are only
// stored in the frame; what the rules see comes from game.keys.
RunFrame StepRecorded(Game& game, FrameKeys keys) {
    RunFrame frame;
    frame.keys = keys;
    ProbeLog probes;
    probes.tuningReads = true;
    // The tap holds a copy of the caller's reader and pointers to two locals, so it has to be
    // taken out of the game again before this function returns.
    AnswerTap tap{game.keys, &probes, &frame.answers};
    game.keys = {AnswerTap::Held, &tap};
    const int64_t soundsBefore = game.landingSounds;
    {
        const ProbeRecorder recorder(&probes);
        UpdatePlayer(game);
    }
    // Marks are otherwise moved only when a key is polled, so those made after the frame's last
    // poll would be missing without this call.
    tap.TakeMarks();
    game.keys = tap.inner;
    frame.record = game.player;
    // landingSounds counts on through the run, so the frame gets the difference: 4 before and 5
    // after is one sound in this frame.
    frame.sounds = game.landingSounds - soundsBefore;
    return frame;
}

// Finds the state's row and compares its handler with the known functions by address. A handler
// that is not in the list still gets a general name, so a new state does not break the report, but
// it needs an entry here to be named.
const char* HandlerName(int32_t state) {
    const StateRow* row = FindState(state);
    if (row == nullptr) {
        return "no handler";
    }
    struct Named {
        void (*handler)(Game&);
        const char* name;
    };
    static const Named NAMES[] = {{UpdateStanding, "UpdateStanding"},
                                  {RunRight, "RunRight"},
                                  {RunLeft, "RunLeft"},
                                  {UpdateJump, "UpdateJump"},
                                  {UpdateLadder, "UpdateLadder"}};
    for (const Named& n : NAMES) {
        if (n.handler == row->handler) {
            return n.name;
        }
    }
    return "the state's handler";
}

// Turns each jump that FindJumps sees in the run's path into frames and positions. The points are
// built one per frame, so the indexes it returns are frame numbers of the run.
std::vector<RunMoments> JumpMoments(const RecordedRun& run) {
    std::vector<PathPoint> points;
    points.reserve(run.frames.size());
    for (const RunFrame& f : run.frames) {
        points.push_back(PointOf(f.record, f.keys));
    }
    std::vector<RunMoments> moments;
    for (const JumpSpan& jump : FindJumps(points)) {
        RunMoments m;
        m.takeOff = jump.takeOff;
        // The take-off position is that of the frame before, where the player last stood; a jump
        // that begins at frame 0 has none before it and uses its own.
        const PathPoint& before = points[size_t(jump.takeOff > 0 ? jump.takeOff - 1 : 0)];
        m.takeOffX = before.x;
        m.takeOffY = before.y;
        // y grows downwards, so the height is the earlier y minus the apex y: from 200 up to 152
        // is 48, while a walk off an edge to 201 gives -1 and counts as not risen.
        m.apexHeight = before.y - points[size_t(jump.apex)].y;
        // A walk off an edge is in the air too, a pixel lower at once.
        m.rose = m.apexHeight > 0.0f;
        // A fall gets apex -1, which AlignmentFrames and the report read as having no apex.
        m.apex = m.rose ? jump.apex : -1;
        m.landing = jump.landing;
        if (jump.landing >= 0) {
            m.landingX = points[size_t(jump.landing)].x;
        }
        moments.push_back(m);
    }
    return moments;
}

RunMoments FirstJumpMoments(const RecordedRun& run) {
    const std::vector<RunMoments> moments = JumpMoments(run);
    return moments.empty() ? RunMoments{} : moments.front();
}

// Tries the names that RunAlignName gives, so the spelling is kept in one place. For an unknown
// text it returns false and leaves align as it was.
bool ParseRunAlign(const std::string& text, RunAlign& align) {
    for (const RunAlign a : {ALIGN_FRAME, ALIGN_TAKEOFF, ALIGN_APEX, ALIGN_LANDING}) {
        if (text == RunAlignName(a)) {
            align = a;
            return true;
        }
    }
    return false;
}

const char* RunAlignName(RunAlign align) {
    switch (align) {
        case ALIGN_TAKEOFF:
            return "takeoff";
        case ALIGN_APEX:
            return "apex";
        case ALIGN_LANDING:
            return "landing";
        default:
            return "frame";
    }
}

// Gives the frame of each run from which the two are compared in step. Only the first jump counts:
// if that is a walk off an edge, there is no apex to align by, even when a later jump rises. When
// it returns false, either frame may be negative and must not be used as an index.
bool AlignmentFrames(const RecordedRun& a, const RecordedRun& b, RunAlign align, int64_t& frameA,
                     int64_t& frameB) {
    frameA = frameB = 0;
    if (align == ALIGN_FRAME) {
        return true;
    }
    const RunMoments ma = FirstJumpMoments(a), mb = FirstJumpMoments(b);
    auto pick = [align](const RunMoments& m) {
        return align == ALIGN_TAKEOFF ? m.takeOff : align == ALIGN_APEX ? m.apex : m.landing;
    };
    frameA = pick(ma);
    frameB = pick(mb);
    return frameA >= 0 && frameB >= 0;
}

// Matches the jumps of two runs in order by dynamic programming, with take-offs measured from each
// run's own origin. Each jump ends up in exactly one pair, and -1 marks the side that has no
// partner.
std::vector<JumpPair> PairJumps(const std::vector<RunMoments>& a, const std::vector<RunMoments>& b,
                                int64_t frameA, float xA, int64_t frameB, float xB) {
    // The cheapest pairing in order: a pair costs the frames and the pixels
    // between its take-offs, a jump left alone as much as a pair 30 frames
    // apart (so two jumps further apart than 60 are never paired).
    constexpr double ALONE = 30.0;
    const size_t na = a.size(), nb = b.size();
    // With origins at 0, take-offs in frames 10 and 14 at x 50 and 53 cost 4 + 3 = 7.
    auto cost = [&](size_t i, size_t j) {
        return std::fabs(double(a[i].takeOff - frameA) - double(b[j].takeOff - frameB)) +
               std::fabs(double(a[i].takeOffX - xA) - double(b[j].takeOffX - xB));
    };
    std::vector<double> best((na + 1) * (nb + 1), 0.0);
    // at(i, j) is the lowest cost of pairing the first i jumps of a with the first j of b, so jump
    // i - 1 is the one that entry adds.
    auto at = [&](size_t i, size_t j) -> double& { return best[i * (nb + 1) + j]; };
    for (size_t i = 0; i <= na; ++i) {
        for (size_t j = 0; j <= nb; ++j) {
            if (i == 0 || j == 0) {
                // With no jumps on one side, those of the other all stay alone.
                at(i, j) = ALONE * double(i + j);
                continue;
            }
            // Take-offs at frames 10 and 100 against one at frame 12, all at the same x: at(1, 1)
            // is 2 for the pair, and at(2, 1) is the least of 30 + 88, 2 + 30 and 60 + 30, so 32,
            // which leaves the second jump alone.
            at(i, j) = std::min({at(i - 1, j - 1) + cost(i - 1, j - 1), at(i - 1, j) + ALONE,
                                 at(i, j - 1) + ALONE});
        }
    }
    std::vector<JumpPair> pairs;
    for (size_t i = na, j = nb; i > 0 || j > 0;) {
        // The walk back forms the same sums that filled the table, so an equal value shows which
        // step was taken. On a tie the pair is tried first.
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + cost(i - 1, j - 1)) {
            pairs.push_back({int32_t(--i), int32_t(--j)});
        } else if (i > 0 && (j == 0 || at(i, j) == at(i - 1, j) + ALONE)) {
            pairs.push_back({int32_t(--i), -1});
        } else {
            // Reached only with j above 0: when j is 0, i is not, and the branch before takes it.
            pairs.push_back({-1, int32_t(--j)});
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// The origin's frame is the moment asked for, but x and y are those of the first take-off for each
// kind of alignment, so heights and distances keep one meaning. By frame, the origin stays at its
// defaults.
RunOrigin OriginOf(const RecordedRun& run, RunAlign align) {
    RunOrigin origin;
    if (align == ALIGN_FRAME) {
        return origin;
    }
    const RunMoments m = FirstJumpMoments(run);
    origin.frame = align == ALIGN_TAKEOFF ? m.takeOff : align == ALIGN_APEX ? m.apex : m.landing;
    if (m.takeOff >= 0) {
        origin.x = m.takeOffX;
        origin.y = m.takeOffY;
    }
    return origin;
}

// Walks both runs in step from the given frames and stops at the first pair whose records or
// sounds differ. Positions are taken relative to each run's origin, so two equal jumps made at
// different places can still match. It then looks for the cause in that frame's answers.
Divergence FindDivergence(const RecordedRun& a, const RecordedRun& b, int64_t fromA, int64_t fromB,
                          RunAlign align) {
    Divergence d;
    const RunOrigin oa = OriginOf(a, align), ob = OriginOf(b, align);
    auto shifted = [](Player p, const RunOrigin& o) {
        p.x -= o.x;
        p.y -= o.y;
        return p;
    };
    const auto na = int64_t(a.frames.size()), nb = int64_t(b.frames.size());
    // Stops at the end of the shorter run, so frames that only one run has are not counted as a
    // difference.
    for (int64_t fa = fromA, fb = fromB; fa < na && fb < nb; ++fa, ++fb) {
        const RunFrame& ra = a.frames[size_t(fa)];
        const RunFrame& rb = b.frames[size_t(fb)];
        const Player pa = shifted(ra.record, oa), pb = shifted(rb.record, ob);
        if (pa == pb && ra.sounds == rb.sounds) {
            continue;
        }
        d.found = true;
        d.frameA = fa;
        d.frameB = fb;
        const std::vector<std::string> va = RecordFields(pa, ra.sounds),
                                       vb = RecordFields(pb, rb.sounds);
        // Fields are compared as text, the form in which they are reported.
        for (size_t i = 0; i < va.size(); ++i) {
            if (va[i] != vb[i]) {
                std::string field = RECORD_FIELD_NAMES[i];
                if (align != ALIGN_FRAME && (field == "x" || field == "y")) {
                    field += " from the take-off";
                }
                d.fields.push_back({field, va[i], vb[i]});
            }
        }
        // Leaving here keeps handler empty, and CompareReport takes that as the sign that the
        // starts differ.
        if (fa == 0 || fb == 0) {
            return d;  // the starts differ: no frame ran yet
        }
        // The record before the frame decides which handler ran. The one from a speaks for both
        // runs, since the frames compared so far were alike.
        const Player& before = a.frames[size_t(fa - 1)].record;
        d.handler = HandlerName(before.state);
        d.phase = PhaseOf(before);
        if (a.answersKnown && b.answersKnown) {
            // The first unequal answer is the one to show, as it can change what is asked after
            // it. With 5 answers in a and 7 in b, the first 5 alike, the index is 5 and a has
            // nothing more to show.
            const size_t n = std::max(ra.answers.size(), rb.answers.size());
            for (size_t i = 0; i < n; ++i) {
                const bool inA = i < ra.answers.size(), inB = i < rb.answers.size();
                if (inA && inB && ra.answers[i] == rb.answers[i]) {
                    continue;
                }
                d.questionFound = true;
                d.questionIndex = int32_t(i);
                d.questionA = inA ? DescribeAnswer(ra.answers[i]) : "nothing more was asked";
                d.questionB = inB ? DescribeAnswer(rb.answers[i]) : "nothing more was asked";
                break;
            }
        }
        return d;
    }
    return d;
}

// Names the state and, where one is listed, its phase. FindFollowOns compares these names to tell
// a change, so a new phase within the same state counts as one too.
std::string StatePhaseName(const Player& p) {
    const StateRow* row = FindState(p.state);
    std::string name = row != nullptr ? row->traceName : "state " + std::to_string(p.state);
    // A jump's first frame still holds the phase of the jump before.
    const bool shown = !(p.state == STATE_JUMP && p.jumpStart == 1);
    if (const StatePhaseRow* phase = shown ? FindStatePhase(p.state, p.jumpPhase) : nullptr) {
        name += std::string(" ") + phase->name;
    }
    return name;
}

namespace {

// The tiles a frame met: the solid tiles the push-out found the hit box in,
// and the ladders a probe read.
bool IsContact(const RuleAnswer& a) {
    return a.question == RULE_OVERLAP || (a.question == RULE_TILE && a.answer == TILE_LADDER);
}

// The first tile of mine met in a row where other met none of its kind.
const RuleAnswer* TileMetAlone(const RunFrame& mine, const RunFrame& other) {
    for (const RuleAnswer& m : mine.answers) {
        if (!IsContact(m)) {
            continue;
        }
        bool rowMet = false;
        for (const RuleAnswer& o : other.answers) {
            // Only the kind and the row have to agree, not the column: runs standing a few tiles
            // apart on one floor have both met it. Block and ground are the same kind here, since
            // both come from the push-out.
            rowMet = rowMet || (IsContact(o) && o.question == m.question && o.row == m.row);
        }
        if (!rowMet) {
            // The pointer is into mine's own answers, so it holds only as long as that frame does.
            return &m;
        }
    }
    return nullptr;
}

std::string TileMetText(const RuleAnswer& a) {
    // The tile is written column first, so column 12 in row 8 is "12,8", the other way round from
    // DescribeAnswer.
    const std::string tile = std::to_string(a.column) + "," + std::to_string(a.row);
    if (a.question == RULE_TILE) {
        return "the probe found the ladder at " + tile;
    }
    return std::string("the hit box met ") + (a.answer == TILE_GROUND ? "ground " : "block ") +
           tile;
}

// "frame 40" when both runs have the same frame number, else both.
std::string FramesOf(const RecordedRun& a, const RecordedRun& b, int64_t fa, int64_t fb) {
    return fa == fb ? "frame " + std::to_string(fa)
                    : "frame " + std::to_string(fa) + " of " + a.name + ", " + std::to_string(fb) +
                          " of " + b.name;
}

std::string FollowOnsText(const RecordedRun& a, const RecordedRun& b, const FollowOns& f) {
    // With nothing to tell on either count, one line replaces the two.
    if (!f.tile.found && !f.change.found && !f.tilesKnown) {
        return "what followed: no change of state in one run only; the tiles met are known only "
               "for runs of key scripts\n";
    }
    std::string tile, change;
    if (f.tile.found) {
        tile = "  " + FramesOf(a, b, f.tile.frameA, f.tile.frameB) + ", in " +
               (f.tile.byA ? a.name : b.name) + " only: " + f.tile.what + "\n";
    } else {
        tile = f.tilesKnown ? "  no tile met by one run only\n"
                            : "  the tiles met are known only for runs of key scripts\n";
    }
    if (f.change.found) {
        change = "  " + FramesOf(a, b, f.change.frameA, f.change.frameB) + ", in " +
                 (f.change.byA ? a.name : b.name) + " only: " + f.change.what + " (" +
                 (f.change.byA ? b.name : a.name) + ": " + f.change.other + ")\n";
    } else {
        change = "  no change of state in one run only\n";
    }
    // In the order they came; what never came last.
    const bool changeFirst = f.change.found && (!f.tile.found || f.change.frameA < f.tile.frameA);
    std::string out = "what followed:\n";
    out += changeFirst ? change + tile : tile + change;
    return out;
}

}  // namespace

// Looks from the first difference onwards for two things, each taken once: a tile that only one
// run met, and a change of state or phase the other did not make. The search starts in the
// differing frame itself and ends when both are found or one run is over.
FollowOns FindFollowOns(const RecordedRun& a, const RecordedRun& b, const Divergence& d) {
    FollowOns f;
    f.tilesKnown = a.answersKnown && b.answersKnown;
    // The loop reads the frame before each one it looks at, so both frames have to be at least 1.
    if (!d.found || d.frameA < 1 || d.frameB < 1) {
        return f;  // nothing ran before the difference
    }
    const auto na = int64_t(a.frames.size()), nb = int64_t(b.frames.size());
    for (int64_t fa = d.frameA, fb = d.frameB; fa < na && fb < nb; ++fa, ++fb) {
        if (f.tile.found && f.change.found) {
            break;
        }
        const RunFrame& ra = a.frames[size_t(fa)];
        const RunFrame& rb = b.frames[size_t(fb)];
        if (f.tilesKnown && !f.tile.found) {
            const RuleAnswer* inA = TileMetAlone(ra, rb);
            // b is asked only when a has no such tile, so a frame in which both met one is
            // reported for a.
            const RuleAnswer* inB = inA == nullptr ? TileMetAlone(rb, ra) : nullptr;
            if (inA != nullptr || inB != nullptr) {
                f.tile = {true, fa, fb, inA != nullptr, TileMetText(inA != nullptr ? *inA : *inB),
                          ""};
            }
        }
        if (!f.change.found) {
            const std::string fromA = StatePhaseName(a.frames[size_t(fa - 1)].record),
                              toA = StatePhaseName(ra.record);
            const std::string fromB = StatePhaseName(b.frames[size_t(fb - 1)].record),
                              toB = StatePhaseName(rb.record);
            // Runs that make the same change in the same step are alike and give no entry.
            const bool same = fromA == fromB && toA == toB;
            // If both change but differently, a's change is reported and b's new state is given as
            // the other side. Only when a stays as it was is b's change taken.
            if (!same && fromA != toA) {
                f.change = {true, fa, fb, true, fromA + " to " + toA, toB};
            } else if (!same && fromB != toB) {
                f.change = {true, fa, fb, false, fromB + " to " + toB, toA};
            }
        }
    }
    return f;
}

// Builds the whole report: a table of jump moments, then the first difference, its cause and what
// followed. The table is printed even when the runs cannot be aligned; the later parts need a pair
// of frames to start from and are left out then.
std::string CompareReport(const RecordedRun& a, const RecordedRun& b, RunAlign align) {
    std::string out;
    int64_t fromA = 0, fromB = 0;
    const bool aligned = AlignmentFrames(a, b, align, fromA, fromB);
    // Aligned by a moment, frames and x are counted from each run's own.
    const bool relative = aligned && align != ALIGN_FRAME;
    // Without a usable moment both origins fall back to counting by frame, so that a missing
    // moment's negative frame is not subtracted from the table's values.
    const RunOrigin oa = OriginOf(a, relative ? align : ALIGN_FRAME),
                    ob = OriginOf(b, relative ? align : ALIGN_FRAME);
    const std::vector<RunMoments> ja = JumpMoments(a), jb = JumpMoments(b);
    // The two extra places keep a gap after the longer name, whatever its length.
    const size_t w0 = 16, w = std::max<size_t>({14, a.name.size() + 2, b.name.size() + 2});
    out += Pad("", w0) + Pad(a.name, w) + Pad(b.name, w) + "difference\n";
    // A moment of a jump: a frame or a value, each side missing or not.
    struct Side {
        bool known = false;
        double value = 0.0;
    };
    // Writes one table line. A reason given in why takes the place of the difference, which
    // otherwise needs both sides.
    auto row = [&](const std::string& label, Side sa, Side sb, bool frame, const std::string& why) {
        auto text = [frame](Side s) {
            return !s.known ? std::string("-")
                   : frame  ? std::to_string(int64_t(s.value))
                            : Coordinate(float(s.value));
        };
        const std::string difference = !why.empty() ? why
                                       : sa.known && sb.known
                                           ? Signed(int64_t(sb.value) - int64_t(sa.value))
                                           : "-";
        out += Pad(label, w0) + Pad(text(sa), w) + Pad(text(sb), w) + difference + "\n";
    };
    const std::vector<JumpPair> pairs = PairJumps(ja, jb, oa.frame, oa.x, ob.frame, ob.x);
    // At least one round is made, so two runs without a jump still get a table, filled with "-".
    const size_t jumps = std::max<size_t>(1, pairs.size());
    for (size_t j = 0; j < jumps; ++j) {
        const RunMoments* ma =
            j < pairs.size() && pairs[j].a >= 0 ? &ja[size_t(pairs[j].a)] : nullptr;
        const RunMoments* mb =
            j < pairs.size() && pairs[j].b >= 0 ? &jb[size_t(pairs[j].b)] : nullptr;
        // The first pair has no number and the second starts with "2: ".
        const std::string n = j == 0 ? "" : std::to_string(j + 1) + ": ";
        // Called a fall only if no run present in the pair rose. If one did, the apex lines stay
        // and the other run shows "-" in them.
        const bool fall = (ma == nullptr || !ma->rose) && (mb == nullptr || !mb->rose) &&
                          (ma != nullptr || mb != nullptr);
        std::string missing;
        if (ma == nullptr && mb != nullptr) {
            missing = "missing in " + a.name;
        } else if (mb == nullptr && ma != nullptr) {
            missing = "missing in " + b.name;
        }
        // The member pointer lets one helper read take-off, apex and landing alike. A negative
        // frame is a missing side; otherwise it is counted from the origin, so a landing at 72
        // with origin 40 shows 32.
        auto frameOf = [](const RunMoments* m, int64_t RunMoments::*field, const RunOrigin& o) {
            return m != nullptr && m->*field >= 0 ? Side{true, double(m->*field - o.frame)}
                                                  : Side{};
        };
        const Side ta = frameOf(ma, &RunMoments::takeOff, oa),
                   tb = frameOf(mb, &RunMoments::takeOff, ob);
        const Side pa = frameOf(ma, &RunMoments::apex, oa), pb = frameOf(mb, &RunMoments::apex, ob);
        const Side la = frameOf(ma, &RunMoments::landing, oa),
                   lb = frameOf(mb, &RunMoments::landing, ob);
        auto height = [](const RunMoments* m) {
            return m != nullptr && m->rose ? Side{true, double(m->apexHeight)} : Side{};
        };
        auto landingX = [](const RunMoments* m, const RunOrigin& o) {
            return m != nullptr && m->landing >= 0 ? Side{true, double(m->landingX - o.x)} : Side{};
        };
        // One rose and the other walked off: the apex is the fall's to lack.
        std::string noApex;
        if (missing.empty() && ma != nullptr && mb != nullptr && ma->rose != mb->rose) {
            noApex = "a fall in " + (ma->rose ? b.name : a.name);
        }
        const std::string go = fall ? "fall" : "take-off";
        // Only this line says which run lacks the jump; the lines below show "-" for it.
        row(n + go + (j == 0 ? " frame" : ""), ta, tb, true, missing);
        if (!fall) {
            row(n + "apex frame", pa, pb, true, noApex);
            row(n + "apex height", height(ma), height(mb), false, noApex);
        }
        row(n + (j == 0 ? "landing frame" : "landing"), la, lb, true, "");
        row(n + "landing x", landingX(ma, oa), landingX(mb, ob), false, "");
    }
    if (relative) {
        out += std::string("(frames from each run's ") + RunAlignName(align) +
               ", x from where its first jump took off; heights in pixels above the take-off)\n";
    } else {
        out += jumps == 1 ? "(the first jump of each; heights in pixels above the take-off)\n"
                          : "(each run's jumps paired by when and where they take off, the later "
                            "ones numbered; heights in pixels above the take-off)\n";
    }

    // fromA and fromB can be negative here, so the report has to end before they are used as
    // indexes.
    if (!aligned) {
        out += std::string("aligned by ") + RunAlignName(align) + ": not both runs have one\n";
        return out;
    }
    if (align != ALIGN_FRAME) {
        out += std::string("aligned by ") + RunAlignName(align) + ": frame " +
               std::to_string(fromA) + " of " + a.name + " with frame " + std::to_string(fromB) +
               " of " + b.name + "\n";
    }
    const Divergence d = FindDivergence(a, b, fromA, fromB, align);
    if (!d.found) {
        // The length both runs share from their starting frames: 100 frames from 10 and 90 from 4
        // leave the lesser of 90 and 86, so 86, which is 10 to 95 of a.
        const int64_t both =
            std::min(int64_t(a.frames.size()) - fromA, int64_t(b.frames.size()) - fromB);
        if (fromA == 0 && fromB == 0 && a.frames.size() == b.frames.size()) {
            out += "the records are the same in every frame\n";
        } else {
            out += "the records are the same in the " + std::to_string(both) +
                   " frames both runs have from there on (" + std::to_string(fromA) + " to " +
                   std::to_string(fromA + both - 1) + " of " + a.name + ")\n";
        }
        return out;
    }
    const std::string where = d.frameA == d.frameB
                                  ? "frame " + std::to_string(d.frameA)
                                  : "frame " + std::to_string(d.frameA) + " of " + a.name +
                                        ", frame " + std::to_string(d.frameB) + " of " + b.name;
    out += "first difference: " + where + "\n";
    for (const FieldDifference& f : d.fields) {
        out += "  " + f.field + ": " + f.a + " in " + a.name + ", " + f.b + " in " + b.name + "\n";
    }
    // Frame 0 is the start record, which no handler made, so there is nothing to trace further.
    if (d.handler.empty()) {
        out += "the runs start from different records\n";
        return out;
    }
    out += "decided in " + d.handler + (d.phase.empty() ? "" : " (" + d.phase + ")");
    if (d.questionFound) {
        out += ", at its question " + std::to_string(d.questionIndex + 1) + " of the frame:\n";
        out += "  " + a.name + ": " + d.questionA + "\n";
        out += "  " + b.name + ": " + d.questionB + "\n";
    } else if (a.answersKnown && b.answersKnown) {
        // The answers agree, so the cause lies in the records before the frame or in the numbers
        // used to move. Comparing those records, shifted by the same origins as in FindDivergence,
        // tells the two apart. They can differ when the first frame compared is already the one
        // that differs.
        Player before = a.frames[size_t(d.frameA - 1)].record;
        Player otherBefore = b.frames[size_t(d.frameB - 1)].record;
        before.x -= oa.x;
        before.y -= oa.y;
        otherBefore.x -= ob.x;
        otherBefore.y -= ob.y;
        const bool sameBefore = before == otherBefore;
        out += sameBefore ? ", every question answered alike: the numbers it moves by differ\n"
                          : ", every question answered alike; the records before the frame "
                            "already differed\n";
    } else {
        out += "; what the rules asked is known only for runs of key scripts\n";
    }
    // Both frames are at least 1 by now, as the different starts have returned above, so the
    // search for what followed can look one frame back.
    out += FollowOnsText(a, b, FindFollowOns(a, b, d));
    return out;
}
