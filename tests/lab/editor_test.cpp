// The input editor: every edit is a fresh run of the edited keys (the
// trace tool agrees, row for row), undo and redo give back exactly the take
// before and after, no edit loses a take (the recovery file holds every
// version), and the grid answers the keys and the pointer where it is drawn
// in every layout.
#include "programs/lab/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/keys/key_script.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/recovery.h"
#include "programs/lab/takes.h"
#include "tests/lab/lab_fixture.h"

namespace {

// Over the wall and up the ladder: 235 frames.
constexpr const char* ROUTE = "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n";

std::vector<uint32_t> KeysOf(const std::string& text) {
    std::vector<uint32_t> keys;
    for (const ScriptRun& run : ScriptOf(text).runs) {
        keys.insert(keys.end(), size_t(run.count), run.keys);
    }
    return keys;
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("lab-editor-" + std::to_string(getpid()) + "-" + name))
        .string();
}

LabEdit Edit(int32_t kind, const char* lane, int64_t first, int64_t last, int64_t count = 0) {
    LabEdit e;
    e.kind = kind;
    e.lane = lane == nullptr ? 0 : LabEditLaneNamed(lane);
    e.first = first;
    e.last = last;
    e.count = count;
    return e;
}

struct EditCase {
    const char* name;
    LabEdit edit;
    const char* keys;  // the take after it, as a script
};

const EditCase EDITS[] = {
    {"Toggle", Edit(EDIT_TOGGLE, "x", 95, 95),
     "90 RIGHT\n1 -\n3 X RIGHT\n1 RIGHT\n26 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"},
    {"PaintARun", Edit(EDIT_SET, "right", 91, 91), "91 RIGHT\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"},
    {"PaintPastTheEnd", Edit(EDIT_SET, "left", 240, 244),
     "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n4 -\n5 LEFT\n"},
    {"Clear", Edit(EDIT_CLEAR, "x", 100, 121), "90 RIGHT\n1 -\n8 X RIGHT\n46 RIGHT\n60 -\n30 UP\n"},
    {"SelectionSet", Edit(EDIT_SET, "x", 20, 29),
     "19 RIGHT\n10 X RIGHT\n61 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"},
    {"SelectionClear", Edit(EDIT_CLEAR, "up", 200, 235),
     "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n90 -\n"},
    {"Insert", Edit(EDIT_INSERT, nullptr, 5, 5, 3),
     "4 RIGHT\n3 -\n86 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"},
    {"Delete", Edit(EDIT_DELETE, nullptr, 1, 1, 10),
     "80 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"},
};

class EditTest : public LabTest, public testing::WithParamInterface<EditCase> {};

// Each edit: the new take is a fresh run of the keys it should have, the
// trace tool replays its saved script to the same records, the take edited
// is kept whole, and the shown frame stays.
TEST_P(EditTest, IsAFreshRunOfTheEditedKeysAndKeepsTheTakeBefore) {
    StartLab(lab, ScriptOf(ROUTE));
    SeekFrame(lab, 100);
    ASSERT_TRUE(ApplyLabEdit(lab, GetParam().edit)) << lab.message;
    EXPECT_EQ(lab.timeline.keys, KeysOf(GetParam().keys));
    EXPECT_EQ(lab.timeline.frame, 100);
    ExpectKeptFramesAreAFreshRun();
    const std::string path = TempPath(std::string(GetParam().name) + ".keys");
    ExpectTraceRowsAreTheRecords(lab, path);
    std::filesystem::remove(path);
    ASSERT_EQ(lab.takes.list.size(), 2u);
    EXPECT_EQ(TakeKeys(lab, 0), KeysOf(ROUTE));
    const LabTake& made = ShownTake(lab);
    EXPECT_EQ(made.parent, lab.takes.list[0].number);
    // It shares the frames before the first one edited, and no more.
    const std::vector<uint32_t> old = KeysOf(ROUTE);
    const std::vector<uint32_t>& keys = lab.timeline.keys;
    EXPECT_EQ(made.fork,
              std::mismatch(old.begin(), old.end(), keys.begin(), keys.end()).first - old.begin());
}

INSTANTIATE_TEST_SUITE_P(Edits, EditTest, testing::ValuesIn(EDITS),
                         [](const auto& info) { return std::string(info.param.name); });

