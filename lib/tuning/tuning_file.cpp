/*
 * Turns Tuning records into commented TOML text and back, and lists or applies changes of single
 * values. ENTRIES drives this work: it gives a value's section, key, range and accessor, so
 * reading, writing and comparing follow the same list. Loading goes from the file's bytes through
 * a nesting check, the TOML parser, the checks of single entries and then the checks across
 * entries; the caller's record is written only when all of them pass. TuningSteps and
 * MoveTuningValue change a copy, write it as text and parse it again, so the text written here
 * must stay readable by ParseTuningText.
 */
#include "lib/tuning/tuning_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// The packaged parser reports a syntax error by throwing toml::parse_error;
// it is caught where the text is parsed, and nothing else here throws.
#include <toml++/toml.h>

#include "game/player/stage.h"

namespace {

// A tuning file is a page of numbers; anything far larger is not one.
constexpr std::uintmax_t TUNING_FILE_MAX_BYTES = 1 << 20;

// The deepest nesting of keys and brackets a file may hold. A tuning file
// needs three ([jump] fall = [...]); the parser recurses once a level, so
// thousands would overflow its stack.
constexpr int32_t TUNING_NESTING_MAX = 32;

// The kind decides which accessor of an Entry may be called, and the code tests the kind, never
// the pointer. A new kind needs a branch in the reader, the writer, TuningChanges, TuningSteps and
// MoveTuningValue.
enum class EntryKind {
    SCALAR,  // one integer
    ROW,     // exactly count integers, each above the one before
    TABLE,   // a step table: 1 to TUNING_TABLE_MAX integers
};

// Ties a key of the file to its place in a Tuning. Exactly one of the two accessors is set: values
// for SCALAR and ROW, table for TABLE. Both bounds are inclusive and hold for each single value of
// a row or table. A TABLE has count 0 here, since its length is kept in the StepTable itself.
struct Entry {
    const char* section;
    const char* key;
    EntryKind kind;
    int32_t count;  // ROW: how many values
    int32_t min, max;
    const char* unit;
    const char* what;
    int32_t* (*values)(Tuning&);   // SCALAR and ROW: the first value
    StepTable* (*table)(Tuning&);  // TABLE
};

// Every entry of the file, in its order. The comments are what the written
// file says about each.
const Entry ENTRIES[] = {
    {"run", "startup_frames", EntryKind::SCALAR, 1, 1, 60, "frames",
     "Frames the direction is held before the run starts counting; the last of them shows the "
     "standing cell.",
     [](Tuning& t) { return &t.run.startupFrames; }, nullptr},
    {"run", "standstill_frames", EntryKind::SCALAR, 1, 0, 60, "frames",
     "Run frames without movement after the start-up.",
     [](Tuning& t) { return &t.run.standstillFrames; }, nullptr},
    {"run", "slow_frames", EntryKind::SCALAR, 1, 0, 60, "frames",
     "Frames at the slow speed after the standstill; the fast speed follows.",
     [](Tuning& t) { return &t.run.slowFrames; }, nullptr},
    {"run", "slow_step", EntryKind::SCALAR, 1, 0, 31, "pixels per frame",
     "Sideways step of a slow run frame.", [](Tuning& t) { return &t.run.slowStep; }, nullptr},
    {"run", "fast_step", EntryKind::SCALAR, 1, 0, 31, "pixels per frame",
     "Sideways step of a fast run frame; the frames at this speed re-arm the jump key.",
     [](Tuning& t) { return &t.run.fastStep; }, nullptr},
    {"run", "pose_positions", EntryKind::ROW, 4, 0, 60, "frames",
     "Frames into the run cycle, counted from 0 at the end of the standstill, that show the run "
     "poses 1, 2, 3 and 2 again, each above the one before. After the last one the cycle starts "
     "over, so it is the last one + 1 frames long.",
     [](Tuning& t) { return t.run.posePositions; }, nullptr},

    {"jump", "full_rise", EntryKind::TABLE, 0, 0, 31, "pixels per frame",
     "Rise of each frame while the jump key is held, from the take-off. When the key is let go "
     "(after that frame's step), or after the last entry, the short hop follows. Every rise frame "
     "that meets no ceiling rises one pixel more than its entry.",
     nullptr, [](Tuning& t) { return &t.jump.fullRise; }},
    {"jump", "hop_rise", EntryKind::TABLE, 0, 0, 31, "pixels per frame",
     "Rise of each frame of the short hop; after its last entry the fall begins. Each also rises "
     "one pixel more unless a ceiling is right above.",
     nullptr, [](Tuning& t) { return &t.jump.hopRise; }},
    {"jump", "fall", EntryKind::TABLE, 0, 0, 31, "pixels per frame",
     "Fall of each frame of a fall, from its first; a longer fall keeps the last entry. Every "
     "frame that ends unsupported falls one pixel more than its entry. The last entry must be a "
     "multiple of push_out_step above 0: a fall lands only when the push-out takes its whole step "
     "back.",
     nullptr, [](Tuning& t) { return &t.jump.fall; }},
    {"jump", "steer_step", EntryKind::SCALAR, 1, 0, 31, "pixels per frame",
     "Sideways step in the air while a direction is held, the landing pose included.",
     [](Tuning& t) { return &t.jump.steerStep; }, nullptr},
    {"jump", "landing_pose", EntryKind::ROW, 3, 1, 60, "frames",
     "Frames after the touch-down that show run cell 1, then run cell 3, and that end the pose "
     "standing, with the landing sound; each above the one before.",
     [](Tuning& t) { return t.jump.landingPose; }, nullptr},
    {"jump", "landing_run_counter", EntryKind::SCALAR, 1, 0, 60, "run counter",
     "A landing with a direction held goes straight on running with this run counter, and the "
     "run counts on from it: the standstill ends at standstill_frames + 1, the fast speed starts "
     "at standstill_frames + slow_frames + 1.",
     [](Tuning& t) { return &t.jump.landingRunCounter; }, nullptr},

    {"ladder", "climb_step", EntryKind::SCALAR, 1, 1, 31, "pixels per frame",
     "Climbing step, up and down, while up or down is held.",
     [](Tuning& t) { return &t.ladder.climbStep; }, nullptr},
    {"ladder", "frames_per_cell", EntryKind::SCALAR, 1, 1, 60, "frames",
     "Climbing frames between two changes of the climbing cell; frames hanging still do not "
     "count.",
     [](Tuning& t) { return &t.ladder.framesPerCell; }, nullptr},

    {"collision", "push_out_step", EntryKind::SCALAR, 1, 1, 3, "pixels",
     "How far the push-out moves the hit box back per step, against the direction just moved, "
     "until it overlaps no solid tile. Above 1 the box may stop short of a wall or a floor; above "
     "3 it stops so far short that later steps drive it into the blocks (over the ladder's foot "
     "Down takes the ladder from its top, into the floor). The last fall entry must be a multiple "
     "of it, and the hit box's height keep clear of 33 - push_out_step to 32.",
     [](Tuning& t) { return &t.collision.pushOutStep; }, nullptr},
    {"collision", "hit_left", EntryKind::SCALAR, 1, 16, 47, "pixels",
     "Left edge of the hit box, from the left of the character's 64 by 64 box. The box stays "
     "within x + 16 to x + 48, the ladder's column while climbing, since climbing tests no wall.",
     [](Tuning& t) { return &t.collision.hitLeft; }, nullptr},
    {"collision", "hit_right", EntryKind::SCALAR, 1, 17, 48, "pixels",
     "Right edge of the hit box, from the left of the 64 by 64 box; above hit_left.",
     [](Tuning& t) { return &t.collision.hitRight; }, nullptr},
    {"collision", "hit_top", EntryKind::SCALAR, 1, 0, 59, "pixels",
     "Top edge of the hit box, from the top of the 64 by 64 box.",
     [](Tuning& t) { return &t.collision.hitTop; }, nullptr},
    {"collision", "hit_bottom", EntryKind::SCALAR, 1, 1, 60, "pixels",
     "Bottom edge of the hit box, from the top of the 64 by 64 box; above hit_top. The character "
     "stands on a surface at y = the surface's top - hit_bottom. It starts standing at y 324 on "
     "the floor (y 384), so a bottom below 60 would start it inside the floor. The box may not "
     "be from 33 - push_out_step to 32 pixels tall: it would fit the one-tile gap under the "
     "blocks of row 10 with less than a push-out step to spare, and a ceiling bump there sets "
     "it into the floor.",
     [](Tuning& t) { return &t.collision.hitBottom; }, nullptr},
};

// ParseTuningText looks a table up here before it looks for its keys, so a section used in ENTRIES
// but absent here would be refused as unknown. Its error texts spell out the same names and must
// change along with this list.
const char* const SECTIONS[] = {"run", "jump", "ladder", "collision"};

const Entry* FindEntry(std::string_view section, std::string_view key);

// A check across entries: what is wrong with them together, or "". It is
// named at the first of its entries the file gives.
struct CrossCheck {
    // The order is the order of preference for placing the error, and each name must be spelled
    // exactly as FullKey builds it, or it is never found among the entries given.
    const char* entries[3];  // "section.key"; unused ones null
    std::string (*wrong)(const Tuning&);
};

// Equal values fail too: a hit_left of 40 with a hit_right of 40 gives "hit_right 40 must be above
// hit_left 40". An empty result means the pair is good.
std::string AboveCheck(const char* lower, int32_t low, const char* higher, int32_t high) {
    return low < high ? ""
                      : std::string(higher) + " " + std::to_string(high) + " must be above " +
                            lower + " " + std::to_string(low);
}

// These run only after each entry has passed its own checks. They may therefore count on a
// push_out_step of 1 to 3, so the remainder below never divides by zero, and on a fall table of at
// least one entry.
const CrossCheck CROSS_CHECKS[] = {
    {{"collision.hit_right", "collision.hit_left"},
     [](const Tuning& t) {
         return AboveCheck("hit_left", t.collision.hitLeft, "hit_right", t.collision.hitRight);
     }},
    {{"collision.hit_bottom", "collision.hit_top"},
     [](const Tuning& t) {
         return AboveCheck("hit_top", t.collision.hitTop, "hit_bottom", t.collision.hitBottom);
     }},
    // A fall lands when the push-out takes its whole step back; the step a
    // long fall keeps must allow that, or the fall goes on for ever.
    {{"jump.fall", "collision.push_out_step"},
     [](const Tuning& t) {
         // Step tables count from 1, so the last entry is at the index length, not length - 1.
         const int32_t last = t.jump.fall.steps[t.jump.fall.length];
         const int32_t step = t.collision.pushOutStep;
         // The test for above 0 is needed as well, because 0 is a multiple of every step. With a
         // push_out_step of 3, a last entry of 6 passes and one of 7 fails, since 7 % 3 is 1.
         if (last > 0 && last % step == 0) {
             // An empty std::string rather than "", because the lambda's return type is deduced
             // and both returns must agree.
             return std::string();
         }
         return "jump.fall's last entry " + std::to_string(last) +
                " must be a multiple of collision.push_out_step " + std::to_string(step) +
                " above 0, or a fall that keeps it never lands";
     }},
    // The stage's gaps are whole tiles: a box that fits one with less than a
    // push-out step to spare is set into the floor by a ceiling bump there.
    {{"collision.hit_bottom", "collision.hit_top", "collision.push_out_step"},
     [](const Tuning& t) {
         const CollisionTuning& c = t.collision;
         const int32_t height = c.hitBottom - c.hitTop;
         // A height of 0 or less is left to the hit_top and hit_bottom check, so that one mistake
         // is not reported twice. With 32-pixel tiles and a push_out_step of 3, heights 30 to 32
         // are refused while 29 and 33 pass; with a step of 1 only 32 is refused.
         if (height <= 0 || height < TILE_SIZE + 1 - c.pushOutStep || height > TILE_SIZE) {
             return std::string();
         }
         return "a hit box " + std::to_string(height) + " pixels tall (hit_top " +
                std::to_string(c.hitTop) + " to hit_bottom " + std::to_string(c.hitBottom) +
                ") wedges in the one-tile gaps with collision.push_out_step " +
                std::to_string(c.pushOutStep) + ": it must be at most " +
                std::to_string(TILE_SIZE - c.pushOutStep) + " or at least " +
                std::to_string(TILE_SIZE + 1) + " pixels tall";
     }},
};

// Compares by content and needs both parts to match exactly, case included. The pointer leads into
// the constant ENTRIES array, so it stays good for the whole run; null means there is no such
// entry.
const Entry* FindEntry(std::string_view section, std::string_view key) {
    for (const Entry& e : ENTRIES) {
        if (section == e.section && key == e.key) {
            return &e;
        }
    }
    return nullptr;
}

bool IsSection(std::string_view name) {
    return std::find(std::begin(SECTIONS), std::end(SECTIONS), name) != std::end(SECTIONS);
}

// The "section.key" form is shared by error messages, the cross checks, the keys of TuningChanges
// and TuningSteps, and the keys MoveTuningValue takes.
std::string FullKey(const Entry& e) {
    return std::string(e.section) + "." + e.key;
}

// The length of the whole UTF-8 character at text[at] (2 to 4 bytes, no
// overlong form, no surrogate, at most U+10FFFF); 0 when there is none.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    // The lead byte alone gives the length. 0xC0 and 0xC1 are left out because they could only
    // begin overlong forms, and bytes from 0xF5 up because they would pass U+10FFFF. ASCII gives 0
    // as well, so the caller must deal with it first.
    const size_t n = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                     : b0 >= 0xE0 && b0 <= 0xEF ? 3
                     : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                : 0;
    // A character cut off by the end of the text counts as none. This also keeps the reads of the
    // following bytes inside the text.
    if (n == 0 || at + n > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Four lead bytes allow only part of the usual 0x80 to 0xBF range for the second byte. Below
    // the limit after 0xE0 and 0xF0 lie overlong forms, above it after 0xED surrogates, and above
    // it after 0xF4 values past U+10FFFF. ED A0 80, for example, would be U+D800 and is refused.
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F) || (b0 == 0xF0 && b1 < 0x90) ||
        (b0 == 0xF4 && b1 > 0x8F)) {
        return 0;
    }
    return n;
}

