// The seams between the rules and the outside: the key test and the landing
// sound. This header is all that platform/ sees of the core.
#pragma once

#include <cstdint>

// Virtual key codes the controller polls: the Windows ones. Where the
// Windows headers came first, the arrows are already their macros, with the
// same values (the Windows backend checks that).
#ifndef VK_LEFT
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
#endif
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
