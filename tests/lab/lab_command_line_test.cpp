// kestrel-lab's command line: whatever is wrong with it is said at once, in
// one line, with exit code 2, before any window opens and with nothing left
// behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "programs/lab/lab_options.h"

namespace {

namespace fs = std::filesystem;

// Runs the built kestrel-lab through the shell and judges it from outside, by its exit code, its
// output and the files it leaves. For each bad input the fixture makes a fresh folder with three
// entries, the test runs the lab inside it with both output streams caught in files there, and the
// folder must end as it began. ReadFile fetches those captured files whole. The help test stands
// apart and compares the printed text with the option table itself.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name becomes part of both the test's name and its folder's, so it must be unique and made of
// letters and digits. The args reach the shell unquoted, so quotes and $(...) in them are
// evaluated there; the message only has to occur somewhere in the line.
struct BadLabInput {
    const char* name;
    std::string args;     // @DIR stands for the test's folder
    std::string message;  // what the one line holds
};

class LabCommandLine : public testing::TestWithParam<BadLabInput> {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and case name keep tests running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("kestrel-lab-args-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        // A directory despite its name, for the case that saves onto something that is not a
        // regular file; the call also creates dir itself.
        fs::create_directories(dir / "folder.keys");
        std::ofstream(dir / "readonly.keys") << "old";
        // The mode is set after the write, since the temporary stream has closed by then; the
        // read-only case expects this 0440 in its message.
        chmod((dir / "readonly.keys").c_str(), 0440);
        // One run of five frames, so --pause-at 6 is the first frame past its end.
        std::ofstream(dir / "five.keys") << "5 X\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

TEST_P(LabCommandLine, OneLineExitCode2NothingOpenedNothingLeft) {
    const BadLabInput& c = GetParam();
    std::string args = c.args, message = c.message;
    // Going through pointers changes the two copies in place, as the parameter itself is const and
    // shared.
    for (std::string* text : {&args, &message}) {
        for (size_t at; (at = text->find("@DIR")) != std::string::npos;) {
            text->replace(at, 4, dir.string());
        }
    }
    // No display: should the line be missed, the lab fails to start (exit
    // code 1) instead of opening a window.
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " +
                                KESTREL_BUILD_DIR + "/kestrel-lab " + args + " > '" +
                                (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    // std::system gives a wait status, not the exit code, hence the two macros. The shell passes
    // on the lab's own code because the lab is the last command of the && chain.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string err = ReadFile(dir / "err");
    EXPECT_EQ(err.rfind("kestrel-lab: ", 0), 0u) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    // The first newline must be the last character, which means exactly one finished line. Empty
    // text would match too, as npos equals 0 - 1, but the prefix check above fails on it.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_TRUE(ReadFile(dir / "out").empty());
    // The shell's redirections made these two files, so they go before the folder is listed.
    fs::remove(dir / "out");
    fs::remove(dir / "err");
    EXPECT_EQ(Listing(), (std::set<std::string>{"five.keys", "folder.keys", "readonly.keys"}));
    // The listing shows names only; this catches an overwrite of the old text.
    EXPECT_EQ(ReadFile(dir / "readonly.keys"), "old");
}

// In SaveNameWithAnEscape the shell's printf turns \033 into the single byte 27, and the message
// must show it as the four characters \x1b, so that no raw escape reaches the terminal.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabCommandLine,
    testing::Values(
        BadLabInput{"UnknownOption", "--fast", "unknown option '--fast'"},
        BadLabInput{"TwoScripts", "five.keys five.keys", "more than one script given"},
        BadLabInput{"BadPauseAt", "--pause-at 1x", "bad --pause-at '1x'"},
        BadLabInput{"BadPauseAtAfterEquals",
                    "--pause-at=", "bad --pause-at '' (expected a frame from 0)"},
        BadLabInput{"PauseAtNeedsAValue", "--pause-at", "--pause-at needs a value (see --help)"},
        // Read from either form: past the script's frames, it is told so.
        BadLabInput{"PauseAtAfterEquals", "--pause-at=96 five.keys",
                    "--pause-at 96: the script has only 5 frames"},
        BadLabInput{"PauseAtApart", "--pause-at 96 five.keys",
                    "--pause-at 96: the script has only 5 frames"},
        BadLabInput{"SaveAfterEqualsEmpty", "--save= five.keys", "empty path for --save"},
        BadLabInput{"HelpWithAValue", "--help=1", "--help takes no value"},
        BadLabInput{"PauseAtPastTheMost", "--pause-at 1000001", "the lab keeps at most 1000000"},
        BadLabInput{"PauseAtPastTheScript", "--pause-at 6 five.keys", "the script has only 5"},
        BadLabInput{"MissingScript", "none.keys", "cannot read script 'none.keys'"},
        BadLabInput{"EmptyScriptPath", "''", "empty path for the script"},
        BadLabInput{"EmptySavePath", "--save ''", "empty path for --save"},
        BadLabInput{"EndlessScript", "/dev/zero",
                    "script '/dev/zero', line 1: longer than 4096 bytes"},
        BadLabInput{"SaveIntoNoFolder", "--save no/such/a.keys",
                    "--save: cannot write 'no/such/a.keys': No such file or directory"},
        BadLabInput{"SaveOverAReadOnlyFile", "--save readonly.keys",
                    "cannot write 'readonly.keys': it is read-only (mode 0440)"},
        BadLabInput{"SaveOntoAFolder", "--save @DIR/folder.keys",
                    "folder.keys': it exists and is not a regular file"},
        BadLabInput{"SaveUnderAFile", "--save five.keys/a.keys", "Not a directory"},
        BadLabInput{"SaveNameWithAnEscape", "--save \"$(printf 'no/\\033[7m.keys')\"",
                    "cannot write 'no/\\x1b[7m.keys'"}),
    [](const testing::TestParamInfo<BadLabInput>& info) { return info.param.name; });

// --help lists every option of the table the parser reads, with its value,
// each at the start of a line.
TEST(LabHelp, NamesEveryOptionOfTheParsersTable) {
    const fs::path out =
        fs::temp_directory_path() / ("kestrel-lab-help-" + std::to_string(getpid()) + ".txt");
    const int raw = std::system(
        (std::string(KESTREL_BUILD_DIR) + "/kestrel-lab --help > '" + out.string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string help = ReadFile(out);
    fs::remove(out);
    LabOptions options;
    const cli::Table table = LabOptionTable(options);
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(table.empty());
    for (const cli::Option& option : table) {
        ASSERT_NE(option.name, nullptr);
        // The newline and two spaces tie the name to the start of a line, and the two spaces after
        // it keep a name from matching the front of a longer one.
        const std::string line = std::string("\n  ") + option.name +
                                 (option.value != nullptr ? std::string(" ") + option.value : "") +
                                 "  ";
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    EXPECT_EQ(help.rfind("usage: kestrel-lab ", 0), 0u) << help;
}

}  // namespace
