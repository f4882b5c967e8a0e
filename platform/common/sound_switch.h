// The one switch, on every platform, that runs a program without sound.
#pragma once

// KESTREL_SOUND=off: the audio device is not opened; the programs play
// into a device that discards what it is given.
bool SoundTurnedOff();
