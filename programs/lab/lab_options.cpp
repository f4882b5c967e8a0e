/*
 * Turns the command line into a LabOptions. LabOptionTable describes each option once, with its
 * help text and the code that stores its value, and both the parser and the usage text are built
 * from that table. ParseLabOptions adds the handling of the one plain argument, the script. Checks
 * that concern a single value are made here; whether the options agree with one another is left to
 * the caller.
 */
#include "programs/lab/lab_options.h"

#include "lib/files/printable.h"
#include "lib/keys/key_script.h"

namespace {

// The synopsis is written by hand, while the list of options after it comes from the table. A new
// option needs its place in these lines as well as a row there.
const char* const USAGE_HEAD =
    "usage: kestrel-lab [--pause-at FRAME] [--save FILE] [--tuning FILE]\n"
    "                   [--commands FILE [--headless]] [SCRIPT | --recover FILE]\n"
    "\n"
    "The game in a window, with time controls and drawings over the frame (F1\n"
    "lists the keys). With SCRIPT (the trace tool's format) the lab replays it;\n"
    "Tab takes the keys from the shown frame on, as a new take. The takes not\n"
    "saved are kept in a recovery file (its name is printed at the start).\n"
    "\n";

}  // namespace

// The rows hold references into options, so options must outlive the table.
cli::Table LabOptionTable(LabOptions& options) {
    return {
        {.name = "--pause-at",
         .value = "FRAME",
         .help = "open paused at FRAME (0 is the start)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // A value that doesn't parse ends in an error naming both the option and the
                 // value. With no --pause-at at all, pauseAt keeps its -1, which is distinct from
                 // a pause at frame 0.
                 if (!ParseFrameNumber(value, options.pauseAt)) {
                     error = cli::BadValue("--pause-at", Printable(value), "a frame from 0");
                     return false;
                 }
                 return true;
             }},
        {.name = "--save",
         .value = "FILE",
         .help = "F9 writes the shown take's keys to FILE (default: the\n"
                 "next free lab-NNN.keys in the working folder)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // An empty savePath means that no --save was given, so an empty value is refused
                 // here instead of passing for an absent option. A second --save replaces the
                 // first.
                 if (value.empty()) {
                     error = "empty path for --save";
                     return false;
                 }
                 options.savePath = value;
                 return true;
             }},
        {.name = "--recover",
         .value = "FILE",
         .help = "bring back the takes of a recovery file, and go on\n"
                 "keeping them there",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // As with --save, the empty string is kept to mean that the option is absent.
                 if (value.empty()) {
                     error = "--recover needs a file name";
                     return false;
                 }
                 options.recoverPath = value;
                 return true;
             }},
        cli::Text("--tuning", "FILE",
                  "play with the movement's numbers from a tuning file (see\n"
                  "kestrel-trace --write-tuning), read again whenever it\n"
                  "changes: the shown take is played again under the new\n"
                  "numbers, its path before shown as a ghost, and a box says\n"
                  "what moved; a bad file keeps the last good one and shows why",
                  options.tuningPath),
        cli::Text("--commands", "FILE",
                  "run the lab's commands of FILE, one a line, in order, then\n"
                  "end (exit 2 at a bad line, naming it, with nothing saved):\n"
                  "  seek N, set KEY A-B, clear KEY A-B, toggle KEY N,\n"
                  "  insert N COUNT, delete N COUNT, undo, redo,\n"
                  "  marker N TEXT, name TEXT, save FILE, shot FILE, take N, quit\n"
                  "KEY: left right up down x; frame N's keys make row N of\n"
                  "kestrel-trace's CSV; save writes the shown take's script,\n"
                  "shot the stage at the shown frame (as kestrel-trace --shot)",
                  options.commandsPath),
        cli::Flag("--headless", "with --commands: no window and no sound", options.headless),
    };
}

std::string LabUsage() {
    // The table needs an object to bind to; the values in this one are not used.
    LabOptions options;
    return USAGE_HEAD + cli::Usage(LabOptionTable(options));
}

bool ParseLabOptions(int argc, const char* const* argv, LabOptions& options, bool& help,
                     std::string& error) {
    const cli::Operand script = [&options](const std::string& arg, std::string& error) {
        // Refusing an empty path first is what lets the next test take a non-empty scriptPath as
        // proof that a script was already given.
        if (arg.empty()) {
            error = "empty path for the script";
            return false;
        }
        if (!options.scriptPath.empty()) {
            error = "more than one script given: '" + Printable(arg) + "'";
            return false;
        }
        options.scriptPath = arg;
        return true;
    };
    // The table is a temporary bound to the caller's options, so values are stored there as the
    // arguments are read, and an error may leave some of them already set.
    return cli::Parse(LabOptionTable(options), argc, argv, script, Printable, help, error);
}
