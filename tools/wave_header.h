// The 44-byte header of a PCM WAVE file: what the sound generators and the
// sound tests write in front of their samples.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> PcmWaveHeader(uint32_t channels, uint32_t rate, uint32_t bits,
                                          uint32_t dataBytes) {
    std::vector<uint8_t> header;
    auto put = [&header](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            header.push_back(uint8_t(value >> (8 * i)));
        }
    };
    auto tag = [&header](const char* name) { header.insert(header.end(), name, name + 4); };
    const uint32_t frameBytes = channels * bits / 8;
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);  // the size of the format chunk
    put(1, 2);   // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * frameBytes, 4);
    put(frameBytes, 2);
    put(bits, 2);
    tag("data");
    put(dataBytes, 4);
    return header;
}
