// kestrel-trace: runs the game headless on scripted keys and prints what the
// character did, frame by frame, as CSV. It can compare the run with a
// stored trace, and draw it: single frames, the path of the whole run, the
// reach of a jump from any frame, and an animation.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/path_marks.h"
#include "analysis/reach.h"
#include "app/frame_sequence.h"
#include "gfx/display.h"
#include "gfx/stage_draw.h"
#include "platform/frame_loop.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "player/game.h"
#include "player/player.h"
#include "player/sheet_cells.h"
#include "outputs/gif_writer.h"
#include "outputs/output_file.h"
#include "outputs/png_writer.h"
#include "key_script/key_script.h"

namespace {

// Replays a parsed key script through the game one update at a time and turns the character's
// record into CSV rows, or checks those rows against a stored trace. ParseOptions, ReadScript and
// PrepareOutputs do their checks in main before the first row; RunFrameLoop then calls TraceFrame
// once per frame, which updates the player, passes the row to EmitRow and lets AfterStep collect
// or draw pictures. A TraceRun carries the state between these steps. Its failure string is the
// shared stop signal: once it is set, later stages are skipped, the pictures are discarded and
// main ends through Fail.
constexpr int EXIT_DIFFERS = 1;
// Not only for bad options or scripts: every path through Fail ends with this status, so an
// interrupted run or a failed write gives 2 as well. Status 1 is kept for a comparison that ran
// and found a difference.
constexpr int EXIT_BAD_INPUT = 2;

// A path is drawn from the records of every frame; past this many the
// picture is a smear anyway, and the records would cost memory.
constexpr int64_t ARC_MAX_FRAMES = 100000;
// The path and reach pictures are the frame at twice its size.
constexpr int32_t PICTURE_SCALE = 2;

// Some numbers are written out here and must be changed together with the code: 100000 frames
// repeats ARC_MAX_FRAMES, and 1280x960 is the 640x480 frame times PICTURE_SCALE. The column list
// has to follow CSV_HEADER and FormatRow.
const char* const USAGE =
    "usage: kestrel-trace [OPTION]... [SCRIPT]\n"
    "\n"
    "Runs the game headless on a scripted input and prints, as CSV, the character's\n"
    "record before the first frame (frame 0) and after each frame's update. The\n"
    "script comes from the file SCRIPT, or from standard input.\n"
    "\n"
    "Script: one line per frame, or COUNT frames when the first token is a positive\n"
    "integer; the other tokens are the keys held during those frames. '#' starts a\n"
    "comment; empty lines are not frames. Example: '12 X RIGHT'.\n"
    "Keys: H L K J X LEFT RIGHT UP DOWN (any case), or a single - for no key.\n"
    "H/LEFT is left, L/RIGHT right, K/UP up, J/DOWN down, X jump.\n"
    "\n"
    "Options:\n"
    "  --shot FRAME:FILE.png    the whole 640x480 frame FRAME (from 1), as the game\n"
    "                           shows it\n"
    "  --arc FILE.png           the path of the run over the stage (1280x960): a mark\n"
    "                           per frame at the foot centre, coloured by state; a\n"
    "                           tick and the frame number every 10 frames; the apex\n"
    "                           (triangle, with its y) and touch-down (cross) of each\n"
    "                           jump; a ring and the keys where the held keys change;\n"
    "                           for scripts of up to 100000 frames\n"
    "  --arc-every N            also draw the character's cell faintly every N frames\n"
    "  --reach FRAME:FILE.png   every path from the record after FRAME (from 0): each\n"
    "                           jump-key hold from 0 frames to the longest that still\n"
    "                           changes a path, each with no steering, left, right,\n"
    "                           and right then left or left then right from halfway;\n"
    "                           dots at the apexes, crosses at the landings\n"
    "  --anim FROM:TO:FILE.gif  an animated GIF of frames FROM to TO at the game's\n"
    "                           60 frames a second, looping\n"
    "  --anim-every N           keep every Nth frame of the animation, same pace (web\n"
    "                           browsers show delays under 2/100 s slowly: use 2)\n"
    "  --expect FILE.csv        compare the run with a stored trace instead of\n"
    "                           printing it: silent with status 0 when identical;\n"
    "                           otherwise status 1 and the first differing frame, each\n"
    "                           differing field (expected, actual), the 3 rows before\n"
    "  --names                  write the coded fields as names (see below)\n"
    "  --timing                 report on standard error how long each picture took\n"
    "  --help                   print this help\n"
    "Pictures are written whole or not at all, and only once the run succeeded.\n"
    "\n"
    "CSV columns (one row per frame; positions in playfield pixels, y downwards,\n"
    "the playfield is 512x448 and starts 64 pixels right of the frame's left edge):\n"
    "  frame         frame number; 0 is the record before the first update\n"
    "  state         STOP 0, RUN_RIGHT 2, RUN_LEFT 3, JUMP 4, LADDER 8\n"
    "  prevState     the state before the last change of state (same codes)\n"
    "  facing        RIGHT 0, LEFT 1\n"
    "  counter       the current state's frame counter (frames; its use per state)\n"
    "  running       1 once a run is past its start-up step, else 0\n"
    "  jumpLatch     USED 1 (the press that started a jump or let-go is still held),\n"
    "                ARMED 2 (the key was seen released: a press jumps)\n"
    "  jumpPhase     RISE 5, FALL 6, LAND 7 (the landing pose); kept after a jump\n"
    "  jumpStart     1 when the next jump update is a take-off\n"
    "  fullRiseDone  1 once the held jump's full rise (14 steps) is used up\n"
    "  hopIndex      the short hop's step, 1 to 6 (0: none)\n"
    "  hopReset      1 when the next hop starts from its first step\n"
    "  x, y          top left of the character's 64x64 box (pixels; may be fractional)\n"
    "  cellX, cellY  top left of the current cell in the 64x64-cell character sheet\n"
    "                (sheet pixels); the pair names the animation frame shown\n"
    "  sound         landing sounds started in this frame (count)\n"
    "With --names: state, prevState, facing, jumpLatch and jumpPhase as the names\n"
    "above, and cellX as the animation frame's name (STAND_RIGHT, RUN_RIGHT_1 to _3,\n"
    "STAND_LEFT, RUN_LEFT_1 to _3, JUMP_RIGHT, JUMP_LEFT, CLIMB_A, CLIMB_B).\n"
    "\n"
    "Errors print one line on standard error, with status 2 and nothing on standard\n"
    "output; the script and the options are checked before the first row.\n";

// The order here is the order in which FormatRow writes its fields. The same text is the first
// line printed, the first line a stored trace must have, and the source of the column names in a
// difference report, so changing a column makes stored traces differ at their header.
const char* const CSV_HEADER =
    "frame,state,prevState,facing,counter,running,jumpLatch,jumpPhase,jumpStart,"
    "fullRiseDone,hopIndex,hopReset,x,y,cellX,cellY,sound";

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

struct CodeName {
    int32_t value;
    const char* name;
};
// These tables are used only with --names. RowBuffer::Code searches them by value, so their order
// does not matter and the values may have gaps.
constexpr CodeName STATE_NAMES[] = {{STATE_STOP, "STOP"},
                                    {STATE_RUN_RIGHT, "RUN_RIGHT"},
                                    {STATE_RUN_LEFT, "RUN_LEFT"},
                                    {STATE_JUMP, "JUMP"},
                                    {STATE_LADDER, "LADDER"}};
constexpr CodeName FACING_NAMES[] = {{FACING_RIGHT, "RIGHT"}, {FACING_LEFT, "LEFT"}};
constexpr CodeName LATCH_NAMES[] = {{JUMP_LATCH_USED, "USED"}, {JUMP_LATCH_ARMED, "ARMED"}};
constexpr CodeName PHASE_NAMES[] = {{JUMP_RISE, "RISE"}, {JUMP_FALL, "FALL"}, {JUMP_LAND, "LAND"}};
// Unlike the tables above, this one is indexed directly by FrameId in FormatRow, so its order must
// be the order of that enum.
constexpr const char* FRAME_NAMES[FRAME_COUNT] = {
    "STAND_RIGHT", "RUN_RIGHT_1", "RUN_RIGHT_2", "RUN_RIGHT_3", "STAND_LEFT", "RUN_LEFT_1",
    "RUN_LEFT_2",  "RUN_LEFT_3",  "JUMP_RIGHT",  "JUMP_LEFT",   "CLIMB_A",    "CLIMB_B"};

// Appends text to a row buffer.
struct RowBuffer {
    // None of the text or comma writes check for room, so the row's shape has to guarantee it. A
    // row has 17 fields of at most 20 characters each (the longest int64_t with its sign), 16
    // commas and a newline: 357 bytes at worst. Recheck this sum when adding columns or longer
    // names.
    char data[512];
    size_t size = 0;
    void Add(const char* text) {
        const size_t n = std::strlen(text);
        std::memcpy(data + size, text, n);
        size += n;
    }
    void Add(int64_t value) {
        size = size_t(std::to_chars(data + size, data + sizeof(data), value).ptr - data);
    }
    void Comma() { data[size++] = ','; }
    // Writes the name whose value matches, or the number itself when names are off. N is deduced
    // from the table, so a table can grow without any change here.
    template <size_t N>
    void Code(int32_t value, const CodeName (&names)[N], bool useNames) {
        if (useNames) {
            for (const CodeName& n : names) {
                if (n.value == value) {
                    Add(n.name);
                    return;
                }
            }
        }
        Add(value);  // a value with no name stays a number
    }
    // Whole values print as integers, others in the shortest form that
    // reads back as the same float.
    void Coordinate(float value) {
        // The 1e18 bound keeps the cast inside the range of int64_t, which ends near 9.2e18;
        // converting a float beyond it would be undefined. So 224.0 prints as 224 and 224.5 as
        // 224.5, negative zero prints as 0, and infinities and NaN take the other branch.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18f) {
            Add(static_cast<int64_t>(value));
        } else {
            size = size_t(std::to_chars(data + size, data + sizeof(data), value).ptr - data);
        }
    }
};

