// What the trace tool's pictures share: a PNG written to its output file,
// and the stage at twice the frame's size to draw paths on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gfx/display.h"
#include "game/player/player.h"
#include "lib/files/output_file.h"
#include "lib/pictures/path_marks.h"

// The path and reach pictures are the frame at twice its size.
constexpr int32_t PICTURE_SCALE = 2;

// Writes w by h pixels as a PNG to the file's temporary file; false with
// the one line of the error.
bool WritePicture(const OutputFile& file, const std::vector<uint32_t>& pixels, int32_t w, int32_t h,
                  std::string& error);

// The stage without the character or the overlay, with the borders, at
// twice the size; cells (with their positions) drawn faintly over it. It
// uses the display's back buffer.
std::vector<uint32_t> StagePicture(Display& display, const std::vector<Player>& ghosts,
                                   uint32_t ghostColour);

// A canvas over a StagePicture, placed as the frame's playfield.
PathCanvas BigCanvas(std::vector<uint32_t>& pixels);

// FRAME:PATH, or FROM:TO:PATH when two frames are wanted.
bool ParseFramesAndPath(const std::string& value, int frames, int64_t* out, std::string& path);
