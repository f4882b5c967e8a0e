// The lab on the null backend, driven the way its window drives it: control
// keys, display ticks and held keys. Whatever is done with time, the frames
// kept are those of a fresh run of the kept keys, and the saved script gives
// the trace tool's CSV of that run.
#include "programs/lab/lab.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/player/game.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/legends.h"
#include "programs/lab/recovery.h"
#include "tests/lab/lab_fixture.h"

namespace {

// A message about a take lasts while that take is shown: a branch ends it.
TEST_F(LabTest, TheMessageOfATakeEndsWithTheTake) {
    Press(CONTROL_R);
    const std::string said = "take " + std::to_string(ShownTake(lab).number) + " from the start";
    EXPECT_EQ(lab.message, said);
    Hold(FRAME_KEY_RIGHT);
    Ticks(20);
    EXPECT_EQ(lab.message, said);  // the same take, playing on
    Press(CONTROL_SPACE);
    for (int i = 0; i < 5; ++i) {
        Press(CONTROL_COMMA);
    }
    Hold(FRAME_KEY_LEFT | FRAME_KEY_X);
    Press(CONTROL_SPACE);
    Press(CONTROL_TAB);  // other keys play from here: a new take
    Ticks(3);
    EXPECT_NE(ShownTake(lab).number, std::stoi(said.substr(5)));
    EXPECT_EQ(lab.message, "");
}

TEST_F(LabTest, PlayPauseStepRewindAndPlayAgainKeepAFreshRunOfTheKeysAndTheScriptTracesIt) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(40);  // running right
    Press(CONTROL_SPACE);
    Hold(FRAME_KEY_X);
    for (int i = 0; i < 5; ++i) {
        Press(CONTROL_PERIOD);  // a take-off, frame by frame
    }
    Hold(0);
    for (int i = 0; i < 3; ++i) {
        Press(CONTROL_COMMA);
    }
    Ticks(5);  // paused: nothing moves
    EXPECT_EQ(lab.timeline.frame, 42);
    EXPECT_EQ(LastFrame(lab.timeline), 45);

    LabControl(lab, CONTROL_BACKSPACE, true);
    Press(CONTROL_SPACE);
    Ticks(10);
    LabControl(lab, CONTROL_BACKSPACE, false);
    EXPECT_EQ(lab.timeline.frame, 32);

    Hold(FRAME_KEY_LEFT | FRAME_KEY_X);
    Press(CONTROL_TAB);
    Ticks(30);  // play goes on from frame 32 with the new keys, as a new take
    Hold(0);
    Ticks(90);  // and lands
    EXPECT_EQ(lab.timeline.frame, 152);
    EXPECT_EQ(LastFrame(lab.timeline), 152);
    EXPECT_EQ(lab.timeline.keys[31], uint32_t(FRAME_KEY_RIGHT));
    EXPECT_EQ(lab.timeline.keys[32], uint32_t(FRAME_KEY_LEFT | FRAME_KEY_X));
    EXPECT_EQ(Shown().state, STATE_STOP);
    EXPECT_GT(lab.timeline.landingSounds.back(), 0);
    ExpectKeptFramesAreAFreshRun();
    ASSERT_EQ(lab.takes.list.size(), 2u);  // the take it branched from stays whole
    EXPECT_EQ(TakeLength(lab, 0), 45);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lab-test-" + std::to_string(getpid()) + ".keys"))
                                 .string();
    ExpectTraceRowsAreTheRecords(lab, path);
    std::filesystem::remove(path);
}

TEST_F(LabTest, AFramePlayedAgainWithItsOwnKeysKeepsWhatFollowsOtherKeysStartANewTake) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(20);
    Press(CONTROL_SPACE);
    Press(CONTROL_COMMA);
    Press(CONTROL_COMMA);
    Press(CONTROL_PERIOD);  // RIGHT still held: the frame it was
    EXPECT_EQ(lab.timeline.frame, 19);
    EXPECT_EQ(LastFrame(lab.timeline), 20);
    Hold(FRAME_KEY_X);
    Press(CONTROL_PERIOD);  // a look back replays the take: frame 20 as it was
    EXPECT_EQ(lab.timeline.keys.back(), uint32_t(FRAME_KEY_RIGHT));
    Press(CONTROL_COMMA);
    Press(CONTROL_TAB);
    Press(CONTROL_PERIOD);  // the keys held: a new take whose frame 20 has them
    EXPECT_EQ(lab.timeline.frame, 20);
    EXPECT_EQ(LastFrame(lab.timeline), 20);
    EXPECT_EQ(lab.timeline.keys.back(), uint32_t(FRAME_KEY_X));
    ExpectKeptFramesAreAFreshRun();
    ASSERT_EQ(lab.takes.list.size(), 2u);
    EXPECT_EQ(TakeKeys(lab, 0), std::vector<uint32_t>(20, FRAME_KEY_RIGHT));
}

