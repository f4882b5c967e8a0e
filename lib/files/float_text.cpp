#include "lib/files/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::string ShortestFloatText(float value) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
#else
    return ShortestFloatTextPortable(value);
#endif
}

std::string ShortestFloatTextPortable(float value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0f) {
        return sign + "0";
    }
    // The fewest significant digits that read back as value: printf rounds
    // correctly, so the first precision that does is the closest shortest.
    char text[32];
    for (int precision = 0; precision <= 8; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, double(std::fabs(value)));
        if (std::strtof(text, nullptr) == std::fabs(value)) {
            break;
        }
    }
    // text is D[.DDD]e±XX: its digits and its exponent.
    std::string digits;
    const char* at = text;
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            digits += *at;
        }
    }
    const int exponent = std::atoi(at + 1);
    const int count = int(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (count > 1) {
        scientific += "." + digits.substr(1);
    }
    char power[8];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;

    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        // As long as the shortest digits padded with zeros, and nearer:
        // the whole number itself.
        std::snprintf(text, sizeof text, "%.0f", double(std::fabs(value)));
        fixed = text;
    } else {
        fixed = digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
    }
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}