// Fills the buffer with one complete row, newline included, in the order of CSV_HEADER. The buffer
// is reused for each frame, so the size is reset first and the previous row is lost.
void FormatRow(RowBuffer& row, int64_t frame, const Player& p, int64_t sounds, bool names) {
    row.size = 0;
    row.Add(frame);
    row.Comma();
    row.Code(p.state, STATE_NAMES, names);
    row.Comma();
    row.Code(p.prevState, STATE_NAMES, names);
    row.Comma();
    row.Code(p.facing, FACING_NAMES, names);
    for (int32_t field : {p.counter, p.running}) {
        row.Comma();
        row.Add(field);
    }
    row.Comma();
    row.Code(p.jumpLatch, LATCH_NAMES, names);
    row.Comma();
    row.Code(p.jumpPhase, PHASE_NAMES, names);
    for (int32_t field : {p.jumpStart, p.fullRiseDone, p.hopIndex, p.hopReset}) {
        row.Comma();
        row.Add(field);
    }
    row.Comma();
    row.Coordinate(p.x);
    row.Comma();
    row.Coordinate(p.y);
    row.Comma();
    // FRAME_COUNT stands for "no name" here: it is chosen when names are off, and when FrameOfCell
    // returns it the cell falls back to its number too. Only cellX turns into a name; cellY stays
    // a number in both modes.
    const FrameId cell = names ? FrameOfCell(p) : FRAME_COUNT;
    if (cell != FRAME_COUNT) {
        row.Add(FRAME_NAMES[cell]);
    } else {
        row.Add(p.cellX);
    }
    row.Comma();
    row.Add(p.cellY);
    row.Comma();
    row.Add(sounds);
    row.data[row.size++] = '\n';
}