// Text from the file or the command line made safe for one line on a
// terminal: control bytes, DEL and bytes of no whole UTF-8 character as
// \xNN.
std::string Printable(std::string_view text) {
    // The result holds only printable ASCII and whole UTF-8 characters, so a second pass leaves it
    // unchanged and text may go through here twice.
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[at++];
            continue;
        }
        if (const size_t n = byte >= 0x80 ? Utf8Length(text, at) : 0; n > 0) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        // Room for the backslash, the x, two hex digits and the closing null.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        out += escaped;
        // Only one byte is consumed, so the bytes after a broken lead byte are looked at afresh:
        // C3 followed by "(" becomes "\xc3(" and the bracket is kept.
        ++at;
    }
    return out;
}

// A key as the error names it: an empty one (the file's '' or "") as "".
std::string KeyPart(std::string_view key) {
    return key.empty() ? "\"\"" : std::string(key);
}

// The first line at which the text nests deeper than TUNING_NESTING_MAX,
// counting each open bracket or brace and each dot of a dotted key; 0 when
// it never does. Strings and comments are skipped as TOML reads them, so
// that their brackets and dots do not count; a dot between two numbers
// (2.5) counts once, which is far below the limit.
uint32_t TooDeepLine(std::string_view text) {
    // Must run before toml::parse, whose recursion it bounds. It is a rough scan, not a parser:
    // text that is not valid TOML may pass here and is then refused by the parser.
    uint32_t line = 1;
    int32_t brackets = 0;
    int32_t dots = 0;  // of the dotted key being read
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            // A dotted key cannot go on over a line end, but an array can, so the dots start again
            // while the open brackets stay counted.
            dots = 0;
        } else if (c == '#') {
            // Stops one character before the line end, so that the main loop meets the newline and
            // counts it.
            while (at + 1 < text.size() && text[at + 1] != '\n') {
                ++at;
            }
        } else if (c == '"' || c == '\'') {
            // A string is part of a key or a value; its end is found, with
            // the lines it spans.
            const bool multi = text.substr(at, 3) == std::string(3, c);
            const std::string close = multi ? std::string(3, c) : std::string(1, c);
            // Steps over the opening quotes. For an empty string such as "" this lands on the
            // closing quote, and the search below ends at once.
            at += close.size();
            while (at < text.size() && text.substr(at, close.size()) != close) {
                if (text[at] == '\n') {
                    if (!multi) {
                        break;  // the parser refuses it; the line ends here
                    }
                    ++line;
                }
                // Only double-quoted strings have escapes; in single quotes a backslash is an
                // ordinary character. Skipping the character after it keeps \" from ending the
                // string too early.
                if (c == '"' && text[at] == '\\') {
                    ++at;
                    // A backslash may stand at the end of a line in a multi-line string. That
                    // newline is skipped as the escaped character, so it has to be counted here.
                    if (at < text.size() && text[at] == '\n') {
                        ++line;
                    }
                }
                ++at;
            }
            if (at < text.size() && text[at] == '\n') {
                --at;  // counted by the loop
            } else {
                // Leaves the position on the last closing quote, from which the loop's own step
                // moves on. The dots are not reset, since a quoted part can stand in the middle of
                // a dotted key.
                at += close.size() - 1;
            }
        } else if (c == '[' || c == '{') {
            ++brackets;
        } else if (c == ']' || c == '}') {
            // Held at 0 so that stray closing brackets cannot hide later nesting: after "]]]", 33
            // opening brackets still count as 33.
            brackets = std::max(0, brackets - 1);
        } else if (c == '.') {
            ++dots;
        } else if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                     c == ' ' || c == '\t')) {
            // Letters, digits, "_", "-" and blanks do not reach this, as they can belong to a
            // dotted key; TOML allows blanks around its dots. An "=" or a comma does, so the dots
            // of one key or number are not added to those of the next.
            dots = 0;  // the key, or the number, has ended
        }
        // Brackets and dots share one limit because both add depth. Inside 30 open brackets a key
        // with 2 dots makes 32 and passes; a third dot makes 33 and gives this line.
        if (brackets + dots > TUNING_NESTING_MAX) {
            return line;
        }
    }
    return 0;
}

