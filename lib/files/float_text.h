// A float as the shortest text that reads back as the same float, in the
// form std::to_chars gives it (fixed or scientific, whichever is shorter).
#pragma once

#include <string>

std::string ShortestFloatText(float value);

// The same text, made without the floating-point std::to_chars, which not
// every standard library has (emscripten's does not): what
// ShortestFloatText uses there.
std::string ShortestFloatTextPortable(float value);
