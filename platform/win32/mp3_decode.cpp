/*
 * Decodes an MP3 held in memory to 16-bit PCM at its own rate and channel count, through the
 * system's ACM codec. DecodeMp3 first has ReadMp3Layout find where the frames begin and end and
 * what the encoder noted about its padding. It then pushes those bytes through an ACM stream in
 * blocks of 64 KiB. Last, Mp3MusicSpan tells which part of the decoded sound is music, and the
 * rest is cut off so that a loop closes without a gap. The Mp3Layout carries the findings from
 * step to step.
 */
#include "platform/win32/mp3_decode.h"

#include <windows.h>

// After the Windows headers.
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>

namespace {

// What the four header bytes of one Layer III frame say, worked out into plain units: hertz, bits
// per second and bytes.
struct FrameHeader {
    int32_t version = 0;  // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int32_t rate = 0;
    int32_t bitrate = 0;
    int32_t channels = 0;
    int32_t bytes = 0;  // the whole frame, padding included
    int32_t samples = 0;
    int32_t sideInfo = 0;
};

// The caller must have four readable bytes at p. On false, header is left as it was, since every
// refusal comes before the first write.
bool ParseFrameHeader(const uint8_t* p, FrameHeader* header) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return false;
    }
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    const int mode = p[3] >> 6;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return false;  // reserved values, another layer, free format
    }
    static const int32_t MPEG1_RATES[] = {32,  40,  48,  56,  64,  80,  96,
                                          112, 128, 160, 192, 224, 256, 320};
    static const int32_t MPEG2_RATES[] = {8,  16, 24, 32,  40,  48,  56,
                                          64, 80, 96, 112, 128, 144, 160};
    static const int32_t SAMPLE_RATES[] = {44100, 48000, 32000};
    header->version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const bool mpeg1 = header->version == 1;
    header->bitrate = (mpeg1 ? MPEG1_RATES : MPEG2_RATES)[bitrateIndex - 1] * 1000;
    header->rate = SAMPLE_RATES[rateIndex] / (mpeg1 ? 1 : header->version == 2 ? 2 : 4);
    header->channels = mode == 3 ? 1 : 2;
    header->samples = mpeg1 ? 1152 : 576;
    // A frame's bytes are samples / 8 * bitrate / rate, hence 144 for 1152 samples and 72 for 576.
    // The header FF FB 90 00 is MPEG-1 at 128000 and 44100: 144 * 128000 / 44100 gives 417, or 418
    // with the padding bit.
    header->bytes = (mpeg1 ? 144 : 72) * header->bitrate / header->rate + padding;
    header->sideInfo = mpeg1 ? (header->channels == 1 ? 17 : 32) : (header->channels == 1 ? 9 : 17);
    return true;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The Xing or Info frame that LAME writes first: the frame count and, in
// its LAME header, the encoder's delay and padding.
bool ReadInfoFrame(const uint8_t* frame, const FrameHeader& header, Mp3Layout* layout) {
    // The tag lies after the 4 header bytes and the side information, at byte 36 for MPEG-1
    // stereo. The caller has checked that the whole frame is in memory. True means that this is a
    // tag frame to be skipped, even when it holds nothing to trim by.
    const size_t at = 4 + size_t(header.sideInfo);
    if (size_t(header.bytes) < at + 8) {
        return false;
    }
    const uint8_t* tag = frame + at;
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) {
        return false;
    }
    const uint32_t flags = BigEndian32(tag + 4);
    size_t offset = 8;
    int64_t frames = -1;
    if ((flags & 1) != 0) {
        if (at + offset + 4 > size_t(header.bytes)) {
            return true;
        }
        frames = BigEndian32(tag + offset);
        offset += 4;
    }
    // Optional fields, present by flag: the byte count, the seek table and the quality. With all
    // the flags set the LAME header starts at 8 + 4 + 4 + 100 + 4 = 120 from the tag.
    offset += (flags & 2) != 0 ? 4 : 0;
    offset += (flags & 4) != 0 ? 100 : 0;
    offset += (flags & 8) != 0 ? 4 : 0;
    // The LAME header: version text (9), method, lowpass, replay gain (8),
    // flags, bitrate, then delay and padding, 12 bits each.
    if (frames < 0 || at + offset + 24 > size_t(header.bytes) ||
        std::memcmp(tag + offset, "LAME", 4) != 0) {
        return true;  // an Info frame, but nothing to trim by
    }
    const uint8_t* delay = tag + offset + 21;
    layout->gapless = true;
    layout->frames = frames;
    // Two 12-bit numbers in three bytes: 24 05 1C is a delay of 0x240 = 576 and a padding of 0x51C
    // = 1308.
    layout->encoderDelay = int32_t(delay[0]) << 4 | delay[1] >> 4;
    layout->encoderPadding = int32_t(delay[1] & 0x0F) << 8 | delay[2];
    return true;
}

