// The soak: the game's frame sequence for many frames with random keys,
// some of them changing between two polls of one frame, and the record held
// to what the rules allow after every frame.
//   kestrel-soak FRAMES
// The keys come from a seed that is printed first; KESTREL_SOAK_SEED sets it,
// so a failure replays exactly. Fails on the first frame that breaks a bound,
// printing the frame, the seed and the record before and after it.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/sheet_cells.h"
#include "game/player/states.h"
#include "lib/keys/frame_keys.h"

namespace {

constexpr uint64_t DEFAULT_SEED = 20261222;

// The height of the box's top edge. The floor row holds the character at
// 324 (its hit box ends 60 below y). A rise stops at -64 on steps that move,
// but the ceiling test's extra pixel comes after that stop and the short hop
// ends on two steps of 0, which the stop leaves alone: -65, -66, -67.
constexpr float Y_LOWEST_ALLOWED = 324.0f;
constexpr float Y_HIGHEST_ALLOWED = -67.0f;

// The largest counter each state leaves at the end of a frame.
//   STOP: standing never counts; every way into it sets 0.
//   RUN: the second lap of the run cycle counts from 26 to 44, then goes
//        back to 25.
//   JUMP: a rise counts to 19 at most (a release at 13, then the six hop
//         steps), the landing pose 20 to 22. A fall counts on until the
//         touch-down; the longest, from -67 on the fall table's steps alone
//         (the floor probe's extra pixel is not added beside the ladder),
//         reaches the floor at count 39 and lands on the next frame.
//   LADDER: every seventh climbing frame starts the count again.
struct CounterBound {
    int32_t state;
    int32_t most;
};
constexpr CounterBound COUNTER_BOUNDS[] = {
    {STATE_STOP, 0},  {STATE_RUN_RIGHT, 44}, {STATE_RUN_LEFT, 44},
    {STATE_JUMP, 39}, {STATE_LADDER, 6},
};

// Random keys as a player might press them: a set of keys held for a while,
// then another. In an unsteady frame a key may flip between any two polls.
struct SoakKeys {
    std::mt19937_64 random;
    FrameKeys held = 0;    // the keys down now
    int64_t holdLeft = 0;  // frames before the next set
    bool unsteady = false;
    int64_t polls = 0;
    int64_t flips = 0;

    void NextFrame() {
        if (holdLeft-- <= 0) {
            // Mostly one or two keys; lengths from a tap to a long climb.
            static constexpr int64_t LENGTHS[] = {1, 3, 12, 40, 160};
            held = 0;
            const int keys = int(random() % 3);
            for (int i = 0; i < keys; ++i) {
                held |= 1u << (random() % FRAME_KEY_COUNT);
            }
            holdLeft = 1 + int64_t(random() % uint64_t(LENGTHS[random() % std::size(LENGTHS)]));
        }
        unsteady = random() % 8 == 0;
    }
};

bool SoakHeld(void* context, int32_t virtualKey) {
    auto& keys = *static_cast<SoakKeys*>(context);
    ++keys.polls;
    if (keys.unsteady && keys.random() % 3 == 0) {
        keys.held ^= 1u << (keys.random() % FRAME_KEY_COUNT);
        ++keys.flips;
    }
    return FrameKeysHold(keys.held, virtualKey);
}

void CountSeamCall(void* context) {
    ++*static_cast<int64_t*>(context);
}

std::string Describe(const Player& p) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "x %.2f y %.2f state %d prev %d counter %d cell (%d, %d) %dx%d facing %d "
                  "running %d latch %d phase %d start %d full %d hop %d/%d",
                  double(p.x), double(p.y), p.state, p.prevState, p.counter, p.cellX, p.cellY,
                  p.cellW, p.cellH, p.facing, p.running, p.jumpLatch, p.jumpPhase, p.jumpStart,
                  p.fullRiseDone, p.hopIndex, p.hopReset);
    return text;
}

// The largest counter of a state, or -1 for a state without a bound here: a
// state added to the table needs one before the soak passes.
int32_t CounterBoundOf(int32_t state) {
    for (const CounterBound& bound : COUNTER_BOUNDS) {
        if (bound.state == state) {
            return bound.most;
        }
    }
    return -1;
}

// The row number of a known state in StateTable.
int32_t StateIndex(int32_t state) {
    return int32_t(FindState(state) - StateTable);
}

// A jump is left only by landing: into a run at the touch-down or to
// standing after the landing pose. A take-off from standing that the jump
// update turns into a fall (the jump key let go between two polls) can touch
// down on the ladder's top in that same frame, so a landing may also show as
// standing gone to a run from a jump. A walk-off that the run's final tests
// turn into standing in its own frame never was in the air: no landing.
bool Landed(const Player& before, const Player& after) {
    if (before.state == STATE_JUMP) {
        return after.state != STATE_JUMP;
    }
    return before.state == STATE_STOP && after.state != STATE_STOP && after.state != STATE_JUMP &&
           after.prevState == STATE_JUMP;
}

