// Files written without harm to what is already there: the trace tool's
// pictures and the lab's saved scripts. Each goes to a new temporary file
// beside its target, created by this program, and is renamed over the
// target only when it is complete. On a failure only the temporary files
// are removed; a path this program did not create is never removed, and a
// target that exists but is not a regular file (a device, a folder, a pipe)
// is refused before anything is written.
#pragma once

#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;            // as the user gave it
    std::string target = {};     // where it goes: path, or the file a link points to
    std::string temporary = {};  // made by PrepareOutput; empty once renamed or removed
};

// True when path names a file (more than the suffix) that ends in suffix,
// in any case.
bool HasSuffix(const std::string& path, const char* suffix);

// Checks that file.path may be written and creates the temporary file.
// False with the reason otherwise (such as "it exists and is not a regular
// file").
bool PrepareOutput(OutputFile& file, std::string& reason);

// Opens the temporary file for writing from its start; null on failure.
std::FILE* OpenOutput(const OutputFile& file);

// Renames the temporary file over the target. False with the reason.
bool CommitOutput(OutputFile& file, std::string& reason);

// Removes the temporary file, if it is still there.
void DiscardOutput(OutputFile& file);

// The trace tool's one line for a path that could not be written, the
// path quoted and made printable; no reason gives no ": reason".
std::string CannotWrite(const std::string& path, const std::string& reason);
