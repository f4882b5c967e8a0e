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

#include "player/game.h"

// Bits of the keys held during a frame.
enum ScriptKey : uint32_t {
    SCRIPT_KEY_H = 1u << 0,
    SCRIPT_KEY_L = 1u << 1,
    SCRIPT_KEY_K = 1u << 2,
    SCRIPT_KEY_J = 1u << 3,
    SCRIPT_KEY_X = 1u << 4,
    SCRIPT_KEY_LEFT = 1u << 5,
    SCRIPT_KEY_RIGHT = 1u << 6,
    SCRIPT_KEY_UP = 1u << 7,
    SCRIPT_KEY_DOWN = 1u << 8,
};

// COUNT consecutive frames with the same keys held.
struct ScriptRun {
    int64_t count;
    uint32_t keys;
};

struct KeyScript {
    std::vector<ScriptRun> runs;
    int64_t frames = 0;
};

// The most frames one script may hold.
constexpr int64_t SCRIPT_MAX_FRAMES = 100000000;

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

// A text from the user made safe for a one-line message on a terminal:
// control bytes (NUL included) and DEL as \xNN, everything else as is.
std::string Printable(const std::string& text);

// Plays a script into a game's keyboard: the held() of the KeyReader reads
// the keys of the current frame.
struct ScriptedKeys {
    uint32_t current = 0;
};

// Points game.keys at keys; set keys.current before each frame.
void ConnectScriptedKeys(Game& game, ScriptedKeys& keys);

// Every ScriptKey bit, in the order the scripts name them.
constexpr uint32_t SCRIPT_KEYS_ALL = (1u << 9) - 1;

// The script name and the virtual key of one ScriptKey bit; null and 0 for
// anything that is not a single known bit.
const char* ScriptKeyName(uint32_t bit);
int32_t ScriptKeyVirtual(uint32_t bit);

// The held keys of a frame as the path drawings name them (PathKey bits):
// a direction's letter and its arrow are the same direction.
uint32_t PathKeysOf(uint32_t scriptKeys);
