// The lab never loses a take: looking back only moves the shown frame,
// other keys from a past frame start a new take beside the old one, R keeps
// the take it leaves, and the unsaved takes are written to a recovery file
// that brings them back. Each take is always a fresh run of its keys.
#include "programs/lab/takes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/keys/key_script.h"
#include "programs/lab/lab.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes_panel.h"
#include "programs/lab/timeline_bar.h"
#include "tests/lab/lab_fixture.h"

namespace {

// Over the wall and up the ladder: 235 frames that end with 30 UP.
constexpr const char* ROUTE = "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n";

std::vector<uint32_t> KeysOf(const KeyScript& script) {
    std::vector<uint32_t> keys;
    for (const ScriptRun& run : script.runs) {
        keys.insert(keys.end(), size_t(run.count), run.keys);
    }
    return keys;
}

std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("lab-takes-" + std::to_string(getpid()) + "-" + name);
}

KeyScript ReadScript(const std::filesystem::path& path) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ReadKeyScriptFile(path.string(), script, error)) << error;
    return script;
}

struct TakesTest : LabTest {
    // The take at index, shown: its records are a fresh run of its keys.
    void ExpectTakeIsAFreshRun(size_t index) {
        ASSERT_TRUE(ShowTake(lab, lab.takes.list[index].number, -1));
        ExpectKeptFramesAreAFreshRun();
    }
    void Type(const std::string& text) {
        for (char c : text) {
            Press(c == '\n' ? CONTROL_RETURN : CONTROL_0 + (c - '0'));
        }
    }
};

// Loss 1: ',' then '.' with no key held cut "157 of 157" to "141 of 141".
TEST_F(TakesTest, AStepBackThenAStepKeepsTheWholeTake) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(157);
    Press(CONTROL_SPACE);
    Hold(0);
    for (int i = 0; i < 17; ++i) {
        Press(CONTROL_COMMA);
    }
    Press(CONTROL_PERIOD);
    EXPECT_EQ(lab.timeline.frame, 141);
    EXPECT_EQ(LastFrame(lab.timeline), 157);
    EXPECT_EQ(lab.timeline.keys, std::vector<uint32_t>(157, FRAME_KEY_RIGHT));
    ASSERT_EQ(lab.takes.list.size(), 1u);
    ExpectKeptFramesAreAFreshRun();
    const std::filesystem::path path = TempPath("loss1.keys");
    lab.savePath = path.string();
    ASSERT_TRUE(SaveLabScript(lab)) << lab.message;
    EXPECT_EQ(ReadScript(path).frames, 157);
    std::filesystem::remove(path);
}

// Loss 2: a rewind after the replay had ended, then play: the keys held
// replaced the rest of the replay (the ladder climb was gone).
TEST_F(TakesTest, ARewindAfterTheReplayEndedReplaysTheRestAsBeforeTheEnd) {
    const KeyScript route = ScriptOf(ROUTE);
    StartLab(lab, route);
    Hold(FRAME_KEY_LEFT);  // not read: a replay plays the take's keys
    Ticks(300);
    ASSERT_EQ(lab.timeline.frame, route.frames);
    EXPECT_TRUE(lab.paused);
    LabControl(lab, CONTROL_BACKSPACE, true);
    Press(CONTROL_SPACE);
    Ticks(100);
    LabControl(lab, CONTROL_BACKSPACE, false);
    EXPECT_EQ(lab.timeline.frame, route.frames - 100);
    Ticks(200);
    EXPECT_EQ(lab.timeline.frame, route.frames);
    EXPECT_TRUE(lab.paused);  // stopped on the last frame again
    EXPECT_EQ(lab.timeline.keys, KeysOf(route));
    EXPECT_EQ(lab.timeline.keys.back(), uint32_t(FRAME_KEY_UP));
    ASSERT_EQ(lab.takes.list.size(), 1u);
    ExpectKeptFramesAreAFreshRun();
}

