// Two runs side by side: the moments of their jumps, the first frame where
// they part and the rule that decided it; and the graph of the motion.
#include "lib/sim/run_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/keys/key_script.h"
#include "lib/pictures/motion_plot.h"

namespace {

// A run from the start: frames[i] held in frame i + 1.
RecordedRun Record(const std::string& name, const std::vector<uint32_t>& frames,
                   const Tuning& tuning = DEFAULT_TUNING) {
    ScriptedKeys keys;
    Game game;
    ConnectScriptedKeys(game, keys);
    game.tuning = &tuning;
    RecordedRun run;
    run.name = name;
    run.answersKnown = run.keysKnown = true;
    run.frames.push_back({game.player, 0, 0, {}});
    for (const uint32_t k : frames) {
        keys.current = k;
        run.frames.push_back(StepRecorded(game, k));
    }
    return run;
}

std::vector<uint32_t> Hold(int32_t jumpFrames, int32_t total, uint32_t also = 0) {
    std::vector<uint32_t> frames(size_t(total), also);
    for (int32_t i = 0; i < jumpFrames; ++i) {
        frames[size_t(i)] |= FRAME_KEY_X;
    }
    return frames;
}

// Held 12 frames against 13: the records part in frame 13, where the jump
// key is seen released in the first and still held in the second. Steering
// polls four keys first (L, RIGHT, H, LEFT), all up in both, and reads its
// step; the full rise reads its step and pushes out (the hit box and the
// push-out step read), then polls X, the twelfth question.
TEST(RunCompare, HoldTwelveAgainstThirteenPartsAtTheJumpKeyOfFrameThirteen) {
    const RecordedRun a = Record("hold12", Hold(12, 45));
    const RecordedRun b = Record("hold13", Hold(13, 45));
    const Divergence d = FindDivergence(a, b, 0, 0);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.frameA, 13);
    EXPECT_EQ(d.frameB, 13);
    ASSERT_EQ(d.fields.size(), 1u);
    EXPECT_EQ(d.fields[0].field, "jumpLatch");
    EXPECT_EQ(d.fields[0].a, "2");
    EXPECT_EQ(d.fields[0].b, "1");
    EXPECT_EQ(d.handler, "UpdateJump");
    EXPECT_EQ(d.phase, "full rise");
    ASSERT_TRUE(d.questionFound);
    EXPECT_EQ(d.questionIndex, 11);
    EXPECT_EQ(d.questionA, "the poll of X (jump): not held");
    EXPECT_EQ(d.questionB, "the poll of X (jump): held");

    // The moments: apex 103 in frame 19 against 107 in frame 20; the fall
    // from 4 pixels lower rests on the floor a frame sooner (frame 37, not
    // 38), so the touch-down comes in frame 38 against 39.
    const RunMoments ma = FirstJumpMoments(a), mb = FirstJumpMoments(b);
    EXPECT_EQ(ma.takeOff, 1);
    EXPECT_EQ(mb.takeOff, 1);
    EXPECT_EQ(ma.apex, 19);
    EXPECT_EQ(mb.apex, 20);
    EXPECT_EQ(ma.apexHeight, 103.0f);
    EXPECT_EQ(mb.apexHeight, 107.0f);
    EXPECT_EQ(ma.landing, 38);
    EXPECT_EQ(mb.landing, 39);

    EXPECT_EQ(CompareReport(a, b, ALIGN_FRAME),
              "                hold12        hold13        difference\n"
              "take-off frame  1             1             0\n"
              "apex frame      19            20            +1\n"
              "apex height     103           107           +4\n"
              "landing frame   38            39            +1\n"
              "landing x       0             0             0\n"
              "(the first jump of each; heights in pixels above the take-off)\n"
              "first difference: frame 13\n"
              "  jumpLatch: 2 in hold12, 1 in hold13\n"
              "decided in UpdateJump (full rise), at its question 12 of the frame:\n"
              "  hold12: the poll of X (jump): not held\n"
              "  hold13: the poll of X (jump): held\n"
              "what followed:\n"
              "  frame 19, in hold12 only: JUMP RISE to JUMP FALL (hold13: JUMP RISE)\n"
              "  frame 37, in hold12 only: the hit box met block 0,12\n");
}

