#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/common/sound_switch.h"
#include "platform/platform.h"

namespace {

// Handle i plays on mixer channel i; the first AUDIO_MAX_SOUNDS channels are
// reserved for them, so Mix_PlayChannel(-1, ...) would never pick one.
constexpr int AUDIO_MAX_SOUNDS = 8;

Mix_Chunk* sounds[AUDIO_MAX_SOUNDS] = {};
int32_t soundCount = 0;
// Between a successful AudioOpen and AudioClose.
bool audioOpen = false;

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

// MP3 music is decoded here with libmpg123 set quiet, not by SDL_mixer:
// SDL_mixer hands libmpg123 a handle with printing on and no way to turn it
// off, and libmpg123 complains on stderr about cut or damaged streams. The
// decoded samples go into the mixer as its music, in the mixer's thread.
struct Mp3Music {
    int fd = -1;
    mpg123_handle* decoder = nullptr;
    SDL_AudioStream* converter = nullptr;  // decoder's format -> mixer's
    long rate = 0;
    int channels = 0;
    bool decodedThisPass = false;
    bool finished = false;  // a whole pass gave nothing: stay silent
    unsigned char buffer[16384];
};

// Set before Mix_HookMusic and freed only after the hook is removed.
Mp3Music* mp3Music = nullptr;
// The music SDL_mixer plays from, until AudioClose.
Mix_Music* mixerMusic = nullptr;

// The music's pause as AudioSetPaused was last told. The music is started on
// the music loader's thread while the lab may pause or resume it on its
// own: starting SDL_mixer's music clears the mixer's pause, which is then
// put back, and the lock keeps a pause or a resume from coming between.
std::mutex musicPauseLock;
bool musicPaused = false;  // under musicPauseLock

void FreeMp3(Mp3Music* music) {
    if (music == nullptr) {
        return;
    }
    if (music->converter != nullptr) {
        SDL_FreeAudioStream(music->converter);
    }
    if (music->decoder != nullptr) {
        mpg123_close(music->decoder);
        mpg123_delete(music->decoder);
    }
    if (music->fd >= 0) {
        close(music->fd);
    }
    delete music;
}

// A converter from the decoder's current format to the mixer's.
bool MakeConverter(Mp3Music* music) {
    int mixRate = 0;
    int mixChannels = 0;
    Uint16 mixFormat = 0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (Mix_QuerySpec(&mixRate, &mixFormat, &mixChannels) == 0 ||
        mpg123_getformat(music->decoder, &rate, &channels, &encoding) != MPG123_OK) {
        return false;
    }
    if (music->converter != nullptr && rate == music->rate && channels == music->channels) {
        return true;
    }
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), int(rate),
                                                    mixFormat, Uint8(mixChannels), mixRate);
    if (converter == nullptr) {
        return false;
    }
    if (music->converter != nullptr) {
        SDL_FreeAudioStream(music->converter);
    }
    music->converter = converter;
    music->rate = rate;
    music->channels = channels;
    return true;
}

// Decodes one piece into the converter. At the end of the stream, or at
// damage the decoder cannot get past, starts again from the beginning: a
// cut file loops the part that decodes.
void DecodeMore(Mp3Music* music) {
    size_t got = 0;
    const int result = mpg123_read(music->decoder, music->buffer, sizeof music->buffer, &got);
    // Whole sample frames only: a read cut short by damage may end inside one.
    got -= got % size_t(2 * music->channels);
    if (got > 0) {
        SDL_AudioStreamPut(music->converter, music->buffer, int(got));
        music->decodedThisPass = true;
    }
    if (result == MPG123_OK || result == MPG123_NEED_MORE) {
        return;
    }
    if (result == MPG123_NEW_FORMAT) {
        SDL_AudioStreamFlush(music->converter);
        if (!MakeConverter(music)) {
            music->finished = true;
        }
        return;
    }
    if (!music->decodedThisPass || mpg123_seek(music->decoder, 0, SEEK_SET) < 0) {
        music->finished = true;
        return;
    }
    music->decodedThisPass = false;
}