std::string AcmText(const char* what, MMRESULT result) {
    return std::string(what) + " failed (ACM error " + std::to_string(result) + ")";
}

}  // namespace

bool ReadMp3Layout(const uint8_t* data, size_t size, Mp3Layout* layout) {
    *layout = Mp3Layout{};
    size_t at = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        // The tag's size has 7 bits in each byte: 00 00 02 01 is 2 * 128 + 1 = 257. It leaves out
        // the 10-byte header and the optional footer, which are added below. A size past the end
        // makes the search find nothing.
        const size_t tagSize = size_t(data[6] & 0x7F) << 21 | size_t(data[7] & 0x7F) << 14 |
                               size_t(data[8] & 0x7F) << 7 | size_t(data[9] & 0x7F);
        at = 10 + tagSize + ((data[5] & 0x10) != 0 ? 10 : 0);
    }
    size_t end = size;
    // An ID3v1 tag is the last 128 bytes of the file and must not reach the decoder.
    if (end >= 128 && std::memcmp(data + end - 128, "TAG", 3) == 0) {
        end -= 128;
    }
    // The first frame header, and a second one right after it to be sure.
    FrameHeader header;
    // Moves on byte by byte, since sound or junk can look like a header. Where the next header
    // would lie past the end, the first is believed alone.
    for (; at + 4 <= end; ++at) {
        FrameHeader next;
        if (ParseFrameHeader(data + at, &header) &&
            (at + size_t(header.bytes) + 4 > end ||
             ParseFrameHeader(data + at + header.bytes, &next))) {
            break;
        }
    }
    if (at + 4 > end) {
        return false;
    }
    layout->rate = header.rate;
    layout->channels = header.channels;
    layout->bitrate = header.bitrate;
    layout->samplesPerFrame = header.samples;
    // Without the padding byte, unlike header.bytes: the codec is told the plain size and that
    // padding follows the ISO rule.
    layout->frameBytes = (header.version == 1 ? 144 : 72) * header.bitrate / header.rate;
    layout->firstFrame = at;
    layout->audioEnd = end;
    if (at + size_t(header.bytes) <= end && ReadInfoFrame(data + at, header, layout)) {
        // The Info frame holds no sound: the decoder is not given it.
        layout->firstFrame = at + size_t(header.bytes);
    }
    return true;
}

void Mp3MusicSpan(const Mp3Layout& layout, int64_t decodedFrames, int64_t* first, int64_t* count) {
    *first = 0;
    *count = decodedFrames;
    if (!layout.gapless) {
        return;
    }
    // Counted in sample frames, not samples. With 100 frames of 1152, delay 576 and padding 1308,
    // the music is 115200 - 576 - 1308 = 113316 long and starts 576 + MP3_DECODER_DELAY in. Both
    // values are held to what was really decoded, so the span never leaves the buffer.
    const int64_t skip = int64_t(layout.encoderDelay) + MP3_DECODER_DELAY;
    const int64_t music =
        layout.frames * layout.samplesPerFrame - layout.encoderDelay - layout.encoderPadding;
    *first = std::min(skip, decodedFrames);
    *count = std::max<int64_t>(0, std::min(music, decodedFrames - *first));
}