// The names carry their article because callers put them straight after "found".
const char* TypeName(toml::node_type type) {
    switch (type) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date-time";
        default:
            return "nothing";
    }
}

// Gives, for example, "0 to 31, pixels per frame", the form used in the out-of-range message.
std::string RangeText(const Entry& e) {
    return std::to_string(e.min) + " to " + std::to_string(e.max) + ", " + e.unit;
}

// The errors found, each with its line; the one reported is the first in
// the file.
struct Problems {
    struct Problem {
        uint32_t line;
        std::string text;
    };
    std::vector<Problem> list;
    // Only the key is passed through Printable. The other text goes in as it is, so anything taken
    // from the file belongs in the key.
    void Add(const toml::source_region& where, const std::string& key, const std::string& what) {
        list.push_back({where.begin.line, Printable(key) + ": " + what});
    }
    // The list must not be empty, since the result of the search is used without a test. Sorting
    // by line matters because a toml::table is walked in the order of its keys, not of the file.
    // Among problems on the same line the one added first wins.
    std::string First(const std::string& name) const {
        const auto first = std::min_element(
            list.begin(), list.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
        return Printable(name) + ":" + std::to_string(first->line) + ": " + first->text;
    }
};

// One integer of an entry: checked for its type and range; true with the
// value when it is good.
bool ReadInteger(const toml::node& node, const Entry& e, const std::string& key, Problems& problems,
                 int32_t& value) {
    // Null for every other type, with no conversion: 2.0 is a float and is refused even though its
    // value is whole.
    const toml::value<int64_t>* integer = node.as_integer();
    if (integer == nullptr) {
        problems.Add(node.source(), key,
                     std::string("expected an integer, found ") + TypeName(node.type()));
        return false;
    }
    const int64_t v = integer->get();
    // Compared while still 64 bits wide. Narrowed first, 4294967297 would turn into 1 and pass. On
    // failure value keeps what it held.
    if (v < e.min || v > e.max) {
        problems.Add(node.source(), key,
                     std::to_string(v) + " is out of range (" + RangeText(e) + ")");
        return false;
    }
    value = int32_t(v);
    return true;
}

// Reads one entry's node into tuning; every problem goes to problems.
void ReadEntry(const toml::node& node, const Entry& e, Tuning& tuning, Problems& problems) {
    const std::string key = FullKey(e);
    if (e.kind == EntryKind::SCALAR) {
        // The result can be dropped: a failure is already in problems, which makes ParseTuningText
        // throw the whole record away.
        ReadInteger(node, e, key, problems, *e.values(tuning));
        return;
    }
    const toml::array* array = node.as_array();
    if (array == nullptr) {
        problems.Add(node.source(), key,
                     std::string("expected an array of integers, found ") + TypeName(node.type()));
        return;
    }
    const auto length = int64_t(array->size());
    if (e.kind == EntryKind::ROW && length != e.count) {
        problems.Add(
            node.source(), key,
            std::to_string(length) + " values; it takes exactly " + std::to_string(e.count));
        return;
    }
    // This check and the one for rows must come before the loop, which fills an array of
    // TUNING_TABLE_MAX values. A row's count must not exceed that size either.
    if (e.kind == EntryKind::TABLE && (length < 1 || length > TUNING_TABLE_MAX)) {
        problems.Add(
            node.source(), key,
            std::to_string(length) + " entries; it takes 1 to " + std::to_string(TUNING_TABLE_MAX));
        return;
    }
    int32_t values[TUNING_TABLE_MAX] = {};
    bool good = true;
    for (int64_t i = 0; i < length; ++i) {
        const toml::node& item = *array->get(size_t(i));
        // Items are numbered from 1 in messages, the same way as in TuningChanges and in the keys
        // of MoveTuningValue.
        const std::string itemKey = key + "[" + std::to_string(i + 1) + "]";
        // ReadInteger stands on the left of && so that it runs for each item, even after a bad
        // one, and all bad items are recorded.
        good = ReadInteger(item, e, itemKey, problems, values[i]) && good;
        // The order is tested only while all items so far were good, since a failed item leaves a
        // 0 that would raise a false complaint. For pose_positions = [5, 4, 9, 12] the error names
        // item 2: 4 is not above 5.
        if (good && e.kind == EntryKind::ROW && i > 0 && values[i] <= values[i - 1]) {
            problems.Add(item.source(), itemKey,
                         std::to_string(values[i]) + " is not above the value before it (" +
                             std::to_string(values[i - 1]) + ")");
            good = false;
        }
    }
    // Nothing is copied from a list with a bad item, so tuning keeps the whole old row or table,
    // never a mixture.
    if (!good) {
        return;
    }
    if (e.kind == EntryKind::ROW) {
        std::copy(values, values + length, e.values(tuning));
    } else {
        StepTable& table = *e.table(tuning);
        // Cleared first, because a shorter table would otherwise keep old steps behind its new
        // end.
        table = StepTable{};
        table.length = int32_t(length);
        // Written from index 1, as the table counts its steps. The array therefore needs room for
        // TUNING_TABLE_MAX + 1 values.
        std::copy(values, values + length, table.steps + 1);
    }
}

// Breaks only between words, and the width of 78 includes the "# " but not the newline. Runs of
// blanks and line ends in the text become one space, and an empty text still gives a line with
// "#".
void WrapComment(std::string& out, const std::string& text) {
    constexpr size_t WIDTH = 78;
    std::istringstream words(text);
    std::string word, line = "#";
    while (words >> word) {
        if (line.size() + 1 + word.size() > WIDTH) {
            out += line + "\n";
            line = "#";
        }
        line += " " + word;
    }
    out += line + "\n";
}

std::string ValuesText(const int32_t* values, int32_t count) {
    std::string text = "[";
    for (int32_t i = 0; i < count; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(values[i]);
    }
    return text + "]";
}

// A long table is written 14 entries a line.
std::string TableText(const StepTable& table) {
    // A table of 14 or fewer stays on one line. One of 20 becomes a row of 14 and a row of 6.
    constexpr int32_t PER_LINE = 14;
    if (table.length <= PER_LINE) {
        return ValuesText(table.steps + 1, table.length);
    }
    std::string text = "[\n";
    for (int32_t i = 0; i < table.length; i += PER_LINE) {
        const int32_t n = std::min(PER_LINE, table.length - i);
        const std::string row = ValuesText(table.steps + 1 + i, n);
        // The brackets ValuesText puts around each row are cut off, as the rows share one outer
        // pair. TOML allows the comma after the last row.
        text += "    " + row.substr(1, row.size() - 2) + ",\n";
    }
    return text + "]";
}

}  // namespace