// The same jump started 5 frames later: aligned by take-off the records
// are the same to the end.
TEST(RunCompare, AlignedByTakeOffTheSameJumpLaterIsTheSame) {
    std::vector<uint32_t> later(5, 0u);
    const std::vector<uint32_t> jump = Hold(13, 45);
    later.insert(later.end(), jump.begin(), jump.end());
    const RecordedRun a = Record("now", jump);
    const RecordedRun b = Record("later", later);
    int64_t fa = -1, fb = -1;
    ASSERT_TRUE(AlignmentFrames(a, b, ALIGN_TAKEOFF, fa, fb));
    EXPECT_EQ(fa, 1);
    EXPECT_EQ(fb, 6);
    EXPECT_FALSE(FindDivergence(a, b, fa, fb).found);
    EXPECT_NE(CompareReport(a, b, ALIGN_TAKEOFF)
                  .find("aligned by takeoff: frame 1 of now with frame 6 of later\n"
                        "the records are the same in the 45 frames both runs have from there on (1 "
                        "to 45 of now)\n"),
              std::string::npos);
    ASSERT_TRUE(AlignmentFrames(a, b, ALIGN_APEX, fa, fb));
    EXPECT_EQ(fb - fa, 5);
    // By frame they part at once, where the later one is still standing.
    const Divergence d = FindDivergence(a, b, 0, 0);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.frameA, 1);
    EXPECT_EQ(d.handler, "UpdateStanding");
    EXPECT_EQ(d.questionA, "the poll of X (jump): held");
}

// Under a tuning that adds a pixel to the third rise step the keys are the
// same and so is every answer but the step read, which is named.
TEST(RunCompare, ATuningChangeIsTheEntryRead) {
    Tuning tuned = DEFAULT_TUNING;
    tuned.jump.fullRise.steps[3] = 10;
    const RecordedRun a = Record("game", Hold(13, 45));
    const RecordedRun b = Record("tuned", Hold(13, 45), tuned);
    const Divergence d = FindDivergence(a, b, 0, 0);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.frameA, 3);
    ASSERT_EQ(d.fields.size(), 1u);
    EXPECT_EQ(d.fields[0].field, "y");
    EXPECT_EQ(d.fields[0].a, "304");
    EXPECT_EQ(d.fields[0].b, "303");
    ASSERT_TRUE(d.questionFound);
    EXPECT_EQ(d.questionA, "jump.full_rise[3] read 9");
    EXPECT_EQ(d.questionB, "jump.full_rise[3] read 10");
}

// A run into the wall of row 10 and a jump: the push-out's and the floor
// probe's answers are recorded among the key polls, in the order asked.
TEST(RunCompare, TheFramesQuestionsIncludeTheProbes) {
    const RecordedRun wall = Record("wall", std::vector<uint32_t>(120, FRAME_KEY_RIGHT));
    bool overlapSeen = false;
    for (const RunFrame& f : wall.frames) {
        for (const RuleAnswer& a : f.answers) {
            overlapSeen =
                overlapSeen || (a.question == RULE_OVERLAP && a.row == 10 && a.column == 9);
        }
    }
    EXPECT_TRUE(overlapSeen);
    EXPECT_EQ(DescribeAnswer({RULE_OVERLAP, 0, 10, 9, TILE_BLOCK}),
              "the push-out found the hit box in the tile at row 10, column 9, 2 (block)");
    // Frame 25 of a full jump falls from y 226 to 230: steering's four polls
    // (L, RIGHT, H, LEFT), then the floor probe's ladder test in the row
    // under the box (230 / 32 + 2 = 9) and the centre column 1: empty.
    const RecordedRun jump = Record("jump", Hold(13, 45));
    std::vector<RuleAnswer> answers;
    for (const RuleAnswer& a : jump.frames[25].answers) {
        if (a.question != RULE_TUNING) {
            answers.push_back(a);
        }
    }
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], (RuleAnswer{RULE_KEY, KEY_L, 0, 0, 0}));
    EXPECT_EQ(answers[3], (RuleAnswer{RULE_KEY, VK_LEFT, 0, 0, 0}));
    EXPECT_EQ(answers[4], (RuleAnswer{RULE_TILE, 0, 9, 1, TILE_EMPTY}));
    EXPECT_EQ(jump.frames[25].record.y, 230.0f);
}

