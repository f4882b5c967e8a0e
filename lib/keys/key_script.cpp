/*
 * Reads key scripts line by line and turns each line that holds tokens into a run of frames.
 * KeyScriptReader::Next gets a bounded line from ReadLine, cuts the comment, splits the rest and
 * checks count and keys; ParseKeyScript collects the runs, and ReadKeyScriptFile puts the file's
 * name before any error. The reader keeps the line number and the frame total between calls, so
 * the limit on frames holds for the whole script.
 */
#include "lib/keys/key_script.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

namespace {

std::string Upper(const std::string& token) {
    std::string upper = token;
    for (char& c : upper) {
        // The cast matters: toupper is undefined for a negative char, which bytes above 0x7F can
        // be.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// A carriage return counts as space, so lines ending in "\r\n" give the same tokens as those
// ending in "\n".
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) {
            ++end;
        }
        // Nothing is left after trailing spaces, and no empty token may be stored: Next reads the
        // first character of a token unchecked.
        if (end > i) {
            tokens.push_back(line.substr(i, end - i));
        }
        i = end;
    }
    return tokens;
}

}  // namespace

KeyScriptReader::Step KeyScriptReader::Next(ScriptRun& run, std::string& error) {
    for (;;) {
        // Counted before reading, and for blank and comment lines too, so that messages give the
        // line's true place in the script.
        ++lineNumber_;
        const LineRead read = ReadLine(in_, line_);
        if (read == LineRead::END) {
            // ReadLine answers END for a read error as well; without this test a script broken off
            // by one would pass as complete.
            if (in_.bad()) {
                // Every message names a line; here the one that could not be read.
                error = "line " + std::to_string(lineNumber_) + ": cannot read the script";
                return Step::FAILED;
            }
            return Step::END;
        }
        if (read == LineRead::TOO_LONG) {
            error = LineTooLong(lineNumber_);
            return Step::FAILED;
        }
        if (const size_t hash = line_.find('#'); hash != std::string::npos) {
            line_.erase(hash);
        }
        const std::vector<std::string> tokens = Tokens(line_);
        if (tokens.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber_) + ": ";
        size_t first = 0;
        int64_t count = 1;
        // A signed number is a count too, so "-3 X" is a bad count, not a key.
        const std::string& head = tokens[0];
        const bool signedNumber = (head[0] == '-' || head[0] == '+') && head.size() > 1 &&
                                  std::isdigit(static_cast<unsigned char>(head[1]));
        if (std::isdigit(static_cast<unsigned char>(head[0])) || signedNumber) {
            const auto [end, status] =
                std::from_chars(head.data(), head.data() + head.size(), count);
            // from_chars must use up the whole token: "3X" stops at the X and is refused. It takes
            // no plus sign, so "+3" is refused too, and a number too big for 64 bits comes back
            // with an error status.
            if (status != std::errc() || end != head.data() + head.size() || count <= 0 ||
                count > SCRIPT_MAX_FRAMES) {
                error = where + "bad count '" + Printable(head) + "'";
                return Step::FAILED;
            }
            first = 1;
        }
        uint32_t keys = 0;
        bool none = false;
        for (size_t i = first; i < tokens.size(); ++i) {
            if (tokens[i] == "-") {
                none = true;
                continue;
            }
            const std::string upper = Upper(tokens[i]);
            bool known = false;
            // Walks the single bits from 1 to 256; the next, 512, is above FRAME_KEYS_ALL (511).
            // FrameKeyName therefore never returns null here.
            for (uint32_t bit = 1; bit <= FRAME_KEYS_ALL; bit <<= 1) {
                if (upper == FrameKeyName(bit)) {
                    keys |= bit;
                    known = true;
                }
            }
            if (!known) {
                error = where + "unknown key '" + Printable(tokens[i]) + "'";
                return Step::FAILED;
            }
        }
        // "5 -" passes, while "- X" fails for its key and "- -" for its second token.
        if (none && (keys != 0 || tokens.size() - first > 1)) {
            error = where + "'-' stands alone for no key";
            return Step::FAILED;
        }
        // Both numbers are at most SCRIPT_MAX_FRAMES, so the sum cannot overflow before it is
        // compared.
        if (frames_ + count > SCRIPT_MAX_FRAMES) {
            error = where + "more than " + std::to_string(SCRIPT_MAX_FRAMES) + " frames";
            return Step::FAILED;
        }
        frames_ += count;
        // A line with only a count, such as "5", gives five frames with no key held.
        run = {count, keys};
        return Step::RUN;
    }
}

// Clears script first, then appends run by run; after a failure it still holds the runs before the
// faulty line.
bool ParseKeyScript(std::istream& in, KeyScript& script, std::string& error) {
    script = {};
    KeyScriptReader reader(in);
    ScriptRun run{};
    for (;;) {
        switch (reader.Next(run, error)) {
            case KeyScriptReader::Step::RUN:
                script.runs.push_back(run);
                script.frames += run.count;
                break;
            case KeyScriptReader::Step::END:
                return true;
            case KeyScriptReader::Step::FAILED:
                return false;
        }
    }
}

LineRead ReadLine(std::istream& in, std::string& line) {
    line.clear();
    // One byte more than the longest line, for the null that getline stores after the text.
    char buffer[SCRIPT_MAX_LINE_BYTES + 1];
    in.getline(buffer, sizeof buffer);
    const size_t extracted = size_t(in.gcount());
    // Tested before fail(), because getline sets both flags when it reaches the end without
    // extracting anything. The length comes from gcount, so a null byte inside a line does not cut
    // it short.
    if (in.eof()) {
        // The last line, without a newline; or nothing left.
        line.assign(buffer, extracted);
        return extracted > 0 ? LineRead::LINE : LineRead::END;
    }
    if (in.fail()) {
        // Full without a newline: the line goes on. A read error is bad().
        return in.bad() ? LineRead::END : LineRead::TOO_LONG;
    }
    // For "abc" and a newline, four characters were extracted and three are kept.
    line.assign(buffer, extracted - 1);  // the newline was taken, not stored
    return LineRead::LINE;
}

std::string LineTooLong(int64_t lineNumber) {
    return "line " + std::to_string(lineNumber) + ": longer than " +
           std::to_string(SCRIPT_MAX_LINE_BYTES) + " bytes";
}

bool OpenForReading(const std::string& path, std::ifstream& in, std::string& reason) {
    struct stat info = {};
    // A failing stat is not reported here; opening the file then gives the reason.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = "it is a folder";
        return false;
    }
    in.open(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error) {
    const std::string shown = "'" + Printable(path) + "'";
    std::ifstream in;
    if (std::string reason; !OpenForReading(path, in, reason)) {
        error = "cannot read script " + shown + ": " + reason;
        return false;
    }
    if (!ParseKeyScript(in, script, error)) {
        error = "script " + shown + ", " + error;
        return false;
    }
    return true;
}

// The whole text must be a number: "12x" and "+5" are refused. Use frame only after true, since
// "12x" has already set it to 12.
bool ParseFrameNumber(const std::string& text, int64_t& frame) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), frame);
    return !text.empty() && status == std::errc() && end == text.data() + text.size() && frame >= 0;
}
