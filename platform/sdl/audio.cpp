#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Handle i plays on mixer channel i; the first AUDIO_MAX_SOUNDS channels are
// reserved for them, so Mix_PlayChannel(-1, ...) would never pick one.
constexpr int AUDIO_MAX_SOUNDS = 8;

Mix_Chunk* sounds[AUDIO_MAX_SOUNDS] = {};
int32_t soundCount = 0;
// The music the mixer plays from, until AudioClose.
Mix_Music* playingMusic = nullptr;
// Between a successful AudioOpen and AudioClose.
bool audioOpen = false;

// libmpg123, SDL_mixer's MP3 decoder, prints to stderr when a stream is cut
// short or damaged, and SDL_mixer gives no way to make it quiet. So an MP3
// is first decoded here in full with printing off; one that does not decode
// cleanly to about the length its header promises is never handed to the
// mixer.
// A 50 s file takes about 40 ms.
bool Mp3DecodesCleanly(const char* path) {
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) {
        return false;
    }
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr) {
        return false;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0.0);
    bool clean = false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle, path) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        // From the encoder's Info tag when there is one, else estimated from the size.
        const off_t promised = mpg123_length(handle);
        const int frameBytes = channels * mpg123_encsize(encoding);
        std::vector<unsigned char> buffer(32768);
        off_t decoded = 0;
        size_t got = 0;
        int result;
        while ((result = mpg123_read(handle, buffer.data(), buffer.size(), &got)) == MPG123_OK) {
            decoded += off_t(got / size_t(frameBytes));
        }
        decoded += off_t(got / size_t(frameBytes));
        // Short by more than 1% is where libmpg123 starts to complain; an
        // estimate without a tag is well inside that (0.15% at 96 kbit/s).
        constexpr off_t AUDIO_MP3_FRAME = 1152;
        clean = result == MPG123_DONE && decoded > 0 &&
                decoded + promised / 100 + AUDIO_MP3_FRAME >= promised;
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return clean;
}

// Reads the first bytes of the file; false when it cannot be opened.
bool ReadMagic(const char* path, char (&magic)[4]) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    if (got < sizeof magic) {
        std::memset(magic + got, 0, sizeof magic - got);
    }
    return true;
}

// SDL_mixer picks the decoder by the name's extension first, then by the
// content. WAVE, Ogg and FLAC files go to its own decoders, which report
// through its error text only; anything else may end up with libmpg123.
bool MayReachMpg123(const char* path, const char (&magic)[4]) {
    const char* dot = std::strrchr(path, '.');
    if (dot != nullptr && SDL_strcasecmp(dot, ".mp3") == 0) {
        return true;
    }
    for (const char* other : {"RIFF", "OggS", "fLaC"}) {
        if (std::memcmp(magic, other, sizeof magic) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AudioOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16SYS, 2, AUDIO_BUFFER_FRAMES) != 0) {
        return false;
    }
    audioOpen = true;
    // MP3 support loads on demand otherwise; failing here only means no music.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_AllocateChannels(-1) < AUDIO_MAX_SOUNDS) {
        Mix_AllocateChannels(AUDIO_MAX_SOUNDS);
    }
    return true;
}

void AudioClose() {
    // The mixer's calls are only safe on an open device.
    if (!audioOpen) {
        return;
    }
    audioOpen = false;
    Mix_HaltMusic();
    if (playingMusic != nullptr) {
        Mix_FreeMusic(playingMusic);
        playingMusic = nullptr;
    }
    Mix_HaltChannel(-1);
    for (int32_t i = 0; i < soundCount; ++i) {
        Mix_FreeChunk(sounds[i]);
        sounds[i] = nullptr;
    }
    soundCount = 0;
    Mix_ReserveChannels(0);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* AudioError() {
    return SDL_GetError();
}

int32_t AudioLoadSound(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > 0x7FFFFFFF || soundCount >= AUDIO_MAX_SOUNDS) {
        return -1;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, int(size)), 1);
    if (chunk == nullptr) {
        return -1;
    }
    const int32_t handle = soundCount++;
    sounds[handle] = chunk;
    Mix_ReserveChannels(soundCount);
    return handle;
}

void AudioPlaySound(int32_t handle) {
    if (handle < 0 || handle >= soundCount) {
        return;
    }
    // On a channel that is still busy this replaces the playback, starting
    // the chunk again from its first sample.
    Mix_PlayChannel(handle, sounds[handle], 0);
}

bool AudioPlayMusicLooped(const char* path) {
    char magic[4];
    if (!ReadMagic(path, magic)) {
        SDL_SetError("cannot open %s", path);
        return false;
    }
    if (MayReachMpg123(path, magic) && !Mp3DecodesCleanly(path)) {
        SDL_SetError("%s does not decode cleanly", path);
        return false;
    }
    Mix_Music* music = Mix_LoadMUS(path);
    if (music == nullptr) {
        return false;
    }
    if (Mix_PlayMusic(music, -1) != 0) {
        Mix_FreeMusic(music);
        return false;
    }
    // Kept until AudioClose: the mixer plays from it.
    if (playingMusic != nullptr) {
        Mix_FreeMusic(playingMusic);
    }
    playingMusic = music;
    return true;
}
