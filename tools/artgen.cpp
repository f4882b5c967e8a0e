// Build tool: turns a pixel-art text source (game/res/art/*.art) into a
// device-independent bitmap without file header, and optionally a PNG preview.
//   kestrel-artgen SOURCE.art OUT.dib [--png PREVIEW.png] [--png-scale N] [--report]
//                  [--ico ICON.ico --ico-cell COL ROW]
// The icon is one cell, its background transparent, at 16, 32, 64 and 256
// pixels square.
//
// Source format, one directive per line ('#' starts a comment line outside a
// cell block):
//   size W H             image size in pixels
//   depth D              bits per pixel of the bitmap: 1, 4, 8 or 24
//   scale S              image pixels per art pixel, in each direction
//   grid W H             cell size in image pixels
//   colour C R G B       legend: art character C is (R, G, B); the first colour
//                        listed is the background and fills everything unpainted;
//                        for depths up to 8 the legend order is the palette order
//   shadow C DX DY       every later cell gets colour C painted DX, DY art pixels
//                        away from each non-background art pixel, where that
//                        spot is still background
//   cell COL ROW         followed by exactly grid/scale lines of grid/scale
//                        characters, the art of that cell
//   cell COL ROW mirror SCOL SROW
//                        the cell is a left-right mirror of a cell drawn earlier
//   mirror-row SROW DROW the whole strip of grid row DROW becomes the strip of
//                        SROW mirrored left to right (so column c of DROW shows
//                        column COLS-1-c of SROW)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/files/png_writer.h"