// Writes each entry, the unchanged ones too, so the text does not depend on the defaults when it
// is read back. Values are not checked here: one out of range is written as it stands, and
// ParseTuningText refuses it.
std::string TuningFileText(const Tuning& tuning) {
    Tuning t = tuning;  // the accessors take a record they may write
    std::string out;
    WrapComment(out,
                "Movement tuning, for the instruments' --tuning FILE (kestrel-trace, kestrel-lab, "
                "kestrel-route). "
                "Integers only. An entry left out keeps the game's own value; the game itself "
                "always plays with its own.");
    const char* section = "";
    for (const Entry& e : ENTRIES) {
        // A header is written whenever the section differs from the previous entry's. The entries
        // of a section must therefore stand together in ENTRIES, or its header would appear twice
        // and TOML would refuse the text.
        if (std::strcmp(section, e.section) != 0) {
            section = e.section;
            out += std::string("\n[") + section + "]\n";
        }
        out += "\n";
        std::string unit;
        if (e.kind == EntryKind::TABLE) {
            // The lower bound is written out as 0, which is the min of the table entries; a table
            // with another min needs this text changed.
            unit = "Unit: " + std::string(e.unit) + ", each 0 to " + std::to_string(e.max) +
                   "; 1 to " + std::to_string(TUNING_TABLE_MAX) + " entries.";
        } else if (e.kind == EntryKind::ROW) {
            unit = "Unit: " + std::string(e.unit) + ", " + std::to_string(e.count) +
                   " values, each " + std::to_string(e.min) + " to " + std::to_string(e.max) + ".";
        } else {
            unit = "Unit: " + std::string(e.unit) + ", " + std::to_string(e.min) + " to " +
                   std::to_string(e.max) + ".";
        }
        WrapComment(out, e.what);
        WrapComment(out, unit);
        out += std::string(e.key) + " = ";
        if (e.kind == EntryKind::TABLE) {
            out += TableText(*e.table(t));
        } else if (e.kind == EntryKind::ROW) {
            out += ValuesText(e.values(t), e.count);
        } else {
            out += std::to_string(*e.values(t));
        }
        out += "\n";
    }
    return out;
}