// ---------------------------------------------------------------------------
// The comparison with a stored trace
// ---------------------------------------------------------------------------

std::vector<std::string> SplitFields(const std::string& line) {
    // Splits at every comma and keeps empty fields: "a,,b" gives "a", "" and "b", and an empty
    // line gives one empty field. There is no quoting. For the last field the length computed from
    // npos is huge, and substr cuts it to the rest of the line.
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// Reads the stored trace in step with the run, one line for each Compare call, so only the current
// line and the last matches are in memory. The calls must come in row order: the header, frame 0,
// frame 1 and so on, then Finish. A difference goes into report and a failed read into readError;
// main and EmitRow decide what to do with them.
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
    void Compare(std::string_view actual, int64_t frame) {
        // Only the first difference is reported. The run itself goes on, so pictures that were
        // asked for are still drawn, but later rows are neither read nor compared.
        if (differed) {
            return;
        }
        auto label = [frame] {
            return frame == HEADER ? std::string("the header") : "frame " + std::to_string(frame);
        };
        std::string expected;
        ++line;
        if (!std::getline(in, expected)) {
            // A failed getline has two meanings. A bad stream is a read error and ends the run,
            // while a plain end of file means the stored trace is shorter than the run, which is
            // an ordinary difference.
            if (in.bad()) {
                readError = "cannot read '" + Printable(path) + "' at line " + std::to_string(line);
                return;
            }
            Differ(label() + ": the run goes on; " + Printable(path) + " ends at line " +
                   std::to_string(line - 1) + "\n");
            return;
        }
        // A stored trace with CRLF line ends still matches, because getline removes only the
        // newline.
        if (!expected.empty() && expected.back() == '\r') {
            expected.pop_back();
        }
        // The comparison is of text, not of values: "224" and "224.0" differ. For the same reason
        // a trace stored with --names matches only a run with --names.
        if (expected == actual) {
            recent.emplace_back(actual);
            if (recent.size() > 3) {
                recent.erase(recent.begin());
            }
            return;
        }
        // Reached only for the one row that differs, so the cost of splitting does not matter for
        // long runs.
        const std::vector<std::string> columns = SplitFields(CSV_HEADER);
        const std::vector<std::string> want = SplitFields(expected),
                                       got = SplitFields(std::string(actual));
        std::string text = label() + " differs from " + Printable(path) + " (line " +
                           std::to_string(line) + "):\n";
        // Runs to the longer of the two rows, so missing or extra fields show up as "(none)".
        // Names come from the header by position: index 13 is "y", and a field past the last
        // column, such as index 17, is called "column 18".
        for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
            const std::string w = i < want.size() ? want[i] : "(none)";
            const std::string g = i < got.size() ? got[i] : "(none)";
            if (w != g) {
                const std::string name =
                    i < columns.size() ? columns[i] : "column " + std::to_string(i + 1);
                text +=
                    "  " + name + ": expected " + Printable(w) + ", actual " + Printable(g) + "\n";
            }
        }
        Differ(text);
    }

    // After the last row: the stored trace must end too.
    void Finish(int64_t lastFrame) {
        // A newline at the end of the last row does not count as another line, since getline then
        // finds nothing to read. A blank line after it does, and is reported as the trace going
        // on.
        std::string more;
        if (!differed && readError.empty() && std::getline(in, more)) {
            Differ("the run ends at frame " + std::to_string(lastFrame) + "; " + Printable(path) +
                   " goes on at line " + std::to_string(line + 1) + ": " + Printable(more) + "\n");
        }
    }

    // Stores the final report: the given text, then the matching rows before it under a header
    // line. With nothing in recent, as for a difference in the header or in frame 0, that part is
    // left out.
    void Differ(std::string text) {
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
};

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// A picture of one frame: a --shot or a --reach.
struct FramePicture {
    int64_t frame;
    OutputFile file;
};

// from and to are both included. gif writes through out, so gif has to be finished or released
// before out is closed, and out is a plain FILE pointer that main or DiscardAll must close. kept
// counts the frames added so far and is what the frame delays are computed from.
struct AnimRequest {
    int64_t from, to;
    OutputFile file;
    std::FILE* out = nullptr;
    GifAnimationPtr gif;
    double seconds = 0.0;
    int64_t kept = 0;
};

// The defaults mean "not asked for": arcEvery 0 draws no cells along the path, animEvery 1 keeps
// every frame, an empty expectPath prints the CSV, and an empty scriptPath reads standard input.
struct Options {
    std::vector<FramePicture> shots;
    std::vector<FramePicture> reaches;
    std::optional<OutputFile> arc;
    int64_t arcEvery = 0;
    std::optional<AnimRequest> anim;
    int32_t animEvery = 1;
    std::string expectPath;
    bool names = false;
    bool timing = false;
    std::string scriptPath;
};

// Every picture asked for, in the order of the options' kinds.
std::vector<OutputFile*> AllPictures(Options& options) {
    // The pointers lead into options itself, so they hold only while its vectors and optionals
    // stay as they are. Nothing adds a picture after ParseOptions. PrepareOutputs also compares
    // these addresses to tell the animation from the PNG files.
    std::vector<OutputFile*> files;
    for (FramePicture& shot : options.shots) {
        files.push_back(&shot.file);
    }
    for (FramePicture& reach : options.reaches) {
        files.push_back(&reach.file);
    }
    if (options.arc) {
        files.push_back(&*options.arc);
    }
    if (options.anim) {
        files.push_back(&options.anim->file);
    }
    return files;
}

