#include "lib/sim/route_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/player/game.h"
#include "game/player/seams.h"
#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/reach.h"

namespace {

std::string Number(float value) {
    const double v = value;
    return v == std::trunc(v) ? std::to_string(int64_t(v)) : std::to_string(v);
}

// Distance from a point to a box, 0 inside it.
double DistanceToBox(RouteFoot p, double left, double top, double right, double bottom) {
    const double dx = std::max({left - p.x, 0.0, p.x - right});
    const double dy = std::max({top - p.y, 0.0, p.y - bottom});
    return std::hypot(dx, dy);
}

// Plays frame keys on a copy of a record.
struct Replay {
    ScriptedKeys keys;
    Game game;
    Replay(const Player& start, const Tuning& tuning) {
        game.player = start;
        game.tuning = &tuning;
        ConnectScriptedKeys(game, keys);
    }
    Replay(const Replay&) = delete;  // game.keys points at keys
    const Player& Step(FrameKeys held) {
        keys.current = held;
        UpdatePlayer(game);
        return game.player;
    }
};

// A route as its changes of keys: from frames[i] on, keys[i] is held;
// nothing is held before the first.
struct Changes {
    std::vector<int32_t> frames;
    std::vector<uint32_t> keys;
};

// Does the route with these changes meet the goal within limit frames?
// records[f] is the original route's record after f frames, and nothing
// differs from it before frame `first`, so that much is not run again.
bool Meets(const std::vector<Player>& records, const Changes& changes, int32_t first,
           const RouteGoal& goal, int32_t limit, const Tuning& tuning) {
    Replay replay(records[size_t(first) - 1], tuning);
    if (MeetsGoal(goal, replay.game.player)) {
        return true;
    }
    size_t next = 0;
    uint32_t held = 0;
    for (int32_t frame = 1; frame <= limit; ++frame) {
        while (next < changes.frames.size() && changes.frames[next] <= frame) {
            held = changes.keys[next++];
        }
        if (frame >= first && MeetsGoal(goal, replay.Step(held))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool HasGoal(const RouteGoal& goal) {
    return goal.tile || goal.box || goal.state;
}

RouteFoot FootOf(const Player& player) {
    const PathFoot foot = FootPoint(PointOf(player, 0));
    return {foot.x, foot.y};
}

bool MeetsGoal(const RouteGoal& goal, const Player& player) {
    if (goal.tile) {
        int32_t column = 0, row = 0;
        if (!StandingTile(player, column, row) || column != goal.column || row != goal.row) {
            return false;
        }
    }
    if (goal.box) {
        const RouteFoot foot = FootOf(player);
        if (foot.x < goal.left || foot.x > goal.right || foot.y < goal.top ||
            foot.y > goal.bottom) {
            return false;
        }
    }
    return !goal.state || player.state == goal.stateValue;
}

std::string DescribeGoal(const RouteGoal& goal) {
    std::vector<std::string> parts;
    if (goal.tile) {
        parts.push_back("stand on tile " + std::to_string(goal.column) + "," +
                        std::to_string(goal.row));
    }
    if (goal.box) {
        parts.push_back("foot in " + Number(goal.left) + "," + Number(goal.top) + ".." +
                        Number(goal.right) + "," + Number(goal.bottom));
    }
    if (goal.state) {
        const StateRow* row = FindState(goal.stateValue);
        parts.push_back(std::string("in state ") +
                        (row != nullptr ? row->traceName : std::to_string(goal.stateValue)));
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : " and ") + parts[i];
    }
    return text;
}

StandingPlace NearestStandingPlace(const RouteSearchResult& result, const RouteGoal& goal) {
    StandingPlace best;
    best.distance = std::numeric_limits<double>::infinity();
    // Every standing record, not only each tile's first: a later one may
    // stand nearer on the same tile.
    for (size_t frame = 0; frame < result.levels.size(); ++frame) {
        const std::vector<PackedRecord>& records = result.levels[frame].records;
        for (size_t index = 0; index < records.size(); ++index) {
            const Player p = UnpackRecord(records[index]);
            int32_t column = 0, row = 0;
            if (!StandingTile(p, column, row)) {
                continue;
            }
            const RouteFoot foot = FootOf(p);
            double distance = 0.0;
            if (goal.tile) {
                distance = DistanceToBox(foot, goal.column * TILE_SIZE, goal.row * TILE_SIZE,
                                         goal.column * TILE_SIZE + TILE_SIZE - 1,
                                         goal.row * TILE_SIZE + TILE_SIZE - 1);
            }
            if (goal.box) {
                distance = std::max(
                    distance, DistanceToBox(foot, goal.left, goal.top, goal.right, goal.bottom));
            }
            // Levels come in frame order: on a tie the first found has the fewest.
            if (distance < best.distance) {
                best = {{int32_t(frame), int32_t(index)}, column, row, distance};
            }
        }
    }
    if (best.node.frame < 0) {
        best.distance = 0.0;
    }
    return best;
}

int32_t FirstFrameMeeting(const Player& start, const std::vector<uint32_t>& frameKeys,
                          const RouteGoal& goal, const Tuning& tuning) {
    Replay replay(start, tuning);
    if (MeetsGoal(goal, start)) {
        return 0;
    }
    for (size_t i = 0; i < frameKeys.size(); ++i) {
        if (MeetsGoal(goal, replay.Step(frameKeys[i]))) {
            return int32_t(i) + 1;
        }
    }
    return -1;
}

std::vector<KeyChange> RouteLeniency(const Player& start, const std::vector<uint32_t>& frameKeys,
                                     const RouteGoal& goal, const Tuning& tuning) {
    std::vector<KeyChange> result;
    const int32_t frames = int32_t(frameKeys.size());
    // The records of the route, to start each trial from where it differs.
    std::vector<Player> records{start};
    {
        Replay replay(start, tuning);
        for (uint32_t keys : frameKeys) {
            records.push_back(replay.Step(keys));
        }
    }
    Changes route;
    for (int32_t frame = 1; frame <= frames; ++frame) {
        const uint32_t before = frame == 1 ? 0u : frameKeys[size_t(frame) - 2];
        if (frameKeys[size_t(frame) - 1] != before) {
            route.frames.push_back(frame);
            route.keys.push_back(frameKeys[size_t(frame) - 1]);
        }
    }
    const size_t count = route.frames.size();
    for (size_t i = 0; i < count; ++i) {
        KeyChange change;
        change.frame = route.frames[i];
        change.before = i == 0 ? 0u : route.keys[i - 1];
        change.after = route.keys[i];
        // The runs on either side keep a frame at least.
        const int32_t lowest = i == 0 ? 1 : route.frames[i - 1] + 1;
        const int32_t next = i + 1 < count ? route.frames[i + 1] : frames + 1;
        // The same frames: the other changes stay.
        auto same = [&](int32_t at) {
            Changes trial = route;
            trial.frames[i] = at;
            return at < next &&
                   Meets(records, trial, std::min(at, change.frame), goal, frames, tuning);
        };
        // One frame more: the other changes stay, or those after this one
        // each come a frame later; the last keys are held a frame longer.
        auto more = [&](int32_t at) {
            Changes trial = route;
            trial.frames[i] = at;
            const int32_t first = std::min(at, change.frame);
            const bool last = i + 1 == count;
            if (at < (last ? frames + 2 : next) &&
                Meets(records, trial, first, goal, frames + 1, tuning)) {
                return true;
            }
            for (size_t j = i + 1; j < count; ++j) {
                ++trial.frames[j];
            }
            return !last && at <= next && Meets(records, trial, first, goal, frames + 1, tuning);
        };
        change.earliest = change.latest = change.frame;
        while (change.earliest > lowest && same(change.earliest - 1)) {
            --change.earliest;
        }
        while (same(change.latest + 1)) {
            ++change.latest;
        }
        change.earliestMore = change.latestMore = change.frame;
        while (change.earliestMore > lowest && more(change.earliestMore - 1)) {
            --change.earliestMore;
        }
        while (more(change.latestMore + 1)) {
            ++change.latestMore;
        }
        result.push_back(change);
    }
    return result;
}
