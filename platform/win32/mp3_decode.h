// MP3 music through the system's ACM codec, with the encoder's delay and
// padding cut off as the LAME header states them, so that the music loops
// without a gap: ACM decodes every frame it is given, silence included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the first frames of an MP3 file say about it.
struct Mp3Layout {
    size_t firstFrame = 0;  // offset of the first audio frame (after ID3v2, the Info frame)
    size_t audioEnd = 0;    // end of the audio frames (before an ID3v1 tag)
    int32_t rate = 0;       // sample frames per second
    int32_t channels = 0;
    int32_t bitrate = 0;     // of the first frame, bits per second
    int32_t frameBytes = 0;  // of the first frame, without padding
    int32_t samplesPerFrame = 0;
    // From the Xing/Info frame and its LAME header, where there is one.
    bool gapless = false;
    int64_t frames = 0;  // audio frames, the Info frame not counted
    int32_t encoderDelay = 0;
    int32_t encoderPadding = 0;
};

// Sample frames a decoder puts before the first encoded one.
constexpr int32_t MP3_DECODER_DELAY = 529;

// Reads the layout from the file's bytes. False when no MPEG audio layer III
// frame is found at its start.
bool ReadMp3Layout(const uint8_t* data, size_t size, Mp3Layout* layout);

// The part of the decoder's output that is the music: the first sample frame
// and how many. Without a LAME header all of it.
void Mp3MusicSpan(const Mp3Layout& layout, int64_t decodedFrames, int64_t* first, int64_t* count);

// Decodes the whole file to 16-bit PCM (interleaved, layout's channels) and
// trims it to the music. False with a reason when ACM cannot decode it.
bool DecodeMp3(const uint8_t* data, size_t size, Mp3Layout* layout, std::vector<int16_t>* pcm,
               std::string* error);
