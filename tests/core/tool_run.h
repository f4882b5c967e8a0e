// Running a program of the build from a test: its exit status and what it
// wrote, each test in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string out, err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A new empty folder for the running test, named for the suite's prefix,
// the process and the test.
inline std::filesystem::path MakeTestFolder(const std::string& prefix) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" +
         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the shell command with standard error to dir/err and standard output
// to stdoutPath (dir/out when empty); out holds dir/out either way.
inline ToolRun RunInFolder(const std::string& command, const std::filesystem::path& dir,
                           std::string stdoutPath = "") {
    if (stdoutPath.empty()) {
        stdoutPath = (dir / "out").string();
    }
    std::error_code ignored;
    std::filesystem::remove(dir / "out", ignored);
    const int raw =
        std::system((command + " > " + stdoutPath + " 2> " + (dir / "err").string()).c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir / "out");
    run.err = ReadFile(dir / "err");
    return run;
}

// An option as a usage built from its program's option table lists it:
// "  --name VALUE  help", or "  --name  help" for a flag.
struct UsageOption {
    std::string name;
    bool takesValue = false;
};

inline std::vector<UsageOption> UsageOptions(const std::string& usage) {
    std::vector<UsageOption> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        const size_t end = line.find(' ', 2);
        UsageOption option{line.substr(2, end - 2)};
        option.takesValue = end + 1 < line.size() && line[end + 1] != ' ';
        options.push_back(option);
    }
    return options;
}

// Each option of a usage, given without its value or a flag with one, is
// told as one the parser knows, taking a value or not as the usage says.
// run runs the program with the arguments; program is how it names itself.
template <typename Run>
void ExpectUsageOptionsKnown(const std::string& usage, const std::string& program, Run run) {
    const std::vector<UsageOption> options = UsageOptions(usage);
    ASSERT_FALSE(options.empty()) << usage;
    EXPECT_EQ(options.back().name, "--help");
    for (const UsageOption& option : options) {
        if (option.name == "--help") {
            continue;
        }
        const ToolRun wrong = run(option.takesValue ? option.name : option.name + "=1");
        EXPECT_EQ(wrong.status, 2) << option.name;
        EXPECT_EQ(wrong.err, program + ": " + option.name +
                                 (option.takesValue ? " needs a value" : " takes no value") +
                                 " (see --help)\n");
    }
}
