/*
 * Translates between key bits, script names and virtual keys by searching one table, and lets a
 * game read its keys from a ScriptedKeys record. ConnectScriptedKeys installs a reader whose
 * callback looks up the polled virtual key and tests its bit in the current keys. The game then
 * sees whatever the record holds at that moment.
 */
#include "lib/keys/frame_keys.h"

#include "game/player/game.h"

namespace {

struct KeyName {
    const char* name;
    uint32_t bit;
    int32_t virtualKey;
};

// One row per FrameKey bit. FRAME_KEY_COUNT fixes the length, so raising it without adding a row
// would leave a zeroed row with a null name.
constexpr KeyName KEY_NAMES[FRAME_KEY_COUNT] = {
    {"H", FRAME_KEY_H, KEY_H},
    {"L", FRAME_KEY_L, KEY_L},
    {"K", FRAME_KEY_K, KEY_K},
    {"J", FRAME_KEY_J, KEY_J},
    {"X", FRAME_KEY_X, KEY_X},
    {"LEFT", FRAME_KEY_LEFT, VK_LEFT},
    {"RIGHT", FRAME_KEY_RIGHT, VK_RIGHT},
    {"UP", FRAME_KEY_UP, VK_UP},
    {"DOWN", FRAME_KEY_DOWN, VK_DOWN},
};

bool ScriptedHeld(void* context, int32_t virtualKey) {
    return FrameKeysHold(static_cast<const ScriptedKeys*>(context)->current, virtualKey);
}

}  // namespace

const char* FrameKeyName(uint32_t bit) {
    for (const KeyName& key : KEY_NAMES) {
        if (key.bit == bit) {
            return key.name;
        }
    }
    return nullptr;
}

int32_t FrameKeyVirtual(uint32_t bit) {
    for (const KeyName& key : KEY_NAMES) {
        if (key.bit == bit) {
            return key.virtualKey;
        }
    }
    return 0;
}

FrameKeys FrameKeyOf(int32_t virtualKey) {
    for (const KeyName& key : KEY_NAMES) {
        if (key.virtualKey == virtualKey) {
            return key.bit;
        }
    }
    return 0;
}

bool FrameKeysHold(FrameKeys keys, int32_t virtualKey) {
    // A virtual key outside the table has the bit 0 and so is never held.
    return (keys & FrameKeyOf(virtualKey)) != 0;
}

FrameKeys FrameKeyActions(FrameKeys keys) {
    constexpr struct {
        FrameKeys letter, arrow;
    } PAIRS[] = {{FRAME_KEY_H, FRAME_KEY_LEFT},
                 {FRAME_KEY_L, FRAME_KEY_RIGHT},
                 {FRAME_KEY_K, FRAME_KEY_UP},
                 {FRAME_KEY_J, FRAME_KEY_DOWN}};
    for (const auto& pair : PAIRS) {
        if ((keys & pair.letter) != 0) {
            // Letter and arrow held together merge into the arrow. Keys without a pair stay: H and
            // X (0x11) become LEFT and X (0x30).
            keys = (keys & ~pair.letter) | pair.arrow;
        }
    }
    return keys;
}

// The reader keeps the address of keys, which must therefore outlive it and stay in place.
KeyReader ScriptedKeyReader(ScriptedKeys& keys) {
    return KeyReader{ScriptedHeld, &keys};
}

void ConnectScriptedKeys(Game& game, ScriptedKeys& keys) {
    game.keys = ScriptedKeyReader(keys);
}