// Each control has one key and no two keys share one; the digits are their
// controls in order; the game's letters and Escape (which ends the lab) are
// none.
TEST(LabControlOfKeyTest, EveryControlHasOneKeyAndTheGamesKeysAreNone) {
    std::vector<int32_t> keysOf(size_t(CONTROL_DRAWING + LAB_DRAWING_COUNT), 0);
    for (int32_t code = 0; code < 0x100; ++code) {  // the codes are bytes (platform.h)
        const int32_t control = LabControlOfKey(code);
        ASSERT_GE(control, CONTROL_NONE) << "key code " << code;
        ASSERT_LT(control, CONTROL_DRAWING + LAB_DRAWING_COUNT) << "key code " << code;
        ++keysOf[size_t(control)];
    }
    for (int32_t control = CONTROL_NONE + 1; control < int32_t(keysOf.size()); ++control) {
        EXPECT_EQ(keysOf[size_t(control)], 1) << "control " << control;
    }
    for (int32_t d = 0; d <= 9; ++d) {
        EXPECT_EQ(LabControlOfKey('0' + d), CONTROL_0 + d) << d;
    }
    for (const int32_t code : {KEY_X, KEY_H, KEY_L, KEY_K, KEY_J, KEY_ESCAPE, 0}) {
        EXPECT_EQ(LabControlOfKey(code), CONTROL_NONE) << "key code " << code;
    }
}

// The drawings' rows: every flag of LabDrawings is one row's; each row's
// key reaches its control and switches its flag and no other, on and off
// again; the help (F1) gives each row's line, in the table's order, among
// the other controls' lines, and fits its box.
TEST_F(LabTest, EachDrawingsKeySwitchesItsFlagAndItsHelpLineIsTheTables) {
    EXPECT_EQ(sizeof(LabDrawings), size_t(LAB_DRAWING_COUNT) * sizeof(bool));
    lab.route.maxFrames = 30;  // F6's search, short
    const std::vector<std::string> help = LabHelpLines();
    size_t lastLine = 0;
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        const LabDrawingRow& row = LAB_DRAWINGS[i];
        const int32_t control = LabControlOfKey(row.keyCode);
        ASSERT_EQ(control, CONTROL_DRAWING + i) << row.key;
        EXPECT_EQ(LabDrawingControlNamed(row.key), control) << row.key;
        for (const bool second : {false, true}) {
            Press(control);
            for (int32_t j = 0; j < LAB_DRAWING_COUNT; ++j) {
                EXPECT_EQ(lab.drawings.*LAB_DRAWINGS[j].on, i == j && !second)
                    << row.key << " pressed " << (second ? "twice" : "once") << ", "
                    << LAB_DRAWINGS[j].key << "'s flag";
            }
        }
        const std::string line = LabDrawingHelpLine(row);
        EXPECT_EQ(line.rfind(std::string(row.key) + " ", 0), 0u) << line;
        EXPECT_EQ(line.substr(8), row.help) << line;
        const auto at = std::find(help.begin(), help.end(), line);
        ASSERT_NE(at, help.end()) << line;
        EXPECT_EQ(std::count(help.begin(), help.end(), line), 1) << line;
        EXPECT_TRUE(i == 0 || size_t(at - help.begin()) == lastLine + 1) << line;
        lastLine = size_t(at - help.begin());
    }
    EXPECT_GT(help.size(), size_t(LAB_DRAWING_COUNT));
    for (const std::string& line : help) {
        EXPECT_LE(line.size(), 34u) << line;  // the box is 36 columns, 8 pixels each side
    }
    EXPECT_LE(int32_t(help.size()) * LAB_LINE + 16, LAB_STAGE_HEIGHT);
}

