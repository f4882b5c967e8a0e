// The generated bitmaps, checked as the game loads them: header fields, the
// cell layouts the drawing code addresses, and the placement of every
// selectable character frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "game/gfx/texture.h"
#include "game/player/sheet_cells.h"
#include "game/res/resources.h"

namespace {

constexpr uint32_t ART_SHEET_KEYED = 0x00000000u;  // a keyed texel
// Texels hold alpha, red, green and blue from the top byte down, so 0xEB is the green 235 and 0xDB
// the blue 219.
constexpr uint32_t ART_SKY = 0xFF00EBDBu;          // (0, 235, 219)
constexpr uint32_t ART_WHITE = 0xFFFFFFFFu;
constexpr uint32_t ART_BLACK = 0xFF000000u;
constexpr int32_t ART_CELL = 64;

// Assembles the value byte by byte, lowest first, so neither the alignment of the data nor the
// byte order of the machine matters: 28 00 00 00 in hex reads as 40.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Rows lie texture.width texels apart, which is kept separately from the imageWidth that bounds
// the picture. Nothing is range-checked, so callers must stay inside the texture.
uint32_t At(const Texture& texture, int32_t x, int32_t y) {
    return texture.texels[size_t(y) * size_t(texture.width) + size_t(x)];
}

// The function-local static loads the sheet on the first call and shares it between tests, which
// must therefore only read it. A failed load is remembered as null too, and the fixture checks for
// that.
const Texture* LoadedSheet() {
    static const std::unique_ptr<Texture> sheet =
        LoadTextureFromResource("BMP_KESTREL", TEXTURE_ALPHA, ColourKey{160, 255, 240});
    return sheet.get();
}
const Texture* LoadedGlyphs() {
    // Unkeyed, so the background can be told apart from black.
    static const std::unique_ptr<Texture> glyphs =
        LoadTextureFromResource("BMP_TEXT", TEXTURE_ALPHA, std::nullopt);
    return glyphs.get();
}
const Texture* LoadedMapChip() {
    static const std::unique_ptr<Texture> chips =
        LoadTextureFromResource("BMP_MAPCHIP", TEXTURE_OPAQUE, std::nullopt);
    return chips.get();
}
// Dereferences without a check; valid only in tests of the ArtTest fixture, whose SetUp has
// already ruled out null.
const Texture& Sheet() {
    return *LoadedSheet();
}
const Texture& Glyphs() {
    return *LoadedGlyphs();
}
const Texture& MapChip() {
    return *LoadedMapChip();
}

class ArtTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test gets as far as
    // dereferencing a null texture.
    void SetUp() override {
        ASSERT_NE(LoadedSheet(), nullptr);
        ASSERT_NE(LoadedGlyphs(), nullptr);
        ASSERT_NE(LoadedMapChip(), nullptr);
    }
};

// ---------------------------------------------------------------------------
// Raw resources
// ---------------------------------------------------------------------------

struct BitmapCase {
    const char* name;
    int32_t width, height;
    uint16_t bits;
    // Four bytes each in the resource, between the header and the pixels; 0 for the 24-bit images,
    // which store colours directly.
    uint32_t paletteEntries;
};

constexpr BitmapCase BITMAP_CASES[] = {
    {"BMP_MAPCHIP", 320, 64, 8, 256},
    {"BMP_BLACK", 512, 480, 1, 2},
    {"BMP_KESTREL", 768, 900, 24, 0},
    {"BMP_TEXT", 256, 192, 24, 0},
};