// On success tuning is replaced as a whole and error is left alone; on failure error holds one
// line and tuning is untouched. An empty text is good and gives the defaults.
bool ParseTuningText(std::string_view text, const std::string& name, Tuning& tuning,
                     std::string& error) {
    if (const uint32_t line = TooDeepLine(text); line != 0) {
        error = Printable(name) + ":" + std::to_string(line) + ": syntax: nested deeper than " +
                std::to_string(TUNING_NESTING_MAX) + " levels of keys and brackets";
        return false;
    }
    toml::table root;
    try {
        root = toml::parse(text, name);
    } catch (const toml::parse_error& failure) {
        std::string what(failure.description());
        // Line ends become spaces before Printable sees them, which would show them as \x0a; the
        // message stays on one line either way.
        std::replace(what.begin(), what.end(), '\n', ' ');
        error = Printable(name) + ":" + std::to_string(failure.source().begin.line) +
                ": syntax: " + Printable(what);
        return false;
    }
    // Starts from the defaults, not from the caller's record, so what tuning held before has no
    // effect on the result.
    Tuning read = DEFAULT_TUNING;
    Problems problems;
    // Where each entry given stands in the file, for the checks across entries.
    std::vector<std::pair<const Entry*, toml::source_region>> given;
    for (const auto& [sectionKey, sectionNode] : root) {
        const std::string sectionName(sectionKey.str());
        if (!IsSection(sectionName)) {
            problems.Add(
                sectionKey.source(), KeyPart(sectionName),
                sectionNode.is_table()
                    ? "unknown table; the tables are [run], [jump], [ladder] and [collision]"
                    : "unknown key; every entry belongs in [run], [jump], [ladder] or "
                      "[collision]");
            // The walk goes on after a problem, because the one met first here need not be the
            // first in the file.
            continue;
        }
        const toml::table* section = sectionNode.as_table();
        if (section == nullptr) {
            // Reached by "run = 3", which is reported as an integer where a table is expected, and
            // by [[run]], which TOML reads as an array.
            problems.Add(sectionKey.source(), sectionName,
                         std::string("expected a table, found ") + TypeName(sectionNode.type()));
            continue;
        }
        for (const auto& [key, node] : *section) {
            const Entry* e = FindEntry(sectionName, key.str());
            if (e == nullptr) {
                problems.Add(key.source(), sectionName + "." + KeyPart(key.str()),
                             "unknown key in [" + sectionName + "]");
                continue;
            }
            ReadEntry(node, *e, read, problems);
            // Added even when the entry failed to read. That does no harm, as the list is used
            // only when there are no problems at all.
            given.emplace_back(e, key.source());
        }
    }
    // After a failed entry the record still holds that entry's default, and a check against it
    // could report a conflict the file does not contain.
    if (problems.list.empty()) {
        for (const CrossCheck& check : CROSS_CHECKS) {
            const std::string wrong = check.wrong(read);
            if (wrong.empty()) {
                continue;
            }
            // The defaults pass every check, so the file gives one of them.
            for (const char* full : check.entries) {
                const auto found = std::find_if(given.begin(), given.end(), [full](const auto& g) {
                    return full != nullptr && FullKey(*g.first) == full;
                });
                // If a file gives only push_out_step and the fall check fails, jump.fall is not
                // found and the error is placed at push_out_step. The break keeps it to one
                // problem for each check.
                if (found != given.end()) {
                    problems.Add(found->second, full, wrong);
                    break;
                }
            }
        }
    }
    if (!problems.list.empty()) {
        error = problems.First(name);
        return false;
    }
    tuning = read;
    return true;
}

