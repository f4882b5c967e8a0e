#include "game/player/stage.h"

#include <atomic>
#include <cstddef>

#include "game/player/player.h"

static_assert(DEFAULT_TUNING.collision.hitLeft == HIT_LEFT &&
              DEFAULT_TUNING.collision.hitRight == HIT_RIGHT &&
              DEFAULT_TUNING.collision.hitTop == HIT_TOP &&
              DEFAULT_TUNING.collision.hitBottom == HIT_BOTTOM);

namespace {

// The log of this thread's ProbeRecorder; null while none records. How
// many recorders live on any thread is counted too, so that while none does
// a probe tests one plain word and never reaches for the thread's own.
thread_local ProbeLog* probeLog = nullptr;

ProbeLog* Recording() {
    return liveProbeRecorders.load(std::memory_order_relaxed) != 0 ? probeLog : nullptr;
}

void NoteProbe(int32_t kind, int32_t row, int32_t column, int32_t code) {
    if (ProbeLog* log = Recording()) {
        log->marks.push_back({kind, row, column, code});
    }
}

// The strict overlap of the hit box with tile (row, column); touching edges
// do not overlap. Sums are formed in double from the stored floats.
bool HitBoxOverlaps(const Player& player, const CollisionTuning& box, int32_t row, int32_t column) {
    const double x = player.x;
    const double y = player.y;
    const double tileLeft = TILE_SIZE * column;
    const double tileTop = TILE_SIZE * row;
    return x + box.hitLeft < tileLeft + TILE_SIZE && x + box.hitRight > tileLeft &&
           y + box.hitTop < tileTop + TILE_SIZE && y + box.hitBottom > tileTop;
}

// The vertical half of HitBoxOverlaps: the hit box spans part of the row.
bool HitBoxReachesRow(const Player& player, const CollisionTuning& box, int32_t row) {
    const double y = player.y;
    const double tileTop = TILE_SIZE * row;
    return y + box.hitTop < tileTop + TILE_SIZE && y + box.hitBottom > tileTop;
}

// The numbers of the hit box and the push-out, as a push-out reads them.
void NoteHitBox(const CollisionTuning& collision) {
    NoteTuningRead(TUNE_HIT_LEFT, 0, collision.hitLeft);
    NoteTuningRead(TUNE_HIT_RIGHT, 0, collision.hitRight);
    NoteTuningRead(TUNE_HIT_TOP, 0, collision.hitTop);
    NoteTuningRead(TUNE_HIT_BOTTOM, 0, collision.hitBottom);
    NoteTuningRead(TUNE_PUSH_OUT_STEP, 0, collision.pushOutStep);
}

constexpr bool SolidCode(int32_t code) {
    return code == 0 || code == 1 || code == TILE_BLOCK || code == TILE_GROUND;
}

constexpr StageTiles MakeTiles(const int32_t (&codes)[STAGE_ROWS][STAGE_COLUMNS]) {
    StageTiles tiles{};
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            tiles.codes[row][column] = codes[row][column];
            if (SolidCode(codes[row][column])) {
                tiles.solidColumns[row][tiles.solidCount[row]++] = column;
            }
        }
    }
    return tiles;
}

constexpr StageTiles GameTiles = MakeTiles(StageMap);

// This thread's override; read only while some override lives, so the
// game and the route search's threads test one plain word per probe.
thread_local const StageTiles* overrideTiles = nullptr;

const StageTiles& Tiles() {
    if (liveStageOverrides.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        if (const StageTiles* tiles = overrideTiles) {
            return *tiles;
        }
    }
    return GameTiles;
}

}  // namespace

std::atomic<int32_t> liveProbeRecorders{0};

// A null recorder is not counted: it only hides an outer one, which is
// counted already, so a frame stepped with no log never writes the count.
ProbeRecorder::ProbeRecorder(ProbeLog* log) : outer(probeLog), counted(log != nullptr) {
    probeLog = log;
    if (counted) {
        liveProbeRecorders.fetch_add(1, std::memory_order_relaxed);
    }
}

ProbeRecorder::~ProbeRecorder() {
    if (counted) {
        liveProbeRecorders.fetch_sub(1, std::memory_order_relaxed);
    }
    probeLog = outer;
}

std::atomic<int32_t> liveStageOverrides{0};

StageTiles MakeStageTiles(const int32_t (&codes)[STAGE_ROWS][STAGE_COLUMNS]) {
    return MakeTiles(codes);
}