TEST(ArtResources, HeadersDescribeUncompressedBottomUpBitmapsOfTheRightSize) {
    for (const BitmapCase& c : BITMAP_CASES) {
        SCOPED_TRACE(c.name);
        const ResourceData resource = FindEmbeddedResource(RESOURCE_BITMAP, c.name);
        ASSERT_NE(resource.data, nullptr);
        // The fields read below reach up to byte 39, so a shorter resource has to end the test
        // here.
        ASSERT_GE(resource.size, 40u);
        const uint8_t* h = resource.data;
        EXPECT_EQ(U32(h + 0), 40u);
        EXPECT_EQ(int32_t(U32(h + 4)), c.width);
        EXPECT_EQ(int32_t(U32(h + 8)), c.height);  // positive: rows bottom-up
        EXPECT_EQ(U16(h + 12), 1);
        EXPECT_EQ(U16(h + 14), c.bits);
        EXPECT_EQ(U32(h + 16), 0u);
        // Bitmap rows are padded to whole 32-bit words. For BMP_BLACK, (512 * 1 + 31) / 32 * 4
        // gives 64 bytes; for BMP_KESTREL, 768 * 24 bits give 2304.
        const uint32_t stride = (uint32_t(c.width) * c.bits + 31) / 32 * 4;
        EXPECT_EQ(U32(h + 20), stride * uint32_t(c.height));
        for (const uint32_t resolution : {U32(h + 24), U32(h + 28)}) {
            EXPECT_TRUE(resolution == 0 || resolution == 2835) << resolution;
        }
        // In this header a count of 0 stands for the full palette of the bit depth, so both
        // spellings are accepted.
        const uint32_t used = U32(h + 32);
        EXPECT_TRUE(used == 0 || used == c.paletteEntries) << used;
        EXPECT_EQ(U32(h + 36), 0u);
        // Header, palette and pixels must fill the resource with nothing left over: BMP_BLACK
        // comes to 40 + 2 * 4 + 64 * 480 = 30768 bytes.
        EXPECT_EQ(resource.size, 40u + c.paletteEntries * 4 + stride * uint32_t(c.height));
    }
}

TEST(ArtResources, BorderImageIsBlackWithABlackAndWhitePalette) {
    const ResourceData resource = FindEmbeddedResource(RESOURCE_BITMAP, "BMP_BLACK");
    // 48 bytes are the 40-byte header and two palette entries of four bytes each.
    ASSERT_GE(resource.size, 48u);
    // The mask drops each entry's fourth byte, which is not part of the colour. Comparing sets
    // lets black and white come in either order.
    const std::set<uint32_t> palette = {U32(resource.data + 40) & 0xFFFFFFu,
                                        U32(resource.data + 44) & 0xFFFFFFu};
    EXPECT_EQ(palette, (std::set<uint32_t>{0x000000u, 0xFFFFFFu}));

    const auto border = LoadTextureFromResource("BMP_BLACK", TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(border, nullptr);
    // Counted and checked once at the end, because an expectation per texel could report 245760
    // failures for one wrong image.
    int32_t notBlack = 0;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 512; ++x) {
            notBlack += At(*border, x, y) != ART_BLACK;
        }
    }
    EXPECT_EQ(notBlack, 0);
}

// Art pixels are 2 by 2 blocks on even coordinates, so every edge falls on an
// even pixel position.
void ExpectWholeArtPixels(const Texture& texture) {
    // Counts every bad block but describes only the first three, so that a shifted picture does
    // not flood the log; the total still appears in the final check.
    int32_t broken = 0;
    for (int32_t y = 0; y + 1 < texture.imageHeight; y += 2) {
        for (int32_t x = 0; x + 1 < texture.imageWidth; x += 2) {
            const uint32_t c = At(texture, x, y);
            if (At(texture, x + 1, y) != c || At(texture, x, y + 1) != c ||
                At(texture, x + 1, y + 1) != c) {
                if (++broken <= 3) {
                    ADD_FAILURE() << "2 by 2 block at (" << x << ", " << y << ") is not uniform";
                }
            }
        }
    }
    EXPECT_EQ(broken, 0);
}

TEST_F(ArtTest, EveryBitmapIsDrawnInWholeArtPixels) {
    ExpectWholeArtPixels(Sheet());
    ExpectWholeArtPixels(Glyphs());
    ExpectWholeArtPixels(MapChip());
}

// ---------------------------------------------------------------------------
// Character sheet
// ---------------------------------------------------------------------------

struct Box {
    // Starts inside out, so the first figure texel replaces all four limits. A cell without a
    // figure keeps 64, -1, 64, -1 and cannot match a case in the table.
    int32_t left = ART_CELL, right = -1, top = ART_CELL, bottom = -1;
};