bool ReadTuningText(const std::string& path, std::string& text, std::string& error) {
    const std::string name = Printable(path);
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        error = name + ": cannot read: " + code.message();
        return false;
    }
    // Tested before opening, since a directory has no text to read and opening a pipe could wait
    // for ever.
    if (!std::filesystem::is_regular_file(status)) {
        error = name + ": cannot read: not a regular file";
        return false;
    }
    // On an error file_size returns the largest value of its type, so both failures lead here and
    // code tells them apart in the message. A file of exactly 1 MiB still passes.
    if (std::filesystem::file_size(path, code) > TUNING_FILE_MAX_BYTES || code) {
        error = name + (code ? ": cannot read: " + code.message()
                             : ": too large for a tuning file (over 1 MiB)");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    // Cleared so that the message below cannot report an error left over from an earlier call.
    errno = 0;
    if (in) {
        read << in.rdbuf();
    }
    // Only the input stream is tested. Copying an empty file sets the fail flag of the output
    // stream instead, so an empty file is read as an empty text and not as an error.
    if (!in || in.bad()) {
        error = name + ": cannot read: " + (errno != 0 ? std::strerror(errno) : "read error");
        return false;
    }
    text = read.str();
    return true;
}

bool LoadTuningFile(const std::string& path, Tuning& tuning, std::string& error) {
    std::string text;
    // Parsing is skipped when reading fails, so error keeps the reason from the step that failed
    // and tuning is left unchanged.
    return ReadTuningText(path, text, error) && ParseTuningText(text, path, tuning, error);
}

