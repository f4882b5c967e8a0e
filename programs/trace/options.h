// kestrel-trace's options: what a run was asked for, and the one table of
// options that the parser reads and the usage is built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/player/tuning.h"
#include "lib/files/gif_writer.h"
#include "lib/files/output_file.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/run_compare.h"

// A picture of one frame: a --shot or a --reach.
struct FramePicture {
    int64_t frame;
    OutputFile file;
};

struct AnimRequest {
    int64_t from, to;
    OutputFile file;
    std::FILE* out = nullptr;
    GifAnimationPtr gif;
    double seconds = 0.0;
    int64_t kept = 0;
};

struct Options {
    std::vector<FramePicture> shots;
    std::vector<FramePicture> reaches;
    std::optional<OutputFile> arc;
    int64_t arcEvery = 0;
    std::optional<AnimRequest> anim;
    int32_t animEvery = 1;
    std::string expectPath;
    Tuning tuning = DEFAULT_TUNING;  // --tuning: read when the option is
    bool tuned = false;
    std::string tuningPath;
    std::optional<OutputFile> writeTuning;
    std::string comparePath;
    // --compare-tuning: the same script under these numbers is the other run.
    std::string compareTuningPath;
    Tuning compareTuning = DEFAULT_TUNING;
    std::optional<RunAlign> align;
    std::optional<OutputFile> plot;
    bool names = false;
    bool timing = false;
    std::string scriptPath;
};

struct TraceRun;

// A picture to write and the suffix its name must have.
struct PictureFile {
    OutputFile* file;
    const char* suffix;
};

// One option: how it is written, what its usage says, and its work, each
// part in the file of its job. Parts it does not need stay null. A new
// option is a row of OPTION_TABLE and its file.
struct OptionRow {
    const char* name = nullptr;   // "--shot"
    const char* value = nullptr;  // what it takes, as the usage writes it; null for a flag
    const char* help = nullptr;   // its lines in the usage, '\n' between them
    // Reads its value (empty for a flag) into options; false with the
    // error's one line.
    bool (*take)(Options& options, const std::string& value, std::string& error) = nullptr;
    // Pictures are read once every argument is known, so a wrong option or
    // a second script is told first.
    bool takenLast = false;
    // After all options are read: false with the error when the option
    // lacks what it needs.
    bool (*check)(const Options& options, std::string& error) = nullptr;
    // Appends the pictures it will write, for the checks every picture has
    // and for putting them in place.
    void (*files)(Options& options, std::vector<PictureFile>& pictures) = nullptr;
    // Before the first row, knowing the script's length: false with the
    // error for anything that can be known to fail now.
    bool (*prepare)(TraceRun& trace, int64_t frames, std::string& error) = nullptr;
    // Then, once the pictures' temporary files are made: false with the
    // error.
    bool (*open)(TraceRun& trace, std::string& error) = nullptr;
    // Once the record of a frame is final (frame 0 too); sets trace.failure
    // when the run cannot go on.
    void (*afterStep)(TraceRun& trace, int64_t frame, FrameKeys keys) = nullptr;
    // After the last frame, before the pictures go into place.
    void (*finish)(TraceRun& trace) = nullptr;
    // On a failure: closes what it holds open (its files are removed apart).
    void (*discard)(Options& options) = nullptr;
};

extern const OptionRow OPTION_TABLE[];
extern const size_t OPTION_COUNT;

// The whole usage, --help's text: the options from the table.
std::string Usage();

// Reads the options; every failure is one line for the error message.
// help is set, and nothing else read, at the first --help or -h.
bool ParseOptions(int argc, char** argv, Options& options, bool& help, std::string& error);

// Every picture asked for, in the order of the table.
std::vector<PictureFile> AllPictures(Options& options);