// Mix_HookMusic's callback, in the mixer's thread; the output starts silent.
void MixMp3(void* context, Uint8* output, int length) {
    auto* music = static_cast<Mp3Music*>(context);
    // SDL_mixer calls a music hook even while its music is paused (the
    // lab's pause): hold the place and leave the output silent.
    if (Mix_PausedMusic() != 0) {
        return;
    }
    // Bounded, so that a stream that yields next to nothing per read cannot
    // hold up the mixer: what is missing stays silent.
    for (int step = 0;
         step < 64 && !music->finished && SDL_AudioStreamAvailable(music->converter) < length;
         ++step) {
        DecodeMore(music);
    }
    SDL_AudioStreamGet(music->converter, output, length);
}

// Stops and frees whichever music plays, ours or SDL_mixer's.
void StopMusic() {
    // Mix_HookMusic swaps the hook under the mixer's lock: once it returns,
    // the music it played is no longer in use.
    Mix_HookMusic(nullptr, nullptr);
    FreeMp3(mp3Music);
    mp3Music = nullptr;
    Mix_HaltMusic();
    Mix_FreeMusic(mixerMusic);
    mixerMusic = nullptr;
}

bool LooksLikeMp3(const unsigned char (&magic)[4]) {
    // An ID3v2 tag, or an MPEG audio frame header: what SDL_mixer itself
    // would hand to libmpg123.
    return std::memcmp(magic, "ID3", 3) == 0 || (magic[0] == 0xFF && (magic[1] & 0xE6) == 0xE2);
}

// Takes over fd. False, with fd closed, when no MP3 stream is found in it.
bool PlayMp3Looped(int fd) {
    static const bool ready = mpg123_init() == MPG123_OK;
    auto* music = new Mp3Music{};
    music->fd = fd;
    music->decoder = ready ? mpg123_new(nullptr, nullptr) : nullptr;
    if (music->decoder == nullptr) {
        FreeMp3(music);
        return false;
    }
    mpg123_param(music->decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    // 16-bit samples at whatever rate and channels the file has; the
    // converter does the rest.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    mpg123_format_none(music->decoder);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(music->decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_fd(music->decoder, fd) != MPG123_OK || !MakeConverter(music)) {
        SDL_SetError("no MP3 stream could be read");
        FreeMp3(music);
        return false;
    }
    StopMusic();
    Mix_HookMusic(MixMp3, music);
    mp3Music = music;
    return true;
}

// Anything else goes to SDL_mixer, which picks its decoder by the content
// (never libmpg123: that is only for the MP3 signatures above). Takes over
// fd.
bool PlayMixerMusicLooped(int fd) {
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        SDL_SetError("the music file could not be read");
        return false;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) {
        std::fclose(file);
        return false;
    }
    Mix_Music* music = Mix_LoadMUS_RW(stream, SDL_TRUE);
    if (music == nullptr) {
        return false;
    }
    // Playing clears a pause made before the music was loaded (the lab can
    // pause at once); keep it.
    const std::lock_guard<std::mutex> lock(musicPauseLock);
    StopMusic();
    if (Mix_PlayMusic(music, -1) != 0) {
        Mix_FreeMusic(music);
        return false;
    }
    if (musicPaused) {
        Mix_PauseMusic();
    }
    // Kept until AudioClose: the mixer plays from it.
    mixerMusic = music;
    return true;
}

}  // namespace

bool AudioOpen() {
    // Without sound, SDL's dummy driver: it consumes the mix at the device's
    // pace, so the music and the sounds run as they would be heard.
    if (SoundTurnedOff()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16SYS, 2, AUDIO_BUFFER_FRAMES) != 0) {
        return false;
    }
    audioOpen = true;
    // SDL_mixer marks a paused channel with the tick of the pause, and 0
    // means "not paused": a pause in SDL's very first millisecond would be
    // lost.
    while (SDL_GetTicks() == 0) {
        SDL_Delay(1);
    }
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
    StopMusic();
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
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for good.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SDL_SetError("cannot open %s", path);
        return false;
    }
    struct stat status {};
    unsigned char magic[4] = {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        SDL_SetError("%s is not a regular file", path);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (pread(fd, magic, sizeof magic, 0) < 0) {
        close(fd);
        SDL_SetError("cannot read %s", path);
        return false;
    }
    return LooksLikeMp3(magic) ? PlayMp3Looped(fd) : PlayMixerMusicLooped(fd);
}

void AudioSetPaused(bool paused) {
    const std::lock_guard<std::mutex> lock(musicPauseLock);
    musicPaused = paused;
    if (paused) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
}
