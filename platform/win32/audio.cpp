// The Windows backend's sound: a mixer of our own on a waveOut device
// (AUDIO_RATE, 16-bit stereo), fed by a thread of its own in short buffers,
// the landing sound and the looping music mixed into them. The music is
// decoded once, whole, through ACM (platform/win32/mp3_decode.h).
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/sound_switch.h"
#include "platform/platform.h"
#include "platform/win32/mp3_decode.h"
#include "platform/win32/text.h"

// After the Windows headers.
#include <mmsystem.h>

namespace {

constexpr int CHANNELS = 2;
// Buffers queued on the device: enough that a late wake of the thread is no
// gap, few enough that a landing is heard within a few frames.
constexpr int BUFFERS = 4;

// One loaded sound with a single play head: the feeder advances it in Mix, and AudioPlaySound puts
// it back to the start.
struct Sound {
    std::vector<int16_t> samples;  // AUDIO_RATE, stereo
    size_t position = 0;           // sample frames played
    bool playing = false;
};

// What the feeder thread and the callers share. The lock covers every other field, so take it
// before touching them.
struct Mixer {
    std::mutex lock;
    std::vector<Sound> sounds;
    std::vector<int16_t> music;  // AUDIO_RATE, stereo, one whole loop
    size_t musicPosition = 0;
    bool paused = false;
};

// Never destroyed: the feeder mixes until the sound is closed, and the
// music's loader may still be decoding as the process ends; either would
// then read or fill a mixer the runtime's exit had freed.
Mixer& mixer = *new Mixer;
HWAVEOUT device = nullptr;
HANDLE bufferDone = nullptr;
WAVEHDR headers[BUFFERS] = {};
std::vector<int16_t>* const buffers = new std::vector<int16_t>[BUFFERS];
std::thread* feeder = nullptr;
std::atomic<bool> feeding{false};
// Also true in the silent mode, where device and feeder stay null; test those two, not this,
// before using them.
bool open = false;
std::string lastError;

// Mixes the next AUDIO_BUFFER_FRAMES sample frames into out.
void Mix(int16_t* out) {
    // The sums are 32 bits wide so that several voices can add up before the clamp below. They
    // start at zero, which is silence for whatever adds nothing.
    std::array<int32_t, size_t(AUDIO_BUFFER_FRAMES) * CHANNELS> sum{};
    {
        std::lock_guard<std::mutex> hold(mixer.lock);
        // Paused, the buffer goes out as silence and no position moves, so music and sounds resume
        // where they stopped.
        if (!mixer.paused) {
            if (!mixer.music.empty()) {
                // Never zero here: AudioPlayMusicLooped refuses empty music and ToMixerFormat
                // writes whole stereo frames, so the remainder below has a divisor.
                const size_t frames = mixer.music.size() / CHANNELS;
                for (size_t i = 0; i < size_t(AUDIO_BUFFER_FRAMES); ++i) {
                    sum[i * 2] += mixer.music[mixer.musicPosition * 2];
                    sum[i * 2 + 1] += mixer.music[mixer.musicPosition * 2 + 1];
                    // The loop: from the last sample straight to the first.
                    mixer.musicPosition = (mixer.musicPosition + 1) % frames;
                }
            }
            for (Sound& sound : mixer.sounds) {
                const size_t frames = sound.samples.size() / CHANNELS;
                for (size_t i = 0; sound.playing && i < size_t(AUDIO_BUFFER_FRAMES); ++i) {
                    // Tested before the read, so a sound that ends inside this buffer leaves the
                    // rest of it to the other voices.
                    if (sound.position >= frames) {
                        sound.playing = false;
                        break;
                    }
                    sum[i * 2] += sound.samples[sound.position * 2];
                    sum[i * 2 + 1] += sound.samples[sound.position * 2 + 1];
                    ++sound.position;
                }
            }
        }
    }
    // Clamped, not wrapped: 30000 + 10000 gives 32767, where a plain cast of 40000 would flip to
    // -25536. The sum is local, so the lock is already released.
    for (size_t i = 0; i < sum.size(); ++i) {
        out[i] = int16_t(sum[i] > 32767 ? 32767 : sum[i] < -32768 ? -32768 : sum[i]);
    }
}

// The feeder thread. It refills whichever buffers the device has finished and sleeps in between;
// AudioClose ends it by clearing feeding and setting the event.
void Feed() {
    while (feeding) {
        WaitForSingleObject(bufferDone, 50);
        // One wake may stand for several finished buffers, since the event resets itself and does
        // not count, so all the headers are looked at. The 50 ms limit on the wait makes this look
        // happen even without a signal.
        for (int i = 0; i < BUFFERS && feeding; ++i) {
            if ((headers[i].dwFlags & WHDR_DONE) != 0) {
                Mix(buffers[i].data());
                // Cleared before the write: once queued, the header is the device's, and clearing
                // the flag afterwards could erase a completion.
                headers[i].dwFlags &= ~DWORD(WHDR_DONE);
                waveOutWrite(device, &headers[i], sizeof headers[i]);
            }
        }
    }
}

std::string WaveOutText(MMRESULT result) {
    char text[MAXERRORLENGTH] = "";
    waveOutGetErrorTextA(result, text, sizeof text);
    return text[0] != '\0' ? std::string(text) : "error " + std::to_string(result);
}

// Stereo at AUDIO_RATE from interleaved 16-bit PCM of another rate or
// channel count, by linear interpolation.
std::vector<int16_t> ToMixerFormat(const std::vector<int16_t>& pcm, int32_t rate,
                                   int32_t channels) {
    // Counted in whole frames. The callers pass 1 or 2 channels and a positive rate, which the
    // divisions here depend on; empty input gives an empty result.
    const size_t frames = pcm.size() / size_t(channels);
    auto at = [&](size_t frame, int channel) {
        // A mono source answers both channels with its one sample.
        return int32_t(pcm[frame * size_t(channels) + size_t(channels == 1 ? 0 : channel)]);
    };
    if (rate == AUDIO_RATE) {
        std::vector<int16_t> out(frames * CHANNELS);
        for (size_t i = 0; i < frames; ++i) {
            out[i * 2] = int16_t(at(i, 0));
            out[i * 2 + 1] = int16_t(at(i, 1));
        }
        return out;
    }
    const size_t outFrames = size_t(int64_t(frames) * AUDIO_RATE / rate);
    std::vector<int16_t> out(outFrames * CHANNELS);
    for (size_t i = 0; i < outFrames; ++i) {
        // The source position in fixed point. From half of AUDIO_RATE, output frame 3 falls at 3 *
        // 256 / 2 = 384: source frame 1 and part 128, half way to frame 2.
        const int64_t place = int64_t(i) * rate * 256 / AUDIO_RATE;  // in 1/256 frames
        const size_t a = size_t(place / 256);
        // The last source frame has no successor and is blended with itself.
        const size_t b = a + 1 < frames ? a + 1 : a;
        const int32_t part = int32_t(place % 256);
        for (int c = 0; c < CHANNELS; ++c) {
            // The weights add up to 256, so the result lies between the two samples and fits 16
            // bits.
            out[i * 2 + size_t(c)] = int16_t((at(a, c) * (256 - part) + at(b, c) * part) / 256);
        }
    }
    return out;
}

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Little16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// PCM WAVE files, 8 or 16 bits, mono or stereo, any rate.
bool DecodeWave(const uint8_t* data, size_t size, std::vector<int16_t>* out) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        return false;
    }
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bits = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        // The loop condition leaves at least 8 bytes here, so the subtraction in the test below
        // cannot wrap round.
        const size_t chunk = Little32(data + at + 4);
        const uint8_t* body = data + at + 8;
        if (chunk > size - at - 8) {
            return false;
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0 && chunk >= 16) {
            if (Little16(body) != 1) {
                return false;  // not PCM
            }
            channels = Little16(body + 2);
            rate = int32_t(Little32(body + 4));
            bits = Little16(body + 14);
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            // The format must come before the data: with no "fmt " chunk read yet, channels is
            // still 0 and the file is refused. A rate too large for int32_t turns negative and is
            // refused too.
            if ((channels != 1 && channels != 2) || rate <= 0 || (bits != 8 && bits != 16)) {
                return false;
            }
            const size_t count = chunk / size_t(bits / 8);
            // Cut to whole frames: 7 bytes of 16-bit stereo hold 3 samples, of which 2 are kept.
            std::vector<int16_t> pcm(count - count % size_t(channels));
            for (size_t i = 0; i < pcm.size(); ++i) {
                // 8-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
                // becomes 32512.
                pcm[i] = bits == 8 ? int16_t((int32_t(body[i]) - 128) << 8)
                                   : int16_t(Little16(body + i * 2));
            }
            *out = ToMixerFormat(pcm, rate, channels);
            return true;
        }
        // Chunks start at even offsets, so an odd length is followed by one pad byte that the
        // length does not count.
        at += 8 + chunk + (chunk & 1);
    }
    return false;
}

