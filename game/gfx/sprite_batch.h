// Our software sprite batch: composes a frame into a 640 by 480 ARGB back
// buffer by the drawing rules. The game, the trace tool and the tests all see
// the pixels it makes; the platform only shows them.
#pragma once

#include <cstdint>
#include <vector>

struct Texture;

constexpr int32_t BACK_BUFFER_WIDTH = 640;
constexpr int32_t BACK_BUFFER_HEIGHT = 480;

// The draw colour that leaves the texels as they are; an opaque texel drawn
// in it is copied.
constexpr uint32_t COLOUR_OPAQUE_WHITE = 0xFFFFFFFFu;

// The alpha byte of an ARGB pixel; a pixel the batch draws has it all set.
constexpr uint32_t ALPHA_MASK = 0xFF000000u;

// Left, top inclusive; right, bottom exclusive; in image pixels.
struct SourceRect {
    int32_t left, top, right, bottom;
    bool operator==(const SourceRect&) const = default;
};

// One draw as issued, for tests that check what was drawn.
struct SpriteDrawCall {
    const Texture* texture;
    SourceRect source;
    float x, y;
    uint32_t colour;
};

// A clear or a draw waiting in the batch, already clipped to the back buffer
// (screen pixels, right and bottom exclusive). Only the batch reads these.
struct BatchedDraw {
    int32_t top, bottom, left, right;
    const Texture* texture;  // null for a clear
    uint32_t colour;         // the draw colour, or the clear colour
    int32_t mode;
    // Screen columns [insideLeft, insideRight) read the texture's own
    // columns; left of them its first column repeats, right of them its last.
    int32_t insideLeft, insideRight;
    int64_t textureXAtScreen0;  // texture column that screen column 0 maps to
    int64_t textureYAtScreen0;  // the same for rows, before clamping
    // Set for a draw that needs no clamping: the texel that lands on (left,
    // top); each row down is one texture row further.
    const uint32_t* plainTexels;
    int32_t texelStride;  // the texture's width
    // Copies issued one after another with the same texture, rows and width
    // (a row of tiles) form a strip, drawn together: the first holds how
    // many follow it, each follower minus its distance back to the first.
    int32_t strip;
};

// The code that blends a row's draws: the widest vector code the CPU has,
// SSE2's, or the plain per-texel blend. All give the same pixels; the tests
// hold each of them to the drawing rules.
enum BlendCode : int32_t {
    BLEND_CODE_WIDEST,
    BLEND_CODE_SSE2,
    BLEND_CODE_PLAIN,
};

struct SpriteBatch {
    std::vector<uint32_t> backBuffer =
        std::vector<uint32_t>(BACK_BUFFER_WIDTH * BACK_BUFFER_HEIGHT, 0xFF000000u);
    bool open = false;
    // When set, every draw issued while the batch is open is appended here.
    std::vector<SpriteDrawCall>* recorder = nullptr;
    BlendCode blendCode = BLEND_CODE_WIDEST;
    // Clears and draws issued since the last EndBatch, in order.
    std::vector<BatchedDraw> pending;
    // EndBatch's scratch, kept from frame to frame to save allocations.
    std::vector<uint32_t> rowEntries;
};

// Fills the whole back buffer with one colour, in order with the draws: like
// them it is on the back buffer after the next EndBatch.
void ClearBackBuffer(SpriteBatch& batch, uint32_t colour);

// Open and close the batch around a frame's draws. Draws are kept until
// EndBatch, which puts every clear and draw issued since the last EndBatch
// on the back buffer, in the order issued, so read the back buffer after
// it. The textures drawn must outlive that EndBatch. A draw outside Begin
// and End is ignored.
void BeginBatch(SpriteBatch& batch);
void EndBatch(SpriteBatch& batch);

// Draws the source rectangle of texture unscaled with its top left corner at
// back-buffer (x, y), modulated by colour (ARGB) and alpha-blended over what
// is there. The pixel the corner lands on is (floor(x), floor(y)); a
// position that is not a number draws nothing. Texture coordinates are
// clamped to the texture's edge; whatever falls outside the back buffer is
// clipped. A null batch or texture draws nothing.
void DrawSprite(SpriteBatch* batch, const Texture* texture, SourceRect source, float x, float y,
                uint32_t colour);