TEST_F(LabTest, SpeedsPlayOneFrameEveryOneTwoFourOrEightTicks) {
    const struct {
        int32_t control;
        int64_t ticksPerFrame;
    } cases[] = {{CONTROL_1, 1}, {CONTROL_2, 2}, {CONTROL_3, 4}, {CONTROL_4, 8}};
    for (const auto& c : cases) {
        Press(CONTROL_R);
        Press(c.control);
        Ticks(int(8 * c.ticksPerFrame));
        EXPECT_EQ(lab.timeline.frame, 8) << "ticks per frame " << c.ticksPerFrame;
    }
}

TEST_F(LabTest, PlayPausesAtTheMostFramesTheLabKeeps) {
    lab.maxFrames = 50;
    Hold(FRAME_KEY_RIGHT);
    Ticks(60);
    EXPECT_EQ(lab.timeline.frame, 50);
    EXPECT_EQ(LastFrame(lab.timeline), 50);
    EXPECT_TRUE(lab.paused);
    EXPECT_NE(lab.message.find("at most 50 frames"), std::string::npos) << lab.message;
    Press(CONTROL_COMMA);
    EXPECT_EQ(lab.timeline.frame, 49);
    Press(CONTROL_PERIOD);  // within the frames kept, steps still go
    EXPECT_EQ(lab.timeline.frame, 50);
    StartLab(lab, ScriptOf("80 RIGHT\n"));
    EXPECT_FALSE(PauseAt(lab, 70));
    EXPECT_EQ(lab.timeline.frame, 50);
}

TEST_F(LabTest, AFailedSaveSaysWhyAndLeavesNothingBehind) {
    Ticks(10);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lab-test-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "taken.keys");  // a folder where the file goes
    const struct {
        std::filesystem::path path;
    } cases[] = {{folder / "no such folder" / "run.keys"}, {folder / "taken.keys"}};
    for (const auto& c : cases) {
        lab.savePath = c.path.string();
        EXPECT_FALSE(SaveLabScript(lab)) << c.path;
        EXPECT_EQ(lab.message.rfind("cannot write '" + c.path.string() + "': ", 0), 0u)
            << lab.message;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.keys"));
    EXPECT_FALSE(std::filesystem::exists(folder / "taken.keys.partial"));
    std::filesystem::remove_all(folder);
}

TEST_F(LabTest, ASaveSaysWhereAsAFailureWouldTheNameMadePrintable) {
    Ticks(7);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lab-test-said-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    lab.savePath = (folder / "a\033[7mb.keys").string();
    EXPECT_TRUE(SaveLabScript(lab)) << lab.message;
    EXPECT_EQ(lab.message, "saved take 1, 7 frames, to '" + folder.string() + "/a\\x1b[7mb.keys'");
    EXPECT_TRUE(std::filesystem::exists(lab.savePath));
    std::filesystem::remove_all(folder);
}

TEST_F(LabTest, SavesWithoutANameTakeTheNextFreeNameInTheWorkingFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lab-test-names-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    Ticks(5);
    EXPECT_TRUE(SaveLabScript(lab)) << lab.message;
    Ticks(5);
    EXPECT_TRUE(SaveLabScript(lab)) << lab.message;
    std::filesystem::current_path(before);
    std::ifstream first(folder / "lab-001.keys");
    std::ifstream second(folder / "lab-002.keys");
    KeyScript one;
    KeyScript two;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(first, one, error)) << error;
    EXPECT_TRUE(ParseKeyScript(second, two, error)) << error;
    EXPECT_EQ(one.frames, 5);
    EXPECT_EQ(two.frames, 10);
    std::filesystem::remove_all(folder);
}

// Two labs in one folder that press F9 at once each take a name before
// either writes: the names differ, and each take is kept in its own file.
// A name held by anything, a broken link included, is never taken.
TEST_F(LabTest, TwoLabsInOneFolderNeverSaveToTheSameName) {
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    const fs::path folder =
        fs::temp_directory_path() / ("lab-test-two-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    std::string reason;
    const std::string first = ClaimFreeScriptPath(reason);
    const std::string second = ClaimFreeScriptPath(reason);
    EXPECT_EQ(first, "lab-001.keys") << reason;
    EXPECT_EQ(second, "lab-002.keys") << reason;
    ReleaseScriptPath(first);
    ReleaseScriptPath(second);
    EXPECT_FALSE(fs::exists(folder / first));

    fs::create_symlink(folder / "elsewhere.keys", "lab-001.keys");
    Ticks(5);
    Lab other;
    other.live = lab.live;
    StartLab(other, ScriptOf("9 RIGHT\n"));
    EXPECT_TRUE(SaveLabScript(lab)) << lab.message;
    EXPECT_TRUE(SaveLabScript(other)) << other.message;
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(folder / "elsewhere.keys"));
    const struct {
        const char* name;
        int64_t frames;
    } saved[] = {{"lab-002.keys", 5}, {"lab-003.keys", 9}};
    for (const auto& s : saved) {
        std::ifstream in(folder / s.name);
        KeyScript script;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(in, script, error)) << s.name << ": " << error;
        EXPECT_EQ(script.frames, s.frames) << s.name;
    }
    fs::remove_all(folder);
}