// Paste: the frames copied, inserted before the frame given.
TEST_F(LabTest, PasteInsertsTheCopiedFramesAndIsAFreshRun) {
    StartLab(lab, ScriptOf(ROUTE));
    lab.drawings.editor = true;
    lab.paused = true;
    SeekFrame(lab, 92);
    Press(CONTROL_LEFT_BRACKET);
    SeekFrame(lab, 96);
    Press(CONTROL_RIGHT_BRACKET);
    Press(CONTROL_B);  // copies frames 92-96: X RIGHT
    EXPECT_EQ(lab.editor.copied, std::vector<uint32_t>(5, FRAME_KEY_X | FRAME_KEY_RIGHT));
    lab.editor.selectFirst = lab.editor.selectLast = 0;
    SeekFrame(lab, 10);
    Press(CONTROL_V);
    EXPECT_EQ(lab.timeline.keys,
              KeysOf("9 RIGHT\n5 X RIGHT\n81 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"));
    ExpectKeptFramesAreAFreshRun();
}

// Where the new run meets the old (the same record, the same keys ahead),
// the rest is taken from the old run, and it is still a fresh run.
TEST_F(LabTest, AnEditWhoseRunMeetsTheOldOnePlaysOnlyUpToThere) {
    StartLab(lab, ScriptOf(ROUTE));
    // A frame standing still before the jump: the same run a frame later.
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_INSERT, nullptr, 92, 92, 1))) << lab.message;
    const LabEditResult& r = lab.editor.last;
    EXPECT_EQ(r.firstEdited, 92);
    EXPECT_EQ(r.differs, 92);
    EXPECT_EQ(r.meets, 92) << lab.message;
    EXPECT_EQ(r.played, 1);
    ExpectKeptFramesAreAFreshRun();
    // A short hop in place of the long jump: the path never joins the old one.
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_CLEAR, "x", 95, 122))) << lab.message;
    EXPECT_EQ(r.differs, 95);
    EXPECT_EQ(r.meets, -1) << lab.message;
    EXPECT_EQ(r.played, LastFrame(lab.timeline) - 94);
    ExpectKeptFramesAreAFreshRun();
}

TEST_F(LabTest, EditsOutOfRangeAreRefusedAndChangeNothing) {
    StartLab(lab, ScriptOf(ROUTE));
    const LabEdit refused[] = {
        Edit(EDIT_SET, "x", 0, 3),
        Edit(EDIT_SET, "x", 5, 4),
        Edit(EDIT_TOGGLE, "x", 0, 0),
        Edit(EDIT_INSERT, nullptr, 237, 237, 1),
        Edit(EDIT_INSERT, nullptr, 1, 1, 0),
        Edit(EDIT_DELETE, nullptr, 230, 230, 7),
        Edit(EDIT_DELETE, nullptr, 1, 1, 235),
        Edit(EDIT_CLEAR, "down", 1, 235),
        Edit(EDIT_SET, "x", 1, LAB_MAX_FRAMES + 1),
    };
    for (const LabEdit& e : refused) {
        EXPECT_FALSE(ApplyLabEdit(lab, e)) << e.kind << " " << e.first;
        EXPECT_EQ(lab.takes.list.size(), 1u);
        EXPECT_EQ(lab.timeline.keys, KeysOf(ROUTE));
    }
}