namespace {

// Parses a text drawing into an ArtSheet of colour indexes, then encodes that sheet as a bitmap,
// an icon or a preview, or prints a report on it. ParseSource loads all lines into a SourceReader
// and runs the directives in order, so settings must come before the cells that use them; a cell
// is painted from text or copied mirrored from what is already painted. The encoders only read the
// finished sheet and look colours up by index, with 0 as the background. A fault found in the
// source ends the program through Fail, so main never handles a half-read sheet.
struct Colour {
    uint8_t red, green, blue;
};

// The size and the cell size are in image pixels, not art pixels. legend and colours grow
// together, so one index serves both, and pixels stays empty until EnsureCanvas allocates it.
struct ArtSheet {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t scale = 1;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    std::string legend;           // legend[i] is the art character of colour i
    std::vector<Colour> colours;  // colours[0] is the background
    std::vector<uint8_t> pixels;  // colour index per image pixel, row 0 at the top
};

// The shadow setting in force while parsing. ParseSource passes its current state to ReadCellArt,
// so a shadow line does not touch cells painted before it.
struct Shadow {
    bool enabled = false;
    uint8_t colour = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

// next is the index of the next unread line, counted from 0, which makes it also the number,
// counted from 1, of the line read last. Fail prints it as such.
struct SourceReader {
    std::string path;
    std::vector<std::string> lines;
    size_t next = 0;
};

[[noreturn]] void Fail(const SourceReader& reader, const std::string& message) {
    std::fprintf(stderr, "%s:%zu: %s\n", reader.path.c_str(), reader.next, message.c_str());
    std::exit(1);
}

// Dropping '\r' lets sources with Windows line ends parse the same. Dropping spaces cannot lose
// art, since a legend character is read with >> and so is never a blank.
std::string StripRight(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) {
        --end;
    }
    return line.substr(0, end);
}

// scale is not tested because it starts at 1 and may be left out of the source.
bool Ready(const ArtSheet& sheet) {
    return sheet.width > 0 && sheet.height > 0 && sheet.depth > 0 && sheet.cellWidth > 0 &&
           sheet.cellHeight > 0 && !sheet.colours.empty();
}

// Called before every directive that paints, and once more at the end of the source. It allocates
// only while pixels is empty, so later calls keep the cells painted so far.
void EnsureCanvas(ArtSheet& sheet, const SourceReader& reader) {
    if (!Ready(sheet)) {
        Fail(reader, "size, depth, grid and at least one colour must come before the art");
    }
    // With a grid of 32 and a scale of 3 a cell would be 10 and two thirds art pixels wide, which
    // no art line could fill.
    if (sheet.cellWidth % sheet.scale != 0 || sheet.cellHeight % sheet.scale != 0) {
        Fail(reader, "the grid is not a whole number of art pixels");
    }
    if (sheet.pixels.empty()) {
        sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
    }
}

// Compares the cell's far edge with the image: at width 100 and cell width 32, column 2 ends at 96
// and fits, while column 3 would end at 128 and is refused.
void CheckCellInside(const ArtSheet& sheet, const SourceReader& reader, int32_t col, int32_t row) {
    if (col < 0 || row < 0 || (col + 1) * sheet.cellWidth > sheet.width ||
        (row + 1) * sheet.cellHeight > sheet.height) {
        Fail(reader,
             "cell " + std::to_string(col) + "," + std::to_string(row) + " lies outside the image");
    }
}

// Does no range check; the directives run CheckCellInside on their cells first. The cast makes the
// row offset a size_t product, which does not overflow 32 bits on a large image.
uint8_t& PixelAt(ArtSheet& sheet, int32_t x, int32_t y) {
    return sheet.pixels[static_cast<size_t>(y) * sheet.width + x];
}

// Works in art pixels first: reads the characters into indexes, adds the shadow, and only then
// enlarges the result into the sheet. The caller has already checked that the cell lies inside the
// image.
void ReadCellArt(ArtSheet& sheet, SourceReader& reader, const Shadow& shadow, int32_t col,
                 int32_t row) {
    const int32_t artWidth = sheet.cellWidth / sheet.scale;
    const int32_t artHeight = sheet.cellHeight / sheet.scale;
    std::vector<uint8_t> art(static_cast<size_t>(artWidth) * artHeight, 0);
    for (int32_t ay = 0; ay < artHeight; ++ay) {
        if (reader.next >= reader.lines.size()) {
            Fail(reader, "the cell ends after " + std::to_string(ay) + " of " +
                             std::to_string(artHeight) + " lines");
        }
        // Each line is taken as art, with no skipping of blank lines or of lines that start with
        // '#', so '#' can itself be a legend character. Advancing next here makes ParseSource go
        // on after the block.
        const std::string line = StripRight(reader.lines[reader.next++]);
        if (static_cast<int32_t>(line.size()) != artWidth) {
            Fail(reader, "an art line must have " + std::to_string(artWidth) + " characters, not " +
                             std::to_string(line.size()));
        }
        for (int32_t ax = 0; ax < artWidth; ++ax) {
            const size_t index = sheet.legend.find(line[ax]);
            if (index == std::string::npos) {
                Fail(reader, std::string("character '") + line[ax] + "' is not in the legend");
            }
            // The index fits a byte: legend characters are single bytes and ParseSource refuses
            // duplicates, so there are at most 256.
            art[static_cast<size_t>(ay) * artWidth + ax] = static_cast<uint8_t>(index);
        }
    }
    if (shadow.enabled) {
        // The shadow is cast from a copy, so shadow pixels cast none of their own. With an offset
        // of 1, 0 a lone pixel gets one shadow pixel to its right; reading from art itself would
        // smear it to the cell's edge.
        const std::vector<uint8_t> shape = art;
        for (int32_t ay = 0; ay < artHeight; ++ay) {
            for (int32_t ax = 0; ax < artWidth; ++ax) {
                const int32_t sx = ax - shadow.dx;
                const int32_t sy = ay - shadow.dy;
                // A spot whose source lies outside the cell gets nothing, so shadows neither enter
                // from nor spill into neighbouring cells.
                if (sx < 0 || sy < 0 || sx >= artWidth || sy >= artHeight) {
                    continue;
                }
                uint8_t& target = art[static_cast<size_t>(ay) * artWidth + ax];
                if (target == 0 && shape[static_cast<size_t>(sy) * artWidth + sx] != 0) {
                    target = shadow.colour;
                }
            }
        }
    }
    // Division repeats each art pixel: at scale 2, image columns 6 and 7 both take art column 3,
    // and the same holds for rows.
    for (int32_t y = 0; y < sheet.cellHeight; ++y) {
        for (int32_t x = 0; x < sheet.cellWidth; ++x) {
            PixelAt(sheet, col * sheet.cellWidth + x, row * sheet.cellHeight + y) =
                art[static_cast<size_t>(y / sheet.scale) * artWidth + x / sheet.scale];
        }
    }
}

// Copies finished image pixels, so the source cell must be painted already or only background is
// copied. A shadow in the source is mirrored too and falls to the other side. In a cell 32 wide, x
// 0 reads 31 and x 31 reads 0.
void MirrorCell(ArtSheet& sheet, int32_t col, int32_t row, int32_t srcCol, int32_t srcRow) {
    for (int32_t y = 0; y < sheet.cellHeight; ++y) {
        for (int32_t x = 0; x < sheet.cellWidth; ++x) {
            PixelAt(sheet, col * sheet.cellWidth + x, row * sheet.cellHeight + y) =
                PixelAt(sheet, srcCol * sheet.cellWidth + sheet.cellWidth - 1 - x,
                        srcRow * sheet.cellHeight + y);
        }
    }
}

// Reverses the order of the cells as well as each cell: of 4 columns, column 0 is made from column
// 3 and column 1 from column 2.
void MirrorRow(ArtSheet& sheet, int32_t srcRow, int32_t dstRow) {
    const int32_t columns = sheet.width / sheet.cellWidth;
    for (int32_t col = 0; col < columns; ++col) {
        MirrorCell(sheet, col, dstRow, columns - 1 - col, srcRow);
    }
}

ArtSheet ParseSource(const std::string& path) {
    SourceReader reader;
    reader.path = path;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kestrel-artgen: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    for (std::string line; std::getline(in, line);) {
        reader.lines.push_back(line);
    }

    ArtSheet sheet;
    Shadow shadow;
    // ReadCellArt moves the same reader.next past a cell's art, so this loop meets only
    // directives, blank lines and comment lines.
    while (reader.next < reader.lines.size()) {
        const std::string line = StripRight(reader.lines[reader.next++]);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string directive;
        words >> directive;
        if (directive == "size") {
            words >> sheet.width >> sheet.height;
        } else if (directive == "depth") {
            words >> sheet.depth;
            // The depths up to 8 all divide a byte evenly, so EncodeBitmap never has to split a
            // pixel between two bytes.
            if (sheet.depth != 1 && sheet.depth != 4 && sheet.depth != 8 && sheet.depth != 24) {
                Fail(reader, "depth must be 1, 4, 8 or 24");
            }
        } else if (directive == "scale") {
            words >> sheet.scale;
            // EnsureCanvas and ReadCellArt divide by the scale, so 0 must not get through.
            if (sheet.scale < 1) {
                Fail(reader, "scale must be at least 1");
            }
        } else if (directive == "grid") {
            words >> sheet.cellWidth >> sheet.cellHeight;
        } else if (directive == "colour") {
            std::string symbol;
            // -1 marks a number that was not there: "colour X 10 20" leaves blue at -1 and is
            // refused below.
            int red = -1, green = -1, blue = -1;
            words >> symbol >> red >> green >> blue;
            if (symbol.size() != 1 || red < 0 || red > 255 || green < 0 || green > 255 ||
                blue < 0 || blue > 255) {
                Fail(reader, "expected: colour CHAR R G B");
            }
            // The lookup in ReadCellArt finds the first match, so a second colour for the same
            // character could never be painted.
            if (sheet.legend.find(symbol[0]) != std::string::npos) {
                Fail(reader, "colour '" + symbol + "' is defined twice");
            }
            sheet.legend += symbol[0];
            sheet.colours.push_back({static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                     static_cast<uint8_t>(blue)});
            if (sheet.depth > 0 && sheet.depth <= 8 &&
                sheet.colours.size() > (static_cast<size_t>(1) << sheet.depth)) {
                Fail(reader, "more colours than the palette holds");
            }
        } else if (directive == "shadow") {
            std::string symbol;
            words >> symbol >> shadow.dx >> shadow.dy;
            const size_t index =
                symbol.size() == 1 ? sheet.legend.find(symbol[0]) : std::string::npos;
            // Index 0 would paint background on background and leave no shadow to see.
            if (index == std::string::npos || index == 0) {
                Fail(reader, "the shadow needs a legend colour other than the background");
            }
            shadow.enabled = true;
            shadow.colour = static_cast<uint8_t>(index);
        } else if (directive == "cell") {
            EnsureCanvas(sheet, reader);
            // A missing number stays at -1 and so fails the check below: "cell 3" leaves row at
            // -1, which lies outside the image.
            int32_t col = -1, row = -1;
            words >> col >> row;
            CheckCellInside(sheet, reader, col, row);
            std::string mode;
            // The mode is optional. Without it, the art is expected on the following lines.
            if (words >> mode) {
                int32_t srcCol = -1, srcRow = -1;
                words >> srcCol >> srcRow;
                if (mode != "mirror") {
                    Fail(reader, "expected: cell COL ROW mirror SCOL SROW");
                }
                CheckCellInside(sheet, reader, srcCol, srcRow);
                MirrorCell(sheet, col, row, srcCol, srcRow);
            } else {
                ReadCellArt(sheet, reader, shadow, col, row);
            }
        } else if (directive == "mirror-row") {
            EnsureCanvas(sheet, reader);
            int32_t srcRow = -1, dstRow = -1;
            words >> srcRow >> dstRow;
            // Left-over pixels at the right edge belong to no cell, and the strip would then not
            // be a true mirror image.
            if (sheet.width % sheet.cellWidth != 0) {
                Fail(reader, "mirror-row needs a whole number of cells across");
            }
            // Column 0 is enough to check, since the width is a whole number of cells and
            // MirrorRow stays within that count.
            CheckCellInside(sheet, reader, 0, srcRow);
            CheckCellInside(sheet, reader, 0, dstRow);
            MirrorRow(sheet, srcRow, dstRow);
        } else {
            Fail(reader, "unknown directive '" + directive + "'");
        }
        // Looking for the optional mode of a plain cell line runs off its end, which sets fail and
        // eof together, so that pair is let through. A failure with text still unread is an error,
        // as in "size 32 wide".
        if (words.fail() && !words.eof()) {
            Fail(reader, "malformed '" + directive + "' line");
        }
    }
    // A source without cells is never checked in the loop. Here it either becomes an image of
    // plain background or fails for want of a setting.
    EnsureCanvas(sheet, reader);
    return sheet;
}

// Writes the lowest byte first whatever the byte order of the machine: 40 in 4 bytes becomes 28 00
// 00 00 in hexadecimal.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<uint8_t> EncodeBitmap(const ArtSheet& sheet) {
    // Rows are padded to whole groups of 4 bytes, as the bitmap format demands: 10 pixels at depth
    // 4 are 40 bits, (40 + 31) / 32 gives 2 groups, so 8 bytes.
    const uint32_t rowBytes = ((static_cast<uint32_t>(sheet.width) * sheet.depth + 31) / 32) * 4;
    const uint32_t paletteCount = sheet.depth <= 8 ? (1u << sheet.depth) : 0;
    std::vector<uint8_t> out;
    PutLittle(out, 40, 4);  // biSize
    PutLittle(out, static_cast<uint32_t>(sheet.width), 4);
    PutLittle(out, static_cast<uint32_t>(sheet.height), 4);  // positive: bottom-up
    PutLittle(out, 1, 2);                                    // biPlanes
    PutLittle(out, static_cast<uint32_t>(sheet.depth), 2);
    PutLittle(out, 0, 4);  // biCompression: BI_RGB
    PutLittle(out, rowBytes * sheet.height, 4);
    PutLittle(out, 2835, 4);  // 72 dots per inch
    PutLittle(out, 2835, 4);
    PutLittle(out, paletteCount, 4);
    PutLittle(out, 0, 4);  // biClrImportant
    for (uint32_t i = 0; i < paletteCount; ++i) {
        // The header announces a full palette, so entries beyond the legend must still be written,
        // as black. Otherwise a reader would take the first pixel bytes for colours.
        const Colour c = i < sheet.colours.size() ? sheet.colours[i] : Colour{0, 0, 0};
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    for (int32_t y = sheet.height - 1; y >= 0; --y) {
        // Starts at zero because packed pixels are merged in with |=, and because the padding at
        // the end is never written.
        std::vector<uint8_t> row(rowBytes, 0);
        for (int32_t x = 0; x < sheet.width; ++x) {
            const uint8_t index = sheet.pixels[static_cast<size_t>(y) * sheet.width + x];
            if (sheet.depth == 24) {
                const Colour c = sheet.colours[index];
                row[x * 3 + 0] = c.blue;
                row[x * 3 + 1] = c.green;
                row[x * 3 + 2] = c.red;
            } else {
                // At depth 4, x 3 starts at bit 12, which is byte 1 with a shift of 8 - 4 - 4 = 0,
                // the low half. At depth 1, x 10 is byte 1 with a shift of 5.
                const int32_t bit = x * sheet.depth;
                const int32_t shift = 8 - sheet.depth - bit % 8;  // leftmost pixel in the high bits
                row[bit / 8] |= static_cast<uint8_t>(index << shift);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The preview: every art pixel as a zoom by zoom block.
bool WritePreview(const ArtSheet& sheet, const std::string& path, int32_t zoom) {
    const int32_t width = sheet.width * zoom;
    const int32_t height = sheet.height * zoom;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Colour c =
                sheet.colours[sheet.pixels[static_cast<size_t>(y / zoom) * sheet.width + x / zoom]];
            argb[static_cast<size_t>(y) * width + x] =
                0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = WritePng(file, argb.data(), width, height);
    // fclose stands first so that the file is closed even when WritePng failed. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// One cell as a Windows icon: a 32-bit BGRA image and its 1-bit mask per
// size, bottom-up, each scaled from the cell by the nearest pixel (a cell
// of 64 is halved and quartered exactly, and 256 is 4 by 4 blocks).
std::vector<uint8_t> EncodeIcon(const ArtSheet& sheet, int32_t col, int32_t row) {
    const int32_t sizes[] = {16, 32, 64, 256};
    constexpr uint32_t count = sizeof sizes / sizeof sizes[0];
    std::vector<std::vector<uint8_t>> images;
    for (const int32_t size : sizes) {
        std::vector<uint8_t> image;
        // One bit per pixel, padded to 4 bytes like any bitmap row: size 16 takes 4 bytes though 2
        // would hold it, and size 64 takes 8.
        const uint32_t maskRow = ((static_cast<uint32_t>(size) + 31) / 32) * 4;
        PutLittle(image, 40, 4);
        PutLittle(image, static_cast<uint32_t>(size), 4);
        PutLittle(image, static_cast<uint32_t>(size) * 2, 4);  // the image, then its mask
        PutLittle(image, 1, 2);
        PutLittle(image, 32, 2);
        PutLittle(image, 0, 4);
        // For size 16 this is 1024 bytes of colour and 64 of mask, 1088 in all.
        PutLittle(image, static_cast<uint32_t>(size) * size * 4 + maskRow * size, 4);
        PutLittle(image, 0, 4);
        PutLittle(image, 0, 4);
        PutLittle(image, 0, 4);
        PutLittle(image, 0, 4);
        // Gathered apart because the format wants all the colour rows before the first mask row.
        std::vector<uint8_t> mask;
        for (int32_t y = size - 1; y >= 0; --y) {
            std::vector<uint8_t> bits(maskRow, 0);
            for (int32_t x = 0; x < size; ++x) {
                // In a cell 64 wide, x 3 of size 16 reads cell column 12, and x 7 of size 256
                // reads column 1.
                const int32_t sx = col * sheet.cellWidth + x * sheet.cellWidth / size;
                const int32_t sy = row * sheet.cellHeight + y * sheet.cellHeight / size;
                const uint8_t index = sheet.pixels[static_cast<size_t>(sy) * sheet.width + sx];
                const Colour c = sheet.colours[index];
                const uint8_t alpha = index == 0 ? 0 : 255;
                image.insert(image.end(), {c.blue, c.green, c.red, alpha});
                if (index == 0) {
                    // A set mask bit means transparent, matching the alpha of 0. The leftmost
                    // pixel is the highest bit, so x 10 sets 0x20 in byte 1.
                    bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            mask.insert(mask.end(), bits.begin(), bits.end());
        }
        image.insert(image.end(), mask.begin(), mask.end());
        images.push_back(std::move(image));
    }
    std::vector<uint8_t> out;
    PutLittle(out, 0, 2);
    PutLittle(out, 1, 2);  // an icon, not a cursor
    PutLittle(out, count, 2);
    // The images follow a 6-byte header and one 16-byte entry per size, so the first starts at 70.
    // It is 40 + 1088 = 1128 bytes long, which puts the second at 1198.
    uint32_t offset = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(sizes[i] & 0xFF));  // 256 is written as 0
        out.push_back(static_cast<uint8_t>(sizes[i] & 0xFF));
        out.push_back(0);
        out.push_back(0);
        PutLittle(out, 1, 2);
        PutLittle(out, 32, 2);
        PutLittle(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLittle(out, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

// A failed open, write or final flush leaves the stream in a failed state, so one test after close
// covers all three. Binary mode keeps Windows from turning a byte 0x0A into two.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Bounding box of the non-background pixels of every non-empty cell, in cell
// coordinates, for checking poses against their placement while drawing.
void Report(const ArtSheet& sheet) {
    for (int32_t row = 0; row < sheet.height / sheet.cellHeight; ++row) {
        for (int32_t col = 0; col < sheet.width / sheet.cellWidth; ++col) {
            // The box starts inside out, so the first painted pixel sets all four sides. In an
            // empty cell right stays at -1, and nothing is printed for it.
            int32_t left = sheet.cellWidth, right = -1, top = sheet.cellHeight, bottom = -1;
            for (int32_t y = 0; y < sheet.cellHeight; ++y) {
                for (int32_t x = 0; x < sheet.cellWidth; ++x) {
                    if (sheet.pixels[static_cast<size_t>(row * sheet.cellHeight + y) * sheet.width +
                                     col * sheet.cellWidth + x] != 0) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            if (right >= 0) {
                std::printf("cell %d,%d: x %d to %d, y %d to %d\n", col, row, left, right, top,
                            bottom);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, output, preview, icon;
    int32_t zoom = 1;
    int32_t iconCol = -1, iconRow = -1;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png" && i + 1 < argc) {
            preview = argv[++i];
        } else if (arg == "--png-scale" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, which the zoom test below refuses.
            zoom = std::atoi(argv[++i]);
        } else if (arg == "--ico" && i + 1 < argc) {
            icon = argv[++i];
        } else if (arg == "--ico-cell" && i + 2 < argc) {
            iconCol = std::atoi(argv[++i]);
            iconRow = std::atoi(argv[++i]);
        } else if (arg == "--report") {
            report = true;
        } else if (source.empty()) {
            source = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            // A third plain argument empties source, which leads to the usage message below.
            source.clear();
            break;
        }
    }
    // At least one result must be asked for, be it only the report. The last test ties --ico to
    // --ico-cell: with just one of the two given, its sides differ and the usage is shown.
    if (source.empty() || (output.empty() && preview.empty() && icon.empty() && !report) ||
        zoom < 1 || icon.empty() != (iconCol < 0)) {
        std::fprintf(stderr,
                     "usage: kestrel-artgen SOURCE.art [OUT.dib] [--png PREVIEW.png] "
                     "[--png-scale N] [--report] [--ico ICON.ico --ico-cell COL ROW]\n");
        return 2;
    }
    const ArtSheet sheet = ParseSource(source);
    if (!output.empty() && !WriteBytes(output, EncodeBitmap(sheet))) {
        std::fprintf(stderr, "kestrel-artgen: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!icon.empty()) {
        // The grid is known only once the source is parsed, so this cannot be tested along with
        // the arguments. By now the bitmap, if asked for, has been written.
        if ((iconCol + 1) * sheet.cellWidth > sheet.width ||
            (iconRow + 1) * sheet.cellHeight > sheet.height) {
            std::fprintf(stderr, "kestrel-artgen: cell %d,%d lies outside the image\n", iconCol,
                         iconRow);
            return 2;
        }
        if (!WriteBytes(icon, EncodeIcon(sheet, iconCol, iconRow))) {
            std::fprintf(stderr, "kestrel-artgen: cannot write %s\n", icon.c_str());
            return 1;
        }
    }
    if (!preview.empty() && !WritePreview(sheet, preview, zoom)) {
        std::fprintf(stderr, "kestrel-artgen: cannot write %s\n", preview.c_str());
        return 1;
    }
    if (report) {
        Report(sheet);
    }
    return 0;
}
