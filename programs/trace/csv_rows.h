// The trace's rows: the CSV header, one row per frame, and the part of the
// usage that explains the columns and their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"

extern const char* const CSV_HEADER;

// One row being written; Add appends without a bound check (a row is far
// shorter than the buffer).
struct RowBuffer {
    char data[512];
    size_t size = 0;
    void Add(const char* text);
    void Add(int64_t value);
    void Comma() { data[size++] = ','; }
    // Whole values print as integers, others in the shortest form that
    // reads back as the same float.
    void Coordinate(float value);
};

// The row of a frame's record, ending in a newline; names writes the coded
// fields as names (a value with no name stays a number).
void FormatRow(RowBuffer& row, int64_t frame, const Player& p, int64_t sounds, bool names);

// A row's fields, split at every comma (the trace's fields hold none).
std::vector<std::string> SplitCsvRow(const std::string& line);

// The usage's "CSV columns" part, its codes read off the state table, the
// sheet's cells and the coded fields' names.
std::string CsvColumnsHelp();