// Loss 3: R discarded the take and F9 then wrote a script of 0 frames.
TEST_F(TakesTest, ResetStartsANewTakeAndTheOldOneCanBeShownAndSaved) {
    Hold(FRAME_KEY_L);
    Ticks(50);
    Hold(0);
    Press(CONTROL_R);
    EXPECT_EQ(lab.timeline.frame, 0);
    EXPECT_EQ(LastFrame(lab.timeline), 0);
    ASSERT_EQ(lab.takes.list.size(), 2u);
    EXPECT_EQ(TakeKeys(lab, 0), std::vector<uint32_t>(50, FRAME_KEY_L));

    const std::filesystem::path path = TempPath("loss3.keys");
    lab.savePath = path.string();
    EXPECT_FALSE(SaveLabScript(lab));  // the new take has no frames: nothing is written
    EXPECT_NE(lab.message.find("no frames"), std::string::npos) << lab.message;
    EXPECT_FALSE(std::filesystem::exists(path));

    Press(CONTROL_PAGE_UP);
    EXPECT_EQ(ShownTake(lab).number, 1);
    EXPECT_EQ(lab.timeline.frame, 50);  // where it was left
    ExpectKeptFramesAreAFreshRun();
    ASSERT_TRUE(SaveLabScript(lab)) << lab.message;
    EXPECT_EQ(KeysOf(ReadScript(path)), std::vector<uint32_t>(50, FRAME_KEY_L));
    EXPECT_FALSE(TakeUnsaved(lab, lab.takes.shown));
    std::filesystem::remove(path);
    EXPECT_EQ(lab.takes.list.size(), 1u);  // the empty take went: it held nothing
}

// Loss 4: nothing was kept when the lab ended. Every way out ends the frame
// loop and writes the recovery file (WriteRecovery), as here.
TEST_F(TakesTest, TheUnsavedTakesComeBackFromTheRecoveryFileAndItIsTheShownTakeAsAScript) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(120);
    Press(CONTROL_SPACE);
    Type("");
    Press(CONTROL_G);
    Type("80\n");
    ASSERT_EQ(lab.timeline.frame, 80);
    Press(CONTROL_TAB);
    Hold(FRAME_KEY_X | FRAME_KEY_LEFT);
    Press(CONTROL_SPACE);
    Ticks(70);
    Press(CONTROL_SPACE);
    ASSERT_EQ(lab.takes.list.size(), 2u);
    const std::vector<uint32_t> first = TakeKeys(lab, 0);
    const std::vector<uint32_t> second = lab.timeline.keys;
    const int64_t shownFrame = lab.timeline.frame;
    ASSERT_EQ(shownFrame, 150);

    const std::filesystem::path path = TempPath("recovery.keys");
    lab.recoveryPath = path.string();
    ASSERT_TRUE(WriteRecovery(lab)) << lab.message;

    RecoveredTakes recovered;
    std::string error;
    ASSERT_TRUE(ReadRecoveryFile(path.string(), recovered, error)) << error;
    ASSERT_EQ(recovered.takes.size(), 2u);
    EXPECT_EQ(recovered.takes[0].number, 1);
    EXPECT_EQ(recovered.takes[0].keys, first);
    EXPECT_EQ(recovered.takes[1].number, 2);
    EXPECT_EQ(recovered.takes[1].parent, 1);
    EXPECT_EQ(recovered.takes[1].fork, 80);
    EXPECT_EQ(recovered.takes[1].keys, second);
    EXPECT_EQ(recovered.shown, 2);
    EXPECT_EQ(recovered.frame, shownFrame);
    EXPECT_TRUE(recovered.fromRecoveryFile);

    Lab again;
    again.live = lab.live;
    StartLabFromRecovery(again, recovered);
    EXPECT_EQ(ShownTake(again).number, 2);
    EXPECT_EQ(again.timeline.frame, shownFrame);
    EXPECT_EQ(again.timeline.keys, second);
    EXPECT_TRUE(again.paused);
    ASSERT_EQ(again.takes.list.size(), 2u);
    EXPECT_EQ(TakeKeys(again, 0), first);
    EXPECT_EQ(again.takes.nextNumber, 3);
    const std::vector<Player> fresh = FreshRun(second);
    ASSERT_EQ(again.timeline.records.size(), fresh.size());
    for (size_t f = 0; f < fresh.size(); ++f) {
        ExpectSameRecord(again.timeline.records[f], fresh[f], int64_t(f));
    }

    // As a plain script the file is the shown take: the trace tool replays it.
    EXPECT_EQ(KeysOf(ReadScript(path)), second);
    const std::vector<std::string> rows = TraceRows(path.string());
    ASSERT_EQ(rows.size(), second.size() + 2);
    const std::vector<std::string> cells = Split(rows[size_t(shownFrame) + 1]);
    ASSERT_GE(cells.size(), 14u);
    EXPECT_EQ(std::strtof(cells[12].c_str(), nullptr), lab.timeline.records[150].x);
    std::filesystem::remove(path);
}