bool DecodeMp3(const uint8_t* data, size_t size, Mp3Layout* layout, std::vector<int16_t>* pcm,
               std::string* error) {
    if (!ReadMp3Layout(data, size, layout)) {
        *error = "no MP3 frames";
        return false;
    }
    MPEGLAYER3WAVEFORMAT source{};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = WORD(layout->channels);
    source.wfx.nSamplesPerSec = DWORD(layout->rate);
    source.wfx.nAvgBytesPerSec = DWORD(layout->bitrate / 8);
    source.wfx.nBlockAlign = 1;
    source.wfx.wBitsPerSample = 0;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
    source.nBlockSize = WORD(layout->frameBytes);
    source.nFramesPerBlock = 1;
    source.nCodecDelay = 0;
    WAVEFORMATEX target{};
    target.wFormatTag = WAVE_FORMAT_PCM;
    target.nChannels = WORD(layout->channels);
    target.nSamplesPerSec = DWORD(layout->rate);
    target.wBitsPerSample = 16;
    target.nBlockAlign = WORD(2 * layout->channels);
    target.nAvgBytesPerSec = target.nSamplesPerSec * target.nBlockAlign;
    HACMSTREAM stream = nullptr;
    MMRESULT result = acmStreamOpen(&stream, nullptr, &source.wfx, &target, nullptr, 0, 0,
                                    ACM_STREAMOPENF_NONREALTIME);
    if (result != 0) {
        *error = AcmText("opening the MP3 codec", result);
        return false;
    }
    constexpr DWORD INPUT_BYTES = 64 * 1024;
    DWORD outputBytes = 0;
    acmStreamSize(stream, INPUT_BYTES, &outputBytes, ACM_STREAMSIZEF_SOURCE);
    // At least 1 MiB, whatever the codec's own estimate says, or if it gives none.
    outputBytes = std::max<DWORD>(outputBytes, INPUT_BYTES * 16);
    std::vector<uint8_t> input(INPUT_BYTES);
    std::vector<uint8_t> output(outputBytes);
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = input.data();
    header.cbSrcLength = INPUT_BYTES;
    header.pbDst = output.data();
    header.cbDstLength = outputBytes;
    result = acmStreamPrepareHeader(stream, &header, 0);
    if (result != 0) {
        acmStreamClose(stream, 0);
        *error = AcmText("preparing the MP3 codec", result);
        return false;
    }
    std::vector<int16_t> decoded;
    decoded.reserve(size_t(layout->rate) * layout->channels * 60);
    size_t next = layout->firstFrame;
    DWORD pending = 0;  // input bytes the codec left for the next call
    // START belongs to the first call alone. BLOCKALIGN has the codec take whole blocks and leave
    // the remainder, which is carried over as pending.
    DWORD flags = ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_BLOCKALIGN;
    bool ok = true;
    for (;;) {
        const size_t take = std::min<size_t>(INPUT_BYTES - pending, layout->audioEnd - next);
        std::memcpy(input.data() + pending, data + next, take);
        next += take;
        const bool last = next >= layout->audioEnd;
        header.cbSrcLength = pending + DWORD(take);
        header.cbDstLength = outputBytes;
        if (last) {
            // The last call drops BLOCKALIGN so that the tail is taken too, and asks for what the
            // codec still holds. START stays if the whole file fits in one call.
            flags = (flags & ACM_STREAMCONVERTF_START) | ACM_STREAMCONVERTF_END;
        }
        result = acmStreamConvert(stream, &header, flags);
        if (result != 0) {
            *error = AcmText("decoding the MP3", result);
            ok = false;
            break;
        }
        flags &= ~DWORD(ACM_STREAMCONVERTF_START);
        const auto* samples = reinterpret_cast<const int16_t*>(output.data());
        decoded.insert(decoded.end(), samples, samples + header.cbDstLengthUsed / 2);
        pending = header.cbSrcLength - header.cbSrcLengthUsed;
        // The leftover moves to the front, where the next bytes are appended. The ranges may
        // overlap, hence memmove; if nothing was used, it is already there.
        if (pending > 0 && header.cbSrcLengthUsed > 0) {
            std::memmove(input.data(), input.data() + header.cbSrcLengthUsed, pending);
        }
        if (last) {
            break;
        }
        // A full buffer of which nothing was taken leaves no room for new bytes, so the loop would
        // never end.
        if (header.cbSrcLengthUsed == 0 && pending == INPUT_BYTES) {
            *error = "the MP3 codec takes no more input";
            ok = false;
            break;
        }
    }
    // ACM wants the lengths that the header was prepared with, and the loop has changed them.
    header.cbSrcLength = INPUT_BYTES;
    header.cbDstLength = outputBytes;
    acmStreamUnprepareHeader(stream, &header, 0);
    acmStreamClose(stream, 0);
    if (!ok) {
        return false;
    }
    int64_t first = 0;
    int64_t count = 0;
    Mp3MusicSpan(*layout, int64_t(decoded.size()) / layout->channels, &first, &count);
    // The span is in sample frames, the vector in samples, hence the factor of channels.
    pcm->assign(decoded.begin() + first * layout->channels,
                decoded.begin() + (first + count) * layout->channels);
    if (pcm->empty()) {
        *error = "the MP3 holds no sound";
        return false;
    }
    return true;
}
