// kestrel-lab --commands FILE --headless: every command does what the grid
// does, what it saves the trace tool reads and its shot is the trace tool's;
// a bad line is one line naming its number, exit code 2, nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "programs/lab/commands.h"
#include "tests/lab/lab_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ROUTE = "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Dir {
    fs::path path;
    explicit Dir(const std::string& name)
        : path(fs::temp_directory_path() /
               ("kestrel-lab-commands-" + std::to_string(getpid()) + "-" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
        std::ofstream(path / "route.keys") << ROUTE;
    }
    ~Dir() { fs::remove_all(path); }
    // Runs the lab on these command lines; its exit code, stderr in err.
    int Lab(const std::string& commands, std::string& err) {
        std::ofstream(path / "run.cmd") << commands;
        const std::string command =
            "cd '" + path.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + KESTREL_BUILD_DIR +
            "/kestrel-lab --headless --commands run.cmd route.keys > out 2> err";
        const int raw = std::system(command.c_str());
        err = ReadFile(path / "err");
        fs::remove(path / "out");
        fs::remove(path / "err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

// Every command in one file: the saved scripts are the edits' keys, the
// trace tool replays them, the shot is its --shot, the name and marker come
// back in the file.
TEST(LabCommands, EveryCommandDoesWhatTheGridDoes) {
    Dir dir("all");
    std::string err;
    const std::string commands =
        "# edits of the route\n"
        "seek 100\n"
        "toggle x 95\n"
        "set left 10-20\n"
        "clear left 15-20\n"
        "insert 5 3\n"
        "delete 1 2\n"
        "undo\n"
        "redo\n"
        "  marker 50   top of the jump  \n"
        "name route one\n"
        "save edited.keys\n"
        "shot edited.png\n"
        "undo\n"
        "undo\n"
        "save before.keys\n"
        "take 1\n"
        "save route.keys\n"
        "quit\n"
        "seek 0\n"
        "save after-quit.keys\n";
    ASSERT_EQ(dir.Lab(commands, err), 0) << err;
    EXPECT_FALSE(fs::exists(dir.path / "after-quit.keys"));
    EXPECT_EQ(ReadFile(dir.path / "edited.keys"),
              "# kestrel-lab: 236 frames\n# name: route one\n# marker 50: top of the jump\n"
              "2 RIGHT\n3 -\n5 RIGHT\n5 LEFT RIGHT\n76 RIGHT\n1 -\n3 X RIGHT\n1 RIGHT\n"
              "26 X RIGHT\n24 RIGHT\n60 -\n30 UP\n");
    // Two undone of the five edits: the route toggled, left set and cleared.
    EXPECT_EQ(ReadFile(dir.path / "before.keys"),
              "# kestrel-lab: 235 frames\n9 RIGHT\n5 LEFT RIGHT\n76 RIGHT\n1 -\n3 X RIGHT\n"
              "1 RIGHT\n26 X RIGHT\n24 RIGHT\n60 -\n30 UP\n");
    EXPECT_EQ(ReadFile(dir.path / "route.keys"),
              std::string("# kestrel-lab: 235 frames\n") + ROUTE);
    EXPECT_EQ(TraceRows((dir.path / "edited.keys").string()).size(), 238u);  // and the header
    const std::string shot = (dir.path / "trace.png").string();
    ASSERT_EQ(std::system((std::string(KESTREL_BUILD_DIR) + "/kestrel-trace --shot 100:" + shot +
                           " '" + (dir.path / "edited.keys").string() + "' > /dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(ReadFile(dir.path / "edited.png"), ReadFile(shot));
}

// The script the lab starts with keeps its name and markers through a save.
TEST(LabCommands, ANamedScriptKeepsItsNotes) {
    Dir dir("notes");
    std::ofstream(dir.path / "route.keys") << "# name: up\n# marker 3: here\n5 RIGHT\n";
    std::string err;
    ASSERT_EQ(dir.Lab("set x 5\nsave out.keys\n", err), 0) << err;
    EXPECT_EQ(ReadFile(dir.path / "out.keys"),
              "# kestrel-lab: 5 frames\n# name: up\n# marker 3: here\n4 RIGHT\n1 X RIGHT\n");
}

// The runs of keys of a script: its lines without comments.
std::vector<std::string> Runs(const std::string& script) {
    std::vector<std::string> runs;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) {
            runs.push_back(line);
        }
    }
    return runs;
}

// target, window, waypoint and route play what kestrel-route writes for the
// same tile at --min-window and through --via; each route from the frame
// shown, the waypoint's split a marker.
TEST(LabCommands, TheRouteCommandsPlayKestrelRoutesRoutes) {
    Dir dir("routes");
    std::string err;
    ASSERT_EQ(dir.Lab("depth 40\ntarget 4,12\nwindow 2\nroute\nsave k2.keys\n"
                      "take 1\ntarget 4,12\nwaypoint 2,12\nroute\nsave via.keys\n",
                      err),
              0)
        << err;
    struct Case {
        const char* lab;
        const char* ask;
    };
    for (const Case c : {Case{"k2.keys", "--min-window 2"}, Case{"via.keys", "--via 2,12"}}) {
        const std::string tool = (dir.path / "tool.keys").string();
        ASSERT_EQ(std::system((std::string(KESTREL_BUILD_DIR) +
                               "/kestrel-route --to-tile 4,12 --max-frames 40 " + c.ask +
                               " --script '" + tool + "' > /dev/null")
                                  .c_str()),
                  0)
            << c.ask;
        const std::string played = ReadFile(dir.path / c.lab);
        EXPECT_EQ(Runs(played), Runs(ReadFile(tool))) << c.ask;
        EXPECT_EQ(played.rfind("# kestrel-lab: 36 frames\n", 0), 0u) << played;
    }
    EXPECT_NE(ReadFile(dir.path / "via.keys").find("# marker 18: waypoint 1. tile 2,12\n"),
              std::string::npos);

    // A route that plays nothing is a bad line (the lab said why first, as
    // it does in the window), and nothing of the run is written.
    fs::remove(dir.path / "k2.keys");
    fs::remove(dir.path / "via.keys");
    EXPECT_EQ(dir.Lab("save early.keys\ndepth 20\ntarget 0,11\nroute\n", err), 2);
    EXPECT_NE(err.find("kestrel-lab: run.cmd: line 4: no route to tile 0,11: the foot never gets"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir.path / "early.keys"));
}

struct BadLine {
    const char* name;
    const char* lines;  // after "save early.keys\n": nothing may be written
    const char* message;
};

class LabBadCommand : public testing::TestWithParam<BadLine> {};

TEST_P(LabBadCommand, IsOneLineWithItsNumberExitTwoAndNothingWritten) {
    Dir dir(GetParam().name);
    std::string err;
    EXPECT_EQ(dir.Lab(std::string("save early.keys\nshot early.png\n") + GetParam().lines, err), 2);
    EXPECT_EQ(err.rfind("kestrel-lab: run.cmd: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(dir.Listing(), (std::set<std::string>{"route.keys", "run.cmd"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LabBadCommand,
    testing::Values(
        // Read before any runs.
        BadLine{"Unknown", "\n# fine\nfrob 1\n", "line 5: unknown command 'frob'"},
        BadLine{"SeekNoFrame", "seek\n", "line 3: expected seek N"},
        BadLine{"SeekNotANumber", "seek x1\n", "line 3: expected seek N"},
        BadLine{"SeekTwo", "seek 1 2\n", "line 3: expected seek N"},
        BadLine{"SetUnknownKey", "set jump 1-2\n", "line 3: unknown key 'jump'"},
        BadLine{"SetBadRange", "set x 1-\n", "line 3: expected set KEY A-B"},
        BadLine{"ClearNoRange", "clear x\n", "line 3: expected clear KEY A-B"},
        BadLine{"ToggleRange", "toggle x 1-3\n", "line 3: expected toggle KEY N"},
        BadLine{"InsertNoCount", "insert 5\n", "line 3: expected insert N COUNT"},
        BadLine{"DeleteNegative", "delete 5 -1\n", "line 3: expected delete N COUNT"},
        BadLine{"UndoWithAWord", "undo 2\n", "line 3: expected undo"},
        BadLine{"MarkerNoFrame", "marker here\n", "line 3: expected marker N [TEXT]"},
        BadLine{"NameEmpty", "name   \n", "line 3: expected name TEXT"},
        BadLine{"SaveNoFile", "save\n", "line 3: expected save FILE"},
        BadLine{"SaveIntoNoFolder", "save no/such.keys\n", "line 3: cannot write 'no/such.keys'"},
        BadLine{"ShotIntoNoFolder", "shot no/such.png\n", "line 3: cannot write 'no/such.png'"},
        // Found as they run.
        BadLine{"SeekPastTheEnd", "seek 236\n", "line 3: frame 236 is past the take's end"},
        BadLine{"SetFromZero", "set x 0-3\n", "line 3: no edit: frames from 1"},
        BadLine{"SetBackwards", "seek 1\nset x 9-3\n", "line 4: no edit: frames from 1"},
        BadLine{"ToggleZero", "toggle x 0\n", "line 3: no edit"},
        BadLine{"InsertPastTheEnd", "insert 237 1\n", "line 3: no edit: frame 237 is not in 1-236"},
        BadLine{"InsertNone", "insert 5 0\n", "line 3: no edit: a count from 1"},
        BadLine{"DeletePastTheEnd", "delete 230 7\n", "line 3: no edit: frames 230-236 are not"},
        BadLine{"DeleteEverything", "delete 1 235\n", "line 3: no edit: a take keeps one frame"},
        BadLine{"UndoNothing", "undo\n", "line 3: nothing to undo"},
        BadLine{"RedoNothing", "toggle x 1\nundo\nredo\nredo\n", "line 6: nothing to redo"},
        BadLine{"NoSuchTake", "take 7\n", "line 3: no take 7"},
        BadLine{"MarkerPastTheEnd", "marker 236 x\n", "line 3: frame 236 is not in the take"},
        BadLine{"TargetOffTheStage", "target 16,0\n", "line 3: expected target C,R, a tile"},
        BadLine{"WaypointNoRow", "waypoint 3\n", "line 3: expected waypoint C,R"},
        BadLine{"WindowTooWide", "window 9\n", "line 3: expected window K, K from 1 to 8"},
        BadLine{"WindowNone", "window 0\n", "line 3: expected window K"},
        BadLine{"DepthNone", "depth\n", "line 3: expected depth N"},
        BadLine{"RouteNoTarget", "route\n", "line 3: no target: give one first"},
        BadLine{"WaypointTwice", "waypoint 2,12\nwaypoint 2,12\n",
                "line 4: tile 2,12 is a waypoint already"},
        BadLine{"WindowWithWaypoints", "waypoint 2,12\nwindow 2\n", "line 4: K is 1 through"},
        BadLine{"AfterGoodEdits", "toggle x 1\nset up 1-9\nsave late.keys\nseek 999\n",
                "line 6: frame 999 is past"}),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

// Every line is read before the first runs: a bad last line stops a file
// that would have saved.
TEST(LabCommands, ParsingNamesTheFirstBadLineAndKeepsNone) {
    std::vector<LabCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseLabCommands("seek 1\r\n\n  # note\nset x 2-4\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[1].a, 2);
    EXPECT_EQ(commands[1].b, 4);
    EXPECT_FALSE(ParseLabCommands("seek 1\nseek\nfrob\n", commands, error));
    EXPECT_EQ(error, "line 2: expected seek N");
}

}  // namespace