TEST_F(LabTest, PausingAtAFramePastTheScriptPlaysNoKeyAndReadsNoKeyboard) {
    // Each read of the keyboard pumps the window's events: a million
    // skipped frames would take half a minute.
    int64_t reads = 0;
    lab.live = KeyReader{[](void* c, int32_t) {
                             ++*static_cast<int64_t*>(c);
                             return true;
                         },
                         &reads};
    StartLab(lab, ScriptOf("20 RIGHT\n"));
    EXPECT_TRUE(PauseAt(lab, 5000));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(lab.timeline.frame, 5000);
    EXPECT_EQ(lab.timeline.keys[19], uint32_t(FRAME_KEY_RIGHT));
    EXPECT_EQ(std::count(lab.timeline.keys.begin() + 20, lab.timeline.keys.end(), 0u), 4980);
    ExpectKeptFramesAreAFreshRun();
}

TEST_F(LabTest, AStopSignalEndsAPauseAtAFarFrameAtOnce) {
    // In a child: the stop signal's flag stays raised for the process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGTERM 2 ms into the million frames.
        InstallStopSignals();
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGTERM;
        timer_t timer = {};
        itimerspec in = {};
        in.it_value.tv_nsec = 2000000;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
            timer_settime(timer, 0, &in, nullptr) != 0) {
            _exit(2);
        }
        const bool reached = PauseAt(lab, LAB_MAX_FRAMES);
        _exit(!reached && lab.paused && lab.timeline.frame < LAB_MAX_FRAMES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "PauseAt went on after the stop signal";
}

TEST_F(LabTest, ResetGoesBackToTheStartWithNothingKept) {
    Hold(FRAME_KEY_L);
    Ticks(30);
    Press(CONTROL_R);
    EXPECT_EQ(lab.timeline.frame, 0);
    EXPECT_EQ(LastFrame(lab.timeline), 0);
    ExpectSameRecord(Shown(), Player{}, 0);
}

TEST_F(LabTest, AReplayPausedAtAFrameIsThatFrameOfTheScriptAndTabTakesTheKeys) {
    const KeyScript script = ScriptOf("10 -\n20 RIGHT\n12 X RIGHT\n60 -\n");
    StartLab(lab, script);
    Hold(FRAME_KEY_LEFT);  // not read while replaying
    ASSERT_TRUE(PauseAt(lab, 45));
    EXPECT_TRUE(lab.paused);
    EXPECT_EQ(lab.timeline.frame, 45);
    const std::vector<uint32_t> expectedKeys = [] {
        std::vector<uint32_t> k(10, 0);
        k.insert(k.end(), 20, FRAME_KEY_RIGHT);
        k.insert(k.end(), 12, FRAME_KEY_X | FRAME_KEY_RIGHT);
        k.insert(k.end(), 3, 0u);
        return k;
    }();
    ASSERT_EQ(LastFrame(lab.timeline), script.frames);  // the whole script is the take
    EXPECT_EQ(std::vector<uint32_t>(lab.timeline.keys.begin(), lab.timeline.keys.begin() + 45),
              expectedKeys);
    ExpectKeptFramesAreAFreshRun();

    Press(CONTROL_SPACE);
    Ticks(5);
    EXPECT_EQ(lab.timeline.keys.back(), 0u);  // still the script's
    Press(CONTROL_TAB);
    Ticks(5);  // from frame 50 on, the held keys
    EXPECT_EQ(lab.timeline.frame, 55);
    EXPECT_EQ(lab.timeline.keys.back(), uint32_t(FRAME_KEY_LEFT));
    EXPECT_EQ(LastFrame(lab.timeline), 55);
    ExpectKeptFramesAreAFreshRun();
    ASSERT_EQ(lab.takes.list.size(), 2u);  // the script's take stays whole
    EXPECT_EQ(TakeLength(lab, 0), script.frames);
}

