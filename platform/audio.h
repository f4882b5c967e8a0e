// Audio device and mixer over SDL2_mixer. The only file set that includes
// SDL_mixer; sound/sound.cpp is its one caller.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int AUDIO_RATE = 44100;
// Sample frames per device buffer: about 12 ms at AUDIO_RATE, short enough
// that a landing is heard in the frame it happens.
constexpr int AUDIO_BUFFER_FRAMES = 512;

// Starts SDL's audio subsystem and opens the mixer (AUDIO_RATE, 16-bit,
// stereo). False when either fails; AudioError() then says why.
bool AudioOpen();

// SDL's text for the last failure.
const char* AudioError();

// Decodes an in-memory WAVE file and gives it a mixer channel of its own,
// reserved so that nothing else plays on it. A handle >= 0, or -1.
int32_t AudioLoadSound(const uint8_t* data, size_t size);

// Starts the sound from its beginning on its own channel, cutting off a
// playback still running there. Unknown handles are ignored.
void AudioPlaySound(int32_t handle);

// Opens the music file at path and plays it looping forever in the mixer's
// thread. False, with nothing playing, when it cannot be opened or decoded.
bool AudioPlayMusicLooped(const char* path);