// A take whose fork lies outside its own frames (a file edited by hand)
// is mended to the nearest end, with a line that says so, and the lab
// shows it; a take number that cannot be counted on from is refused.
TEST_F(TakesTest, ARecoveredTakeThatForksOutsideItselfIsMendedAndShown) {
    struct Case {
        const char* text;
        int64_t fork;
        const char* note;
    };
    const Case cases[] = {
        {"# take 1: 1 frames, branches from take 1 at frame 2\n1 -\n", 1,
         "r.keys: take 1 branches at frame 2, outside its 1 frames: taken as frame 1"},
        {"# take 1: 1 frames, branches from take 1 at frame -3\n1 -\n", 0,
         "r.keys: take 1 branches at frame -3, outside its 1 frames: taken as frame 0"},
        {"# take 4: 9 frames, branches from take 2 at frame 99999999999\n9 RIGHT\n", 9,
         "r.keys: take 4 branches at frame 99999999999, outside its 9 frames: taken as frame 9"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        RecoveredTakes recovered;
        std::string error;
        ASSERT_TRUE(ReadRecoveryText(in, "r.keys", recovered, error)) << error;
        ASSERT_EQ(recovered.takes.size(), 1u);
        EXPECT_EQ(recovered.takes[0].fork, c.fork) << c.text;
        EXPECT_EQ(recovered.notes, std::vector<std::string>{c.note});
        StartLabFromRecovery(lab, recovered);
        Ticks(2);  // the first frames draw the fork on the timeline bar
        EXPECT_EQ(ShownTake(lab).fork, c.fork);
    }
    for (const char* text : {"# take 2147483647: 1 frames\n1 -\n",
                             "# take 1: 1 frames, branches from take 9999999999 at frame 0\n"}) {
        std::istringstream in(text);
        RecoveredTakes recovered;
        std::string error;
        EXPECT_FALSE(ReadRecoveryText(in, "r.keys", recovered, error)) << text;
        EXPECT_NE(error.find("a take number past 1000000"), std::string::npos) << error;
    }
}

TEST_F(TakesTest, TheRecoveryFileIsWrittenOnceTheTakesChangeAtMostEveryFewSeconds) {
    const std::filesystem::path path = TempPath("autosave.keys");
    lab.recoveryPath = path.string();
    Ticks(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    RecoveredTakes recovered;
    std::string error;
    const auto framesInFile = [&] {
        EXPECT_TRUE(ReadRecoveryFile(path.string(), recovered, error)) << error;
        return recovered.takes.empty() ? -1 : int64_t(recovered.takes[0].keys.size());
    };
    EXPECT_EQ(framesInFile(), 1);
    Ticks(int(LAB_AUTOSAVE_TICKS) - 1);
    EXPECT_EQ(framesInFile(), 1);  // not yet written again
    Ticks(1);
    EXPECT_EQ(framesInFile(), LAB_AUTOSAVE_TICKS + 1);
    EXPECT_EQ(recovered.frame, LAB_AUTOSAVE_TICKS + 1);

    Press(CONTROL_SPACE);  // paused: nothing changes, nothing is written
    std::filesystem::remove(path);
    Ticks(3 * int(LAB_AUTOSAVE_TICKS));
    EXPECT_FALSE(std::filesystem::exists(path));

    lab.savePath = TempPath("autosave-saved.keys").string();
    ASSERT_TRUE(SaveLabScript(lab));
    ASSERT_TRUE(WriteRecovery(lab));  // it was written before: now it says none is left
    EXPECT_TRUE(ReadRecoveryFile(path.string(), recovered, error)) << error;
    std::ifstream in(path);
    std::string heading;
    std::getline(in, heading);
    EXPECT_EQ(heading, "# kestrel-lab recovery file: 0 takes not saved");
    std::filesystem::remove(path);
    std::filesystem::remove(lab.savePath);
}

TEST_F(TakesTest, ARecoveryFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    const std::filesystem::path folder = TempPath("no-such-folder");
    lab.recoveryPath = (folder / "recovery.keys").string();
    Ticks(5);
    EXPECT_EQ(lab.message.rfind("cannot write '" + lab.recoveryPath + "': ", 0), 0u) << lab.message;
    EXPECT_FALSE(WriteRecovery(lab));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(LastFrame(lab.timeline), 5);  // the lab plays on
}

TEST_F(TakesTest, ABranchCanBeShownPlayedSavedAndReturnedTo) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(100);
    Press(CONTROL_SPACE);
    Press(CONTROL_G);
    Type("60\n");
    Press(CONTROL_TAB);
    Hold(FRAME_KEY_LEFT);
    Press(CONTROL_SPACE);
    Ticks(40);
    ASSERT_EQ(lab.takes.list.size(), 2u);
    EXPECT_EQ(ShownTake(lab).number, 2);
    EXPECT_EQ(ShownTake(lab).parent, 1);
    EXPECT_EQ(ShownTake(lab).fork, 60);
    EXPECT_EQ(TakeLine(lab, 1), "> 2  100 frames  from 1 at 60  unsaved");
    EXPECT_EQ(TakeLine(lab, 0), "  1  100 frames  from the start  unsaved");

    Press(CONTROL_PAGE_UP);  // the old continuation, where it was left
    EXPECT_EQ(ShownTake(lab).number, 1);
    EXPECT_EQ(lab.timeline.frame, 60);
    Press(CONTROL_END);
    EXPECT_EQ(lab.timeline.frame, 100);
    Press(CONTROL_HOME);
    Ticks(120);  // played: a replay of take 1, whatever is held
    EXPECT_EQ(lab.timeline.frame, 100);
    EXPECT_EQ(lab.timeline.keys, std::vector<uint32_t>(100, FRAME_KEY_RIGHT));
    ExpectKeptFramesAreAFreshRun();
    const std::filesystem::path path = TempPath("branch.keys");
    lab.savePath = path.string();
    ASSERT_TRUE(SaveLabScript(lab));
    EXPECT_EQ(TakeLine(lab, 0), "> 1  100 frames  from the start  in " + path.string());

    Press(CONTROL_PAGE_DOWN);
    EXPECT_EQ(ShownTake(lab).number, 2);
    EXPECT_EQ(lab.timeline.frame, 100);
    ExpectKeptFramesAreAFreshRun();
    ASSERT_TRUE(SaveLabScript(lab));  // over the same file: take 1 is no longer saved
    EXPECT_TRUE(TakeUnsaved(lab, 0));
    std::vector<uint32_t> expected(60, FRAME_KEY_RIGHT);
    expected.insert(expected.end(), 40, FRAME_KEY_LEFT);
    EXPECT_EQ(KeysOf(ReadScript(path)), expected);
    std::filesystem::remove(path);
}

TEST_F(TakesTest, StartTakeFromPlaysKeysFromAFrameAsANewTake) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(100);
    Press(CONTROL_SPACE);
    Hold(0);
    const std::vector<uint32_t> route(30, FRAME_KEY_X | FRAME_KEY_LEFT);
    const int32_t number = StartTakeFrom(lab, 50, route);
    EXPECT_EQ(ShownTake(lab).number, number);
    EXPECT_EQ(ShownTake(lab).fork, 50);
    EXPECT_EQ(lab.timeline.frame, 50);
    EXPECT_EQ(LastFrame(lab.timeline), 80);
    EXPECT_FALSE(lab.paused);
    Ticks(40);  // it plays the route and stops on its last frame
    EXPECT_EQ(lab.timeline.frame, 80);
    EXPECT_TRUE(lab.paused);
    EXPECT_EQ(std::vector<uint32_t>(lab.timeline.keys.begin() + 50, lab.timeline.keys.end()),
              route);
    ExpectKeptFramesAreAFreshRun();
    EXPECT_EQ(TakeKeys(lab, 0), std::vector<uint32_t>(100, FRAME_KEY_RIGHT));
}