TEST_F(LabTest, AReplayStopsOnItsLastFrameThenPlaysLive) {
    StartLab(lab, ScriptOf("15 RIGHT\n"));
    Ticks(30);
    EXPECT_EQ(lab.timeline.frame, 15);
    EXPECT_TRUE(lab.paused);
    Hold(FRAME_KEY_X);
    Press(CONTROL_SPACE);
    Ticks(1);
    EXPECT_EQ(lab.timeline.keys.back(), uint32_t(FRAME_KEY_X));
}

TEST_F(LabTest, TheLandingSoundIsHeardInItsFrameOnlyWhilePlaying) {
    // A hop from standing lands within 84 frames; the replay goes on past them.
    StartLab(lab, ScriptOf("1 -\n3 X\n200 -\n"));
    Ticks(84);
    const int64_t landings = lab.timeline.landingSounds.back();
    ASSERT_GT(landings, 0);
    EXPECT_EQ(landingsHeard, landings);
    EXPECT_FALSE(NullLog().audioPaused);

    Press(CONTROL_HOME);  // the replay again, this time paused and stepped
    Press(CONTROL_SPACE);
    EXPECT_TRUE(NullLog().audioPaused);
    for (int i = 0; i < 84; ++i) {
        Press(CONTROL_PERIOD);
    }
    LabControl(lab, CONTROL_BACKSPACE, true);
    Press(CONTROL_SPACE);
    EXPECT_TRUE(NullLog().audioPaused);  // rewinding
    Ticks(84);
    LabControl(lab, CONTROL_BACKSPACE, false);
    EXPECT_FALSE(NullLog().audioPaused);
    EXPECT_EQ(landingsHeard, landings);  // nothing heard while stepping or rewinding

    Press(CONTROL_M);
    EXPECT_TRUE(NullLog().audioPaused);
    Ticks(84);
    EXPECT_EQ(landingsHeard, landings);  // muted
    Press(CONTROL_M);
    Press(CONTROL_HOME);
    Ticks(84);
    EXPECT_EQ(landingsHeard, 2 * landings);
}

// The game's own frame for a script: RenderFrame on every frame, as the game
// runs it.
std::vector<uint32_t> GameFrame(const std::vector<uint32_t>& keys) {
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    Game game;
    ScriptedKeys scripted;
    ConnectScriptedKeys(game, scripted);
    for (uint32_t k : keys) {
        scripted.current = k;
        RenderFrame(game, display);
    }
    return display.spriteBatch->backBuffer;
}

// The stage area of the canvas, and of the game's 640 by 480 frame.
std::vector<uint32_t> StageOfCanvas(const Canvas& canvas) {
    std::vector<uint32_t> stage;
    for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
        const auto from = canvas.pixels.begin() + ptrdiff_t(row) * canvas.width;
        stage.insert(stage.end(), from, from + LAB_STAGE_WIDTH);
    }
    return stage;
}
int64_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int64_t differing = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        differing += a[i] != b[i];
    }
    return differing + int64_t(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}
std::vector<uint32_t> StageOfFrame(const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> stage;
    for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
        const auto from =
            frame.begin() + ptrdiff_t(row + LAB_STAGE_TOP) * BACK_BUFFER_WIDTH + LAB_STAGE_LEFT;
        stage.insert(stage.end(), from, from + LAB_STAGE_WIDTH);
    }
    return stage;
}

TEST_F(LabTest, WithTheDrawingsOffTheStageAreaIsTheGamesFrameAndEachDrawingShowsWhenOn) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    // Over the wall and up the ladder: every drawing has something to show.
    StartLab(lab, ScriptOf("90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n"));
    PauseAt(lab, 236);
    ASSERT_EQ(Shown().state, STATE_LADDER);
    const std::vector<uint32_t> game = StageOfFrame(GameFrame(lab.timeline.keys));
    const std::vector<uint32_t> plain = StageOfCanvas(ComposeLab(lab));
    EXPECT_EQ(DifferingPixels(plain, game), 0);

    // Each that draws over the stage, and F7, which takes the overlay away.
    lab.route.maxFrames = 30;  // F6's search, short
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        const LabDrawingRow& row = LAB_DRAWINGS[i];
        if (row.draw == nullptr && row.on != &LabDrawings::hideOverlay) {
            continue;
        }
        Press(CONTROL_DRAWING + i);
        if (lab.route.job) {
            FinishLabSearch(lab, true);  // F6's map
        }
        EXPECT_GT(DifferingPixels(StageOfCanvas(ComposeLab(lab)), game), 0) << row.key;
        Press(CONTROL_DRAWING + i);
    }
    EXPECT_EQ(DifferingPixels(StageOfCanvas(ComposeLab(lab)), game), 0);
}

