#include "lib/sim/tuning_goal.h"

#include <algorithm>
#include <cmath>

#include "game/player/game.h"
#include "game/player/seams.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/reach.h"

JumpFigures MeasureJumps(const Tuning& tuning) {
    JumpFigures figures;
    auto play = [&tuning](Game& game, ScriptedKeys& keys) {
        game.tuning = &tuning;
        ConnectScriptedKeys(game, keys);
    };
    {
        Game game;
        ScriptedKeys keys;
        play(game, keys);
        const float ground = game.player.y;
        float top = ground;
        keys.current = FRAME_KEY_X;
        for (int32_t f = 0; f < 200; ++f) {
            UpdatePlayer(game);
            top = std::min(top, game.player.y);
        }
        figures.apex = int32_t(std::lround(ground - top));
    }
    {
        Game game;
        ScriptedKeys keys;
        play(game, keys);
        keys.current = FRAME_KEY_RIGHT;
        for (int32_t f = 0; f < 40; ++f) {
            UpdatePlayer(game);
        }
        const float takeOff = game.player.x;
        keys.current = FRAME_KEY_RIGHT | FRAME_KEY_X;
        bool flown = false;
        for (int32_t f = 0; f < 200; ++f) {
            UpdatePlayer(game);
            const bool air = IsAirborne(game.player.state, game.player.jumpPhase);
            if (flown && !air) {
                break;
            }
            flown = flown || air;
        }
        figures.runJump = flown ? int32_t(std::lround(game.player.x - takeOff)) : 0;
    }
    return figures;
}

StandingSummary SummarizeStanding(const StandingFrames& before, const StandingFrames& after) {
    StandingSummary s;
    for (const StandingChange& c : StandingChanges(before, after)) {
        if (c.before < 0) {
            ++s.reachable;
        } else if (c.after < 0) {
            ++s.unreachable;
        } else if (c.after < c.before) {
            ++s.quicker;
            s.mostQuicker = std::max(s.mostQuicker, c.before - c.after);
        } else {
            ++s.slower;
            s.mostSlower = std::max(s.mostSlower, c.after - c.before);
        }
    }
    return s;
}
