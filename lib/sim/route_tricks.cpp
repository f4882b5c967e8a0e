/*
 * Plays a route's keys once from a start record, keeps the record after each frame, then reads
 * neighbouring records in pairs to find where a trick happened. Play and search are two separate
 * passes, so the search has the state before and after a frame at hand without stepping the game.
 * Findings go through one helper that joins consecutive frames of the same kind. A final sort puts
 * them in frame order, because a take-off is known to be a trick only once its landing has been
 * seen.
 */
#include "lib/sim/route_tricks.h"

#include <algorithm>

#include "game/player/game.h"
#include "game/player/stage.h"
#include "lib/keys/frame_keys.h"

namespace {

bool Running(int32_t state) {
    return state == STATE_RUN_LEFT || state == STATE_RUN_RIGHT;
}

// Standing with nothing holding the box up: the floor probe of a copy
// finds no floor.
bool InMidAir(const Player& record, const Tuning& tuning) {
    if (record.state != STATE_STOP) {
        return false;
    }
    Player copy = record;
    const ProbeRecorder quiet(nullptr);
    return ProbeFloor(copy, tuning.collision) == 1;
}

std::string Frames(int32_t first, int32_t last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

const char* RouteTrickName(RouteTrickKind kind) {
    switch (kind) {
        case TRICK_KEEPS_RUN_COUNTER:
            return "keeps the run counter";
        case TRICK_SKIPS_STARTUP:
            return "skips the start-up";
        case TRICK_BOTH_DIRECTIONS:
            return "both directions";
        case TRICK_MIDAIR_STAND:
            return "stands in mid-air";
        case TRICK_LADDER_LET_GO:
            return "lets go of the ladder";
    }
    return "a trick";
}

std::vector<RouteTrick> FindRouteTricks(const Player& start, const std::vector<uint32_t>& frameKeys,
                                        const Tuning& tuning, int64_t offset) {
    // records[0] is the start, so records[f - 1] and records[f] are the records before and after
    // frame f, and there is one more record than there are frames.
    std::vector<Player> records{start};
    {
        ScriptedKeys keys;
        Game game;
        game.player = start;
        game.tuning = &tuning;
        ConnectScriptedKeys(game, keys);
        for (const uint32_t held : frameKeys) {
            // The keys have to be set before the update, which polls them through the connected
            // reader.
            keys.current = held;
            UpdatePlayer(game);
            records.push_back(game.player);
        }
    }
    std::vector<RouteTrick> tricks;
    // A trick held over several frames is one entry.
    auto note = [&tricks, offset](RouteTrickKind kind, int32_t routeFrame,
                                  const std::string& what) {
        const auto frame = int32_t(routeFrame + offset);
        for (RouteTrick& t : tricks) {
            // Frames 3, 4 and 5 of one kind come in one at a time: the second widens 3-3 to 3-4,
            // the third to 3-5, and the text is rebuilt each time.
            if (t.kind == kind && t.last + 1 == frame) {
                t.last = frame;
                t.text = Frames(t.first, t.last) + ": " + what;
                return;
            }
        }
        tricks.push_back({kind, frame, frame, Frames(frame, frame) + ": " + what});
    };
    const int32_t startup = tuning.run.startupFrames, standstill = tuning.run.standstillFrames;
    int32_t takeOff = -1;  // the frame the jump in the air began, and whether from a stand
    bool fromStand = false;
    for (int32_t f = 1; f <= int32_t(frameKeys.size()); ++f) {
        const Player& before = records[size_t(f - 1)];
        const Player& after = records[size_t(f)];
        const uint32_t keys = FrameKeyActions(frameKeys[size_t(f - 1)]);
        if (after.state == STATE_JUMP && before.state != STATE_JUMP) {
            takeOff = f;
            // Leaving a ladder does not count as a stand, even with running at 0.
            fromStand = before.running == 0 && before.state != STATE_LADDER;
        }
        if (before.state == STATE_JUMP && Running(after.state)) {
            note(TRICK_KEEPS_RUN_COUNTER, f,
                 "a landing with a direction held runs on at counter " +
                     std::to_string(after.counter) + ", not from the start-up");
            // A route that starts in the air lands with takeOff still at -1 and gets no entry
            // here.
            if (takeOff > 0 && fromStand) {
                // The entry carries the take-off's frame, not the landing's: a take-off in frame
                // 20 that lands in frame 52 is noted now, but for frame 20. This is why the list
                // needs sorting at the end.
                note(TRICK_SKIPS_STARTUP, takeOff,
                     "a take-off from a stand that lands running (frame " +
                         std::to_string(f + offset) + "): the start-up (" +
                         std::to_string(startup) + " frames) and the " + "standstill (" +
                         std::to_string(standstill) + ") skipped");
            }
            takeOff = -1;
        }
        if ((keys & FRAME_KEY_LEFT) != 0 && (keys & FRAME_KEY_RIGHT) != 0) {
            note(TRICK_BOTH_DIRECTIONS, f, "both directions held");
        }
        if (InMidAir(after, tuning)) {
            note(TRICK_MIDAIR_STAND, f, "standing with nothing under the hit box");
        }
        if (before.state == STATE_LADDER && after.state == STATE_JUMP) {
            note(TRICK_LADDER_LET_GO, f, "the ladder let go of by X: a fall begins");
        }
    }
    std::stable_sort(tricks.begin(), tricks.end(),
                     [](const RouteTrick& a, const RouteTrick& b) { return a.first < b.first; });
    return tricks;
}