// F7: the stage area is the game's frame composed without its overlay, so
// what the overlay covered shows.
TEST_F(LabTest, F7HidesTheGamesOverlayAndF7AgainShowsIt) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, ScriptOf("90 RIGHT\n1 -\n30 X RIGHT\n"));
    PauseAt(lab, 100);
    const std::vector<uint32_t> withOverlay = StageOfCanvas(ComposeLab(lab));
    Press(CONTROL_F7);
    ASSERT_TRUE(lab.drawings.hideOverlay);
    const std::vector<uint32_t> bare = StageOfCanvas(ComposeLab(lab));
    ComposeFrame(lab.display, Shown(), false);
    EXPECT_EQ(DifferingPixels(bare, StageOfFrame(lab.display.spriteBatch->backBuffer)), 0);
    EXPECT_GT(DifferingPixels(bare, withOverlay), 0);
    Press(CONTROL_F7);
    EXPECT_EQ(DifferingPixels(StageOfCanvas(ComposeLab(lab)), withOverlay), 0);
}

// In every layout each drawing that is on has its legend: in the legends'
// column, which is empty of them while all are off, or in the compact panel
// under the drawings' line; a legend with no room left is named. F6's says
// "searching..." until its map is searched, then gives its shades.
TEST_F(LabTest, EachDrawingOnHasItsLegendInEveryLayout) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, ScriptOf("90 RIGHT\n1 -\n30 X RIGHT\n"));
    PauseAt(lab, 96);
    for (int32_t kind = 0; kind < LAB_LAYOUT_COUNT; ++kind) {
        lab.layout = LabLayoutOf(kind);
        // The column, or the compact panel from under its drawings' lines.
        const PixelRect area = lab.layout.compact
                                   ? PixelRect{lab.layout.panel.x, 306, lab.layout.panel.width, 170}
                                   : lab.layout.legends;
        auto legends = [&] {
            const Canvas& canvas = ComposeLab(lab);
            std::vector<uint32_t> column;
            for (int32_t y = area.y; y < area.y + area.height; ++y) {
                for (int32_t x = area.x + 1; x < area.x + area.width; ++x) {
                    column.push_back(canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)]);
                }
            }
            return column;
        };
        const std::vector<uint32_t> none = legends();
        EXPECT_TRUE(
            std::all_of(none.begin(), none.end(), [](uint32_t p) { return p == 0xFF000000u; }))
            << "layout " << kind;
        for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
            const LabDrawingRow& row = LAB_DRAWINGS[i];
            if (row.legend == nullptr) {
                continue;
            }
            lab.drawings.*row.on = true;
            ComposeLab(lab);
            // Drawn in its own place: the column (or the panel), clear of the stage.
            const auto spot = std::find_if(lab.legendSpots.begin(), lab.legendSpots.end(),
                                           [i](const Lab::LegendSpot& s) { return s.row == i; });
            ASSERT_NE(spot, lab.legendSpots.end()) << "layout " << kind << " " << row.key;
            const PixelRect& own = lab.layout.compact ? lab.layout.panel : lab.layout.legends;
            EXPECT_TRUE(spot->box.x >= own.x && spot->box.y >= own.y &&
                        spot->box.x + spot->box.width <= own.x + own.width &&
                        spot->box.y + spot->box.height <= own.y + own.height)
                << "layout " << kind << " " << row.key;
            EXPECT_GT(spot->box.height, LAB_LINE) << "layout " << kind << " " << row.key;
            if (!lab.layout.compact) {
                EXPECT_GT(DifferingPixels(legends(), none), 200)
                    << "layout " << kind << " " << row.key;
            }
            lab.drawings.*row.on = false;
        }
    }

    lab.layout = LabLayoutOf(LAB_LAYOUT_WIDE);
    auto column = [](const std::vector<uint32_t>& canvas) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < LAB_CANVAS_HEIGHT; ++y) {
            const auto row = canvas.begin() + y * LAB_CANVAS_WIDTH;
            pixels.insert(pixels.end(), row + LAB_LEGEND_LEFT + 1, row + LAB_CANVAS_WIDTH);
        }
        return pixels;
    };
    auto lit = [](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [](uint32_t p) { return p != 0xFF000000u; });
    };
    lab.route.maxFrames = 30;  // a short search
    lab.drawings.map = true;
    const std::vector<uint32_t> notSearched = column(ComposeLab(lab).pixels);
    lab.drawings.map = false;
    Press(CONTROL_F6);
    ASSERT_TRUE(lab.route.job);
    const std::vector<uint32_t> searching = column(ComposeLab(lab).pixels);
    EXPECT_GT(DifferingPixels(searching, notSearched), 50);  // "searching..."
    FinishLabSearch(lab, true);
    ASSERT_EQ(lab.route.mapFrame, 96);
    // "frame 96 on:", what the numbers are, the shades.
    EXPECT_GT(lit(column(ComposeLab(lab).pixels)), lit(searching) + 500);

    // A legend with no room is left out whole, and named on the last line:
    // F3's fits, F5's does not, and the last line is dim ("no room: F5"),
    // where with room it would be F5's last code ("10 empty").
    lab.drawings = LabDrawings{};
    lab.drawings.trail = lab.drawings.grid = true;
    auto lastLineDim = [&](int32_t height) {
        ResizeCanvas(lab.canvas, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT);
        const int32_t end = DrawLabLegendsIn(lab, PixelRect{LAB_STAGE_WIDTH, 0, 136, height});
        int64_t dim = 0, text = 0;
        for (int32_t y = end - LAB_LINE; y < end; ++y) {
            for (int32_t x = LAB_STAGE_WIDTH; x < LAB_STAGE_WIDTH + 136; ++x) {
                const uint32_t pixel = lab.canvas.pixels[size_t(y * LAB_CANVAS_WIDTH + x)];
                dim += pixel == LAB_TEXT_DIM;
                text += pixel == LAB_TEXT;
            }
        }
        EXPECT_GT(dim + text, 30) << height;
        return dim > 0 && text == 0;
    };
    EXPECT_FALSE(lastLineDim(400));
    EXPECT_TRUE(lastLineDim(140));
}