TEST_F(TakesTest, TheModeLineSaysWhenPlayGoesPastTheEndOfAReplay) {
    StartLab(lab, ScriptOf("10 RIGHT\n"));
    Press(CONTROL_SPACE);
    Press(CONTROL_PERIOD);
    EXPECT_EQ(TakeModeLine(lab), "replay of take 1");
    for (int i = 0; i < 9; ++i) {
        Press(CONTROL_PERIOD);
    }
    EXPECT_EQ(TakeModeLine(lab), "live keys, take 1");
    Press(CONTROL_PERIOD);
    EXPECT_EQ(lab.timeline.frame, 11);
    EXPECT_EQ(TakeModeLine(lab), "past the end: live keys");
    Press(CONTROL_COMMA);
    Press(CONTROL_TAB);
    EXPECT_EQ(TakeModeLine(lab), "your keys over take 1");

    Press(CONTROL_R);  // a new take played live never went past a replay
    Press(CONTROL_PERIOD);
    Press(CONTROL_PERIOD);
    EXPECT_EQ(TakeModeLine(lab), "live keys, take 2");
}

TEST_F(TakesTest, StepKeysRepeatWhileHeld) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(60);
    Press(CONTROL_SPACE);
    const struct {
        int32_t control;
        int64_t direction;
    } cases[] = {{CONTROL_COMMA, -1}, {CONTROL_PERIOD, 1}};
    for (const auto& c : cases) {
        const int64_t start = lab.timeline.frame;
        LabControl(lab, c.control, true);
        EXPECT_EQ(lab.timeline.frame, start + c.direction);
        Ticks(int(LAB_STEP_REPEAT_DELAY) - 1);
        EXPECT_EQ(lab.timeline.frame, start + c.direction);  // not yet
        Ticks(10);
        EXPECT_EQ(lab.timeline.frame, start + 11 * c.direction);
        LabControl(lab, c.control, false);
        Ticks(10);
        EXPECT_EQ(lab.timeline.frame, start + 11 * c.direction);
    }
    EXPECT_EQ(LastFrame(lab.timeline), 60);
}