StageOverride::StageOverride(const StageTiles* tiles) : outer(overrideTiles) {
    overrideTiles = tiles;
    liveStageOverrides.fetch_add(1, std::memory_order_relaxed);
}

StageOverride::~StageOverride() {
    liveStageOverrides.fetch_sub(1, std::memory_order_relaxed);
    overrideTiles = outer;
}

void NoteTuningRead(int32_t entry, int32_t index, int32_t value) {
    if (ProbeLog* log = Recording(); log != nullptr && log->tuningReads) {
        log->marks.push_back({PROBE_TUNING, entry, index, value});
    }
}

int32_t Truncate(float value) {
    return static_cast<int32_t>(value);
}

int32_t TileAt(int32_t row, int32_t column) {
    const bool inside = row >= 0 && row < STAGE_ROWS && column >= 0 && column < STAGE_COLUMNS;
    const int32_t code = inside ? Tiles().codes[row][column] : TILE_EMPTY;
    NoteProbe(PROBE_TILE, row, column, code);
    return code;
}

bool IsSolidTile(int32_t code) {
    return SolidCode(code);
}

int32_t CentreColumn(const Player& player) {
    return Truncate(player.x) / TILE_SIZE + 1;
}

int32_t ResolveCollision(Player& player, const CollisionTuning& collision, int32_t vertical,
                         int32_t horizontal) {
    const float step = static_cast<float>(collision.pushOutStep);
    int32_t result = 0;
    bool boxNoted = false;  // the box's numbers, noted at its first test against a tile
    const StageTiles& tiles = Tiles();
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        // A row the hit box does not reach vertically holds no overlap, and
        // without an overlap nothing moves: its tiles can be passed over.
        if (!HitBoxReachesRow(player, collision, row)) {
            continue;
        }
        for (int32_t i = 0; i < tiles.solidCount[row]; ++i) {
            const int32_t column = tiles.solidColumns[row][i];
            if (vertical == 0 && horizontal == 0) {
                if (!boxNoted && Recording() != nullptr) {
                    NoteHitBox(collision);
                    boxNoted = true;
                }
                // Nothing to push against: report the overlap, never loop.
                if (HitBoxOverlaps(player, collision, row, column)) {
                    NoteProbe(PROBE_OVERLAP, row, column, tiles.codes[row][column]);
                    result = 1;
                }
                continue;
            }
            if (Recording() != nullptr) {
                if (!boxNoted) {
                    NoteHitBox(collision);
                    boxNoted = true;
                }
                if (HitBoxOverlaps(player, collision, row, column)) {
                    NoteProbe(PROBE_OVERLAP, row, column, tiles.codes[row][column]);
                }
            }
            while (HitBoxOverlaps(player, collision, row, column)) {
                result = 1;
                if (horizontal > 0) {
                    player.x -= step;
                } else if (horizontal < 0) {
                    player.x += step;
                }
                if (vertical > 0) {
                    player.y -= step;
                } else if (vertical < 0) {
                    player.y += step;
                }
            }
        }
    }
    return result;
}

int32_t ProbeFloor(Player& player, const CollisionTuning& collision) {
    player.y += 1.0f;
    if (ResolveCollision(player, collision, +1, 0) == 1) {
        return 0;
    }
    // A ladder cell under the box's bottom edge holds the character up too.
    if (TileAt(Truncate(player.y) / TILE_SIZE + 2, CentreColumn(player)) == TILE_LADDER) {
        player.y -= 1.0f;
        return 0;
    }
    return 1;  // the extra pixel stays: it is part of the fall
}

int32_t ProbeLadder(Player& player, int32_t direction) {
    const float offset = static_cast<float>(64 * direction);
    player.y += offset;
    const int32_t code = TileAt(Truncate(player.y) / TILE_SIZE, CentreColumn(player));
    player.y -= offset;
    if (code != TILE_LADDER) {
        return 0;
    }
    player.x = static_cast<float>(TILE_SIZE * Truncate(player.x / TILE_SIZE) + 16);
    return 1;
}

int32_t ProbeLadderTop(Player& player, const CollisionTuning& collision) {
    player.y -= 32.0f;
    const int32_t hitBottom = ReadTuning(TUNE_HIT_BOTTOM, 0, collision.hitBottom);
    if (TileAt(Truncate(player.y + static_cast<float>(hitBottom)) / TILE_SIZE,
               CentreColumn(player)) == TILE_LADDER) {
        player.y += 32.0f;
        return 0;
    }
    return 1;  // the lift stays; the ladder handler relies on it
}
