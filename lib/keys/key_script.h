// Scripted keys for the trace tool and the tests: each line is one frame, or
// COUNT frames when its first token is a positive decimal integer; the other
// tokens name the keys held (H L K J X LEFT RIGHT UP DOWN, any case) or are a
// single "-" for none. "#" starts a comment; empty lines are not frames.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "lib/files/printable.h"
#include "lib/keys/frame_keys.h"

// COUNT consecutive frames with the same keys held.
struct ScriptRun {
    int64_t count;
    FrameKeys keys;
};

struct KeyScript {
    std::vector<ScriptRun> runs;
    int64_t frames = 0;
};

// The most frames one script may hold.
constexpr int64_t SCRIPT_MAX_FRAMES = 100000000;

// The longest line a script or a stored trace may have, in bytes (without
// its newline); the format needs a few dozen.
constexpr size_t SCRIPT_MAX_LINE_BYTES = 4096;

enum class LineRead {
    LINE,      // a line, without its newline
    END,       // nothing more, or a read error (in.bad())
    TOO_LONG,  // more than SCRIPT_MAX_LINE_BYTES before the newline; not read on
};

// Reads one line of a script or a stored trace, never more than
// SCRIPT_MAX_LINE_BYTES of it.
LineRead ReadLine(std::istream& in, std::string& line);

// The message for a line that is too long, such as "line 3: longer than
// 4096 bytes".
std::string LineTooLong(int64_t lineNumber);

// Reads a script one run at a time, checking each line as it goes, and
// holds nothing but the line in hand: a script of any length is read in a
// fixed memory.
class KeyScriptReader {
public:
    enum class Step {
        RUN,     // the next run of the script
        END,     // the script ended; every line was right
        FAILED,  // error holds the line and what is wrong with it
    };
    explicit KeyScriptReader(std::istream& in) : in_(in) {}
    Step Next(ScriptRun& run, std::string& error);
    // The frames of the runs given so far.
    int64_t frames() const { return frames_; }

private:
    std::istream& in_;
    std::string line_;
    int64_t lineNumber_ = 0;
    int64_t frames_ = 0;
};

// Parses a whole script. On failure returns false with a one-line message
// that starts with the line it is about, such as "line 3: unknown key 'Q'"
// (for a read error, the line that could not be read).
bool ParseKeyScript(std::istream& in, KeyScript& script, std::string& error);

// Opens the file at path for reading; false with the reason (a folder is
// refused: reading one would fail later, with a vaguer reason).
bool OpenForReading(const std::string& path, std::ifstream& in, std::string& reason);

// Reads and parses the script file at path. On failure returns false with a
// one-line message that names the file: it cannot be read (a folder
// included), or where its text is wrong.
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error);

// A frame number as the options give it: decimal digits only, from 0.
bool ParseFrameNumber(const std::string& text, int64_t& frame);
