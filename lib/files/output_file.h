// Files written without harm to what is already there: the trace tool's
// pictures and the lab's saved scripts. Each is written whole into a new
// file beside its target, made by this program, and takes the target's
// name only when it is complete. On Linux that new file has no name at all
// until then (O_TMPFILE), so a run killed before it leaves nothing behind;
// where the system refuses such a file it is a hidden ".NAME.XXXXXX" in
// the same folder. Naming it takes two steps, a link to a hidden name and a
// rename over the target: a kill between the two leaves that hidden name,
// for an instant only.
//
// A file replaced is a new file with the old one's permissions, and its
// owner and group where this program may set them; another hard link to
// the old file keeps the old text. On a failure only what this program made
// is removed; a path it did not create is never removed. A target that
// exists but is not a regular file (a device, a folder, a pipe), or that
// its owner made read-only, is refused before anything is written.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;         // as the user gave it
    std::string target = {};  // where it goes: path, or the file its links lead to
    // Made by PrepareOutput, gone once committed or discarded:
    std::string folder = {};     // the target's folder
    int file = -1;               // the new file, open
    std::string temporary = {};  // its hidden name, a path; empty while it has none
    // The target as a file: its folder (device and inode) and its name there.
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string name = {};
    // Off only in tests: the new file is given a hidden name from the start,
    // as where the system refuses an unnamed one.
    bool unnamed = true;
};

// The last part of path, after this system's last separator.
std::string PathBaseName(const std::string& path);

// True when path names a file (more than the suffix) that ends in suffix,
// in any case.
bool HasSuffix(const std::string& path, const char* suffix);

// Checks that file.path may be written and creates the new file. False with
// the reason otherwise (such as "it exists and is not a regular file").
bool PrepareOutput(OutputFile& file, std::string& reason);

// Opens the new file for writing from its start; null on failure. Closing
// the stream leaves the file prepared, for CommitOutput.
std::FILE* OpenOutput(const OutputFile& file);

// Gives the new file the target's name. False with the reason.
bool CommitOutput(OutputFile& file, std::string& reason);

// Removes the new file, if it is still there.
void DiscardOutput(OutputFile& file);

// True when two prepared outputs would replace the same file, however each
// was named (./a.png and a.png, sub/../a.png, a link to it).
bool SameTarget(const OutputFile& a, const OutputFile& b);

// Whether path could be written now, as PrepareOutput checks it; nothing is
// left behind. False with the reason.
bool CheckOutput(const std::string& path, std::string& reason);

// The trace tool's one line for a path that could not be written, the
// path quoted and made printable; no reason gives no ": reason".
std::string CannotWrite(const std::string& path, const std::string& reason);