// Coordinates in the result are relative to the cell, and right and bottom name the last texel
// that belongs to the figure, not the one after it.
Box FigureBox(const Texture& sheet, int32_t cellX, int32_t cellY) {
    Box box;
    for (int32_t y = 0; y < ART_CELL; ++y) {
        for (int32_t x = 0; x < ART_CELL; ++x) {
            if (At(sheet, cellX + x, cellY + y) != ART_SHEET_KEYED) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

struct FigureCase {
    FrameId frame;
    const char* name;
    // The order is left, right, top, bottom: {6, 53, 18, 61} is a figure 48 wide and 44 high.
    Box box;  // inclusive, within the cell
};

// Standing and running figures stand on row 61; jumping and climbing reach 63.
constexpr FigureCase FIGURE_CASES[] = {
    {FRAME_STAND_RIGHT, "stand right", {10, 51, 14, 61}},
    {FRAME_RUN_RIGHT_1, "run right 1", {6, 53, 18, 61}},
    {FRAME_RUN_RIGHT_2, "run right 2", {12, 43, 14, 61}},
    {FRAME_RUN_RIGHT_3, "run right 3", {4, 45, 18, 61}},
    {FRAME_STAND_LEFT, "stand left", {12, 53, 14, 61}},
    {FRAME_RUN_LEFT_1, "run left 1", {10, 57, 18, 61}},
    {FRAME_RUN_LEFT_2, "run left 2", {20, 51, 14, 61}},
    {FRAME_RUN_LEFT_3, "run left 3", {18, 59, 18, 61}},
    {FRAME_JUMP_RIGHT, "jump right", {6, 57, 4, 63}},
    {FRAME_JUMP_LEFT, "jump left", {6, 57, 4, 63}},
    {FRAME_CLIMB_A, "climb a", {16, 47, 6, 63}},
    {FRAME_CLIMB_B, "climb b", {16, 47, 6, 63}},
};

TEST_F(ArtTest, EveryFrameShowsItsFigureExactlyWhereThePlacementSays) {
    for (const FigureCase& c : FIGURE_CASES) {
        SCOPED_TRACE(c.name);
        // The cell comes from the game's own table, so this fails both when the art moves within
        // its cell and when the table points at another cell.
        const FrameCell cell = FrameTable[c.frame];
        const Box box = FigureBox(Sheet(), cell.cellX, cell.cellY);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.bottom, c.box.bottom);
    }
}

TEST_F(ArtTest, FiguresAreOpaqueWithAnOutlineAndFillColours) {
    for (const FigureCase& c : FIGURE_CASES) {
        SCOPED_TRACE(c.name);
        const FrameCell cell = FrameTable[c.frame];
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < ART_CELL; ++y) {
            for (int32_t x = 0; x < ART_CELL; ++x) {
                const uint32_t texel = At(Sheet(), cell.cellX + x, cell.cellY + y);
                if (texel != ART_SHEET_KEYED) {
                    // Anything that is not keyed out must have full alpha; a half-transparent edge
                    // texel would fail here.
                    EXPECT_EQ(texel >> 24, 0xFFu);
                    colours.insert(texel);
                }
            }
        }
        // a dark outline and at least three fill colours
        EXPECT_GE(colours.size(), 4u);
    }
}

struct MirrorCase {
    FrameId frame, twin;
};

// The boxes in FIGURE_CASES have to agree with these pairs: columns 10 to 51 of the right-facing
// stand mirror to 63 - 51 = 12 and 63 - 10 = 53 on the left-facing one.
constexpr MirrorCase MIRROR_CASES[] = {
    {FRAME_STAND_RIGHT, FRAME_STAND_LEFT}, {FRAME_RUN_RIGHT_1, FRAME_RUN_LEFT_1},
    {FRAME_RUN_RIGHT_2, FRAME_RUN_LEFT_2}, {FRAME_RUN_RIGHT_3, FRAME_RUN_LEFT_3},
    {FRAME_JUMP_RIGHT, FRAME_JUMP_LEFT},   {FRAME_CLIMB_A, FRAME_CLIMB_B},
};

TEST_F(ArtTest, LeftFacingFramesAreExactMirrorsOfTheirTwins) {
    for (const MirrorCase& c : MIRROR_CASES) {
        const FrameCell a = FrameTable[c.frame];
        const FrameCell b = FrameTable[c.twin];
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " and " << c.twin);
        int32_t differing = 0;
        for (int32_t y = 0; y < ART_CELL; ++y) {
            for (int32_t x = 0; x < ART_CELL; ++x) {
                // Column x of one cell is compared with column 63 - x of its twin on the same row,
                // so column 10 meets column 53.
                differing += At(Sheet(), a.cellX + x, a.cellY + y) !=
                             At(Sheet(), b.cellX + ART_CELL - 1 - x, b.cellY + y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ArtTest, LeftFacingCellsSitInTheMirroredColumnOfRowSeven) {
    for (const MirrorCase& c : MIRROR_CASES) {
        const FrameCell right = FrameTable[c.frame];
        const FrameCell left = FrameTable[c.twin];
        if (left.cellY == 0) {
            continue;  // the climbing pair both live in row 0
        }
        EXPECT_EQ(left.cellY, 7 * ART_CELL);
        // The sheet is 768 wide, which makes 12 columns numbered 0 to 11; a frame in column 2 has
        // its twin in column 9.
        EXPECT_EQ(left.cellX / ART_CELL, 11 - right.cellX / ART_CELL);
    }
}

TEST_F(ArtTest, RowsBelowTheLastCellAreBackground) {
    // Fourteen rows of 64 end at 896, leaving four rows of the 900 that belong to no cell.
    for (int32_t y = 896; y < 900; ++y) {
        for (int32_t x = 0; x < 768; ++x) {
            ASSERT_EQ(At(Sheet(), x, y), ART_SHEET_KEYED) << "(" << x << ", " << y << ")";
        }
    }
}

// ---------------------------------------------------------------------------
// Glyph atlas
// ---------------------------------------------------------------------------

struct GlyphCell {
    char glyph;
    int32_t left, top;
};

// Only capital letters and digits are valid; any other character falls through to the digit
// formula and gets a meaningless cell. 'R' is at (16, 16) and '7' at (112, 64).
GlyphCell CellOf(char glyph) {
    if (glyph >= 'A' && glyph <= 'P') {
        return {glyph, (glyph - 'A') * 16, 0};
    }
    if (glyph >= 'Q' && glyph <= 'Z') {
        return {glyph, (glyph - 'Q') * 16, 16};
    }
    return {glyph, (glyph - '0') * 16, 64};
}

TEST_F(ArtTest, AtlasHoldsExactlyBackgroundWhiteAndBlack) {
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 192; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            colours.insert(At(Glyphs(), x, y));
        }
    }
    // Equality of the sets works both ways: a stray blended colour fails, and so does an atlas in
    // which one of the three is missing.
    EXPECT_EQ(colours, (std::set<uint32_t>{ART_SKY, ART_WHITE, ART_BLACK}));
}

TEST_F(ArtTest, LettersAndDigitsAreFullHeightWhiteShapesWithAShadow) {
    const std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char glyph : glyphs) {
        const GlyphCell cell = CellOf(glyph);
        SCOPED_TRACE(testing::Message() << "glyph " << glyph);
        bool topRow = false, bottomRow = false;
        int32_t white = 0, black = 0, unshadowed = 0;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const uint32_t texel = At(Glyphs(), cell.left + x, cell.top + y);
                if (texel == ART_SKY) {
                    continue;
                }
                // Shape and shadow both count here, so the bottom row may be reached by the shadow
                // alone.
                topRow |= y == 0;
                bottomRow |= y == 15;
                white += texel == ART_WHITE;
                black += texel == ART_BLACK;
                // the shadow lies one art pixel right and down of the shape
                if (texel == ART_WHITE && x + 2 < 16 && y + 2 < 16 &&
                    At(Glyphs(), cell.left + x + 2, cell.top + y + 2) == ART_SKY) {
                    // Two texels make one art pixel. The diagonal neighbour may be black or white,
                    // since a stroke can cover its own shadow; only background is wrong. White in
                    // the last two rows or columns is exempt, as its shadow would land outside the
                    // cell.
                    ++unshadowed;
                }
            }
        }
        EXPECT_TRUE(topRow);
        EXPECT_TRUE(bottomRow);
        EXPECT_GT(white, 0);
        EXPECT_GT(black, 0);
        EXPECT_EQ(unshadowed, 0);
    }
}

