/*
 * Packs one key mask per frame into runs of equal masks, and turns such runs into text with one
 * line each.
 */
#include "tools/key_script_writer.h"

KeyScript KeyScriptFromFrames(const std::vector<uint32_t>& frameKeys) {
    KeyScript script;
    for (uint32_t keys : frameKeys) {
        // Only neighbouring equal masks merge: masks 4, 4, 0, 4 give the runs {2, 4}, {1, 0}, {1,
        // 4} and a frame total of 4.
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
        if (run.count <= 0) {
            continue;
        }
        text += std::to_string(run.count);
        // A run without keys still gets a mark after its count, so five idle frames read "5 -".
        if ((run.keys & SCRIPT_KEYS_ALL) == 0) {
            text += " -";
        }
        for (uint32_t bit = 1; bit <= SCRIPT_KEYS_ALL; bit <<= 1) {
            if ((run.keys & bit) != 0) {
                text += ' ';
                text += ScriptKeyName(bit);
            }
        }
        text += '\n';
    }
    return text;
}
