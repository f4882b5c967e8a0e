// kestrel-lab's command line: what it was asked for, the table of its
// options and the usage built from it.
#pragma once

#include <cstdint>
#include <string>

#include "lib/cli/options.h"

struct LabOptions {
    std::string scriptPath;
    std::string savePath;
    std::string recoverPath;
    std::string tuningPath;
    int64_t pauseAt = -1;      // -1: not paused
    std::string commandsPath;  // --commands: the lines to run, then the lab ends
    bool headless = false;     // --headless: no window and no sound
};

// The options, each reading into options.
cli::Table LabOptionTable(LabOptions& options);

// --help's text.
std::string LabUsage();

// Reads the options and the script's path; every failure is one line for
// the error message. help is set, and nothing after it read, at --help or
// -h. What needs the files (the script, the frames it has) is checked later.
bool ParseLabOptions(int argc, const char* const* argv, LabOptions& options, bool& help,
                     std::string& error);