// The steady clock never jumps when the system time is set, so the reported durations cannot come
// out negative.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WritePicture(const OutputFile& file, const std::vector<uint32_t>& pixels, int32_t w, int32_t h,
                  std::string& error) {
    errno = 0;  // a reason only from this picture's own calls
    std::FILE* out = OpenOutput(file);
    const bool written = out != nullptr && WritePng(out, pixels.data(), w, h);
    // Saved before fclose, which may change errno itself. The file is closed even when the
    // encoding failed, and a failed close counts as a failed picture because buffered data may
    // only reach the disk at that point.
    const int reason = errno;
    const bool closed = out != nullptr && std::fclose(out) == 0;
    if (!written || !closed) {
        error = CannotWrite(file.path, reason != 0 ? std::strerror(reason) : "");
        return false;
    }
    return true;
}

// The stage without the character or the overlay, with the borders, at
// twice the size; cells (with their positions) drawn faintly over it.
std::vector<uint32_t> StagePicture(Display& display, const std::vector<Player>& ghosts,
                                   uint32_t ghostColour) {
    // Draws into the display's own back buffer, so a frame composed there earlier is overwritten.
    // AfterStep makes its reach pictures before it calls ComposeFrame, and the path picture comes
    // after the run, so neither spoils a shot.
    SpriteBatch& batch = *display.spriteBatch;
    ClearBackBuffer(batch, COLOUR_CLEAR);
    BeginBatch(batch);
    DrawMap(&batch, display.texMapChip.get());
    for (const Player& p : ghosts) {
        DrawCell(&batch, display.texKestrel.get(), ghostColour, p.cellX, p.cellY, p.cellW, p.cellH,
                 p.x, p.y);
    }
    // Drawn after the cells, so the borders cover the part of a cell that reaches beyond the
    // playfield.
    DrawBorders(&batch, display.texBlack.get());
    EndBatch(batch);
    const int32_t w = BACK_BUFFER_WIDTH * PICTURE_SCALE, h = BACK_BUFFER_HEIGHT * PICTURE_SCALE;
    std::vector<uint32_t> big(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Each source pixel becomes a square of PICTURE_SCALE by PICTURE_SCALE: with a scale
            // of 2, columns 0 and 1 both read source column 0, and 2 and 3 read column 1. No
            // blending, so pixel edges stay sharp.
            big[size_t(y) * size_t(w) + size_t(x)] =
                batch.backBuffer[size_t(y / PICTURE_SCALE) * BACK_BUFFER_WIDTH +
                                 size_t(x / PICTURE_SCALE)];
        }
    }
    return big;
}

