/*
 * Keeps the pixel store of a canvas and draws frames and text on it, and wraps text for the caller
 * to draw line by line. ResizeCanvas must give the canvas its size before StageView lends its
 * pixels to the drawing functions.
 */
#include "programs/lab/canvas.h"

#include "lib/pictures/font_3x5.h"

namespace {

constexpr int32_t GLYPH_SCALE = 2;

}  // namespace

// Paints the whole canvas opaque black, even at an unchanged size. The pixels may move, so take a
// new StageView afterwards.
void ResizeCanvas(Canvas& canvas, int32_t width, int32_t height) {
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
}

PathCanvas StageView(Canvas& canvas) {
    PathCanvas view;
    view.pixels = canvas.pixels.data();
    view.width = canvas.width;
    view.height = canvas.height;
    view.originX = 0.0f;
    view.originY = -16.0f;
    view.scale = 1.0f;
    return view;
}

void OutlineRect(PathCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t colour) {
    if (width <= 0 || height <= 0) {
        return;
    }
    FillRect(canvas, x, y, width, 1, colour);
    if (height > 1) {
        FillRect(canvas, x, y + height - 1, width, 1, colour);
    }
    // The sides leave out the top and bottom rows, so no pixel is filled twice: at height 5 they
    // cover rows y + 1 to y + 3.
    FillRect(canvas, x, y + 1, 1, height - 2, colour);
    if (width > 1) {
        FillRect(canvas, x + width - 1, y + 1, 1, height - 2, colour);
    }
}

int32_t DrawLabText(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text,
                    uint32_t colour) {
    for (char byte : text) {
        if (const char* glyph = FontGlyph(byte)) {
            for (int32_t row = 0; row < FONT_GLYPH_HEIGHT; ++row) {
                for (int32_t column = 0; column < FONT_GLYPH_WIDTH; ++column) {
                    if (GlyphPixel(glyph, column, row)) {
                        FillRect(canvas, x + column * GLYPH_SCALE, y + row * GLYPH_SCALE,
                                 GLYPH_SCALE, GLYPH_SCALE, colour);
                    }
                }
            }
        }
        x += LAB_TEXT_ADVANCE;
    }
    return x;
}

std::vector<std::string> WrapLabText(std::string_view text, size_t columns) {
    std::vector<std::string> lines;
    // With zero columns the loop that cuts long words would never shorten its word.
    if (columns == 0) {
        return lines;
    }
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const size_t end = space == std::string_view::npos ? text.size() : space;
        std::string_view word = text.substr(at, end - at);
        at = end + (space == std::string_view::npos ? 0 : 1);
        // The 1 is the joining space: at 10 columns "ab" and a word of 7 just fit.
        if (!line.empty() && line.size() + 1 + word.size() <= columns) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        // At 4 columns a word of 10 gives two full lines, and its last 2 characters start a line
        // that later words may join.
        while (word.size() > columns) {
            lines.emplace_back(word.substr(0, columns));
            word.remove_prefix(columns);
        }
        line = word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}