// What breaks a bound after a frame, or "".
std::string Broken(const Player& before, const Player& after, int64_t soundsThisFrame,
                   int64_t seamCalls, int64_t counted, const Texture& sheet) {
    if (!std::isfinite(after.x) || after.x < PLAYER_X_MIN || after.x > PLAYER_X_MAX) {
        return "x outside 0 to 448";
    }
    if (!std::isfinite(after.y) || after.y < Y_HIGHEST_ALLOWED || after.y > Y_LOWEST_ALLOWED) {
        return "y outside -67 to 324";
    }
    if (FindState(after.state) == nullptr || FindState(after.prevState) == nullptr) {
        return "a state the state table does not know";
    }
    if (CounterBoundOf(after.state) < 0) {
        return "no counter bound for state " + std::to_string(after.state);
    }
    if (after.counter < 0 || after.counter > CounterBoundOf(after.state)) {
        return "counter outside its state's bound 0 to " +
               std::to_string(CounterBoundOf(after.state));
    }
    if (after.cellW != 64 || after.cellH != 64 || FrameOfCell(after) == FRAME_COUNT ||
        after.cellX < 0 || after.cellY < 0 || after.cellX + after.cellW > sheet.imageWidth ||
        after.cellY + after.cellH > sheet.imageHeight) {
        return "a cell that is not one of the sheet's frames";
    }
    const int64_t expected = Landed(before, after) ? 1 : 0;
    if (soundsThisFrame != expected) {
        return std::to_string(soundsThisFrame) + " landing sounds in a frame that should have " +
               std::to_string(expected);
    }
    if (seamCalls != counted) {
        return "the sound seam was called " + std::to_string(seamCalls) + " times for " +
               std::to_string(counted) + " landing sounds";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const int64_t frames = argc == 2 ? std::strtoll(argv[1], &end, 10) : 0;
    if (argc != 2 || *end != '\0' || frames <= 0) {
        std::fprintf(stderr, "usage: kestrel-soak FRAMES (KESTREL_SOAK_SEED sets the seed)\n");
        return 2;
    }
    uint64_t seed = DEFAULT_SEED;
    if (const char* text = std::getenv("KESTREL_SOAK_SEED")) {
        seed = std::strtoull(text, &end, 10);
        if (*text == '\0' || *end != '\0') {
            std::fprintf(stderr, "kestrel-soak: KESTREL_SOAK_SEED is not a number: %s\n", text);
            return 2;
        }
    }
    std::printf("soak: %" PRId64 " frames, seed %" PRIu64 " (KESTREL_SOAK_SEED=%" PRIu64
                " replays it)\n",
                frames, seed, seed);
    std::fflush(stdout);

    // The step as the game's frame sequence runs it; a second display with
    // the textures and a batch composes a frame now and then, so the drawing
    // meets the records the soak reaches.
    Display stepOnly;
    Display drawing;
    LoadTextures(drawing);
    CreateSpriteBatch(drawing);
    if (drawing.texKestrel == nullptr) {
        std::fprintf(stderr, "kestrel-soak: the character sheet did not load\n");
        return 1;
    }

    SoakKeys keys;
    keys.random.seed(seed);
    int64_t seamCalls = 0;
    Game game;
    game.keys = {SoakHeld, &keys};
    game.sound = {CountSeamCall, &seamCalls};

    float yTop = game.player.y;
    float yBottom = game.player.y;
    int64_t landings = 0;
    std::vector<int32_t> counterMost(size_t(STATE_COUNT), 0);
    std::vector<int64_t> framesIn(size_t(STATE_COUNT), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int64_t frame = 1; frame <= frames; ++frame) {
        keys.NextFrame();
        const Player before = game.player;
        const int64_t soundsBefore = game.landingSounds;
        RenderFrame(game, stepOnly);
        const Player& after = game.player;
        const std::string broken = Broken(before, after, game.landingSounds - soundsBefore,
                                          seamCalls, game.landingSounds, *drawing.texKestrel);
        if (!broken.empty()) {
            std::printf(
                "FAIL at frame %" PRId64 " (seed %" PRIu64 "): %s\n  before: %s\n  after:  %s\n",
                frame, seed, broken.c_str(), Describe(before).c_str(), Describe(after).c_str());
            return 1;
        }
        if (frame % 4096 == 0) {
            ComposeFrame(drawing, after);
        }
        yTop = std::min(yTop, after.y);
        yBottom = std::max(yBottom, after.y);
        landings += Landed(before, after) ? 1 : 0;
        const size_t row = size_t(StateIndex(after.state));
        counterMost[row] = std::max(counterMost[row], after.counter);
        ++framesIn[row];
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("soak: %" PRId64 " frames in %.2f s, %" PRId64 " polls, %" PRId64
                " keys flipped between polls, %" PRId64 " landings, y from %.0f to %.0f\n",
                frames, seconds, keys.polls, keys.flips, landings, double(yTop), double(yBottom));
    bool everyState = true;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        std::printf("  state %d (%s): %" PRId64 " frames, counter up to %d\n", StateTable[i].value,
                    StateTable[i].overlayName, framesIn[size_t(i)], counterMost[size_t(i)]);
        everyState = everyState && framesIn[size_t(i)] > 0;
    }
    // A driver that never leaves one corner of the rules proves nothing.
    if (frames >= 100000 && (!everyState || landings == 0)) {
        std::printf("FAIL: the random keys did not reach every state and a landing\n");
        return 1;
    }
    return 0;
}