TEST(MotionPlot, DrawsEveryRunsCurvesBandsAndFrameNumbers) {
    const RecordedRun a = Record("hold12", Hold(12, 45, FRAME_KEY_RIGHT));
    const RecordedRun b = Record("hold13", Hold(13, 45));
    const std::string svg = MotionPlotSvg({{&a, 0}, {&b, 3}}, "hold <12> & 13");
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find("hold &lt;12&gt; &amp; 13"), std::string::npos);
    size_t polylines = 0;
    for (size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) {
        ++polylines;
    }
    EXPECT_EQ(polylines, 8u);  // four panels, two runs
    EXPECT_NE(svg.find("hold13 (shifted +3 frames)"), std::string::npos);
    EXPECT_NE(svg.find("<title>JUMP RISE, frames 1 to 19</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>jump held, frames 1 to 13</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>right held, frames 1 to 45</title>"), std::string::npos);
    EXPECT_NE(svg.find(">40</text>"), std::string::npos);  // a frame number
}

// A running take-off is a jump whose phase is still to come, not the landing
// pose of the jump before; and with two long run names the key to the band
// still ends inside the picture, the names cut.
TEST(MotionPlot, TheTakeOffIsNoLandingAndTheKeyFits) {
    std::vector<uint32_t> run(40, FRAME_KEY_RIGHT);
    const std::vector<uint32_t> jumps = Hold(10, 60, FRAME_KEY_RIGHT);
    run.insert(run.end(), jumps.begin(), jumps.end());
    run.insert(run.end(), jumps.begin(), jumps.end());
    const RecordedRun a = Record(std::string(60, 'a') + ".keys", run);
    const RecordedRun b = Record(std::string(60, 'b') + ".keys", run);
    const std::string svg = MotionPlotSvg({{&a, 0}, {&b, 0}}, "two");
    EXPECT_EQ(svg.find("JUMP LAND, frames 101"), std::string::npos);
    EXPECT_NE(svg.find("<title>JUMP, frames 101 to 101</title>"), std::string::npos) << svg;
    const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
    const size_t ladder = svg.find(">LADDER</text>");
    ASSERT_NE(ladder, std::string::npos);
    const size_t x = svg.rfind("<text x=\"", ladder);
    EXPECT_LE(std::stod(svg.substr(x + 9)) + 7.0 * 6, width);
    EXPECT_NE(svg.find(std::string(39, 'a') + "\u2026"), std::string::npos);
}

// The key to the band names every colour a stretch of it can take, each
// once: every state of the table, a state with phases by each phase.
TEST(MotionPlot, TheStateKeyHasEveryColourOfTheBand) {
    std::vector<uint32_t> banded;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        if (!StateHasPhases(StateTable[i].value)) {
            banded.push_back(MotionStateRgb(StateTable[i].value, 0));
        }
    }
    for (int32_t i = 0; i < STATE_PHASE_COUNT; ++i) {
        banded.push_back(MotionStateRgb(StatePhaseTable[i].state, StatePhaseTable[i].phase));
    }
    const std::vector<MotionStateSwatch> swatches = MotionStateSwatches();
    ASSERT_EQ(swatches.size(), banded.size());
    std::set<uint32_t> colours;
    std::set<std::string> names;
    for (const MotionStateSwatch& s : swatches) {
        colours.insert(s.rgb);
        names.insert(s.name);
    }
    EXPECT_EQ(colours, std::set<uint32_t>(banded.begin(), banded.end()));
    EXPECT_EQ(colours.size(), swatches.size());
    EXPECT_EQ(names.size(), swatches.size());
    const RecordedRun run = Record("hold12", Hold(12, 45, FRAME_KEY_RIGHT));
    const std::string svg = MotionPlotSvg({{&run, 0}}, "key");
    for (const MotionStateSwatch& s : swatches) {
        char fill[32];
        std::snprintf(fill, sizeof fill, "fill=\"#%06x\"/>", s.rgb);
        EXPECT_NE(svg.find(fill), std::string::npos) << s.name;
    }
}

}  // namespace