// 200 random edits: after each, undo gives back the keys and records from
// before it, redo those after; then every version is in the recovery file.
TEST_F(LabTest, UndoAndRedoOverTwoHundredRandomEditsGiveBackEachTakeExactly) {
    StartLab(lab, ScriptOf(ROUTE));
    std::mt19937 random(26);
    int32_t applied = 0;
    std::vector<std::vector<uint32_t>> versions = {lab.timeline.keys};
    for (int32_t i = 0; i < 200; ++i) {
        const int64_t length = LastFrame(lab.timeline);
        const int64_t a = 1 + int64_t(random() % uint32_t(length));
        const int64_t b = std::min<int64_t>(length, a + int64_t(random() % 20));
        static const char* const LANES[] = {"left", "right", "up", "down", "x"};
        const char* lane = LANES[random() % 5];
        const LabEdit edits[] = {
            Edit(EDIT_SET, lane, a, b),
            Edit(EDIT_CLEAR, lane, a, b),
            Edit(EDIT_TOGGLE, lane, a, a),
            Edit(EDIT_INSERT, nullptr, a, a, 1 + b - a),
            Edit(EDIT_DELETE, nullptr, a, a, 1 + b - a),
        };
        SeekFrame(lab, int64_t(random() % uint32_t(length + 1)));
        const std::vector<uint32_t> keysBefore = lab.timeline.keys;
        const std::vector<Player> recordsBefore = lab.timeline.records;
        const int64_t frameBefore = lab.timeline.frame;
        if (!ApplyLabEdit(lab, edits[random() % 5])) {
            continue;
        }
        ++applied;
        const std::vector<uint32_t> keysAfter = lab.timeline.keys;
        const std::vector<Player> recordsAfter = lab.timeline.records;
        versions.push_back(keysAfter);
        ASSERT_TRUE(UndoLabEdit(lab));
        ASSERT_EQ(lab.timeline.keys, keysBefore) << "edit " << i;
        ASSERT_EQ(lab.timeline.records, recordsBefore) << "edit " << i;
        ASSERT_EQ(lab.timeline.frame, frameBefore);
        ASSERT_TRUE(RedoLabEdit(lab));
        ASSERT_EQ(lab.timeline.keys, keysAfter) << "edit " << i;
        ASSERT_EQ(lab.timeline.records, recordsAfter) << "edit " << i;
    }
    EXPECT_GT(applied, 150);
    EXPECT_EQ(int32_t(lab.takes.list.size()), applied + 1);
    EXPECT_FALSE(RedoLabEdit(lab));

    // What a lab killed now leaves: every version, the first in its script
    // (it was read from one) and every edit's in the recovery file.
    lab.takes.list[0].savedFrames = -1;  // as if played, not read
    const std::string path = TempPath("versions.keys");
    lab.recoveryPath = path;
    ASSERT_TRUE(WriteRecovery(lab)) << lab.message;
    RecoveredTakes recovered;
    std::string error;
    ASSERT_TRUE(ReadRecoveryFile(path, recovered, error)) << error;
    std::filesystem::remove(path);
    ASSERT_EQ(recovered.takes.size(), versions.size());
    for (size_t v = 0; v < versions.size(); ++v) {
        EXPECT_EQ(recovered.takes[v].keys, versions[v]) << "version " << v;
    }

    // Undone all the way: the script as it was.
    while (UndoLabEdit(lab)) {
    }
    EXPECT_EQ(lab.timeline.keys, KeysOf(ROUTE));
}

// A save over the file that held another version (F9 after an undo) leaves
// that one in no file: the next autosave writes it to the recovery file.
TEST_F(LabTest, AVersionWhoseSaveIsOverwrittenGoesToTheRecoveryFile) {
    StartLab(lab, ScriptOf(ROUTE));
    const std::string saved = TempPath("overwritten.keys");
    const std::string recovery = TempPath("overwritten-recovery.keys");
    lab.savePath = saved;
    lab.recoveryPath = recovery;
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_TOGGLE, "x", 10, 10)));
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_TOGGLE, "x", 20, 20)));
    const int32_t second = ShownTake(lab).number;
    ASSERT_TRUE(SaveLabScript(lab));
    Ticks(LAB_AUTOSAVE_TICKS);  // the first edit's take alone in the recovery file
    ASSERT_TRUE(UndoLabEdit(lab));
    ASSERT_TRUE(SaveLabScript(lab));  // the first edit's take, over the second's
    Ticks(LAB_AUTOSAVE_TICKS);
    RecoveredTakes recovered;
    std::string error;
    ASSERT_TRUE(ReadRecoveryFile(recovery, recovered, error)) << error;
    std::filesystem::remove(saved);
    std::filesystem::remove(recovery);
    ASSERT_EQ(recovered.takes.size(), 1u);
    EXPECT_EQ(recovered.takes[0].number, second);
}

