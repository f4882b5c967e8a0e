// Pictures written without harm to what is already there: each goes to a
// new temporary file beside its target, created by this program, and is
// renamed over the target only when it is complete. On a failure only the
// temporary files are removed; a path this program did not create is never
// removed, and a target that exists but is not a regular file (a device, a
// folder, a pipe) is refused before anything is written.
#pragma once

#include <cstdio>
#include <string>

struct PictureFile {
    std::string path;       // as the user gave it
    std::string target;     // where it goes: path, or the file a link points to
    std::string temporary;  // created by PreparePicture; empty once renamed or removed
};

// Checks that path ends in suffix (any case) and may be written, and
// creates the temporary file. False with a one-line reason otherwise.
bool PreparePicture(const std::string& path, const char* suffix, PictureFile& picture,
                    std::string& error);

// Opens the temporary file for writing from its start; null on failure.
std::FILE* OpenPicture(const PictureFile& picture);

// Renames the temporary file over the target. False with a reason.
bool CommitPicture(PictureFile& picture, std::string& error);

// Removes the temporary file, if it is still there.
void DiscardPicture(PictureFile& picture);
