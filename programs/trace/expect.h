// --expect: the run compared with a stored trace, row by row, instead of
// printed. The report names the first frame that differs, each differing
// field and the rows before it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

struct Expectation {
    std::string path;
    std::ifstream in;
    int64_t line = 0;
    bool differed = false;
    std::vector<std::string> recent;  // the last rows that matched, at most 3
    std::string report;
    std::string readError;

    // The header's place where Compare takes a frame.
    static constexpr int64_t HEADER = -1;

    // Compares the next line of the stored trace with a row of the run
    // (without its newline): the header, or the row of a frame.
    void Compare(std::string_view actual, int64_t frame);

    // After the last row: the stored trace must end too.
    void Finish(int64_t lastFrame);

    void Differ(std::string text);
};