// The canvas only borrows the pixels: the vector must outlive it and must not be resized while it
// is in use. The origin moves playfield positions past the left border, so a playfield starting at
// 64 in the frame starts at 128 in the doubled picture.
PathCanvas BigCanvas(std::vector<uint32_t>& pixels) {
    PathCanvas canvas;
    canvas.pixels = pixels.data();
    canvas.width = BACK_BUFFER_WIDTH * PICTURE_SCALE;
    canvas.height = BACK_BUFFER_HEIGHT * PICTURE_SCALE;
    canvas.originX = float(PLAYFIELD_SCREEN_X * PICTURE_SCALE);
    canvas.originY = 0.0f;
    canvas.scale = float(PICTURE_SCALE);
    return canvas;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

struct TraceRun {
    // script and options belong to main and must outlive the run. The game's keyboard is connected
    // to the keys member, and the frame loop holds the address of the whole struct, so a TraceRun
    // must not be copied or moved once main has connected them.
    const KeyScript* script = nullptr;
    Options* options = nullptr;
    Game game;
    ScriptedKeys keys;
    Display display;
    size_t run = 0;     // the script run of the next frame
    int64_t inRun = 0;  // frames of it already played
    int64_t frame = 0;
    RowBuffer row;
    std::optional<Expectation> expect;
    std::vector<PathPoint> path;                       // every frame's record, for --arc
    std::vector<Player> ghosts;                        // every arcEvery-th record, for --arc-every
    std::map<int64_t, std::vector<size_t>> shotsAt;    // frame -> index into options->shots
    std::map<int64_t, std::vector<size_t>> reachesAt;  // frame -> index into options->reaches
    bool composeNeeded = false;
    // For --timing: the frames composed, and the time spent composing them
    // and writing the shots.
    int64_t composed = 0;
    double composeSeconds = 0.0;
    double shotSeconds = 0.0;
    std::string failure;  // the one line when the run cannot go on
};

// Sends the current record to one of two places: the comparison, or standard output. With --expect
// no row is printed. Problems are left in trace.failure for the caller to check.
void EmitRow(TraceRun& trace, int64_t frame, int64_t sounds) {
    FormatRow(trace.row, frame, trace.game.player, sounds, trace.options->names);
    if (trace.expect) {
        // FormatRow ends the row with a newline, while Compare works on lines without one; hence
        // the minus one.
        trace.expect->Compare(std::string_view(trace.row.data, trace.row.size - 1), frame);
        if (!trace.expect->readError.empty()) {
            trace.failure = trace.expect->readError;
        }
        return;
    }
    if (std::fwrite(trace.row.data, 1, trace.row.size, stdout) != trace.row.size) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
}

// Simulates the jumps possible from the current record and draws them over the stage, with the
// character at its starting place. It works on a copy of the player, so the traced run continues
// as if no picture had been asked for.
void DrawReachPicture(TraceRun& trace, const FramePicture& request) {
    const auto start = std::chrono::steady_clock::now();
    const Player snapshot = trace.game.player;  // the run goes on from the original
    const std::vector<ReachPath> paths = ComputeReach(snapshot);
    const double simulated = SecondsSince(start);
    std::vector<uint32_t> pixels = StagePicture(trace.display, {snapshot}, COLOUR_OPAQUE_WHITE);
    PathCanvas canvas = BigCanvas(pixels);
    DrawReach(canvas, paths);
    // Takes the hold of the last path as the longest, which relies on ComputeReach returning its
    // paths in order of hold.
    const int32_t longestHold = paths.empty() ? 0 : paths.back().hold;
    DrawLabel(canvas, 6, 40, "REACH", 0xFFFFFFFFu, 2);
    DrawLabel(canvas, 6, 60, "FRAME " + std::to_string(request.frame), 0xFFFFFFFFu, 2);
    DrawLabel(canvas, 6, 80, std::to_string(paths.size()) + " PATHS", 0xFFD0D0D0u, 2);
    DrawLabel(canvas, 6, 100, "HOLD 0-" + std::to_string(longestHold), 0xFFD0D0D0u, 2);
    DrawReachLegend(canvas, 6, 130, 2);
    if (!WritePicture(request.file, pixels, canvas.width, canvas.height, trace.failure)) {
        return;
    }
    if (trace.options->timing) {
        std::fprintf(stderr,
                     "kestrel-trace: reach %lld: %zu paths (holds 0 to %d) simulated in %.2f ms, "
                     "%.1f ms in all\n",
                     static_cast<long long>(request.frame), paths.size(), longestHold,
                     simulated * 1e3, SecondsSince(start) * 1e3);
    }
}

// What the run does once the record of a frame is final.
void AfterStep(TraceRun& trace, int64_t frame, uint32_t scriptKeys) {
    // Called with frame 0 before the first update and then after each one, and only when some
    // picture was asked for. The record must already be final, since the path, the reach, the
    // shots and the animation all read it from trace.game.player.
    Options& options = *trace.options;
    if (options.arc) {
        const Player& p = trace.game.player;
        trace.path.push_back(PointOf(p, scriptKeys));
        // Frame 0 counts too: with --arc-every 10 the cells drawn are those of frames 0, 10, 20
        // and so on.
        if (options.arcEvery > 0 && frame % options.arcEvery == 0) {
            trace.ghosts.push_back(p);
        }
    }
    if (auto found = trace.reachesAt.find(frame); found != trace.reachesAt.end()) {
        for (size_t i : found->second) {
            DrawReachPicture(trace, options.reaches[i]);
            if (!trace.failure.empty()) {
                return;
            }
        }
    }
    const auto shots = trace.shotsAt.find(frame);
    // The step is counted from the first frame of the animation, not from frame 0. With FROM 5, TO
    // 20 and a step of 4, frames 5, 9, 13 and 17 are kept; 20 is inside the range but not on a
    // step.
    const bool inAnim = options.anim && frame >= options.anim->from && frame <= options.anim->to &&
                        (frame - options.anim->from) % options.animEvery == 0;
    if (shots == trace.shotsAt.end() && !inAnim) {
        return;
    }
    // Only the frames that are shot are composed, each from its record.
    const auto composeStart = std::chrono::steady_clock::now();
    // One composition serves every shot of this frame and the animation as well; both read the
    // same back buffer below.
    ComposeFrame(trace.display, trace.game.player);
    trace.composeSeconds += SecondsSince(composeStart);
    ++trace.composed;
    const std::vector<uint32_t>& pixels = trace.display.spriteBatch->backBuffer;
    if (shots != trace.shotsAt.end()) {
        const auto shotStart = std::chrono::steady_clock::now();
        for (size_t i : shots->second) {
            if (!WritePicture(options.shots[i].file, pixels, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT,
                              trace.failure)) {
                return;
            }
        }
        trace.shotSeconds += SecondsSince(shotStart);
    }
    if (inAnim) {
        AnimRequest& anim = *options.anim;
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        // GIF delays are whole hundredths of a second, and a frame at 60 a second lasts about 1.67
        // of them, so one fixed delay could not hold that pace. GifDelay therefore gets the index
        // of the kept frame along with the step, and kept may only rise after a frame was added.
        if (!AddGifFrame(*anim.gif, pixels.data(), GifDelay(anim.kept, options.animEvery), error)) {
            trace.failure = CannotWrite(anim.file.path, error);
            return;
        }
        ++anim.kept;
        anim.seconds += SecondsSince(start);
    }
}

PlatformPicture TraceFrame(void* context) {
    // The context is the TraceRun that main handed over in the FrameCallback. If a failure is
    // already recorded, a further call plays no frame and prints no row.
    TraceRun& trace = *static_cast<TraceRun*>(context);
    if (!trace.failure.empty()) {
        return PlatformPicture{};
    }
    // Moves on once the current run is used up: with runs of 3 and 1 frames, the fourth call finds
    // inRun at 3 and takes the second run. There is no check for the end of the list, so the loop
    // must not ask for more frames than the counts add up to; main passes script.frames as the
    // limit.
    while (trace.inRun == trace.script->runs[trace.run].count) {
        ++trace.run;
        trace.inRun = 0;
    }
    const uint32_t scriptKeys = trace.script->runs[trace.run].keys;
    // Must be set before UpdatePlayer, which is to see the keys of this frame and not those of the
    // one before.
    trace.keys.current = scriptKeys;
    ++trace.inRun;
    ++trace.frame;
    // landingSounds is a running total, so the row gets the difference across this one update: a
    // total going from 2 to 3 prints as 1.
    const int64_t soundsBefore = trace.game.landingSounds;
    UpdatePlayer(trace.game);
    EmitRow(trace, trace.frame, trace.game.landingSounds - soundsBefore);
    if (trace.failure.empty() && trace.composeNeeded) {
        AfterStep(trace, trace.frame, scriptKeys);
    }
    if (!trace.failure.empty()) {
        // Asks the frame loop to end early. The reason stays in trace.failure, which main tests
        // before it would call the run interrupted.
        NullRequestStop();
    }
    return PlatformPicture{};  // the null screen shows nothing; pictures are written above
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

int Fail(const std::string& message) {
    // The message may hold any byte; it is written whole, as one line.
    const std::string line = "kestrel-trace: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Returned so that callers can print the message and leave main in one statement.
    return EXIT_BAD_INPUT;
}

// FRAME:PATH, or FROM:TO:PATH when two frames are wanted.
bool ParseFramesAndPath(const std::string& value, int frames, int64_t* out, std::string& path) {
    // Cuts only at the first one or two colons, so the path may hold colons of its own:
    // "5:C:/a.png" gives frame 5 and "C:/a.png". out needs room for as many numbers as frames
    // says, and it may be partly filled when the result is false.
    size_t at = 0;
    for (int i = 0; i < frames; ++i) {
        const size_t colon = value.find(':', at);
        if (colon == std::string::npos || !ParseFrameNumber(value.substr(at, colon - at), out[i])) {
            return false;
        }
        at = colon + 1;
    }
    path = value.substr(at);
    return !path.empty();
}

// Drops every picture, whatever its state: main calls it when PrepareOutputs stopped halfway, when
// the run failed, and when one of several commits failed.
void DiscardAll(Options& options) {
    if (options.anim) {
        // Closing the GIF writes its trailer through the file: it goes first,
        // while the file is still open.
        options.anim->gif.reset();
        if (options.anim->out != nullptr) {
            std::fclose(options.anim->out);
            // Cleared so that a second call cannot close the file twice.
            options.anim->out = nullptr;
        }
    }
    for (OutputFile* file : AllPictures(options)) {
        DiscardOutput(*file);
    }
}

// Reads the options; every failure is one line for Fail.
bool ParseOptions(int argc, char** argv, Options& options, bool& help, std::string& error) {
    struct Pending {
        std::string option, value;
    };
    // Pictures are collected first and parsed after the loop. So --help still prints the help
    // after a malformed picture value, as in "--shot 0:a.png --help", while an unknown option
    // before it is reported as an error.
    std::vector<Pending> pictures;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (arg == "--names" || arg == "--timing") {
            (arg == "--names" ? options.names : options.timing) = true;
            continue;
        }
        // A lone "-" is not treated as an option; it falls through and becomes the script's path.
        if (arg.size() > 1 && arg[0] == '-') {
            std::string value;
            const size_t equals = arg.find('=');
            bool inlineValue = false;
            // Splits at the first equals sign, so "--arc=a=b.png" has the value "a=b.png". Options
            // without a value do not take this form: "--names=1" missed the exact match above and
            // ends as an unknown option.
            if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                inlineValue = true;
            }
            static const char* const WITH_VALUE[] = {
                "--shot", "--arc", "--arc-every", "--reach", "--anim", "--anim-every", "--expect"};
            bool known = false;
            for (const char* name : WITH_VALUE) {
                known = known || arg == name;
            }
            if (!known) {
                error = "unknown option '" + Printable(arg) + "' (see --help)";
                return false;
            }
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = arg + " needs a value (see --help)";
                    return false;
                }
                // The next argument is the value whatever it starts with. Advancing i keeps the
                // loop from reading it again as an option.
                value = argv[++i];
            }
            if (arg == "--arc-every" || arg == "--anim-every") {
                int64_t n = 0;
                // ParseFrameNumber accepts 0, which would later be a division by zero in
                // AfterStep's remainders, so a count starts at 1. The upper limit also makes the
                // cast to int32_t below lossless.
                if (!ParseFrameNumber(value, n) || n < 1 || n > 1000000) {
                    error = "bad " + arg + " '" + Printable(value) + "' (expected a count from 1)";
                    return false;
                }
                if (arg == "--arc-every") {
                    options.arcEvery = n;
                } else {
                    options.animEvery = int32_t(n);
                }
            } else if (arg == "--expect") {
                if (!options.expectPath.empty()) {
                    error = "--expect is given twice";
                    return false;
                }
                options.expectPath = value;
            } else {
                pictures.push_back({arg, value});
            }
        } else if (options.scriptPath.empty()) {
            options.scriptPath = arg;
        } else {
            error = "more than one script given: '" + Printable(arg) + "'";
            return false;
        }
    }
    for (const Pending& p : pictures) {
        const std::string bad = "bad " + p.option + " '" + Printable(p.value) + "' ";
        int64_t frames[2] = {0, 0};
        std::string path;
        if (p.option == "--shot") {
            // Frame numbers are digits only and cannot be negative, so the last test rejects just
            // frame 0, the record before the first update. --reach accepts frame 0, as a jump can
            // start from that record.
            if (!ParseFramesAndPath(p.value, 1, frames, path) || frames[0] < 1) {
                error = bad + "(expected FRAME:FILE.png, FRAME from 1)";
                return false;
            }
            options.shots.push_back({frames[0], {path}});
        } else if (p.option == "--reach") {
            if (!ParseFramesAndPath(p.value, 1, frames, path)) {
                error = bad + "(expected FRAME:FILE.png, FRAME from 0)";
                return false;
            }
            options.reaches.push_back({frames[0], {path}});
        } else if (p.option == "--anim") {
            if (options.anim) {
                error = "--anim is given twice";
                return false;
            }
            if (!ParseFramesAndPath(p.value, 2, frames, path) || frames[1] < frames[0]) {
                error = bad + "(expected FROM:TO:FILE.gif, 0 <= FROM <= TO)";
                return false;
            }
            options.anim.emplace();
            options.anim->from = frames[0];
            options.anim->to = frames[1];
            options.anim->file = {path};
        } else {  // --arc
            if (options.arc) {
                error = "--arc is given twice";
                return false;
            }
            options.arc = OutputFile{p.value};
        }
    }
    // Checked after all arguments are read, so the two options may come in either order. For the
    // animation a step of 1 equals the default and is accepted without --anim.
    if (options.arcEvery > 0 && !options.arc) {
        error = "--arc-every needs --arc";
        return false;
    }
    if (options.animEvery > 1 && !options.anim) {
        error = "--anim-every needs --anim";
        return false;
    }
    return true;
}

