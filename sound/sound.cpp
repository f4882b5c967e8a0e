#include "sound/sound.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "res/resources.h"

int32_t landingSound = -1;

int32_t InitSoundLibrary() {
    if (!AudioOpen()) {
        std::fprintf(stderr,
                     "kestrel: cannot open the audio device (%s); "
                     "run with SDL_AUDIODRIVER=dummy to play without sound\n",
                     AudioError());
        return -1;
    }
    return 0;
}

void CloseSoundLibrary() {
    AudioClose();
    landingSound = -1;
}

int32_t LoadLandingSound() {
    const ResourceData wave = FindResource(RESOURCE_WAVE, "#1");
    landingSound = AudioLoadSound(wave.data, wave.size);
    return landingSound;
}

void PlayMusicLooped(const char* fileName, const char* fallbackFolder) {
    if (fileName == nullptr || AudioPlayMusicLooped(fileName)) {
        return;
    }
    if (fallbackFolder != nullptr && fallbackFolder[0] != '\0') {
        std::string path = fallbackFolder;
        if (path.back() != '/') {
            path += '/';
        }
        AudioPlayMusicLooped((path + fileName).c_str());
    }
}

void PlaySoundFromStart(int32_t handle) {
    AudioPlaySound(handle);
}

void PlayLandingSoundSeam(void* /*context*/) {
    PlaySoundFromStart(landingSound);
}