namespace {

// Two jumps each, the holds swapped: the table has the second jump's rows
// too, the later jump numbered. The second jumps start a frame apart (53,
// 54) and, held 13 and 12 frames, reach their apexes (107, 103) and land
// in the same frames (72, 91).
TEST(RunCompare, EveryJumpHasItsRows) {
    std::vector<uint32_t> a = Hold(12, 52), b = Hold(13, 53);
    const std::vector<uint32_t> a2 = Hold(13, 58), b2 = Hold(12, 57);
    a.insert(a.end(), a2.begin(), a2.end());
    b.insert(b.end(), b2.begin(), b2.end());
    const std::string report = CompareReport(Record("a", a), Record("b", b), ALIGN_FRAME);
    EXPECT_NE(report.find("2: take-off     53            54            +1\n"
                          "2: apex frame   72            72            0\n"
                          "2: apex height  107           103           -4\n"
                          "2: landing      91            91            0\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("(each run's jumps paired by when and where they take off"),
              std::string::npos);
}

// Why two runs part, case by case: the first question the rules asked in
// the first differing frame that the two answered differently, or none.
TEST(RunCompare, TheReasonTwoRunsPart) {
    Tuning hop = DEFAULT_TUNING;
    hop.jump.hopRise.steps[4] = 5;
    // The same jump 4 frames later and 12 pixels further: 4 more frames of
    // the fast run (3 pixels each) before the same stop and jump.
    std::vector<uint32_t> near(20, FRAME_KEY_RIGHT), far(24, FRAME_KEY_RIGHT);
    for (auto* run : {&near, &far}) {
        const std::vector<uint32_t> jump = Hold(3, 40);
        run->insert(run->end(), 10, 0u);
        run->insert(run->end(), jump.begin(), jump.end());
    }
    std::vector<uint32_t> later = Hold(3, 41);
    later.insert(later.begin(), 0u);
    later.pop_back();
    struct Case {
        const char* name;
        std::vector<uint32_t> a, b;
        const Tuning* tuningB;
        RunAlign align;
        int64_t frame;  // -1: no difference
        const char* questionA;
        const char* questionB;
    };
    const Case cases[] = {
        {"a key pressed later", Hold(3, 40), later, &DEFAULT_TUNING, ALIGN_FRAME, 1,
         "the poll of X (jump): held", "the poll of X (jump): not held"},
        {"hold 12 against 13", Hold(12, 45), Hold(13, 45), &DEFAULT_TUNING, ALIGN_FRAME, 13,
         "the poll of X (jump): not held", "the poll of X (jump): held"},
        {"one script, the hop rise differs", Hold(3, 40), Hold(3, 40), &hop, ALIGN_FRAME, 8,
         "jump.hop_rise[4] read 1", "jump.hop_rise[4] read 5"},
        {"the same jump later and further", near, far, &DEFAULT_TUNING, ALIGN_TAKEOFF, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRun a = Record("a", c.a), b = Record("b", c.b, *c.tuningB);
        int64_t fa = 0, fb = 0;
        ASSERT_TRUE(AlignmentFrames(a, b, c.align, fa, fb));
        const Divergence d = FindDivergence(a, b, fa, fb, c.align);
        EXPECT_EQ(d.found, c.frame >= 0);
        if (c.frame < 0) {
            EXPECT_EQ(fb - fa, 4);
            EXPECT_EQ(b.frames[size_t(fb)].record.x - a.frames[size_t(fa)].record.x, 12.0f);
            // On absolute x the same frames part at once.
            EXPECT_TRUE(FindDivergence(a, b, fa, fb, ALIGN_FRAME).found);
            continue;
        }
        EXPECT_EQ(d.frameA, c.frame);
        ASSERT_TRUE(d.questionFound);
        EXPECT_EQ(d.questionA, c.questionA);
        EXPECT_EQ(d.questionB, c.questionB);
        const std::string report = CompareReport(a, b, c.align);
        EXPECT_NE(report.find(std::string("  a: ") + c.questionA + "\n  b: " + c.questionB),
                  std::string::npos)
            << report;
    }
}

// Jumps are paired by when and where they take off: a second jump that
// the other run lacks is shown whole, as missing there; a tap of the jump
// key while running never rises and is a fall, with no apex.
TEST(RunCompare, JumpsPairByTakeOffAndAMissingOneIsShownWhole) {
    std::vector<uint32_t> two = Hold(1, 41);
    const std::vector<uint32_t> again = Hold(1, 41);
    two.insert(two.end(), again.begin(), again.end());
    const std::string report =
        CompareReport(Record("two", two), Record("one", Hold(1, 82)), ALIGN_FRAME);
    EXPECT_NE(report.find("2: take-off     42            -             missing in one\n"
                          "2: apex frame   49            -             -\n"
                          "2: apex height  24            -             -\n"),
              std::string::npos)
        << report;
    std::vector<uint32_t> tap(40, FRAME_KEY_RIGHT);
    tap.push_back(FRAME_KEY_RIGHT | FRAME_KEY_X);
    tap.insert(tap.end(), 30, FRAME_KEY_RIGHT);
    const std::string fall = CompareReport(Record("tap", tap), Record("tap2", tap), ALIGN_FRAME);
    EXPECT_NE(fall.find("fall frame      41            41            0\nlanding frame"),
              std::string::npos)
        << fall;
    EXPECT_EQ(fall.find("apex"), std::string::npos) << fall;
}

}  // namespace

namespace {

std::vector<uint32_t> Frames(const std::string& text) {
    std::istringstream in(text);
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(in, script, error)) << error;
    std::vector<uint32_t> frames;
    for (const ScriptRun& r : script.runs) {
        frames.insert(frames.end(), size_t(r.count), r.keys);
    }
    return frames;
}

// What followed the first difference, read from the records and the probes:
// the first tile one run met alone and the first change of state one run
// made alone, each with its frame and its run.
TEST(RunCompare, WhatFollowedTheFirstDifference) {
    Tuning fast = DEFAULT_TUNING;
    fast.run.fastStep = 5;
    const std::vector<uint32_t> runJump = Frames("40 RIGHT\n30 X RIGHT\n20 RIGHT\n");
    struct Case {
        const char* name;
        std::vector<uint32_t> a, b;
        const Tuning* tuningB;
        bool bStored;  // b as a stored trace: its probes unknown
        int64_t tileFrame;
        bool tileByA;
        const char* tile;
        int64_t changeFrame;
        bool changeByA;
        const char* change;
        const char* other;
    };
    const Case cases[] = {
        // The shorter hold turns to fall a frame sooner and lands sooner.
        {"hold 12 against 13", Hold(12, 45), Hold(13, 45), &DEFAULT_TUNING, false, 37, true,
         "the hit box met block 0,12", 19, true, "JUMP RISE to JUMP FALL", "JUMP RISE"},
        // The faster run jumps from further on, under block 7,8: its head
        // meets the block and the rise ends there.
        {"a faster run bumps its head", runJump, runJump, &fast, false, 47, false,
         "the hit box met block 7,8", 47, false, "JUMP RISE to JUMP FALL", "JUMP RISE"},
        {"a stored trace has no probes", Hold(12, 45), Hold(13, 45), &DEFAULT_TUNING, true, -1,
         false, "", 19, true, "JUMP RISE to JUMP FALL", "JUMP RISE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRun a = Record("a", c.a);
        RecordedRun b = Record("b", c.b, *c.tuningB);
        if (c.bStored) {
            b.answersKnown = false;
            for (RunFrame& f : b.frames) {
                f.answers.clear();
            }
        }
        const Divergence d = FindDivergence(a, b, 0, 0);
        ASSERT_TRUE(d.found);
        const FollowOns f = FindFollowOns(a, b, d);
        EXPECT_EQ(f.tilesKnown, !c.bStored);
        EXPECT_EQ(f.tile.found, c.tileFrame >= 0);
        if (c.tileFrame >= 0) {
            EXPECT_EQ(f.tile.frameA, c.tileFrame);
            EXPECT_EQ(f.tile.byA, c.tileByA);
            EXPECT_EQ(f.tile.what, c.tile);
        }
        ASSERT_TRUE(f.change.found);
        EXPECT_EQ(f.change.frameA, c.changeFrame);
        EXPECT_EQ(f.change.byA, c.changeByA);
        EXPECT_EQ(f.change.what, c.change);
        EXPECT_EQ(f.change.other, c.other);
    }
    // The same run twice: nothing parts, nothing follows.
    const RecordedRun same = Record("same", runJump);
    const FollowOns none = FindFollowOns(same, same, FindDivergence(same, same, 0, 0));
    EXPECT_FALSE(none.tile.found);
    EXPECT_FALSE(none.change.found);
}

// A walk off a ledge is a fall, with no apex: onto block 10,10 by the
// route search's route, then right off its edge, now or 5 frames later.
TEST(RunCompare, AWalkOffALedgeIsAFall) {
    const std::string onBlock = "1 X\n73 RIGHT\n7 X RIGHT\n1 X\n1 -\n17 RIGHT\n1 -\n";
    const RecordedRun now = Record("now", Frames(onBlock + "40 RIGHT\n"));
    const RecordedRun later = Record("later", Frames(onBlock + "5 -\n40 RIGHT\n"));
    const std::vector<RunMoments> jumps = JumpMoments(now);
    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_EQ(now.frames[101].record.state, STATE_STOP);
    EXPECT_TRUE(jumps[1].rose);
    EXPECT_FALSE(jumps[2].rose);
    EXPECT_EQ(jumps[2].apex, -1);
    const std::string report = CompareReport(now, later, ALIGN_FRAME);
    EXPECT_NE(report.find("3: fall         126           131           +5\n"
                          "3: landing      141           146           +5\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("-1"), std::string::npos) << report;
}

}  // namespace
