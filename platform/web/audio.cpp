// The web backend's audio: Web Audio at AUDIO_RATE. The browser lets a page
// sound only after the user's first key or touch: until then the context
// waits, suspended, with the music already queued from its first sample.
// The music loops as one decoded buffer, so the seam has no gap; a hidden
// page is silent until it is shown again.
#include <emscripten.h>

#include "platform/platform.h"

namespace {

// clang-format off
EM_JS(int, OpenWebAudio, (int rate), {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) {
        return 0;
    }
    const audio = {
        context: new Context({sampleRate: rate, latencyHint: "interactive"}),
        sounds: [],
        music: null,
        unlocked: false,
        paused: false,
        landings: 0,
    };
    Module["kestrelAudio"] = audio;
    const resume = () => {
        if (!audio.paused && !document.hidden) {
            audio.context.resume();
        }
    };
    const unlock = () => {
        audio.unlocked = true;
        resume();
        for (const type of ["keydown", "pointerdown", "touchstart"]) {
            removeEventListener(type, unlock, true);
        }
    };
    for (const type of ["keydown", "pointerdown", "touchstart"]) {
        addEventListener(type, unlock, true);
    }
    document.addEventListener("visibilitychange", () => {
        if (document.hidden) {
            audio.context.suspend();
        } else if (audio.unlocked) {
            resume();
        }
    });
    return 1;
});

EM_JS(void, CloseWebAudio, (), {
    const audio = Module["kestrelAudio"];
    if (audio) {
        audio.context.close();
        Module["kestrelAudio"] = null;
    }
});

EM_JS(int, LoadWebSound, (const void* data, int size), {
    const audio = Module["kestrelAudio"];
    if (!audio) {
        return -1;
    }
    const sound = {buffer: null, source: null};
    audio.sounds.push(sound);
    const bytes = HEAPU8.slice(data, data + size);
    // Plain PCM is read here, at its own rate, so the buffer holds the
    // file's samples as they are; decodeAudioData would resample them to
    // the context's rate. Anything else is the browser's to decode.
    const view = new DataView(bytes.buffer);
    const tag = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    let format = null;
    for (let at = 12; size >= 12 && tag(0) === "RIFF" && tag(8) === "WAVE" && at + 8 <= size;) {
        const length = view.getUint32(at + 4, true);
        if (tag(at) === "fmt " && length >= 16) {
            format = {pcm: view.getUint16(at + 8, true) === 1, channels: view.getUint16(at + 10, true),
                      rate: view.getUint32(at + 12, true), bits: view.getUint16(at + 22, true)};
        } else if (tag(at) === "data" && format && format.pcm && format.channels > 0 &&
                   (format.bits === 8 || format.bits === 16)) {
            const step = format.bits / 8;
            const frames = Math.floor(Math.min(length, size - at - 8) / (step * format.channels));
            const buffer = audio.context.createBuffer(format.channels, Math.max(frames, 1), format.rate);
            for (let c = 0; c < format.channels; ++c) {
                const samples = buffer.getChannelData(c);
                for (let i = 0; i < frames; ++i) {
                    const offset = at + 8 + (i * format.channels + c) * step;
                    samples[i] = step === 1 ? (bytes[offset] - 128) / 128
                                            : view.getInt16(offset, true) / 32768;
                }
            }
            sound.buffer = buffer;
            return audio.sounds.length - 1;
        }
        at += 8 + length + (length & 1);
    }
    audio.context.decodeAudioData(bytes.buffer).then((buffer) => { sound.buffer = buffer; },
                                                     () => {});
    return audio.sounds.length - 1;
});

EM_JS(void, PlayWebSound, (int handle), {
    const audio = Module["kestrelAudio"];
    const sound = audio && audio.sounds[handle];
    if (!sound) {
        return;
    }
    audio.landings++;
    if (!sound.buffer || audio.context.state !== "running") {
        return;
    }
    if (sound.source) {
        sound.source.stop();
    }
    sound.source = audio.context.createBufferSource();
    sound.source.buffer = sound.buffer;
    sound.source.connect(audio.context.destination);
    sound.source.start();
});

EM_JS(int, PlayWebMusic, (const char* path), {
    const audio = Module["kestrelAudio"];
    if (!audio) {
        return 0;
    }
    fetch(UTF8ToString(path))
        .then((response) => response.ok ? response.arrayBuffer() : Promise.reject())
        .then((bytes) => audio.context.decodeAudioData(bytes))
        .then((buffer) => {
            const source = audio.context.createBufferSource();
            source.buffer = buffer;
            source.loop = true;
            source.connect(audio.context.destination);
            source.start();
            audio.music = {buffer: buffer, source: source};
        }, () => {});
    return 1;
});

EM_JS(void, PauseWebAudio, (int paused), {
    const audio = Module["kestrelAudio"];
    if (!audio) {
        return;
    }
    audio.paused = !!paused;
    if (paused) {
        audio.context.suspend();
    } else if (audio.unlocked && !document.hidden) {
        audio.context.resume();
    }
});
// clang-format on

const char* audioError = "";

}  // namespace

bool AudioOpen() {
    if (OpenWebAudio(AUDIO_RATE) == 0) {
        audioError = "this browser has no Web Audio";
        return false;
    }
    return true;
}

void AudioClose() {
    CloseWebAudio();
}

const char* AudioError() {
    return audioError;
}

int32_t AudioLoadSound(const uint8_t* data, size_t size) {
    return LoadWebSound(data, int(size));
}

void AudioPlaySound(int32_t handle) {
    PlayWebSound(handle);
}

// The file is fetched and decoded after this returns: true when that was
// started; a file that fails to come is silence.
bool AudioPlayMusicLooped(const char* path) {
    return PlayWebMusic(path) != 0;
}

void AudioSetPaused(bool paused) {
    PauseWebAudio(paused ? 1 : 0);
}