TEST_F(LabTest, MarkersAndNamesComeBackFromTheSavedScriptAndTheRecoveryFile) {
    StartLab(lab, ScriptOf(ROUTE));
    SetLabMarker(lab, 92, "take off");
    SetLabMarker(lab, 200, "ladder");
    SetLabMarker(lab, 200, "on the ladder");  // replaces
    ShownTake(lab).name = "over the wall";
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_TOGGLE, "x", 95, 95)));
    const LabTake edited = ShownTake(lab);
    EXPECT_EQ(edited.name, "over the wall");
    ASSERT_EQ(edited.markers.size(), 2u);
    EXPECT_EQ(edited.markers[1].note, "on the ladder");

    const std::string script = TempPath("notes.keys");
    lab.savePath = script;
    ASSERT_TRUE(SaveLabScript(lab));
    EXPECT_EQ(TraceRows(script).size(), 237u);  // the trace tool reads past them
    RecoveredTakes fromScript;
    std::string error;
    ASSERT_TRUE(ReadRecoveryFile(script, fromScript, error)) << error;
    ASSERT_EQ(fromScript.takes.size(), 1u);
    EXPECT_EQ(fromScript.takes[0].name, "over the wall");
    ASSERT_EQ(fromScript.takes[0].markers.size(), 2u);
    EXPECT_EQ(fromScript.takes[0].markers[0].frame, 92);
    EXPECT_EQ(fromScript.takes[0].markers[0].note, "take off");
    std::filesystem::remove(script);

    ShownTake(lab).savedFrames = -1;
    lab.takes.list[0].savedFrames = -1;
    const std::string recovery = TempPath("notes-recovery.keys");
    lab.recoveryPath = recovery;
    ASSERT_TRUE(WriteRecovery(lab));
    RecoveredTakes recovered;
    ASSERT_TRUE(ReadRecoveryFile(recovery, recovered, error)) << error;
    std::filesystem::remove(recovery);
    ASSERT_EQ(recovered.takes.size(), 2u);
    for (const LabTake& take : recovered.takes) {
        EXPECT_EQ(take.name, "over the wall");
        ASSERT_EQ(take.markers.size(), 2u);
        EXPECT_EQ(take.markers[1].frame, 200);
        EXPECT_EQ(take.markers[1].note, "on the ladder");
    }
}

// The grid keeps its place on the stage area in every layout, so the same
// canvas pixel is the same cell; a click toggles, a drag paints from what
// the first cell held, a drag on the frame numbers selects.
TEST_F(LabTest, ThePointerOnTheGridTogglesPaintsAndSelectsInEveryLayout) {
    const std::pair<int32_t, int32_t> screens[] = {
        {1696, 960}, {1536, 960}, {1296, 960}, {512, 960}};
    for (const auto& [w, h] : screens) {
        StartLab(lab, ScriptOf(ROUTE));
        FitLabToOutput(lab, w, h);
        lab.drawings.editor = true;
        lab.paused = true;
        SeekFrame(lab, 30);
        lab.editor = LabEditor{};
        ComposeLab(lab);  // places the grid
        const PixelRect area = LabGridArea(lab);
        const int32_t laneTop = area.y + 4 + LAB_GRID_NUMBERS + LAB_GRID_MARKS;
        const auto cellX = [&](int64_t frame) {
            return LAB_GRID_LABELS + int32_t(frame - lab.editor.firstFrame) * LAB_GRID_CELL + 3;
        };
        const int32_t xLane = laneTop + 4 * LAB_GRID_LANE + 5;
        const int32_t rightLane = laneTop + 1 * LAB_GRID_LANE + 5;
        // A click: X held at frame 30.
        LabPointer(lab, cellX(30), xLane, POINTER_PRESS);
        LabPointer(lab, cellX(30), xLane, POINTER_RELEASE);
        EXPECT_EQ(lab.timeline.keys[29], uint32_t(FRAME_KEY_RIGHT | FRAME_KEY_X)) << w;
        // A drag from a held cell lets go of RIGHT over frames 25 to 34: one take.
        const size_t takes = lab.takes.list.size();
        LabPointer(lab, cellX(25), rightLane, POINTER_PRESS);
        for (int64_t f = 26; f <= 34; ++f) {
            LabPointer(lab, cellX(f), rightLane + 30, POINTER_DRAG);  // off the lane: still it
        }
        LabPointer(lab, cellX(34), rightLane, POINTER_RELEASE);
        EXPECT_EQ(lab.takes.list.size(), takes + 1) << w;
        EXPECT_EQ(lab.timeline.keys[23], uint32_t(FRAME_KEY_RIGHT)) << w;
        for (size_t f = 25; f <= 34; ++f) {
            EXPECT_EQ(lab.timeline.keys[f - 1] & FRAME_KEY_RIGHT, 0u) << w << " frame " << f;
        }
        EXPECT_EQ(lab.timeline.keys[34], uint32_t(FRAME_KEY_RIGHT)) << w;
        ExpectKeptFramesAreAFreshRun();
        // Undo: the drag's take goes, the click's is shown.
        ASSERT_TRUE(UndoLabEdit(lab));
        EXPECT_EQ(lab.timeline.keys[29], uint32_t(FRAME_KEY_RIGHT | FRAME_KEY_X)) << w;
        EXPECT_EQ(lab.timeline.keys[27], uint32_t(FRAME_KEY_RIGHT)) << w;
        // The frame numbers: a drag selects 40 to 44 and shows 40.
        LabPointer(lab, cellX(40), area.y + 6, POINTER_PRESS);
        LabPointer(lab, cellX(44), area.y + 6, POINTER_DRAG);
        LabPointer(lab, cellX(44), area.y + 6, POINTER_RELEASE);
        int64_t first = 0, last = 0;
        ASSERT_TRUE(LabSelection(lab, first, last));
        EXPECT_EQ(first, 40) << w;
        EXPECT_EQ(last, 44) << w;
        EXPECT_EQ(lab.timeline.frame, 40) << w;
    }
}

