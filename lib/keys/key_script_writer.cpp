/*
 * Turns key bits back into script text: frames are first joined into runs, and each run becomes a
 * line of its count and its key names. Names come out in bit order, so the same keys are written
 * the same way each time.
 */
#include "lib/keys/key_script_writer.h"

std::string ScriptKeysText(uint32_t keys) {
    std::string names;
    for (uint32_t bit = 1; bit <= FRAME_KEYS_ALL; bit <<= 1) {
        if ((keys & bit) != 0) {
            names += names.empty() ? "" : " ";
            names += FrameKeyName(bit);
        }
    }
    return names.empty() ? "-" : names;
}

KeyScript KeyScriptFromFrames(const std::vector<uint32_t>& frameKeys) {
    KeyScript script;
    for (uint32_t keys : frameKeys) {
        // Only neighbours join: X, X, none, X gives the runs 2, 1 and 1.
        if (!script.runs.empty() && script.runs.back().keys == keys) {
            ++script.runs.back().count;
        } else {
            script.runs.push_back({1, keys});
        }
        ++script.frames;
    }
    return script;
}

std::string WriteKeyScript(const KeyScript& script, const std::string& comment) {
    std::string text;
    if (!comment.empty()) {
        text += "# " + comment + "\n";
    }
    for (const ScriptRun& run : script.runs) {
        // ParseKeyScript refuses a count below 1, so such a run must not be written.
        if (run.count <= 0) {
            continue;
        }
        text += std::to_string(run.count) + " " + ScriptKeysText(run.keys) + "\n";
    }
    return text;
}