// Checks the frames against the script and creates the pictures' temporary
// files, so that nothing fails for a reason known before the first row.
bool PrepareOutputs(Options& options, int64_t frames, std::string& error) {
    // Sets the message and returns false, so each check below can return its result directly.
    auto beyond = [&](const char* option, int64_t frame) {
        error = std::string(option) + " " + std::to_string(frame) + ": the script has only " +
                std::to_string(frames) + " frames";
        return false;
    };
    for (const FramePicture& shot : options.shots) {
        if (shot.frame > frames) {
            return beyond("--shot", shot.frame);
        }
    }
    for (const FramePicture& reach : options.reaches) {
        if (reach.frame > frames) {
            return beyond("--reach", reach.frame);
        }
    }
    // Checking the end is enough, because ParseOptions already made sure that FROM is not greater
    // than TO.
    if (options.anim && options.anim->to > frames) {
        return beyond("--anim", options.anim->to);
    }
    if (options.arc && frames > ARC_MAX_FRAMES) {
        error = "--arc draws at most " + std::to_string(ARC_MAX_FRAMES) +
                " frames; the script has " + std::to_string(frames);
        return false;
    }
    const std::vector<OutputFile*> files = AllPictures(options);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i]->path;
        const char* suffix = options.anim && files[i] == &options.anim->file ? ".gif" : ".png";
        // Tested before PrepareOutput, so a name with the wrong ending never gets as far as a
        // temporary file.
        if (!HasSuffix(path, suffix)) {
            error = "'" + Printable(path) + "': the name must end in " + suffix;
            return false;
        }
        std::string reason;
        if (!PrepareOutput(*files[i], reason)) {
            error = CannotWrite(path, reason);
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            // Compared by target rather than by the path as typed, and only once PrepareOutput has
            // handled both files. Two pictures with one target would otherwise replace each other
            // when they are put into place.
            if (files[j]->target == files[i]->target) {
                error = "'" + Printable(path) + "' is given for two pictures";
                return false;
            }
        }
    }
    if (options.anim) {
        // The animation's file is opened now and stays open for the whole run, since its frames
        // are added one by one as they are played. The PNG files are opened only when their
        // picture is ready.
        options.anim->out = OpenOutput(options.anim->file);
        std::string reason = options.anim->out == nullptr ? std::strerror(errno) : "";
        if (options.anim->out != nullptr) {
            options.anim->gif =
                BeginGif(options.anim->out, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, reason);
        }
        // Covers both failures: without an open file gif was never set, and reason then holds the
        // error from opening. The open file is left to DiscardAll, which main calls when this
        // function returns false.
        if (options.anim->gif == nullptr) {
            error = CannotWrite(options.anim->file.path, reason);
            return false;
        }
    }
    return true;
}