TEST_F(TakesTest, FastSpeedsPlayAndRewindTwoFourOrEightFramesATick) {
    const struct {
        int32_t control;
        int64_t framesPerTick;
    } cases[] = {{CONTROL_5, 2}, {CONTROL_6, 4}, {CONTROL_7, 8}};
    for (const auto& c : cases) {
        Press(CONTROL_R);
        Press(c.control);
        Ticks(10);
        EXPECT_EQ(lab.timeline.frame, 10 * c.framesPerTick);
        LabControl(lab, CONTROL_BACKSPACE, true);
        Ticks(5);
        LabControl(lab, CONTROL_BACKSPACE, false);
        EXPECT_EQ(lab.timeline.frame, 5 * c.framesPerTick);
    }
    Press(CONTROL_1);
    EXPECT_EQ(lab.speed, 0);
}

TEST_F(TakesTest, ATypedFrameNumberSeeksAndItsDigitsAreNotSpeeds) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(200);
    Press(CONTROL_SPACE);
    const struct {
        const char* typed;
        int64_t frame;
        bool tooFar;
    } cases[] = {{"120\n", 120, false}, {"0\n", 0, false}, {"9999\n", 200, true}};
    for (const auto& c : cases) {
        lab.message.clear();
        Press(CONTROL_G);
        EXPECT_TRUE(lab.enteringFrame);
        Type(c.typed);
        EXPECT_FALSE(lab.enteringFrame);
        EXPECT_EQ(lab.timeline.frame, c.frame) << c.typed;
        EXPECT_EQ(lab.message.find("has only 200 frames") != std::string::npos, c.tooFar);
    }
    EXPECT_EQ(lab.speed, 0);
    Press(CONTROL_G);
    Type("57");
    Press(CONTROL_BACKSPACE);  // takes back the 7
    Type("\n");
    EXPECT_EQ(lab.timeline.frame, 5);
    Press(CONTROL_G);
    Type("3");
    Press(CONTROL_T);  // another key ends the typing and does its own
    EXPECT_FALSE(lab.enteringFrame);
    EXPECT_TRUE(lab.showTakes);
    EXPECT_EQ(lab.timeline.frame, 5);
    EXPECT_EQ(LastFrame(lab.timeline), 200);
}

