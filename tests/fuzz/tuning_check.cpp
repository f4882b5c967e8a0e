// The tuning loader held to its one-line errors, and every tuning it
// accepts to the bounds of the rules (tests/fuzz/tuning_bounds.h).
#include <string>
#include <string_view>

#include "lib/tuning/tuning_file.h"
#include "tests/fuzz/checks.h"
#include "tests/fuzz/tuning_bounds.h"

namespace {

constexpr const char* NAME = "fuzz.toml";

// "fuzz.toml:LINE: KEY: what", LINE a decimal within the text, all of it
// printable on one line; "" when it is.
std::string CheckRefusal(std::string_view text, const std::string& error) {
    for (const char c : error) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the error holds a control byte";
        }
    }
    const size_t prefix = std::string_view(NAME).size() + 1;
    if (error.compare(0, prefix, std::string(NAME) + ":") != 0) {
        return "the error does not start with the file's name: '" + error + "'";
    }
    size_t at = prefix;
    uint64_t line = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9' && at < prefix + 12) {
        line = line * 10 + uint64_t(error[at++] - '0');
    }
    if (at == prefix || error.compare(at, 2, ": ") != 0 || error.size() <= at + 2) {
        return "the error does not go on 'LINE: ': '" + error + "'";
    }
    uint64_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (line < 1 || line > lines) {
        return "the error names line " + std::to_string(line) + " of " + std::to_string(lines);
    }
    return "";
}

}  // namespace

std::string CheckTuningInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Tuning tuning = DEFAULT_TUNING;
    tuning.jump.steerStep = 5;  // a refusal leaves what was there
    const Tuning before = tuning;
    std::string error;
    if (!ParseTuningText(text, NAME, tuning, error)) {
        if (!(tuning == before)) {
            return "refused, yet the tuning changed: '" + error + "'";
        }
        return CheckRefusal(text, error);
    }
    if (!error.empty()) {
        return "accepted, yet with an error: '" + error + "'";
    }
    Tuning again;
    if (!ParseTuningText(TuningFileText(tuning), "again.toml", again, error) ||
        !(again == tuning)) {
        return "the accepted tuning does not read back as itself: '" + error + "'";
    }
    // Runs and random keys of their own for each input, so that the fuzzer
    // looks at each tuning it tries a new way.
    uint64_t seed = 14695981039346656037ull;
    for (const char c : text) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    BoundsEffort effort;
    effort.sweepSamples = 24;
    effort.randomFrames = 4000;
    effort.seed = seed;
    if (const std::string broken = TuningBoundsBroken(tuning, effort); !broken.empty()) {
        return "an accepted tuning breaks a bound: " + broken;
    }
    return "";
}
