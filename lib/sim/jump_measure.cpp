/*
 * Plays scripted key lists from a fresh game and measures the first jump each one makes.
 * MeasureJump records a path point and a probe log per frame, lets FindJumps split the path into
 * jumps, then reads height, air time and distance from the points and the cut from the logs.
 * MeasureJumpKinds runs every kind twice, on the open floor and on the stage, so the two can be
 * compared.
 */
#include "lib/sim/jump_measure.h"

#include <algorithm>
#include <optional>

#include "game/player/game.h"
#include "game/player/seams.h"
#include "lib/sim/reach.h"

namespace {

constexpr int32_t JUMP_FRAMES = 200;  // more than any jump the tuning file allows stays up

StageTiles OpenFloor() {
    int32_t codes[STAGE_ROWS][STAGE_COLUMNS];
    // The floor is the stage's lowest rows that are solid all along.
    int32_t floorTop = STAGE_ROWS;
    // Goes up from the bottom row and stops at the first row with a gap. If the bottom row itself
    // has one, floorTop stays STAGE_ROWS and no row is kept.
    while (floorTop > 0 && std::all_of(std::begin(StageMap[floorTop - 1]),
                                       std::end(StageMap[floorTop - 1]), IsSolidTile)) {
        --floorTop;
    }
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            codes[row][column] = row >= floorTop ? StageMap[row][column] : TILE_EMPTY;
        }
    }
    return MakeStageTiles(codes);
}

std::vector<FrameKeys> Frames(std::initializer_list<std::pair<int32_t, FrameKeys>> runs) {
    std::vector<FrameKeys> keys;
    for (const auto& [count, held] : runs) {
        keys.insert(keys.end(), size_t(count), held);
    }
    return keys;
}

}  // namespace

const StageTiles& OpenFloorTiles() {
    static const StageTiles tiles = OpenFloor();
    return tiles;
}

const std::vector<FrameKeys>& JumpKeys(JumpKind kind) {
    // Indexed by JumpKind, so the order must follow the enum. The running jump's list is 40 + 200
    // = 240 frames long.
    static const std::vector<FrameKeys> keys[JUMP_KIND_COUNT] = {
        Frames({{JUMP_FRAMES, FRAME_KEY_X}}),
        Frames({{1, FRAME_KEY_X}, {JUMP_FRAMES - 1, 0}}),
        Frames({{40, FRAME_KEY_RIGHT}, {JUMP_FRAMES, FRAME_KEY_RIGHT | FRAME_KEY_X}}),
    };
    return keys[kind];
}

JumpMeasure MeasureJump(const Tuning& tuning, const std::vector<FrameKeys>& keys,
                        const StageTiles* tiles) {
    ScriptedKeys scripted;
    Game game;
    game.tuning = &tuning;
    ConnectScriptedKeys(game, scripted);
    std::vector<PathPoint> path{PointOf(game.player, 0)};
    // probes[f] belongs to the frame that led to path[f]; probes[0] stays empty, as no frame led
    // to the start.
    std::vector<ProbeLog> probes(keys.size() + 1);
    {
        // Destroyed at the end of this block, so the override spans only the frames played.
        std::optional<StageOverride> floor;
        if (tiles != nullptr) {
            floor.emplace(tiles);
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            scripted.current = keys[i];
            const ProbeRecorder recorder(&probes[i + 1]);
            UpdatePlayer(game);
            path.push_back(PointOf(game.player, keys[i]));
        }
    }
    const std::vector<JumpSpan> jumps = FindJumps(path);
    JumpMeasure m;
    if (jumps.empty()) {
        return m;
    }
    m.jumped = true;
    const JumpSpan& jump = jumps.front();
    // The take-off point is already airborne, so height and x are taken from the point before it:
    // take-off 41 measures from path[40].
    const PathPoint& before = path[size_t(std::max(0, jump.takeOff - 1))];
    m.apex = before.y - path[size_t(jump.apex)].y;
    if (jump.landing >= 0) {
        m.air = jump.landing - jump.takeOff;
        m.distance = path[size_t(jump.landing)].x - before.x;
    }
    const int32_t end = jump.landing >= 0 ? jump.landing : int32_t(path.size()) - 1;
    // The row under the feet before take-off. Touching it is an ordinary start or landing; an
    // overlap in another row is a block in the way.
    const int32_t floorRow = (Truncate(before.y) + HIT_BOTTOM) / TILE_SIZE;
    for (int32_t f = jump.takeOff; f <= end && m.cutFrame < 0; ++f) {
        for (const ProbeMark& mark : probes[size_t(f)].marks) {
            if (mark.kind == PROBE_OVERLAP && mark.row != floorRow) {
                m.cutFrame = f;
                m.cutColumn = mark.column;
                m.cutRow = mark.row;
                break;
            }
        }
    }
    return m;
}

JumpMeasures MeasureJumpKinds(const Tuning& tuning) {
    JumpMeasures m;
    for (int32_t kind = 0; kind < JUMP_KIND_COUNT; ++kind) {
        m.open[kind] = MeasureJump(tuning, JumpKeys(JumpKind(kind)), &OpenFloorTiles());
        m.stage[kind] = MeasureJump(tuning, JumpKeys(JumpKind(kind)), nullptr);
    }
    return m;
}
