#include "sound/sound.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "game/res/resources.h"
#include "platform/platform.h"

int32_t landingSound = -1;

int32_t InitSoundLibrary() {
    if (!AudioOpen()) {
        std::fprintf(stderr,
                     "kestrel: cannot open the audio device (%s); "
                     "run with KESTREL_SOUND=off to play without sound\n",
                     AudioError());
        return -1;
    }
    return 0;
}

void CloseSoundLibrary() {
    // The music's loader must not start anything on a closed device.
    WaitForMusic();
    AudioClose();
    landingSound = -1;
}

int32_t LoadLandingSound() {
    const ResourceData wave = FindEmbeddedResource(RESOURCE_WAVE, "#1");
    landingSound = AudioLoadSound(wave.data, wave.size);
    return landingSound;
}

namespace {

// Opening and starting the music runs beside the game, not before its first
// frame: whatever the file turns out to be, Escape, the close button and the
// stop signals are answered at once. Left running when the process ends (a
// std::thread object would end the process if destroyed still joinable).
std::thread* musicLoader = nullptr;
std::atomic<bool> musicPlaying{false};

}  // namespace

void PlayMusicLooped(const char* fileName, const char* fallbackFolder) {
    WaitForMusic();
    musicPlaying = false;
    if (fileName == nullptr) {
        return;
    }
    std::string first = fileName;
    std::string second;
    if (fallbackFolder != nullptr && fallbackFolder[0] != '\0') {
        second = fallbackFolder;
        if (second.back() != '/') {
            second += '/';
        }
        second += fileName;
    }
    musicLoader = new std::thread([first, second] {
        musicPlaying = AudioPlayMusicLooped(first.c_str()) ||
                       (!second.empty() && AudioPlayMusicLooped(second.c_str()));
    });
}

std::string GameMusicFolder(const std::string& programFolder) {
    if (programFolder.empty()) {
        return programFolder;
    }
    std::error_code failed;
    const std::filesystem::path beside(programFolder);
    const std::filesystem::path installed = beside.parent_path() / "share" / "kestrel";
    if (!std::filesystem::is_regular_file(beside / "bgm.mp3", failed) &&
        std::filesystem::is_regular_file(installed / "bgm.mp3", failed)) {
        return installed.string();
    }
    return programFolder;
}

void PlayGameMusic() {
    const std::string folder = GameMusicFolder(ProgramFolder());
    PlayMusicLooped("bgm.mp3", folder.empty() ? nullptr : folder.c_str());
}

bool WaitForMusic() {
    if (musicLoader != nullptr) {
        musicLoader->join();
        delete musicLoader;
        musicLoader = nullptr;
    }
    return musicPlaying;
}

void PlaySoundFromStart(int32_t handle) {
    AudioPlaySound(handle);
}

void PlayLandingSoundSeam(void* /*context*/) {
    PlaySoundFromStart(landingSound);
}