// The keys: the cursor lane by the arrows (while paused), Return toggles,
// [ ] select, S and C set and clear the lane over it, Delete and Insert,
// Z and Y undo and redo, N types a marker's note.
TEST_F(LabTest, TheEditorsKeysEditTheSelection) {
    StartLab(lab, ScriptOf(ROUTE));
    lab.paused = true;
    Press(CONTROL_RETURN);  // the grid is off: not the editor's
    EXPECT_EQ(lab.takes.list.size(), 1u);
    Press(LabDrawingControlNamed("e"));
    ASSERT_TRUE(lab.drawings.editor);
    SeekFrame(lab, 10);
    Press(CONTROL_ARROW_UP);  // from left up to x
    EXPECT_EQ(lab.editor.lane, 4);
    Press(CONTROL_RETURN);
    EXPECT_EQ(lab.timeline.keys[9], uint32_t(FRAME_KEY_RIGHT | FRAME_KEY_X));
    Press(CONTROL_ARROW_RIGHT);
    EXPECT_EQ(lab.timeline.frame, 11);
    Press(CONTROL_LEFT_BRACKET);
    SeekFrame(lab, 15);
    Press(CONTROL_RIGHT_BRACKET);
    Press(CONTROL_S);
    EXPECT_EQ(lab.timeline.keys, KeysOf("9 RIGHT\n6 X RIGHT\n75 RIGHT\n1 -\n30 X RIGHT\n"
                                        "24 RIGHT\n60 -\n30 UP\n"));
    Press(CONTROL_ARROW_DOWN);  // x to left
    Press(CONTROL_ARROW_DOWN);  // right
    Press(CONTROL_C);
    EXPECT_EQ(lab.timeline.keys, KeysOf("9 RIGHT\n1 X RIGHT\n5 X\n75 RIGHT\n1 -\n30 X RIGHT\n"
                                        "24 RIGHT\n60 -\n30 UP\n"));
    Press(CONTROL_DELETE);
    EXPECT_EQ(LastFrame(lab.timeline), 230);
    EXPECT_EQ(lab.editor.selectFirst, 0);
    Press(CONTROL_INSERT);  // the shown frame alone: frame 15
    EXPECT_EQ(lab.timeline.keys[14], 0u);
    EXPECT_EQ(LastFrame(lab.timeline), 231);
    ExpectKeptFramesAreAFreshRun();
    for (int32_t i = 0; i < 5; ++i) {
        Press(CONTROL_Z);
    }
    EXPECT_EQ(lab.timeline.keys, KeysOf(ROUTE));
    Press(CONTROL_Y);
    EXPECT_EQ(lab.timeline.keys[9], uint32_t(FRAME_KEY_RIGHT | FRAME_KEY_X));
    EXPECT_EQ(lab.takes.list.size(), 6u);

    Press(CONTROL_N);
    for (int32_t code : {int32_t('H'), int32_t('O'), KEY_SPACE, int32_t('2'), KEY_BACKSPACE,
                         int32_t('1'), KEY_RETURN}) {
        LabKey(lab, code, true);
        LabKey(lab, code, false);
    }
    ASSERT_EQ(ShownTake(lab).markers.size(), 1u);
    EXPECT_EQ(ShownTake(lab).markers[0].note, "ho 1");
    EXPECT_EQ(ShownTake(lab).markers[0].frame, lab.timeline.frame);
}

