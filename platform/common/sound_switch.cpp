/*
 * Only the exact lower-case value counts; "OFF" or unset gives false.
 */
#include "platform/common/sound_switch.h"

#include <cstdlib>
#include <cstring>

bool SoundTurnedOff() {
    const char* value = std::getenv("KESTREL_SOUND");
    return value != nullptr && std::strcmp(value, "off") == 0;
}
