// Sound: the looping background music and the landing sound, over the
// platform's audio device.
#pragma once

#include <cstdint>
#include <string>

// Handle of the landing sound, -1 when it could not be loaded. Written once
// at start-up.
extern int32_t landingSound;

// Opens the audio device and the mixer. Called once the display exists.
// 0 on success, -1 when no audio device can be used; it then prints one line
// to stderr with the system's reason and the way out (KESTREL_SOUND=off runs
// the game without sound).
int32_t InitSoundLibrary();

// Stops all sound, frees what was loaded and closes the audio device, so
// that InitSoundLibrary can open it again.
void CloseSoundLibrary();

// Loads the embedded "WAVE" resource 1 into a sound with one playback
// channel of its own. Returns its handle, or -1, and keeps it in landingSound.
int32_t LoadLandingSound();

// Starts fileName playing in the background, looping by itself, and returns
// at once: the file is opened and its decoder started on a thread of its
// own. It is opened in the current folder; when it cannot be played there,
// in fallbackFolder (may be null). Only a regular file is opened. A missing,
// broken or unreadable file only means silence; nothing is printed.
void PlayMusicLooped(const char* fileName, const char* fallbackFolder);

// The game's music, as PlayMusicLooped: bgm.mp3 in the working folder, or
// else in GameMusicFolder(ProgramFolder()).
void PlayGameMusic();

// Where the music of a program in programFolder lies: beside it (a build
// folder, an unpacked archive), or, when it is not there but is in
// share/kestrel beside programFolder's parent, there (a package installs the
// programs in /usr/bin and the music in /usr/share/kestrel).
std::string GameMusicFolder(const std::string& programFolder);

// Waits until the music that PlayMusicLooped started is playing or given
// up; true when it plays. For tests; the game never waits for its music.
bool WaitForMusic();

// Plays a loaded sound in the background from its beginning; a start while it
// is still playing stops it and starts again. A handle of -1 plays nothing.
void PlaySoundFromStart(int32_t handle);

// For Game::sound: plays landingSound.
void PlayLandingSoundSeam(void* context);