// Lists the differences in the order of ENTRIES; equal records give an empty list. Both are copied
// because the accessors take a record they may write.
std::vector<TuningChange> TuningChanges(const Tuning& before, const Tuning& after) {
    Tuning a = before, b = after;
    std::vector<TuningChange> changes;
    for (const Entry& e : ENTRIES) {
        const std::string key = FullKey(e);
        if (e.kind == EntryKind::SCALAR) {
            if (*e.values(a) != *e.values(b)) {
                changes.push_back(
                    {key, std::to_string(*e.values(a)), std::to_string(*e.values(b))});
            }
        } else if (e.kind == EntryKind::ROW) {
            for (int32_t i = 0; i < e.count; ++i) {
                if (e.values(a)[i] != e.values(b)[i]) {
                    changes.push_back({key + "[" + std::to_string(i + 1) + "]",
                                       std::to_string(e.values(a)[i]),
                                       std::to_string(e.values(b)[i])});
                }
            }
        } else {
            const StepTable& ta = *e.table(a);
            const StepTable& tb = *e.table(b);
            if (ta.length != tb.length) {
                changes.push_back(
                    {key + " length", std::to_string(ta.length), std::to_string(tb.length)});
            }
            // Runs to the end of the longer table. From [4, 6] to [4, 7, 8] the changes are the
            // length from 2 to 3, item 2 from 6 to 7, and item 3 from "(none)" to 8.
            for (int32_t i = 1; i <= std::max(ta.length, tb.length); ++i) {
                const std::string va = i <= ta.length ? std::to_string(ta.steps[i]) : "(none)";
                const std::string vb = i <= tb.length ? std::to_string(tb.steps[i]) : "(none)";
                if (va != vb) {
                    changes.push_back({key + "[" + std::to_string(i) + "]", va, vb});
                }
            }
        }
    }
    return changes;
}

