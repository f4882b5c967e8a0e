// The properties the fuzz targets and the corpus replay test hold the bitmap
// loader, the key script parser, the tuning loader and the lab's recovery
// reader to. Each check takes one raw input and
// returns an empty string when every property holds, otherwise what broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The input is a bitmap as LoadTextureFromBitmap takes it. It is loaded in
// both formats, without a colour key and with the colour of its top-left
// pixel as the key. A rejection must come with exactly one line of reason; an
// acceptance must give, texel for texel, what a separate decoder of the
// bitmap rules gives; and the loader must accept exactly what that decoder
// accepts.
std::string CheckBitmapInput(const uint8_t* data, size_t size);

// The input is a key script. Either it parses, into one run per line that
// holds anything but spaces and a comment, each run what its line says; or it
// fails with one line "line N: ..." free of control bytes, N being a line
// that is wrong by itself or takes the script past SCRIPT_MAX_FRAMES, all
// lines before it parsing by themselves and the first N lines failing with
// the same message.
std::string CheckScriptInput(const uint8_t* data, size_t size);

// The input is a tuning file's text. Either it is refused with one line
// "fuzz.toml:LINE: KEY: ...", LINE within the text, the tuning left as it
// was; or the tuning read writes and reads back as itself and keeps every
// bound of tests/fuzz/tuning_bounds.h over random keys of its own.
std::string CheckTuningInput(const uint8_t* data, size_t size);

// The input is a recovery file. Either it is refused with one line naming
// the file, or every take it brings back has a number from 1 to 1000000 of
// its own and a fork within its frames, and the lab shows them and draws
// its first frames.
std::string CheckRecoveryInput(const uint8_t* data, size_t size);
