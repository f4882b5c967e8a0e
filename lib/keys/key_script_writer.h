// Writes keys back in the script format that ParseKeyScript reads: one line
// per run of frames with the same keys, "COUNT KEY..." ("-" for none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/keys/key_script.h"

// The keys of one frame as a script line names them: "-" for none, else
// the key names joined by spaces ("X RIGHT").
std::string ScriptKeysText(uint32_t keys);

// The keys of consecutive frames, as runs: equal neighbours join.
KeyScript KeyScriptFromFrames(const std::vector<uint32_t>& frameKeys);

// The script text of runs, headed by a comment line (comment may be empty;
// it must not hold a line break). ParseKeyScript gives the same frames back.
std::string WriteKeyScript(const KeyScript& script, const std::string& comment);