// The script the lab started with, changed on disk: a new take of it, the
// old one kept and no longer counted saved (the file holds the new one).
TEST_F(LabTest, TheScriptChangedOnDiskIsReadAgainAsANewTake) {
    const std::string path = TempPath("followed.keys");
    std::ofstream(path) << ROUTE;
    StartLab(lab, ScriptOf(ROUTE));
    MarkShownTakeSaved(lab, path);
    lab.scriptPath = path;
    SeekFrame(lab, 50);
    EXPECT_FALSE(CheckLabScript(lab));  // the first look only reads it
    EXPECT_FALSE(CheckLabScript(lab));
    std::ofstream(path) << "# name: shorter\n40 RIGHT\n20 X\n";
    ASSERT_TRUE(CheckLabScript(lab));
    EXPECT_EQ(lab.timeline.keys, KeysOf("40 RIGHT\n20 X\n"));
    EXPECT_EQ(lab.timeline.frame, 50);
    EXPECT_EQ(ShownTake(lab).name, "shorter");
    ExpectKeptFramesAreAFreshRun();
    ASSERT_EQ(lab.takes.list.size(), 2u);
    EXPECT_EQ(TakeKeys(lab, 0), KeysOf(ROUTE));
    EXPECT_TRUE(TakeUnsaved(lab, 0));
    EXPECT_FALSE(TakeUnsaved(lab, 1));
    std::ofstream(path) << "40 RIGHT\nnot a line\n";
    EXPECT_FALSE(CheckLabScript(lab));
    EXPECT_EQ(lab.takes.list.size(), 2u);
    EXPECT_NE(lab.message.find("not read again"), std::string::npos);
    std::filesystem::remove(path);
}

// A route played from the search: the grid shows each key change's window
// (the frames it may come at, the route still reaching its tile), in the
// windows' row under the lanes; an edit's take has none, as they no longer hold.
TEST_F(LabTest, ARouteFromTheSearchShowsEachKeyChangesWindowOnTheGrid) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    Hold(FRAME_KEY_RIGHT);
    ASSERT_TRUE(PauseAt(lab, 20));
    Hold(0);
    Press(CONTROL_P);
    for (int i = 0; i < 3; ++i) {
        Press(CONTROL_ARROW_RIGHT);
    }
    Press(CONTROL_RETURN);
    FinishLabSearch(lab, true);
    lab.paused = true;
    const std::vector<LabKeyWindow> windows = ShownTake(lab).windows;
    ASSERT_FALSE(windows.empty()) << lab.message;
    const std::vector<uint32_t>& keys = lab.timeline.keys;
    for (const LabKeyWindow& w : windows) {
        EXPECT_LE(w.earliest, w.frame);
        EXPECT_GE(w.latest, w.frame);
        ASSERT_GT(w.frame, 20);
        ASSERT_LE(w.frame, LastFrame(lab.timeline));
        EXPECT_NE(keys[size_t(w.frame - 1)], keys[size_t(w.frame - 2)]) << "frame " << w.frame;
    }
    lab.drawings.editor = true;
    SeekFrame(lab, windows[0].frame);
    const Canvas& canvas = ComposeLab(lab);
    const PixelRect area = LabGridArea(lab);
    const int32_t row = area.y + 4 + LAB_GRID_NUMBERS + LAB_GRID_MARKS +
                        LAB_EDIT_LANES * LAB_GRID_LANE + LAB_GRID_WINDOWS / 2;
    const int32_t x =
        LAB_GRID_LABELS + int32_t(windows[0].earliest - lab.editor.firstFrame) * LAB_GRID_CELL + 1;
    EXPECT_EQ(canvas.pixels[size_t(row) * size_t(canvas.width) + size_t(x)], 0xFF40D060u);
    ASSERT_TRUE(ApplyLabEdit(lab, Edit(EDIT_TOGGLE, "up", windows[0].frame, windows[0].frame)));
    EXPECT_TRUE(ShownTake(lab).windows.empty());
}

}  // namespace