TEST_F(TakesTest, APressOrADragOnTheTimelineSeeksAndALaneOrAPanelLineShowsItsTake) {
    // 495 frames: one frame a pixel on the 496-pixel track from x 8.
    Hold(FRAME_KEY_RIGHT);
    Ticks(495);
    Press(CONTROL_SPACE);
    const int32_t y = LAB_STAGE_HEIGHT + 6;
    LabPointer(lab, 8 + 100, y, POINTER_PRESS);
    EXPECT_EQ(lab.timeline.frame, 100);
    LabPointer(lab, 8 + 300, y + 200, POINTER_DRAG);  // off the timeline: still seeking
    EXPECT_EQ(lab.timeline.frame, 300);
    LabPointer(lab, 8 + 300, y, POINTER_RELEASE);
    LabPointer(lab, 8 + 50, y, POINTER_DRAG);  // released: a move does nothing
    EXPECT_EQ(lab.timeline.frame, 300);
    LabPointer(lab, 200, 100, POINTER_PRESS);  // on the stage
    EXPECT_EQ(lab.timeline.frame, 300);
    EXPECT_EQ(TimelineSpotAt(lab, 200, 100).take, 0);

    Press(CONTROL_R);
    Hold(FRAME_KEY_LEFT);
    Press(CONTROL_SPACE);
    Ticks(100);
    Press(CONTROL_SPACE);
    ASSERT_EQ(ShownTake(lab).number, 2);
    // The lanes under the bar, the newest first: take 2 (shown), then take
    // 1; a click on a lane shows its take and the lanes keep their order.
    const int32_t laneOne = LAB_STAGE_HEIGHT + 14, laneTwo = laneOne + 6;
    EXPECT_EQ(TimelineSpotAt(lab, 8 + 40, laneOne + 2).take, 2);
    EXPECT_EQ(TimelineSpotAt(lab, 8 + 40, laneTwo + 2).take, 1);
    LabPointer(lab, 8 + 40, laneTwo + 2, POINTER_PRESS);
    LabPointer(lab, 8 + 40, laneTwo + 2, POINTER_RELEASE);
    EXPECT_EQ(ShownTake(lab).number, 1);
    EXPECT_EQ(TimelineSpotAt(lab, 8 + 40, laneOne + 2).take, 2);
    EXPECT_EQ(TimelineSpotAt(lab, 8 + 40, laneTwo + 2).take, 1);
    EXPECT_EQ(lab.timeline.frame, 40);
    EXPECT_EQ(LastFrame(lab.timeline), 495);
    LabPointer(lab, 8 + 494, y, POINTER_PRESS);
    EXPECT_EQ(lab.timeline.frame, 494);

    // The takes panel: a press on a take's line shows it, where it was left.
    EXPECT_EQ(TakeAtPanelPoint(lab, 100, 40), 0);  // the panel is off
    Press(CONTROL_T);
    const int32_t takeTwoAt = [&] {
        for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
            if (TakeAtPanelPoint(lab, 100, row) == 2) {
                return row;
            }
        }
        return -1;
    }();
    ASSERT_GE(takeTwoAt, 0);
    EXPECT_EQ(TakeAtPanelPoint(lab, 100, takeTwoAt - 12), 1);  // the line above
    EXPECT_EQ(TakeAtPanelPoint(lab, 100, takeTwoAt + 12), 0);  // none below
    LabPointer(lab, 100, takeTwoAt, POINTER_PRESS);
    EXPECT_EQ(ShownTake(lab).number, 2);
    EXPECT_EQ(lab.timeline.frame, 100);
}

