// The lab's command lines (kestrel-lab --commands FILE): every edit the
// grid makes, and seeking, saving and pictures, one a line, run in order.
// Every line is read and checked before the first runs; what a line saves
// or shoots is kept and written only once every line has run, so a bad
// line (refused with its number) leaves no file behind.
//
//   seek N            show frame N (0 to the take's last)
//   set KEY A-B       hold KEY (left right up down x) over frames A to B
//   clear KEY A-B     let it go over them
//   toggle KEY N      hold it at frame N if it was not, else let it go
//   insert N COUNT    COUNT frames with no key before frame N
//   delete N COUNT    COUNT frames from frame N
//   undo, redo        the take before the last edit, or after the last undone one
//   marker N TEXT     a marker at frame N (no TEXT: none there)
//   name TEXT         the take's name
//   save FILE         the shown take as a key script
//   shot FILE         the stage at the shown frame as a PNG, as kestrel-trace --shot
//   take N            show take N (of a recovery file, say) where it was shown
//   target C,R        pick tile C,R as the route's target (as P and the arrows)
//   window K          the route's least window K (as U), 1 to 8
//   waypoint C,R      tile C,R as the next waypoint (as A)
//   route             search the route from the shown frame and play it (Return)
//   curve             search the target's curve of the fewest frames by K (D)
//   depth N           the searches go no deeper than N frames (all the way before)
//   quit              end here
//
// Frame N's keys make row N of kestrel-trace's CSV for the take; frame 0 is
// the start and has none. Empty lines and lines starting with '#' are
// skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Lab;

struct LabCommand {
    int64_t line = 0;  // its line number in the file
    std::string verb;
    int32_t lane = 0;
    int64_t a = 0, b = 0;
    std::string text;  // marker's, name's, or a file
};

// Every line of text as commands; false with "line N: why" for the first
// bad one.
bool ParseLabCommands(const std::string& text, std::vector<LabCommand>& commands,
                      std::string& error);

// What the commands save: kept until every line ran.
struct LabCommandOutputs {
    struct Text {
        std::string path, text;
    };
    struct Picture {
        std::string path;
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
    };
    std::vector<Text> texts;
    std::vector<Picture> pictures;
    bool quit = false;
};

// Runs one command on the lab (which must have its textures for a shot);
// false with "line N: why" when it cannot be done.
bool RunLabCommand(Lab& lab, const LabCommand& command, LabCommandOutputs& outputs,
                   std::string& error);

// Writes what the commands saved, each through the safe writer; pictures
// with png (null: no picture can be written). False with the one line of
// the first that failed.
using LabPngWriter = bool (*)(std::FILE* file, const uint32_t* argb, int32_t width, int32_t height);
bool WriteLabCommandOutputs(const LabCommandOutputs& outputs, LabPngWriter png, std::string& error);