TEST_F(ArtTest, GlyphsDifferFromEachOther) {
    const std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::set<std::string> shapes;
    for (const char glyph : glyphs) {
        const GlyphCell cell = CellOf(glyph);
        std::string shape;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                // Black is treated like background, so two glyphs that differ only in their
                // shadows count as the same shape.
                shape += At(Glyphs(), cell.left + x, cell.top + y) == ART_WHITE ? '#' : '.';
            }
        }
        // insert reports false in second when the same 256-character pattern is already in the
        // set.
        EXPECT_TRUE(shapes.insert(shape).second) << glyph << " repeats an earlier glyph";
    }
}

TEST_F(ArtTest, BlankCellIsEntirelyBackground) {
    // This is the cell in column 15 of the third glyph row, (240, 32) to (255, 47), outside the
    // cells CellOf gives for letters and digits.
    for (int32_t y = 32; y < 48; ++y) {
        for (int32_t x = 240; x < 256; ++x) {
            ASSERT_EQ(At(Glyphs(), x, y), ART_SKY) << "(" << x << ", " << y << ")";
        }
    }
}

// ---------------------------------------------------------------------------
// Map-chip sheet
// ---------------------------------------------------------------------------

std::set<uint32_t> TileColours(int32_t code) {
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // Ten tiles of 32 texels to a row: code 13 is column 3 of row 1, so it starts at (96,
            // 32). The 320 by 64 sheet holds codes 0 to 19.
            colours.insert(At(MapChip(), code % 10 * 32 + x, code / 10 * 32 + y));
        }
    }
    return colours;
}

