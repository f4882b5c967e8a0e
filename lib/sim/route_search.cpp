#include "lib/sim/route_search.h"

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "game/player/game.h"
#include "game/player/seams.h"
#include "game/player/sheet_cells.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/reach.h"

static_assert(sizeof(Player) == 17 * 4, "a record is 17 fields of 4 bytes, with no padding");

// ---------------------------------------------------------------------------
// Key choices
// ---------------------------------------------------------------------------

namespace {

// The table's cells are shared by the search's threads. These are
// std::atomic_ref's load, store and compare-exchange, on the compiler's
// builtins: every standard library the search is built with has them,
// not all have atomic_ref.
template <class T>
T SharedLoad(T& cell) {
    return __atomic_load_n(&cell, __ATOMIC_RELAXED);
}

template <class T>
void SharedStore(T& cell, T value) {
    __atomic_store_n(&cell, value, __ATOMIC_RELAXED);
}

// compare_exchange_strong, sequentially consistent.
template <class T>
bool SharedClaim(T& cell, T& expected, T desired) {
    return __atomic_compare_exchange_n(&cell, &expected, desired, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

// compare_exchange_weak, relaxed.
template <class T>
bool SharedRaise(T& cell, T& expected, T desired) {
    return __atomic_compare_exchange_n(&cell, &expected, desired, true, __ATOMIC_RELAXED,
                                       __ATOMIC_RELAXED);
}

// The keys a route holds: the arrows and X.
constexpr FrameKeys ROUTE_KEYS[] = {FRAME_KEY_LEFT, FRAME_KEY_RIGHT, FRAME_KEY_UP, FRAME_KEY_DOWN,
                                    FRAME_KEY_X};
constexpr FrameKeys ROUTE_KEYS_ANY =
    FRAME_KEY_LEFT | FRAME_KEY_RIGHT | FRAME_KEY_UP | FRAME_KEY_DOWN | FRAME_KEY_X;

}  // namespace

bool RouteStepper::Held(void* context, int32_t virtualKey) {
    RouteStepper& stepper = *static_cast<RouteStepper*>(context);
    stepper.polled |= FrameKeyOf(virtualKey) & ROUTE_KEYS_ANY;
    return FrameKeysHold(stepper.held, virtualKey);
}

RouteStepper::RouteStepper(const Tuning& tuning) {
    game.keys = {Held, this};
    game.tuning = &tuning;
}

const Player& RouteStepper::Step(const Player& from, uint32_t choice) {
    held = choice;
    polled = 0;
    game.player = from;
    UpdatePlayer(game);
    return game.player;
}

int32_t RouteThreads(int32_t asked) {
    return asked > 0 ? asked : int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

uint64_t MixRecord(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

std::vector<uint32_t> RouteKeyChoices(RouteKeySet set) {
    std::vector<uint32_t> choices;
    if (set == ROUTE_KEYS_ALL) {
        for (uint32_t subset = 0; subset < 32; ++subset) {
            FrameKeys keys = 0;
            for (size_t k = 0; k < std::size(ROUTE_KEYS); ++k) {
                keys |= (subset & (1u << k)) != 0 ? ROUTE_KEYS[k] : 0u;
            }
            choices.push_back(keys);
        }
    } else {
        for (uint32_t side : {0u, uint32_t(FRAME_KEY_LEFT), uint32_t(FRAME_KEY_RIGHT)}) {
            for (uint32_t upDown : {0u, uint32_t(FRAME_KEY_UP), uint32_t(FRAME_KEY_DOWN)}) {
                for (uint32_t jump : {0u, uint32_t(FRAME_KEY_X)}) {
                    choices.push_back(side | upDown | jump);
                }
            }
        }
    }
    // Fewer keys first; among as many, by the keys in ROUTE_KEYS' order.
    auto rank = [](FrameKeys keys) {
        uint32_t r = 0;
        for (size_t k = 0; k < std::size(ROUTE_KEYS); ++k) {
            r |= (keys & ROUTE_KEYS[k]) != 0 ? 1u << k : 0u;
        }
        return r;
    };
    std::stable_sort(choices.begin(), choices.end(), [&](uint32_t a, uint32_t b) {
        return std::popcount(a) != std::popcount(b) ? std::popcount(a) < std::popcount(b)
                                                    : rank(a) < rank(b);
    });
    return choices;
}

namespace {

// ---------------------------------------------------------------------------
// Packing. Bit fields, low to high, each a field minus its lowest value.
// ---------------------------------------------------------------------------

struct Field {
    int32_t shift, bits, lowest;
};
constexpr Field PACK_CELL = {0, 4, 0};  // index into FrameTable
constexpr Field PACK_X = {4, 11, -1024};
constexpr Field PACK_Y = {15, 11, -1024};
constexpr Field PACK_STATE = {26, 4, 0};
constexpr Field PACK_PREV_STATE = {30, 4, 0};
constexpr Field PACK_FACING = {34, 1, 0};
// A tuned run counts to 183 at most (a standstill of 60 and a cycle of 62
// counted twice); a slow fall counts its frames, some hundreds.
constexpr Field PACK_COUNTER = {35, 12, 0};
constexpr Field PACK_RUNNING = {47, 1, 0};
constexpr Field PACK_JUMP_LATCH = {48, 2, 0};
constexpr Field PACK_JUMP_PHASE = {50, 3, 0};
constexpr Field PACK_JUMP_START = {53, 1, 0};
constexpr Field PACK_HOP_RESET = {54, 1, 0};
constexpr Field PACK_FULL_RISE_DONE = {55, 1, 0};
constexpr Field PACK_HOP_INDEX = {56, 7, 0};               // up to a hop table's 64 entries
constexpr PackedRecord PACK_MARK = PackedRecord(1) << 63;  // no packed record is 0

bool Put(PackedRecord& packed, Field field, int32_t value) {
    const int64_t offset = int64_t(value) - field.lowest;
    if (offset < 0 || offset >= (int64_t(1) << field.bits)) {
        return false;
    }
    packed |= PackedRecord(offset) << field.shift;
    return true;
}

int32_t Get(PackedRecord packed, Field field) {
    return int32_t((packed >> field.shift) & ((PackedRecord(1) << field.bits) - 1)) + field.lowest;
}

bool PutCoordinate(PackedRecord& packed, Field field, float value) {
    // Whole values only; the check after packing catches fractions and -0.
    const float lowest = float(field.lowest);
    const float highest = float(field.lowest + (1 << field.bits) - 1);
    return value >= lowest && value <= highest && Put(packed, field, int32_t(value));
}

int32_t CellIndex(const Player& player) {
    for (int32_t i = 0; i < FRAME_COUNT; ++i) {
        if (FrameTable[i].cellX == player.cellX && FrameTable[i].cellY == player.cellY) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The table of every record found: open addressing over packed records, a
// slot claimed by one compare-and-swap, so threads insert without a lock.
// Beside each slot a claim: which parent and choice reached it first in the
// search's order (see SearchRoutes), or CLAIM_OLD once it belongs to a level.
// ---------------------------------------------------------------------------

constexpr uint32_t CLAIM_NONE = 0;
constexpr uint32_t CLAIM_OLD = UINT32_MAX;
// A claim stores the parent index and the choice as one number that is
// larger for an earlier way: CLAIM_OLD - 1 - (parent * 32 + choice).
constexpr uint64_t CLAIM_CHOICES = 32;
constexpr uint64_t CLAIM_MAX_PARENTS = (uint64_t(CLAIM_OLD) - 1) / CLAIM_CHOICES;

uint32_t ClaimOf(uint64_t parent, uint64_t choice) {
    return uint32_t(CLAIM_OLD - 1 - (parent * CLAIM_CHOICES + choice));
}
uint64_t ParentOfClaim(uint32_t claim) {
    return (CLAIM_OLD - 1 - uint64_t(claim)) / CLAIM_CHOICES;
}
uint8_t ChoiceOfClaim(uint32_t claim) {
    return uint8_t((CLAIM_OLD - 1 - uint64_t(claim)) % CLAIM_CHOICES);
}

// Zeroed memory from the system. The table is touched all over at once, so
// on Linux it asks for huge pages: a five-hundredth of the page faults.
struct ZeroedBlock {
    void* data = nullptr;
    size_t bytes = 0;
    ZeroedBlock() = default;
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;
    ~ZeroedBlock() { Release(); }
    bool Allocate(size_t size) {
        Release();
#if defined(__linux__)
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return false;
        }
        madvise(p, size, MADV_HUGEPAGE);
#else
        void* p = std::calloc(size, 1);
        if (p == nullptr) {
            return false;
        }
#endif
        data = p;
        bytes = size;
        return true;
    }
    void Release() {
        if (data != nullptr) {
#if defined(__linux__)
            munmap(data, bytes);
#else
            std::free(data);
#endif
        }
        data = nullptr;
        bytes = 0;
    }
};

struct RecordTable {
    ZeroedBlock keyBlock, claimBlock;
    uint64_t* keys = nullptr;
    uint32_t* claims = nullptr;
    uint64_t capacity = 0;

    bool Allocate(uint64_t slots) {
        const bool ok = keyBlock.Allocate(slots * sizeof(uint64_t)) &&
                        claimBlock.Allocate(slots * sizeof(uint32_t));
        keys = static_cast<uint64_t*>(keyBlock.data);
        claims = static_cast<uint32_t*>(claimBlock.data);
        capacity = slots;
        return ok;
    }

    void Prefetch(PackedRecord record) const {
        const uint64_t i = MixRecord(record) & (capacity - 1);
        __builtin_prefetch(&keys[i]);
        __builtin_prefetch(&claims[i]);
    }

    // The slot of record, claimed for it if it was not there.
    uint64_t SlotOf(PackedRecord record) {
        uint64_t i = MixRecord(record) & (capacity - 1);
        while (true) {
            uint64_t found = SharedLoad(keys[i]);
            if (found == 0 && SharedClaim(keys[i], found, record)) {
                return i;
            }
            if (found == record) {
                return i;
            }
            i = (i + 1) & (capacity - 1);
        }
    }

    // Offers a way to reach record. Returns its slot while the way may
    // still be the first; -1 when the record is in a level already or an
    // earlier way has claimed it.
    int64_t Offer(PackedRecord record, uint32_t claim) {
        const uint64_t i = SlotOf(record);
        uint32_t current = SharedLoad(claims[i]);
        while (current < claim) {
            if (SharedRaise(claims[i], current, claim)) {
                return int64_t(i);
            }
        }
        // The same claim: this very way, offered by another thread doing
        // the same chunk.
        return current == claim ? int64_t(i) : -1;  // else CLAIM_OLD, or an earlier way
    }
};

// A way found to a record not in any level yet.
struct Candidate {
    PackedRecord record;
    uint32_t slot;
    uint32_t claim;
};

enum Phase { PHASE_EXPAND, PHASE_FILTER, PHASE_REHASH, PHASE_DONE };

constexpr uint64_t TILE_NONE = UINT64_MAX;
constexpr int32_t TILE_COUNT = STAGE_ROWS * STAGE_COLUMNS;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The search's shared state. Every level runs in phases, each phase split
// into chunks that the threads take in turn; between phases the lead thread
// runs Advance, which does the little that is serial and chooses the next
// phase.
struct Search {
    const RouteSearchOptions& options;
    RouteSearchResult& result;
    RecordTable table;
    uint64_t tableRecords = 0;
    int32_t level = 0;  // the level being expanded
    Phase phase = PHASE_EXPAND;
    size_t chunkSize = 1;
    size_t chunkCount = 0;
    std::atomic<uint64_t> work{0};  // generation << 32 | the next chunk to take
    std::atomic<size_t> done{0};    // chunks of this generation done
    // The lead sleeps on these until the last chunk is done. Not
    // std::atomic::wait: where the standard library has no futex (MinGW-w64's
    // libstdc++ 12) its wait checks the value and then sleeps without the
    // notifier's lock, so a notify that falls in between is lost for good.
    std::mutex doneMutex;
    std::condition_variable allDone;
    std::mutex planMutex;
    std::condition_variable planChanged;
    // What a generation does; a thread keeps its own copy for the chunks
    // it takes, as the lead moves on once they are done.
    struct Plan {
        uint64_t generation = 0;
        Phase phase = PHASE_EXPAND;
        size_t count = 0;
        size_t chunkSize = 1;
        const PackedRecord* records = nullptr;  // the level expanded
        size_t recordCount = 0;
    };
    Plan planned;  // under planMutex
    uint64_t generation = 0;
    // What each chunk of this level found; a cache line each, as threads
    // write neighbouring chunks at once. An expansion is done by whichever
    // thread finishes it first: a thread the machine leaves unscheduled
    // mid-chunk has its chunk done again by one that is idle (Redo), and
    // the first to finish hands its records over (Commit). Both find the
    // same records with the same claims, so the result does not depend on
    // which one it was.
    struct alignas(64) Found {
        std::vector<Candidate> candidates;
        int64_t steps = 0;
        std::atomic<uint64_t> committed{0};  // the generation whose expansion it holds
        std::atomic<uint64_t> redone{0};     // the generation in which it was taken again
        std::atomic<int64_t> takenAt{0};     // when it was taken, in steady-clock ticks,
        std::atomic<uint64_t> takenIn{0};    // in this generation
    };
    std::vector<std::unique_ptr<Found>> chunks;
    // Threads inside a chunk. A thread whose chunk was done again goes on
    // with it after the phase ended, so the table and the chunks are only
    // reallocated when none is inside (Quiesce).
    std::atomic<int32_t> busy{0};
    std::vector<size_t> offsets;  // where each chunk's records go in the next level
    // The first goal of the level being filtered, as PlaceInChunk, and its
    // index once the level is collected.
    std::atomic<uint64_t> goalPlace{UINT64_MAX};
    uint64_t goalIndex = UINT64_MAX;
    // Each tile's first standing record: (frame << 44) | PlaceInChunk.
    std::array<std::atomic<uint64_t>, TILE_COUNT> tiles;
    std::atomic<int64_t> steps{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    struct Slice {
        int32_t level;
        size_t begin, end;
    };
    std::vector<Slice> rehash;

    Search(const RouteSearchOptions& o, RouteSearchResult& r) : options(o), result(r) {
        for (auto& tile : tiles) {
            tile.store(TILE_NONE);
        }
    }

    // Ends the search for want of memory without asking for any: the error
    // is written once the threads are done (SearchRoutes).
    std::atomic<bool> outOfMemory{false};
    void OutOfMemory() {
        outOfMemory.store(true);
        failed.store(true);
    }

    void Fail(const std::string& message) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!failed.exchange(true)) {
            result.error = message;
        }
    }

    // Splits n items into chunks for the threads: many per thread, so the
    // threads end a phase close together, and small, so a chunk done again
    // costs little.
    void Chunk(size_t n) {
        const size_t threads = size_t(result.threads);
        chunkSize = std::clamp<size_t>(n / (threads * 16 + 1), 32, 256);
        chunkCount = (n + chunkSize - 1) / chunkSize;
        if (chunks.size() < chunkCount) {
            Quiesce();
            while (chunks.size() < chunkCount) {
                chunks.push_back(std::make_unique<Found>());
            }
        }
    }

    // Waits until no thread is inside a chunk, those of phases already
    // ended included.
    void Quiesce() {
        while (busy.load() != 0) {
            std::this_thread::yield();
        }
    }

    // Expands one chunk of plan's level into found; true once found holds
    // the whole chunk.
    bool ExpandChunk(RouteStepper& stepper, const Plan& plan, size_t chunk,
                     std::vector<Candidate>& found, int64_t& stepped) {
        const std::vector<uint32_t>& choices = result.choices;
        const size_t n = plan.recordCount;
        stepped = 0;
        struct Tried {
            uint32_t held, polled;
        };
        std::array<Tried, 32> tried;
        std::array<Candidate, 32> successors;
        found.clear();
        if (!failed.load(std::memory_order_relaxed)) {
            const size_t end = std::min(n, (chunk + 1) * plan.chunkSize);
            for (size_t i = chunk * plan.chunkSize; i < end; ++i) {
                if (i % 16 == 0 && chunks[chunk]->committed.load() >= plan.generation) {
                    return false;  // done by another thread meanwhile
                }
                const Player parent = UnpackRecord(plan.records[i]);
                size_t triedCount = 0;
                size_t nextCount = 0;
                for (size_t c = 0; c < choices.size(); ++c) {
                    // The rules act only on the keys they poll, so a choice
                    // that agrees with one already tried on every key that
                    // one polled gives the same record.
                    bool same = false;
                    for (size_t t = 0; t < triedCount && !same; ++t) {
                        same = ((choices[c] ^ tried[t].held) & tried[t].polled) == 0;
                    }
                    if (same) {
                        continue;
                    }
                    const Player& next = stepper.Step(parent, choices[c]);
                    ++stepped;
                    tried[triedCount++] = {choices[c], stepper.polled};
                    if (SameRecord(next, parent)) {
                        continue;
                    }
                    PackedRecord packed = 0;
                    if (!PackRecord(next, packed)) {
                        Fail("a record outside the packed ranges was reached: its " +
                             std::string(PackMisfit(next)) + " does not fit (x " +
                             std::to_string(next.x) + ", y " + std::to_string(next.y) +
                             ", counter " + std::to_string(next.counter) + ", hop " +
                             std::to_string(next.hopIndex) + ")");
                        break;
                    }
                    table.Prefetch(packed);
                    successors[nextCount++] = {packed, 0, ClaimOf(i, c)};
                }
                // The table is offered the records only now, when the
                // prefetches of their slots have had the steps' time to land.
                for (size_t k = 0; k < nextCount; ++k) {
                    const int64_t slot = table.Offer(successors[k].record, successors[k].claim);
                    if (slot >= 0) {
                        found.push_back(
                            {successors[k].record, uint32_t(slot), successors[k].claim});
                    }
                }
            }
        }
        return true;
    }

    // Hands a chunk's expansion over, unless another thread did first.
    // True when it was this one's.
    bool Commit(const Plan& plan, size_t chunk, std::vector<Candidate>& found, int64_t stepped) {
        Found& f = *chunks[chunk];
        uint64_t before = f.committed.load();
        while (before < plan.generation) {
            if (f.committed.compare_exchange_weak(before, plan.generation)) {
                // The chunk's vector is this thread's from now; the old one
                // becomes the thread's next buffer.
                f.candidates.swap(found);
                f.steps = stepped;
                return true;
            }
        }
        return false;
    }

    // Keeps, of a chunk's candidates, those whose way is the first.
    // Keeps, of a chunk's candidates, those whose way is the first, and
    // looks at each for the goal and the tile it stands on. Their places in
    // the next level are not known yet, so a place is noted as the chunk and
    // the position in it (PlaceInChunk), which sorts the same way.
    void FilterChunk(size_t chunk) {
        std::vector<Candidate>& found = chunks[chunk]->candidates;
        const uint64_t frame = uint64_t(level) + 1;
        size_t kept = 0;
        for (const Candidate& c : found) {
            if (SharedLoad(table.claims[c.slot]) != c.claim) {
                continue;
            }
            SharedStore(table.claims[c.slot], CLAIM_OLD);
            const uint64_t place = PlaceInChunk(chunk, kept);
            found[kept++] = c;
            const Player p = UnpackRecord(c.record);
            if (options.goal && result.goal.frame < 0 && options.goal(p)) {
                AtomicMin(goalPlace, place);
            }
            int32_t column = 0, row = 0;
            if (StandingTile(p, column, row)) {
                AtomicMin(tiles[size_t(row * STAGE_COLUMNS + column)], (frame << 44) | place);
            }
        }
        found.resize(kept);
    }

    static uint64_t PlaceInChunk(size_t chunk, size_t position) {
        return (uint64_t(chunk) << 24) | uint64_t(position);
    }

    size_t IndexOfPlace(uint64_t place) const {
        return offsets[size_t((place >> 24) & 0xFFFFF)] + size_t(place & 0xFFFFFF);
    }

    // The next level, the chunks' records one after the other.
    void CollectLevel() {
        offsets.assign(chunkCount, 0);
        size_t total = 0;
        for (size_t c = 0; c < chunkCount; ++c) {
            offsets[c] = total;
            total += chunks[c]->candidates.size();
        }
        RouteLevel& next = result.levels.emplace_back();
        next.records.resize(total);
        next.parents.resize(total);
        next.keys.resize(total);
        size_t at = 0;
        for (size_t c = 0; c < chunkCount; ++c) {
            steps.fetch_add(chunks[c]->steps, std::memory_order_relaxed);
            for (const Candidate& candidate : chunks[c]->candidates) {
                next.records[at] = candidate.record;
                next.parents[at] = uint32_t(ParentOfClaim(candidate.claim));
                next.keys[at] = ChoiceOfClaim(candidate.claim);
                ++at;
            }
        }
        const int32_t frame = level + 1;
        if (const uint64_t place = goalPlace.load(); place != UINT64_MAX) {
            goalIndex = IndexOfPlace(place);
        }
        for (int32_t t = 0; t < TILE_COUNT; ++t) {
            const uint64_t best = tiles[size_t(t)].load();
            RouteNode& node = result.tiles[t / STAGE_COLUMNS][t % STAGE_COLUMNS];
            if (best != TILE_NONE && int32_t(best >> 44) == frame && node.frame < 0) {
                node = {frame, int32_t(IndexOfPlace(best & ((uint64_t(1) << 44) - 1)))};
            }
        }
    }

    void RehashChunk(size_t chunk) {
        {
            const Slice& slice = rehash[chunk];
            const std::vector<PackedRecord>& records = result.levels[size_t(slice.level)].records;
            for (size_t i = slice.begin; i < slice.end; ++i) {
                table.claims[table.SlotOf(records[i])] = CLAIM_OLD;
            }
        }
    }

    static void AtomicMin(std::atomic<uint64_t>& value, uint64_t candidate) {
        uint64_t current = value.load(std::memory_order_relaxed);
        while (candidate < current &&
               !value.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
        }
    }

    // Work is handed out in generations, one a phase: the lead publishes
    // the phase, every thread takes chunks while there are any, and the lead
    // goes on once all chunks are done. A thread that wakes late finds the
    // chunks taken and waits for the next generation; a thread that is left
    // unscheduled in the middle of an expansion has its chunk done again by
    // an idle one (RedoOverdue), so neither holds up the level.
    bool TakeChunk(uint64_t generation, size_t count, size_t& chunk) {
        uint64_t w = work.load(std::memory_order_acquire);
        while ((w >> 32) == generation && (w & 0xFFFFFFFFu) < count) {
            if (work.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel)) {
                chunk = size_t(w & 0xFFFFFFFFu);
                return true;
            }
        }
        return false;
    }

    static int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

    void FinishChunk(const Plan& plan) {
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == plan.count) {
            // Under the lock, so the lead is either not yet waiting (and
            // sees the count) or already asleep (and is woken).
            std::lock_guard<std::mutex> lock(doneMutex);
            allDone.notify_all();
        }
    }

    void RunChunk(RouteStepper& stepper, const Plan& plan, size_t chunk,
                  std::vector<Candidate>& buffer) {
        switch (plan.phase) {
            case PHASE_EXPAND: {
                int64_t stepped = 0;
                bool expanded = false;
                // Memory runs out here first, as the chunks' records grow; on a
                // helper thread an escaping throw would end the program. The
                // search fails, and the chunk is committed empty so that the
                // phase still ends.
                try {
                    expanded = ExpandChunk(stepper, plan, chunk, buffer, stepped);
                } catch (const std::bad_alloc&) {
                    OutOfMemory();
                    buffer.clear();
                    buffer.shrink_to_fit();
                    expanded = true;
                }
                if (expanded && Commit(plan, chunk, buffer, stepped)) {
                    FinishChunk(plan);
                }
                return;
            }
            case PHASE_FILTER:
                FilterChunk(chunk);
                break;
            case PHASE_REHASH:
                RehashChunk(chunk);
                break;
            case PHASE_DONE:
                return;
        }
        FinishChunk(plan);
    }

    void RunChunks(RouteStepper& stepper, const Plan& plan, std::vector<Candidate>& buffer) {
        size_t chunk = 0;
        while (true) {
            busy.fetch_add(1);
            if (!TakeChunk(plan.generation, plan.count, chunk)) {
                busy.fetch_sub(1);
                break;
            }
            if (plan.phase == PHASE_EXPAND) {
                Found& f = *chunks[chunk];
                f.takenAt.store(Now());
                f.takenIn.store(plan.generation);
            }
            RunChunk(stepper, plan, chunk, buffer);
            busy.fetch_sub(1);
        }
        if (plan.phase == PHASE_EXPAND) {
            RedoOverdue(stepper, plan, buffer);
        }
    }

    // An expansion's chunk takes a fraction of a millisecond; one not done
    // long after it was taken belongs to a thread the machine is not
    // running, and is done again by this one.
    static constexpr std::chrono::microseconds REDO_AFTER{500};

    void RedoOverdue(RouteStepper& stepper, const Plan& plan, std::vector<Candidate>& buffer) {
        const int64_t after =
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(REDO_AFTER).count();
        size_t from = 0;  // the chunks before it are done
        while (true) {
            busy.fetch_add(1);
            // Once the phase is over the chunks may be reallocated: look at
            // them only while it is not (Quiesce waits for busy threads).
            if ((work.load() >> 32) != plan.generation || done.load() >= plan.count) {
                busy.fetch_sub(1);
                return;
            }
            bool redid = false;
            const int64_t now = Now();
            for (size_t c = from; c < plan.count && !redid; ++c) {
                Found& f = *chunks[c];
                if (f.committed.load() >= plan.generation) {
                    from += c == from ? 1 : 0;
                    continue;
                }
                if (f.takenIn.load() != plan.generation || now - f.takenAt.load() < after) {
                    continue;
                }
                uint64_t redone = f.redone.load();
                if (redone < plan.generation &&
                    f.redone.compare_exchange_strong(redone, plan.generation)) {
                    RunChunk(stepper, plan, c, buffer);
                    redid = true;
                }
            }
            busy.fetch_sub(1);
            if (!redid) {
                std::this_thread::yield();
            }
        }
    }

    Plan Publish() {
        Plan plan;
        {
            std::lock_guard<std::mutex> lock(planMutex);
            ++generation;
            plan.generation = generation;
            plan.phase = phase;
            plan.count = chunkCount;
            plan.chunkSize = chunkSize;
            if (phase == PHASE_EXPAND) {
                plan.records = result.levels[size_t(level)].records.data();
                plan.recordCount = result.levels[size_t(level)].records.size();
            }
            planned = plan;
            done.store(0);
            work.store(generation << 32);
        }
        planChanged.notify_all();
        return plan;
    }

    void Help() {
        RouteStepper stepper(*options.tuning);
        std::vector<Candidate> buffer;
        uint64_t seen = 0;
        while (true) {
            // The next phase mostly comes within microseconds: look for it a
            // while before sleeping.
            for (int spin = 0; spin < 2000 && (work.load(std::memory_order_acquire) >> 32) == seen;
                 ++spin) {
                std::this_thread::yield();
            }
            Plan plan;
            {
                std::unique_lock<std::mutex> lock(planMutex);
                planChanged.wait(lock, [&] { return generation != seen; });
                plan = planned;
            }
            if (plan.phase == PHASE_DONE) {
                return;
            }
            seen = plan.generation;
            RunChunks(stepper, plan, buffer);
        }
    }

    void Lead() {
        RouteStepper stepper(*options.tuning);
        std::vector<Candidate> buffer;
        while (phase != PHASE_DONE) {
            const Plan plan = Publish();
            RunChunks(stepper, plan, buffer);
            if (done.load(std::memory_order_acquire) < chunkCount) {
                std::unique_lock<std::mutex> lock(doneMutex);
                allDone.wait(lock,
                             [&] { return done.load(std::memory_order_acquire) >= chunkCount; });
            }
            try {
                Advance();
            } catch (const std::bad_alloc&) {
                OutOfMemory();
                phase = PHASE_DONE;
            }
        }
        Publish();  // the helpers see PHASE_DONE and end
    }

    // The serial part between phases, on one thread while the others wait.
    void Advance() {
        if (options.cancel != nullptr && options.cancel->load()) {
            Fail("cancelled");
        }
        if (failed.load()) {
            phase = PHASE_DONE;
            return;
        }
        switch (phase) {
            case PHASE_EXPAND:
                phase = PHASE_FILTER;
                break;
            case PHASE_FILTER:
                CollectLevel();
                FinishLevel();
                break;
            case PHASE_REHASH:
                StartLevel();
                break;
            case PHASE_DONE:
                break;
        }
    }

    void FinishLevel() {
        ++level;
        const size_t added = result.levels[size_t(level)].records.size();
        tableRecords += added;
        if (goalIndex != UINT64_MAX && result.goal.frame < 0) {
            result.goal = {level, int32_t(goalIndex)};
            if (options.stopAtGoal) {
                phase = PHASE_DONE;
                return;
            }
        }
        if (added == 0) {
            result.levels.pop_back();
            result.complete = true;
            phase = PHASE_DONE;
            return;
        }
        if (options.maxFrames >= 0 && level >= options.maxFrames) {
            phase = PHASE_DONE;
            return;
        }
        // Room for every choice of every record of the level to be new.
        const uint64_t bound = tableRecords + added * result.choices.size();
        if (bound * 4 > table.capacity * 3) {
            uint64_t capacity = table.capacity;
            while (bound * 4 > capacity * 3) {
                capacity *= 2;
            }
            Quiesce();  // a chunk done again may still be in the old table
            if (capacity > (uint64_t(1) << 32) || !table.Allocate(capacity)) {
                Fail("out of memory for " + std::to_string(capacity) + " record slots");
                phase = PHASE_DONE;
                return;
            }
            rehash.clear();
            for (int32_t l = 0; l <= level; ++l) {
                const size_t n = result.levels[size_t(l)].records.size();
                for (size_t b = 0; b < n; b += 4096) {
                    rehash.push_back({l, b, std::min(n, b + 4096)});
                }
            }
            chunkCount = rehash.size();
            phase = PHASE_REHASH;
            return;
        }
        StartLevel();
    }

    void StartLevel() {
        const size_t n = result.levels[size_t(level)].records.size();
        if (n > CLAIM_MAX_PARENTS) {
            Fail("a level of " + std::to_string(n) + " records is more than the search holds");
            phase = PHASE_DONE;
            return;
        }
        Chunk(n);
        if (chunkCount >= (size_t(1) << 20)) {  // PlaceInChunk has 20 bits for the chunk
            Fail("a level of " + std::to_string(n) + " records is more than the search holds");
            phase = PHASE_DONE;
            return;
        }
        phase = PHASE_EXPAND;
    }
};

}  // namespace

bool SameRecord(const Player& a, const Player& b) {
    return std::memcmp(&a, &b, sizeof(Player)) == 0;
}

const char* PackMisfit(const Player& player) {
    PackedRecord scratch = 0;
    const int32_t cell = CellIndex(player);
    const struct {
        const char* name;
        bool fits;
    } fields[] = {
        {"cell", cell >= 0 && player.cellW == 64 && player.cellH == 64},
        {"x", PutCoordinate(scratch, PACK_X, player.x)},
        {"y", PutCoordinate(scratch, PACK_Y, player.y)},
        {"state", Put(scratch, PACK_STATE, player.state)},
        {"prevState", Put(scratch, PACK_PREV_STATE, player.prevState)},
        {"facing", Put(scratch, PACK_FACING, player.facing)},
        {"counter", Put(scratch, PACK_COUNTER, player.counter)},
        {"running", Put(scratch, PACK_RUNNING, player.running)},
        {"jumpLatch", Put(scratch, PACK_JUMP_LATCH, player.jumpLatch)},
        {"jumpPhase", Put(scratch, PACK_JUMP_PHASE, player.jumpPhase)},
        {"jumpStart", Put(scratch, PACK_JUMP_START, player.jumpStart)},
        {"hopReset", Put(scratch, PACK_HOP_RESET, player.hopReset)},
        {"fullRiseDone", Put(scratch, PACK_FULL_RISE_DONE, player.fullRiseDone)},
        {"hopIndex", Put(scratch, PACK_HOP_INDEX, player.hopIndex)},
    };
    for (const auto& field : fields) {
        if (!field.fits) {
            return field.name;
        }
    }
    PackedRecord packed = 0;
    return PackRecord(player, packed) ? nullptr : "x or y (not a whole number)";
}

bool PackRecord(const Player& player, PackedRecord& packed) {
    packed = PACK_MARK;
    const int32_t cell = CellIndex(player);
    const bool fits =
        cell >= 0 && player.cellW == 64 && player.cellH == 64 && Put(packed, PACK_CELL, cell) &&
        PutCoordinate(packed, PACK_X, player.x) && PutCoordinate(packed, PACK_Y, player.y) &&
        Put(packed, PACK_STATE, player.state) && Put(packed, PACK_PREV_STATE, player.prevState) &&
        Put(packed, PACK_FACING, player.facing) && Put(packed, PACK_COUNTER, player.counter) &&
        Put(packed, PACK_RUNNING, player.running) &&
        Put(packed, PACK_JUMP_LATCH, player.jumpLatch) &&
        Put(packed, PACK_JUMP_PHASE, player.jumpPhase) &&
        Put(packed, PACK_JUMP_START, player.jumpStart) &&
        Put(packed, PACK_HOP_RESET, player.hopReset) &&
        Put(packed, PACK_FULL_RISE_DONE, player.fullRiseDone) &&
        Put(packed, PACK_HOP_INDEX, player.hopIndex);
    // The packing must give the very record back.
    return fits && SameRecord(UnpackRecord(packed), player);
}

Player UnpackRecord(PackedRecord packed) {
    Player p;
    const FrameCell& cell = FrameTable[Get(packed, PACK_CELL) % FRAME_COUNT];
    p.cellX = cell.cellX;
    p.cellY = cell.cellY;
    p.cellW = 64;
    p.cellH = 64;
    p.x = float(Get(packed, PACK_X));
    p.y = float(Get(packed, PACK_Y));
    p.state = Get(packed, PACK_STATE);
    p.prevState = Get(packed, PACK_PREV_STATE);
    p.facing = Get(packed, PACK_FACING);
    p.counter = Get(packed, PACK_COUNTER);
    p.running = Get(packed, PACK_RUNNING);
    p.jumpLatch = Get(packed, PACK_JUMP_LATCH);
    p.jumpPhase = Get(packed, PACK_JUMP_PHASE);
    p.jumpStart = Get(packed, PACK_JUMP_START);
    p.hopReset = Get(packed, PACK_HOP_RESET);
    p.fullRiseDone = Get(packed, PACK_FULL_RISE_DONE);
    p.hopIndex = Get(packed, PACK_HOP_INDEX);
    return p;
}

bool StandingTile(const Player& player, int32_t& column, int32_t& row) {
    if (player.state != STATE_STOP) {
        return false;
    }
    const double footX = double(player.x) + (HIT_LEFT + HIT_RIGHT) / 2.0;
    const double footY = double(player.y) + HIT_BOTTOM;
    column = int32_t(std::floor(footX / TILE_SIZE));
    row = int32_t(std::floor(footY / TILE_SIZE));
    return column >= 0 && column < STAGE_COLUMNS && row >= 0 && row < STAGE_ROWS;
}

RouteSearchResult SearchRoutes(const RouteSearchOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    RouteSearchResult result;
    result.choices = RouteKeyChoices(options.keys);
    result.threads = RouteThreads(options.threads);
    PackedRecord first = 0;
    if (!PackRecord(options.start, first)) {
        result.error = "the start record lies outside the packed ranges";
        return result;
    }
    RouteLevel& zero = result.levels.emplace_back();
    zero.records = {first};
    zero.parents = {0};
    zero.keys = {0};
    int32_t column = 0, row = 0;
    if (StandingTile(options.start, column, row)) {
        result.tiles[row][column] = {0, 0};
    }
    if (options.goal && options.goal(options.start)) {
        result.goal = {0, 0};
    }
    if ((result.goal.frame < 0 || !options.stopAtGoal) && options.maxFrames != 0) {
        Search search(options, result);
        if (!search.table.Allocate(uint64_t(1) << 16)) {
            result.error = "out of memory";
            return result;
        }
        search.table.claims[search.table.SlotOf(first)] = CLAIM_OLD;
        search.tableRecords = 1;
        search.StartLevel();
        std::vector<std::thread> helpers;
        helpers.reserve(size_t(result.threads));
        for (int32_t t = 1; t < result.threads; ++t) {
            // A thread the system cannot start (no memory for its stack)
            // leaves the work to those that did start.
            try {
                helpers.emplace_back([&search] { search.Help(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        search.Lead();
        for (std::thread& helper : helpers) {
            helper.join();
        }
        result.steps = search.steps.load();
        if (search.outOfMemory.load() && result.error.empty()) {
            result.error = "out of memory for the records found";
        }
    }
    for (const RouteLevel& level : result.levels) {
        result.records += int64_t(level.records.size());
    }
    result.deepest = int32_t(result.levels.size()) - 1;
    result.seconds = SecondsSince(start);
    return result;
}

Player RecordAt(const RouteSearchResult& result, RouteNode node) {
    return UnpackRecord(result.levels[size_t(node.frame)].records[size_t(node.index)]);
}

std::vector<uint32_t> RouteKeysTo(const RouteSearchResult& result, RouteNode node) {
    std::vector<uint32_t> keys(size_t(std::max(node.frame, 0)));
    size_t index = size_t(node.index);
    for (int32_t frame = node.frame; frame > 0; --frame) {
        const RouteLevel& level = result.levels[size_t(frame)];
        keys[size_t(frame) - 1] = result.choices[level.keys[index]];
        index = level.parents[index];
    }
    return keys;
}

// ---------------------------------------------------------------------------
// The plain search
// ---------------------------------------------------------------------------

namespace {

struct RecordHash {
    size_t operator()(const Player& p) const {
        uint32_t words[17];
        std::memcpy(words, &p, sizeof(words));
        uint64_t h = 0;
        for (uint32_t w : words) {
            h = MixRecord(h ^ w);
        }
        return size_t(h);
    }
};
struct RecordEqual {
    bool operator()(const Player& a, const Player& b) const { return SameRecord(a, b); }
};

}  // namespace

PlainSearchResult PlainSearchRoutes(const Player& start, RouteKeySet keys, int32_t maxFrames,
                                    const Tuning& tuning) {
    const auto began = std::chrono::steady_clock::now();
    PlainSearchResult result;
    const std::vector<uint32_t> choices = RouteKeyChoices(keys);
    std::unordered_set<Player, RecordHash, RecordEqual> seen{start};
    std::vector<Player> frontier{start}, next;
    result.levelSizes.push_back(1);
    RouteStepper stepper(tuning);
    for (int32_t frame = 1; !frontier.empty() && (maxFrames < 0 || frame <= maxFrames); ++frame) {
        next.clear();
        for (const Player& p : frontier) {
            for (uint32_t held : choices) {
                const Player& after = stepper.Step(p, held);
                ++result.steps;
                if (seen.insert(after).second) {
                    next.push_back(after);
                }
            }
        }
        if (!next.empty()) {
            result.levelSizes.push_back(int64_t(next.size()));
        }
        frontier.swap(next);
    }
    result.records = int64_t(seen.size());
    result.seconds = SecondsSince(began);
    return result;
}