TEST(RecoveryFileTest, APlainScriptIsOneTakeAndWrongLinesNameTheFileAndTheTake) {
    const struct {
        const char* text;
        bool read;
        size_t takes;
        const char* error;
    } cases[] = {
        {"10 RIGHT\n5 X\n", true, 1, ""},
        {"# take 1: 2 frames\n#: 2 X\n# take 4: 3 frames, branches from take 1 at frame 1\n1 X\n2 "
         "-\n",
         true, 2, ""},
        {"# take 1: 2 frames\n#: 2 Q\n", false, 0, "take 1, line 1: unknown key 'Q'"},
        {"# take 2: 1 frames\n1 X\n# take 2: 1 frames\n#: 1 X\n", false, 0, "take 2 twice"},
        {"# take 1: 9 frames\n#: 9000000 X\n# take 2: 9 frames\n#: 9000000 X\n"
         "# take 3: 9 frames\n#: 9000000 X\n",
         true, 3, ""},  // each cut to the frames the lab keeps
        {"# take 1: 9 frames\n#: 90000000 X\n# take 2: 9 frames\n#: 90000000 X\n"
         "# take 3: 9 frames\n#: 90000000 X\n# take 4: 9 frames\n#: 90000000 X\n"
         "# take 5: 9 frames\n#: 90000000 X\n# take 6: 9 frames\n#: 90000000 X\n"
         "# take 7: 9 frames\n#: 90000000 X\n# take 8: 9 frames\n#: 90000000 X\n"
         "# take 9: 9 frames\n#: 90000000 X\n# take 10: 9 frames\n#: 90000000 X\n"
         "# take 11: 9 frames\n#: 90000000 X\n# take 12: 9 frames\n#: 90000000 X\n"
         "# take 13: 9 frames\n#: 90000000 X\n# take 14: 9 frames\n#: 90000000 X\n"
         "# take 15: 9 frames\n#: 90000000 X\n# take 16: 9 frames\n#: 90000000 X\n"
         "# take 17: 9 frames\n#: 90000000 X\n",
         false, 0, "frames in its takes"},
    };
    const std::filesystem::path path = TempPath("cases.keys");
    for (const auto& c : cases) {
        std::ofstream(path) << c.text;
        RecoveredTakes recovered;
        std::string error;
        EXPECT_EQ(ReadRecoveryFile(path.string(), recovered, error), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(recovered.takes.size(), c.takes) << c.text;
            EXPECT_FALSE(recovered.fromRecoveryFile) << c.text;  // no heading line
            for (const LabTake& take : recovered.takes) {
                EXPECT_LE(int64_t(take.keys.size()), LAB_MAX_FRAMES);
            }
        } else {
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::filesystem::remove(path);
    RecoveredTakes recovered;
    std::string error;
    EXPECT_FALSE(ReadRecoveryFile(path.string(), recovered, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
