/*
 * Checks a run against a stored trace line by line, reading the file in step with the run instead
 * of loading it. Compare must be called once per line in file order, the header first, and Finish
 * once after the last row. The first difference or read error settles the result, and later calls
 * then do nothing. Differ writes the report, adding the matching rows kept in recent.
 */
#include "programs/trace/expect.h"

#include <algorithm>

#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "programs/trace/csv_rows.h"
#include "programs/trace/jobs.h"

void Expectation::Compare(std::string_view actual, int64_t frame) {
    if (differed || !readError.empty()) {
        return;
    }
    auto label = [frame] {
        return frame == HEADER ? std::string("the header") : "frame " + std::to_string(frame);
    };
    std::string expected;
    ++line;
    const LineRead read = ReadLine(in, expected);
    if (read == LineRead::TOO_LONG) {
        readError = "--expect '" + Printable(path) + "', " + LineTooLong(line);
        return;
    }
    if (read == LineRead::END) {
        if (in.bad()) {
            readError = "cannot read '" + Printable(path) + "' at line " + std::to_string(line);
            return;
        }
        Differ(label() + ": the run goes on; " + Printable(path) + " ends at line " +
               std::to_string(line - 1) + "\n");
        return;
    }
    if (!expected.empty() && expected.back() == '\r') {
        expected.pop_back();
    }
    if (expected == actual) {
        recent.emplace_back(actual);
        if (recent.size() > 3) {
            recent.erase(recent.begin());
        }
        return;
    }
    const std::vector<std::string> columns = SplitCsvRow(CSV_HEADER);
    const std::vector<std::string> want = SplitCsvRow(expected),
                                   got = SplitCsvRow(std::string(actual));
    std::string text =
        label() + " differs from " + Printable(path) + " (line " + std::to_string(line) + "):\n";
    // Runs to the longer of the two rows, so a missing or extra field shows as "(none)" instead of
    // being passed over.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(none)";
        const std::string g = i < got.size() ? got[i] : "(none)";
        if (w != g) {
            const std::string name =
                i < columns.size() ? columns[i] : "column " + std::to_string(i + 1);
            text += "  " + name + ": expected " + Printable(w) + ", actual " + Printable(g) + "\n";
        }
    }
    Differ(text);
}

void Expectation::Finish(int64_t lastFrame) {
    std::string more;
    LineRead read = LineRead::END;
    // Reads on only when nothing has been found yet, so an earlier report is kept. Any further
    // line, even an empty one, counts as a difference.
    if (!differed && readError.empty() && (read = ReadLine(in, more)) != LineRead::END) {
        if (read == LineRead::TOO_LONG) {
            more = "(a line longer than " + std::to_string(SCRIPT_MAX_LINE_BYTES) + " bytes)";
        }
        Differ("the run ends at frame " + std::to_string(lastFrame) + "; " + Printable(path) +
               " goes on at line " + std::to_string(line + 1) + ": " + Printable(more) + "\n");
    }
}

void Expectation::Differ(std::string text) {
    differed = true;
    if (!recent.empty()) {
        text += "the rows before it:\n";
        text += std::string("  ") + CSV_HEADER + "\n";
        for (const std::string& row : recent) {
            text += "  " + Printable(row) + "\n";
        }
    }
    report = std::move(text);
}

bool TakeExpect(Options& options, const std::string& value, std::string& error) {
    if (!options.expectPath.empty()) {
        error = "--expect is given twice";
        return false;
    }
    // An empty expectPath means the option was not given, so an empty value would silently switch
    // the check off.
    if (value.empty()) {
        error = "empty path for --expect";
        return false;
    }
    options.expectPath = value;
    return true;
}