// A message longer than a line is drawn whole, in as many lines as it takes.
TEST_F(LabTest, TheMessageIsDrawnWhole) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    auto messageRows = [&] {
        const Canvas& canvas = ComposeLab(lab);
        const PixelRect& panel = lab.layout.panel;
        int32_t rows = 0;
        for (int32_t y = panel.y + 400; y < panel.y + panel.height; ++y) {
            bool lit = false;
            for (int32_t x = panel.x; x < panel.x + lab.layout.messageWidth; ++x) {
                lit = lit ||
                      canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] == 0xFF60C0FFu;
            }
            rows += lit ? 1 : 0;
        }
        return rows;
    };
    // "cannot write", "/nonexistent/folder/lab-00", "1.keys: No such file or",
    // "directory": lines of 26 characters in the wide panel, and as many as
    // the line's width takes in the others (across the legends' column
    // beside the narrow panel).
    const struct {
        int32_t kind;
        size_t lines;
    } layouts[] = {{LAB_LAYOUT_WIDE, 4},
                   {LAB_LAYOUT_COLUMN, 3},
                   {LAB_LAYOUT_NARROW, 5},
                   {LAB_LAYOUT_BELOW, 4}};
    for (const auto& l : layouts) {
        lab.layout = LabLayoutOf(l.kind);
        lab.message = "saved 205 frames";
        const int32_t oneLine = messageRows();
        lab.message = "cannot write /nonexistent/folder/lab-001.keys: No such file or directory";
        const size_t columns = size_t((lab.layout.messageWidth - 6) / LAB_TEXT_ADVANCE);
        EXPECT_EQ(WrapLabText(lab.message, columns).size(), l.lines) << l.kind;
        EXPECT_GT(oneLine, 0) << l.kind;
        EXPECT_EQ(messageRows(), int32_t(l.lines) * oneLine) << l.kind;
    }
}

}  // namespace
