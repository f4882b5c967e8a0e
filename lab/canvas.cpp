/*
 * Sizes the lab's canvas, hands out a view to draw on it, and paints outlines and text through
 * such a view. ResizeCanvas sets up the pixel storage, and StageView wraps it without copying, so
 * a view is good only until the next resize. OutlineRect and DrawLabText break their shapes into
 * FillRect calls.
 */
#include "lab/canvas.h"

namespace {

// Rows of each glyph from the top, in octal: one digit per row, 4 is the
// left column, 1 the right. Printable ASCII from the space on.
constexpr const char* GLYPH_ROWS[95] = {
    "00000", "22202", "55000", "57575", "36236", "51245", "25253", "22000",  //  !"#$%&'
    "12221", "42224", "05250", "02720", "00024", "00700", "00002", "11244",  // ()*+,-./
    "75557", "26227", "71747", "71717", "55711", "74717", "74757", "71111",  // 01234567
    "75757", "75717", "02020", "02024", "12421", "07070", "42124", "71202",  // 89:;<=>?
    "75543", "25755", "65656", "34443", "65556", "74647", "74644", "34553",  // @ABCDEFG
    "55755", "72227", "11152", "55655", "44447", "57755", "65555", "25552",  // HIJKLMNO
    "65644", "25563", "65655", "34216", "72222", "55557", "55552", "55775",  // PQRSTUVW
    "55255", "55222", "71247", "64446", "44211", "32223", "25000", "00007",  // XYZ[\]^_
    "42000", "03553", "46556", "03443", "13553", "02563", "12722", "03536",  // `abcdefg
    "46555", "20222", "10152", "45655", "62227", "06755", "06555", "02552",  // hijklmno
    "06564", "03531", "03444", "03616", "27221", "05553", "05552", "05575",  // pqrstuvw
    "05225", "05536", "07367", "32623", "22222", "62326", "03600",           // xyz{|}~
};

constexpr int32_t GLYPH_SCALE = 2;

}  // namespace

void ResizeCanvas(Canvas& canvas, int32_t width, int32_t height) {
    canvas.width = width;
    canvas.height = height;
    // Refills every pixel with opaque black, so the old picture is lost. Both factors are widened
    // first so that the product is not computed in 32 bits.
    canvas.pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
}

PathCanvas StageView(Canvas& canvas) {
    PathCanvas view;
    view.pixels = canvas.pixels.data();
    view.width = canvas.width;
    view.height = canvas.height;
    view.originX = 0.0f;
    // Playfield y 16 falls on canvas row 0 while x is unshifted. This must agree with
    // LAB_STAGE_TOP, which CanvasY subtracts.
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
    // The sides leave out the corner rows, and the two guards skip a second edge that would fall
    // on the first. A translucent colour thus blends once per pixel.
    FillRect(canvas, x, y + 1, 1, height - 2, colour);
    if (width > 1) {
        FillRect(canvas, x + width - 1, y + 1, 1, height - 2, colour);
    }
}

int32_t DrawLabText(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text,
                    uint32_t colour) {
    for (char byte : text) {
        const int32_t index = static_cast<unsigned char>(byte) - 32;
        if (index >= 0 && index < 95) {
            const char* rows = GLYPH_ROWS[index];
            for (int32_t row = 0; row < 5; ++row) {
                const int32_t bits = rows[row] - '0';
                for (int32_t column = 0; column < 3; ++column) {
                    // Column 0 tests 4, column 1 tests 2, column 2 tests 1. The top row of 'A' is
                    // 2, so only its middle block is filled.
                    if ((bits & (4 >> column)) != 0) {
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