// Reads the whole file or fails. The limit of 1 GiB keeps the size within the DWORD that ReadFile
// takes, and a short read counts as a failure.
bool ReadRegularFile(const char* path, std::vector<uint8_t>* bytes) {
    HANDLE file = CreateFileW(WidenText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = false;
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    // Only a file on a disk: not a folder, a pipe or a device.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileSizeEx(file, &size) &&
        size.QuadPart > 0 && size.QuadPart < (int64_t(1) << 30)) {
        bytes->resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file, bytes->data(), DWORD(bytes->size()), &got, nullptr) &&
             got == bytes->size();
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

bool AudioOpen() {
    if (open) {
        return true;
    }
    // The game never closes its sound; it ends with the process. Before the
    // runtime's exit destroys the buffers, which the device still reads, the
    // feeder and the device are stopped: registered after the buffers were
    // made, this runs before they are destroyed. It also leaves no stream
    // of Wine's open as the process ends (Wine's PulseAudio stream thread
    // can crash at exit when one is).
    static const bool closedAtExit = std::atexit(AudioClose) == 0;
    (void)closedAtExit;
    if (SoundTurnedOff()) {
        open = true;
        return true;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = CHANNELS;
    format.nSamplesPerSec = AUDIO_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = CHANNELS * 2;
    format.nAvgBytesPerSec = AUDIO_RATE * format.nBlockAlign;
    bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const MMRESULT result =
        waveOutOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(bufferDone), 0, CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        lastError = "waveOutOpen: " + WaveOutText(result);
        CloseHandle(bufferDone);
        bufferDone = nullptr;
        device = nullptr;
        return false;
    }
    for (int i = 0; i < BUFFERS; ++i) {
        buffers[i].assign(size_t(AUDIO_BUFFER_FRAMES) * CHANNELS, 0);
        headers[i] = WAVEHDR{};
        headers[i].lpData = reinterpret_cast<LPSTR>(buffers[i].data());
        headers[i].dwBufferLength = DWORD(buffers[i].size() * sizeof(int16_t));
        waveOutPrepareHeader(device, &headers[i], sizeof headers[i]);
        headers[i].dwFlags |= WHDR_DONE;  // free: the feeder fills it first
    }
    feeding = true;
    feeder = new std::thread(Feed);
    SetEvent(bufferDone);
    open = true;
    return true;
}

void AudioClose() {
    if (!open) {
        return;
    }
    if (feeder != nullptr) {
        feeding = false;
        SetEvent(bufferDone);
        // The feeder must be gone before the device is reset, or it would refill the buffers that
        // the reset hands back.
        feeder->join();
        delete feeder;
        feeder = nullptr;
    }
    if (device != nullptr) {
        // Takes back the buffers still queued; a queued header cannot be unprepared, nor the
        // device closed over it. The event goes last, because the device signals it.
        waveOutReset(device);
        for (WAVEHDR& header : headers) {
            waveOutUnprepareHeader(device, &header, sizeof header);
        }
        waveOutClose(device);
        device = nullptr;
        CloseHandle(bufferDone);
        bufferDone = nullptr;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.sounds.clear();
    mixer.music.clear();
    mixer.musicPosition = 0;
    mixer.paused = false;
    open = false;
}

const char* AudioError() {
    return lastError.c_str();
}

int32_t AudioLoadSound(const uint8_t* data, size_t size) {
    Sound sound;
    if (!open || !DecodeWave(data, size, &sound.samples) || sound.samples.empty()) {
        return -1;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.sounds.push_back(std::move(sound));
    // The handle is the index in the list, which only grows until AudioClose empties it; handles
    // from before a close mean nothing afterwards.
    return int32_t(mixer.sounds.size() - 1);
}

void AudioPlaySound(int32_t handle) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (handle < 0 || size_t(handle) >= mixer.sounds.size()) {
        return;
    }
    // One voice per sound: a start cuts off the playback still running.
    mixer.sounds[size_t(handle)].position = 0;
    mixer.sounds[size_t(handle)].playing = true;
}

bool AudioPlayMusicLooped(const char* path) {
    std::vector<uint8_t> file;
    if (!open || path == nullptr || !ReadRegularFile(path, &file)) {
        return false;
    }
    Mp3Layout layout;
    std::vector<int16_t> pcm;
    std::string error;
    if (!DecodeMp3(file.data(), file.size(), &layout, &pcm, &error)) {
        return false;
    }
    std::vector<int16_t> music = ToMixerFormat(pcm, layout.rate, layout.channels);
    if (music.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (!open) {
        return false;  // closed while the file was decoded
    }
    mixer.music = std::move(music);
    mixer.musicPosition = 0;
    return true;
}

void AudioSetPaused(bool paused) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.paused = paused;
}