TEST_F(ArtTest, SkyTilesArePlainBackground) {
    for (int32_t code = 10; code < 20; ++code) {
        EXPECT_EQ(TileColours(code), std::set<uint32_t>{ART_SKY}) << "tile " << code;
    }
}

TEST_F(ArtTest, PictureTilesShowAPattern) {
    for (int32_t code = 0; code < 10; ++code) {
        EXPECT_GE(TileColours(code).size(), 2u) << "tile " << code;
        // Sky colour inside a picture tile would look like a hole against the sky tiles, so not
        // one texel of it is accepted.
        EXPECT_EQ(TileColours(code).count(ART_SKY), 0u) << "tile " << code;
    }
}

// Black edges along the seams keep neighbouring blocks and stacked ladder
// pieces lined up into one girder and one ladder.
TEST_F(ArtTest, BlockEdgesAndLadderRailsRunTheWholeTile) {
    // The block is tile 2, x 64 to 95, and the ladder tile 3, x 96 to 127. Blocks join sideways,
    // so their top and bottom edges are checked; ladders stack, so their two sides are.
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(At(MapChip(), 64 + i, 0), ART_BLACK) << "block top, x " << i;
        EXPECT_EQ(At(MapChip(), 64 + i, 31), ART_BLACK) << "block bottom, x " << i;
        EXPECT_EQ(At(MapChip(), 96, i), ART_BLACK) << "ladder left rail, y " << i;
        EXPECT_EQ(At(MapChip(), 127, i), ART_BLACK) << "ladder right rail, y " << i;
    }
}

// Both patterns repeat every 16 pixels, so a row of blocks and a column of
// ladder pieces show no seam.
TEST_F(ArtTest, BlockAndLadderRepeatAcrossTheirSeams) {
    // a runs along the repeating direction and stops at 15 because each texel is compared with the
    // one 16 further on; b covers the full 32 across it. The block repeats in x, the ladder in y.
    for (int32_t a = 0; a < 16; ++a) {
        for (int32_t b = 0; b < 32; ++b) {
            ASSERT_EQ(At(MapChip(), 64 + a, b), At(MapChip(), 64 + a + 16, b)) << a << ", " << b;
            ASSERT_EQ(At(MapChip(), 96 + b, a), At(MapChip(), 96 + b, a + 16)) << b << ", " << a;
        }
    }
}

}  // namespace
