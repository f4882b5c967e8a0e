// The character record, its constants, the keyboard and sound seams and the
// per-frame entry of the character controller.
#pragma once

#include <cstdint>

struct Display;

// ---------------------------------------------------------------------------
// Constants of the state fields
// ---------------------------------------------------------------------------

constexpr int32_t STATE_STOP = 0;
constexpr int32_t STATE_RUN_RIGHT = 2;
constexpr int32_t STATE_RUN_LEFT = 3;
constexpr int32_t STATE_JUMP = 4;
constexpr int32_t STATE_LADDER = 8;

constexpr int32_t FACING_RIGHT = 0;
constexpr int32_t FACING_LEFT = 1;

constexpr int32_t JUMP_RISE = 5;
constexpr int32_t JUMP_FALL = 6;
constexpr int32_t JUMP_LAND = 7;

// jumpLatch values: armed once the jump key has been seen released, used while
// the press that started a jump or a let-go is still held.
constexpr int32_t JUMP_LATCH_USED = 1;
constexpr int32_t JUMP_LATCH_ARMED = 2;

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------

// The one character record. Its default values are the character at start:
// standing on the floor at the left edge, facing right, a jump ready.
struct Player {
    int32_t cellX = 64;  // current sheet cell; written only by SelectFrame
    int32_t cellY = 0;
    int32_t cellW = 64;  // never changes
    int32_t cellH = 64;  // never changes
    float x = 0.0f;      // top left of the 64 by 64 box, playfield pixels
    float y = 324.0f;
    int32_t jumpLatch = JUMP_LATCH_ARMED;
    int32_t jumpPhase = JUMP_RISE;
    int32_t jumpStart = 1;
    int32_t hopReset = 1;
    int32_t state = STATE_STOP;
    int32_t prevState = STATE_STOP;
    int32_t facing = FACING_RIGHT;
    int32_t counter = 0;
    int32_t running = 0;
    int32_t fullRiseDone = 0;
    int32_t hopIndex = 0;
};

// ---------------------------------------------------------------------------
// Seams: the keyboard and the landing sound
// ---------------------------------------------------------------------------

// Virtual key codes the controller polls.
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
constexpr int32_t KEY_H = 'H';
constexpr int32_t KEY_J = 'J';
constexpr int32_t KEY_K = 'K';
constexpr int32_t KEY_L = 'L';
constexpr int32_t KEY_X = 'X';

// Is this virtual key held at this very moment? Called again at every test,
// so two tests of one key in the same frame may disagree; the platform reads
// the live keyboard, the tests and the trace tool read a script.
struct KeyReader {
    bool (*held)(void* context, int32_t virtualKey) = nullptr;
    void* context = nullptr;
};

// Starts the landing sound from its beginning. The game plays it; the trace
// tool and the tests only count the calls (Game::landingSounds does that
// in every case).
struct SoundSeam {
    void (*playLanding)(void* context) = nullptr;
    void* context = nullptr;
};

// Everything one run of the controller works on. The game keeps one instance
// for the whole run; tests make a fresh one per case.
struct Game {
    Player player;
    KeyReader keys;
    SoundSeam sound;
    Display* display = nullptr;  // where frames are drawn; null draws nothing
    int64_t landingSounds = 0;   // landing sounds started so far
};

// ---------------------------------------------------------------------------
// Key actions: the letter is polled first, the arrow only when the letter is
// not held.
// ---------------------------------------------------------------------------

bool KeyHeld(const Game& game, int32_t virtualKey);
bool LeftHeld(const Game& game);
bool RightHeld(const Game& game);
bool UpHeld(const Game& game);
bool DownHeld(const Game& game);
bool JumpHeld(const Game& game);

// Starts the landing sound through the sound seam and counts it.
void PlayLandingSound(Game& game);

// ---------------------------------------------------------------------------
// Rules every handler shares
// ---------------------------------------------------------------------------

// The handlers keep x within the playfield: 0 to 448, both inclusive.
constexpr float PLAYER_X_MIN = 0.0f;
constexpr float PLAYER_X_MAX = 448.0f;

// A transition: the old state goes to prevState, then the new one is set.
void EnterState(Player& player, int32_t state);

// Clamps x to PLAYER_X_MIN .. PLAYER_X_MAX after a sideways step.
void ClampX(Player& player);

// ---------------------------------------------------------------------------
// The controller
// ---------------------------------------------------------------------------

// Once per frame, inside the open sprite batch: draws the stage, runs the
// handler of the current state (standing is handled inline), draws the
// character's cell and the overlay.
void UpdatePlayer(Game& game);

// State handlers; each may change state, the new state's handler runs from
// the next frame on.
void RunRight(Game& game);
void RunLeft(Game& game);
void UpdateJump(Game& game);
void UpdateLadder(Game& game);
