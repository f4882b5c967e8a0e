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
