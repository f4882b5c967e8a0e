// The one PNG writer of the project: the trace tool's pictures and the art
// previews.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes width by height ARGB pixels (alpha ignored) to file as an 8-bit RGB
// PNG and flushes it. False on any write error; libpng prints nothing.
bool WritePng(std::FILE* file, const uint32_t* argb, int32_t width, int32_t height);
