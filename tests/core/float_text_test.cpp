// The float text written without std::to_chars is the text std::to_chars
// writes, for the values the tools print and across the float range.
#include "lib/files/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Holds two float formatters to std::to_chars by exact string comparison. ToChars supplies the
// reference text: called without a format or precision, std::to_chars gives the shortest text that
// reads back as the same float. One test takes chosen edge values, the other strides through the
// bit patterns.
std::string ToChars(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // std::to_chars writes no terminating zero, so result.ptr is the only mark of where the text
    // ends.
    return std::string(text, result.ptr);
}

TEST(FloatTextTest, PortableTextIsToCharsText) {
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.5f,
                           323.5f,
                           0.1f,
                           1.0f / 3.0f,
                           448.0f,
                           1e7f,
                           1e8f,
                           1.5e10f,
                           123456789.0f,
                           1e-5f,
                           1.25e-7f,
                           3.4e38f,
                           1e-45f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::denorm_min()};
    for (float value : cases) {
        EXPECT_EQ(ShortestFloatTextPortable(value), ToChars(value)) << ToChars(value);
        EXPECT_EQ(ShortestFloatText(value), ToChars(value));
    }
    EXPECT_EQ(ShortestFloatTextPortable(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(FloatTextTest, PortableTextIsToCharsTextAcrossTheRange) {
    // Every 40009th bit pattern of the finite floats, both signs: each
    // exponent, many mantissas.
    int64_t differ = 0;
    // Pattern 1 is the smallest denormal and 0x7F800000 is infinity, where the loop stops. One
    // exponent spans 8388608 patterns, so about 209 steps fall in each.
    for (uint64_t bits = 1; bits < 0x7F800000u; bits += 40009) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const uint32_t pattern = uint32_t(bits) | sign;
            float value = 0;
            std::memcpy(&value, &pattern, sizeof value);
            if (ShortestFloatTextPortable(value) != ToChars(value)) {
                ADD_FAILURE() << ToChars(value) << " written as "
                              << ShortestFloatTextPortable(value);
                // ADD_FAILURE lets the test run on, so this count ends it, at the eleventh
                // mismatch.
                if (++differ > 10) {
                    return;
                }
            }
        }
    }
}

}  // namespace