// The script is read to its end before the first row is printed, so with standard input nothing
// appears until the input is closed.
bool ReadScript(const Options& options, KeyScript& script, std::string& error) {
    return options.scriptPath.empty() ? ParseKeyScript(std::cin, script, error)
                                      : ReadKeyScriptFile(options.scriptPath, script, error);
}

// Draws the path of the whole run, after it.
bool DrawArc(TraceRun& trace) {
    // Needs the point of frame 0, which AfterStep adds before the loop, so the path is never empty
    // here. The result repeats what trace.failure says, and main goes by the latter.
    Options& options = *trace.options;
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint32_t> pixels = StagePicture(trace.display, trace.ghosts, 0x60FFFFFFu);
    PathCanvas canvas = BigCanvas(pixels);
    DrawPath(canvas, trace.path);
    DrawLabel(canvas, 6, 40, "PATH", 0xFFFFFFFFu, 2);
    // The path holds the record before the first update as well, so a script of 120 frames has 121
    // points and the label says 120.
    DrawLabel(canvas, 6, 60, std::to_string(trace.path.size() - 1) + " FRAMES", 0xFFFFFFFFu, 2);
    DrawPathLegend(canvas, 6, 90, 2);
    if (!WritePicture(*options.arc, pixels, canvas.width, canvas.height, trace.failure)) {
        return false;
    }
    if (options.timing) {
        std::fprintf(stderr, "kestrel-trace: arc: %zu frames drawn and written in %.1f ms\n",
                     trace.path.size() - 1, SecondsSince(start) * 1e3);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    std::string error;
    if (!ParseOptions(argc, argv, options, help, error)) {
        return Fail(error);
    }
    if (help) {
        std::fputs(USAGE, stdout);
        // Output may still sit in the buffer after fputs, so only the flush shows whether the help
        // was really written.
        return std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
    }
    KeyScript script;
    if (!ReadScript(options, script, error)) {
        return Fail(error);
    }

    TraceRun trace;
    trace.script = &script;
    trace.options = &options;
    if (!options.expectPath.empty()) {
        trace.expect.emplace();
        trace.expect->path = options.expectPath;
        // Opened before any temporary file exists, so this failure can return without DiscardAll.
        if (std::string reason; !OpenForReading(options.expectPath, trace.expect->in, reason)) {
            return Fail("cannot read '" + Printable(options.expectPath) + "': " + reason);
        }
    }
    // From here on an interrupt ends the frame loop early, so the temporary
    // files are removed rather than left behind.
    InstallStopSignals();
    if (!PrepareOutputs(options, script.frames, error)) {
        DiscardAll(options);
        return Fail(error);
    }
    for (size_t i = 0; i < options.shots.size(); ++i) {
        // Holds indexes rather than single entries, so several shots may ask for the same frame
        // and each gets its own file.
        trace.shotsAt[options.shots[i].frame].push_back(i);
    }
    for (size_t i = 0; i < options.reaches.size(); ++i) {
        trace.reachesAt[options.reaches[i].frame].push_back(i);
    }
    trace.composeNeeded = !options.shots.empty() || !options.reaches.empty() ||
                          options.arc.has_value() || options.anim.has_value();

    // The trace runs on the null backend's frame loop: no window, no
    // sound, a fake clock; each frame's keys come from the script.
    ConnectScriptedKeys(trace.game, trace.keys);
    // The scripted reader goes to the null backend first, and only then is game.keys replaced by
    // the live reader. The other way round, the backend would be given the live reader instead of
    // the script's keys.
    NullUseKeys(trace.game.keys);
    trace.game.keys = LiveKeyReader();
    // A plain trace or comparison draws nothing, so it skips loading the textures.
    if (trace.composeNeeded) {
        LoadTextures(trace.display);
        CreateSpriteBatch(trace.display);
    }
    // Static because the stream keeps using the buffer until it is closed at exit, after main's
    // locals are gone. setvbuf has to come before the first output to stdout, which is why it
    // stands ahead of the header.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof(outputBuffer));
    if (trace.expect) {
        trace.expect->Compare(CSV_HEADER, Expectation::HEADER);
        trace.expect->recent.clear();  // "the rows before" are rows
    } else if (std::fputs(CSV_HEADER, stdout) < 0 || std::fputc('\n', stdout) == EOF) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
    if (trace.failure.empty()) {
        // Row 0 is the record before any update, so no landing sound can belong to it.
        EmitRow(trace, 0, 0);
    }
    if (trace.failure.empty() && trace.composeNeeded) {
        AfterStep(trace, 0, 0);
    }

    // A script with no frames is valid: the loop is skipped and the trace is just the header and
    // row 0.
    if (trace.failure.empty() && script.frames > 0) {
        std::string windowError;
        PlatformWindow* window = CreateMainWindow(WINDOW_WIDTH, WINDOW_HEIGHT, &windowError);
        PlatformScreen* screen =
            CreateScreen(window, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &windowError);
        const int64_t ran = RunFrameLoop(screen, FrameCallback{TraceFrame, &trace}, script.frames);
        DestroyScreen(screen);
        DestroyMainWindow(window);
        // A failure also stops the loop early, so it is tested first and keeps its own message.
        // What remains is a loop ended from outside, and trace.frame names the last frame played.
        if (trace.failure.empty() && ran < script.frames) {
            trace.failure = "interrupted after frame " + std::to_string(trace.frame);
        }
    }
    if (trace.failure.empty() && trace.expect) {
        // Only after a complete run: after an interrupt the stored trace would seem to go on too
        // long.
        trace.expect->Finish(trace.frame);
    }
    if (trace.failure.empty() && options.arc) {
        DrawArc(trace);
    }
    if (trace.failure.empty() && options.anim) {
        AnimRequest& anim = *options.anim;
        const auto start = std::chrono::steady_clock::now();
        if (!EndGif(std::move(anim.gif), error) || std::fclose(anim.out) != 0) {
            trace.failure = CannotWrite(anim.file.path, error);
        }
        // Keeps DiscardAll from closing the file again if a later step fails.
        anim.out = nullptr;
        anim.seconds += SecondsSince(start);
        if (trace.failure.empty() && options.timing) {
            std::fprintf(stderr,
                         "kestrel-trace: anim: %lld frames composed and encoded in %.1f ms\n",
                         static_cast<long long>(anim.kept), anim.seconds * 1e3);
        }
    }
    // The frames composed include those of the animation, so the count can exceed the shots: shots
    // of frames 10 and 20 beside an animation of frames 1 to 30 report 30.
    if (trace.failure.empty() && options.timing && !options.shots.empty()) {
        std::fprintf(stderr,
                     "kestrel-trace: shots: %zu pictures; %lld frames composed in %.1f ms, "
                     "PNG encoding and writing %.1f ms\n",
                     options.shots.size(), static_cast<long long>(trace.composed),
                     trace.composeSeconds * 1e3, trace.shotSeconds * 1e3);
    }
    // Rows collect in the large buffer, so a full disk may not show until this flush. It comes
    // before the commits, so a trace that could not be written leaves no pictures in place.
    if (trace.failure.empty() && !trace.expect && std::fflush(stdout) != 0) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
    // The pictures go into place only when the whole run succeeded.
    for (OutputFile* file : AllPictures(options)) {
        // The first commit that fails sets the failure, and the pictures after it are not
        // committed.
        if (trace.failure.empty() && !CommitOutput(*file, error)) {
            trace.failure = CannotWrite(file->path, error);
        }
    }
    if (!trace.failure.empty()) {
        DiscardAll(options);
        return Fail(trace.failure);
    }
    // A difference is not a failure: the pictures asked for are already in place here, and the
    // report goes to standard output, not to standard error.
    if (trace.expect && trace.expect->differed) {
        std::fputs(trace.expect->report.c_str(), stdout);
        std::fflush(stdout);
        return EXIT_DIFFERS;
    }
    return 0;
}
