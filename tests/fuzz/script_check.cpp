// The key script parser held to its one-line, line-numbered errors, and each
// parsed run to a plain reading of its line.
#include <sstream>
#include <string>
#include <vector>

#include "lib/keys/key_script.h"
#include "tests/fuzz/checks.h"

namespace {

// The lines std::getline gives: split at '\n', a last line without one counts.
std::vector<std::string> Lines(const std::string& text) {
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a"; empty text gives no lines. Empty lines
    // must stay, or line numbers would shift.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // With no newline left, start ends up one past the size, which stops the loop.
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a line before any '#'.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Without a '#', find gives npos and substr takes the whole line. A '\r' counts as space, so
    // lines ending in "\r\n" read the same.
    for (char c : line.substr(0, line.find('#'))) {
        if (IsSpace(c)) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// A plain reading of a line that holds something: an optional leading count
// from 1 to SCRIPT_MAX_FRAMES, then key names in any case, or "-" alone for
// none. Gives what is wrong with the line, or "" and the run it stands for.
std::string ReadRun(const std::vector<std::string>& words, ScriptRun& run) {
    // A name's position is its bit in run.keys: H is 1, X is 16, LEFT is 32. Reordering the names
    // would break the comparison in CheckParsed.
    static const char* const NAMES[] = {"H", "L", "K", "J", "X", "LEFT", "RIGHT", "UP", "DOWN"};
    // A line without a count stands for one frame. "3 x left" gives count 3 and keys 16 + 32 = 48.
    run = {1, 0};
    size_t first = 0;
    // Needs at least one word, so callers deal with empty lines first.
    if (words[0][0] >= '0' && words[0][0] <= '9') {
        int64_t count = 0;
        for (char c : words[0]) {
            // Testing the size before multiplying stops a long row of digits from overflowing
            // count. Such a number may be called bad rather than out of range; either way the line
            // is wrong.
            if (c < '0' || c > '9' || count > SCRIPT_MAX_FRAMES) {
                return "bad count '" + words[0] + "'";
            }
            count = count * 10 + (c - '0');
        }
        if (count < 1 || count > SCRIPT_MAX_FRAMES) {
            return "count '" + words[0] + "' out of range";
        }
        run.count = count;
        // A count with nothing after it passes, as that many frames with no keys.
        first = 1;
    }
    for (size_t i = first; i < words.size(); ++i) {
        if (words[i] == "-") {
            // Words after the count must number exactly one: "3 -" passes, "- H" does not.
            if (words.size() - first != 1) {
                return "'-' with other keys";
            }
            continue;
        }
        std::string upper;
        for (char c : words[i]) {
            upper += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        bool found = false;
        for (size_t k = 0; k < std::size(NAMES); ++k) {
            if (upper == NAMES[k]) {
                // Or-ing makes a repeated name harmless: "H h" is still 1.
                run.keys |= 1u << k;
                found = true;
            }
        }
        if (!found) {
            return "unknown key '" + words[i] + "'";
        }
    }
    return "";
}

struct Parsed {
    bool ok;
    KeyScript script;
    std::string error;
};

// Starts from a fresh stream and script, so the repeated parses in CheckError do not affect one
// another.
Parsed Parse(const std::string& text) {
    std::istringstream in(text);
    Parsed parsed;
    parsed.ok = ParseKeyScript(in, parsed.script, parsed.error);
    return parsed;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // Ends the last line with a newline even if the input had none. A count of 0 gives empty
        // text.
        text += lines[i] + "\n";
    }
    return text;
}

std::string CheckParsed(const std::vector<std::string>& lines, const KeyScript& script) {
    int64_t frames = 0;
    // Index of the next unmatched run. It moves on just for lines that hold words, which keeps
    // runs and lines in step past blanks and comments.
    size_t next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        // Tested before the words are read, so the limit binds blank and comment lines too.
        if (lines[i].size() > SCRIPT_MAX_LINE_BYTES) {
            return where + "accepted, though it is longer than the limit";
        }
        const std::vector<std::string> words = Words(lines[i]);
        if (words.empty()) {
            continue;
        }
        if (next >= script.runs.size()) {
            return where + "no run for it";
        }
        const ScriptRun& run = script.runs[next++];
        ScriptRun expected;
        if (std::string wrong = ReadRun(words, expected); !wrong.empty()) {
            return where + "accepted, though it has " + wrong;
        }
        if (run.count != expected.count || run.keys != expected.keys) {
            return where + "run " + std::to_string(run.count) + " x " + std::to_string(run.keys) +
                   ", expected " + std::to_string(expected.count) + " x " +
                   std::to_string(expected.keys);
        }
        frames += run.count;
    }
    // Too few runs were caught in the loop; this catches any left over.
    if (next != script.runs.size()) {
        return "more runs than lines that hold something";
    }
    if (frames != script.frames) {
        return "frame total " + std::to_string(script.frames) + ", runs add up to " +
               std::to_string(frames);
    }
    if (frames > SCRIPT_MAX_FRAMES) {
        return "accepted " + std::to_string(frames) + " frames, more than the limit";
    }
    return "";
}

std::string CheckError(const std::vector<std::string>& lines, const std::string& error) {
    // One line, safe on a terminal: no control byte, no DEL.
    for (const char c : error) {
        // The cast keeps bytes from 0x80 up from looking negative and being taken for control
        // bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the error holds a control byte: '" + Printable(error) + "'";
        }
    }
    // "line N: " with N a plain decimal from 1, then some text.
    size_t at = 5;
    int64_t number = 0;
    // At most 18 digits are read, which fits int64_t. The "line " prefix is checked after the
    // loop.
    while (at < error.size() && error[at] >= '0' && error[at] <= '9' && at < 5 + 18) {
        number = number * 10 + (error[at++] - '0');
    }
    if (error.compare(0, 5, "line ") != 0 || at == 5 || error[5] == '0' ||
        error.compare(at, 2, ": ") != 0 || error.size() <= at + 2) {
        return "the error does not start with 'line N: ': '" + error + "'";
    }
    // Empty input has no lines, so any error for it fails here.
    if (number > int64_t(lines.size())) {
        return "the error names line " + std::to_string(number) + " of " +
               std::to_string(lines.size()) + ": '" + error + "'";
    }
    const size_t line = size_t(number);
    const bool tooLong = lines[line - 1].size() > SCRIPT_MAX_LINE_BYTES;
    // Holds both ways: an overlong line must get this very message, and no other line may.
    if (tooLong != (error == LineTooLong(int64_t(line)))) {
        return "line " + std::to_string(line) + " has " + std::to_string(lines[line - 1].size()) +
               " bytes, the error says '" + error + "'";
    }
    const std::vector<std::string> words = Words(lines[line - 1]);
    if (words.empty() && !tooLong) {
        return "the error names a line with nothing on it: '" + error + "'";
    }
    const Parsed before = Parse(Join(lines, line - 1));
    if (!before.ok) {
        return "the lines before the one named fail by themselves: '" + before.error + "'";
    }
    // The line named must be wrong by itself, or take the script past its
    // frame limit.
    ScriptRun run;
    // ReadRun fills run before run.count is read. If the earlier lines leave room for 2 frames, a
    // count of 3 justifies the error and a count of 2 does not.
    if (!tooLong && ReadRun(words, run).empty() &&
        before.script.frames + run.count <= SCRIPT_MAX_FRAMES) {
        return "the error names a line that is fine: '" + error + "'";
    }
    // Lines after the one named must have no say in the message.
    if (const Parsed upTo = Parse(Join(lines, line)); upTo.ok || upTo.error != error) {
        return "the lines up to the one named give '" + upTo.error + "', not '" + error + "'";
    }
    return "";
}

}  // namespace

std::string CheckScriptInput(const uint8_t* data, size_t size) {
    // Built with its size, so zero bytes in the input are kept rather than ending the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = Lines(text);
    const Parsed parsed = Parse(text);
    if (parsed.ok) {
        if (!parsed.error.empty()) {
            return "parsed, yet with an error: '" + parsed.error + "'";
        }
        return CheckParsed(lines, parsed.script);
    }
    return CheckError(lines, parsed.error);
}