// Gives each neighbour of base that differs in one value by one and is still a valid file. If base
// itself breaks a rule, only the steps that mend it are left.
std::vector<TuningStep> TuningSteps(const Tuning& base) {
    std::vector<TuningStep> steps;
    for (const Entry& e : ENTRIES) {
        Tuning copy = base;
        const int32_t count = e.kind == EntryKind::TABLE ? e.table(copy)->length : e.count;
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t delta : {+1, -1}) {
                // A fresh copy for each step, so that the moves do not add up.
                Tuning moved = base;
                int32_t& value =
                    e.kind == EntryKind::TABLE ? e.table(moved)->steps[i + 1] : e.values(moved)[i];
                value += delta;
                // The loader's own checks decide what a file may hold.
                Tuning checked;
                std::string error;
                // A fast_step of 31 moved up to 32 is dropped for its range, and with a
                // push_out_step of 2 both moves of the last fall entry are dropped because they
                // make it odd.
                if (!ParseTuningText(TuningFileText(moved), "step", checked, error)) {
                    continue;
                }
                std::string key = FullKey(e);
                if (e.kind != EntryKind::SCALAR) {
                    key.append("[").append(std::to_string(i + 1)).append("]");
                }
                // The record as read back is kept, so each step is exactly what loading its text
                // would give.
                steps.push_back({key, delta, checked});
            }
        }
    }
    return steps;
}

// Takes keys in the form TuningSteps gives, "run.fast_step" or "jump.fall[3]". It returns false
// for an unknown key, a bad index or a move the loader refuses, and tuning is then unchanged.
bool MoveTuningValue(Tuning& tuning, const std::string& key, int32_t delta) {
    const size_t dot = key.find('.');
    const size_t open = key.find('[');
    if (dot == std::string::npos) {
        return false;
    }
    // For "jump.fall[3]" the dot is at 4 and the bracket at 9, so 4 characters from 5 on give
    // "fall". Without a bracket npos takes the rest of the key.
    const std::string name = key.substr(dot + 1, open == std::string::npos ? open : open - dot - 1);
    const Entry* e = FindEntry(std::string_view(key).substr(0, dot), name);
    // The form must fit the kind: a scalar takes no index, while a row or a table needs one.
    if (e == nullptr || (e->kind == EntryKind::SCALAR) != (open == std::string::npos)) {
        return false;
    }
    int32_t index = 0;
    if (open != std::string::npos) {
        // The key counts from 1 and index from 0, so "[3]" gives 2. Text that is no number reads
        // as 0 and becomes -1, which the range check below refuses.
        index = std::atoi(key.c_str() + open + 1) - 1;
    }
    Tuning moved = tuning;
    const int32_t count = e->kind == EntryKind::TABLE ? e->table(moved)->length : e->count;
    if (index < 0 || index >= count) {
        return false;
    }
    (e->kind == EntryKind::TABLE ? e->table(moved)->steps[index + 1] : e->values(moved)[index]) +=
        delta;
    Tuning checked;
    std::string error;
    // The whole record is checked, not just the moved value, so the move also fails when it breaks
    // a rule between entries, such as hit_left reaching hit_right.
    if (!ParseTuningText(TuningFileText(moved), "step", checked, error)) {
        return false;
    }
    tuning = checked;
    return true;
}
