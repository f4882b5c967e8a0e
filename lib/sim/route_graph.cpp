/*
 * Turns the levels of a route search into a graph of records and answers questions on it.
 * BuildRouteGraph numbers the records level by level, steps them under the search's choices, looks
 * up the resulting records in NodeTable and stores the edges as flat arrays, node n owning
 * edgeBegin[n] up to edgeBegin[n + 1]. RouteChild follows one edge forwards; FramesToTargets
 * reverses the edges and walks back from the target nodes. The threaded loops go through Parallel,
 * where chunks write to places of their own or through atomics.
 */
#include "lib/sim/route_graph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "game/player/game.h"
#include "lib/keys/frame_keys.h"

namespace {

// Calls work(begin, end) on chunks of 0..count, on several threads.
void Parallel(size_t count, int32_t threads, const std::function<void(size_t, size_t)>& work) {
    // Chunks begin at multiples of CHUNK. BuildRouteGraph finds a chunk's results by begin /
    // CHUNK, so its constant must equal this one.
    constexpr size_t CHUNK = 4096;
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t begin = next.fetch_add(CHUNK); begin < count; begin = next.fetch_add(CHUNK)) {
            work(begin, std::min(count, begin + CHUNK));
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with threads 1 nothing is started. The
    // joins below make the threads' writes visible to the caller.
    for (int32_t t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread& t : pool) {
        t.join();
    }
}

// Packed record -> node, open addressing; filled once, then only read.
struct NodeTable {
    std::vector<std::atomic<PackedRecord>> keys;
    std::vector<uint32_t> nodes;
    uint64_t mask = 0;
    // Filled on several threads: the records are distinct, so each claims
    // its own slot, and where it lands does not change what Find gives.
    NodeTable(const std::vector<PackedRecord>& records, int32_t threads) {
        uint64_t size = 1024;
        // A power of two lets mask replace the remainder, and at least twice the records leaves
        // empty slots for Find to stop at: 1000 records give 2048.
        while (size < records.size() * 2) {
            size *= 2;
        }
        keys = std::vector<std::atomic<PackedRecord>>(size);
        nodes.assign(size, ROUTE_NO_NODE);
        mask = size - 1;
        Parallel(size, threads, [&](size_t begin, size_t end) {
            for (size_t slot = begin; slot < end; ++slot) {
                // 0 marks an empty slot, so no record may pack to 0.
                keys[slot].store(0, std::memory_order_relaxed);
            }
        });
        Parallel(records.size(), threads, [&](size_t begin, size_t end) {
            for (size_t n = begin; n < end; ++n) {
                for (uint64_t slot = MixRecord(records[n]) & mask;; slot = (slot + 1) & mask) {
                    // Set anew for each slot, since a failed exchange overwrites it with the key
                    // found there.
                    PackedRecord empty = 0;
                    if (keys[slot].compare_exchange_strong(empty, records[n],
                                                           std::memory_order_relaxed)) {
                        // A plain write is enough: only the thread that claimed the slot writes
                        // here, and Find runs after the threads are joined.
                        nodes[slot] = uint32_t(n);
                        break;
                    }
                }
            }
        });
    }
    uint32_t Find(PackedRecord packed) const {
        // Tries the slots in the same order as the filling did, so an empty slot proves the record
        // is absent.
        for (uint64_t slot = MixRecord(packed) & mask;; slot = (slot + 1) & mask) {
            const PackedRecord key = keys[slot].load(std::memory_order_relaxed);
            if (key == packed) {
                return nodes[slot];
            }
            if (key == 0) {
                return ROUTE_NO_NODE;
            }
        }
    }
};

}  // namespace

RouteGraph BuildRouteGraph(const RouteSearchResult& result, const Tuning& tuning, int32_t threads) {
    const auto began = std::chrono::steady_clock::now();
    RouteGraph graph;
    graph.choices = result.choices;
    graph.complete = result.complete;
    graph.deepest = int32_t(result.levels.size()) - 1;
    for (size_t f = 0; f < result.levels.size(); ++f) {
        const RouteLevel& level = result.levels[f];
        // Node numbers are positions in this list, so both arrays must grow together; frames keeps
        // the level each record came from.
        graph.records.insert(graph.records.end(), level.records.begin(), level.records.end());
        graph.frames.insert(graph.frames.end(), level.records.size(), int32_t(f));
    }
    threads = RouteThreads(threads);
    const NodeTable table(graph.records, threads);
    const size_t count = graph.records.size();
    constexpr size_t CHUNK = 4096;
    struct Found {
        std::vector<uint32_t> degree, child, choices;
    };
    // Rounded up: 10000 records need (10000 + 4095) / 4096 = 3 chunks. Each chunk fills its own
    // entry without a lock, and joining them in order gives the same edge order whichever thread
    // ran which.
    std::vector<Found> found((count + CHUNK - 1) / CHUNK);
    const std::vector<uint32_t>& choices = graph.choices;
    Parallel(count, threads, [&](size_t begin, size_t end) {
        RouteStepper stepper(tuning);
        Found& out = found[begin / CHUNK];
        for (size_t n = begin; n < end; ++n) {
            const size_t first = out.child.size();
            // The last level of a search that was not complete is not stepped; its nodes get
            // degree 0.
            if (graph.frames[n] < graph.deepest || graph.complete) {
                const Player from = UnpackRecord(graph.records[n]);
                // Room for 32 steps, and one bit per choice in a uint32_t below: there can be at
                // most 32 choices.
                uint32_t stepHeld[32], stepPolled[32];
                size_t stepEdge[32];
                size_t steps = 0;
                for (uint32_t c = 0; c < choices.size(); ++c) {
                    // A choice that agrees with one stepped already on every key
                    // that step read gives the same record.
                    size_t s = 0;
                    // A step with held 1 that read only the lowest bit (polled 1) also stands for
                    // choice 3, as 3 & 1 equals 1 & 1.
                    while (s < steps &&
                           (stepHeld[s] & stepPolled[s]) != (choices[c] & stepPolled[s])) {
                        ++s;
                    }
                    if (s == steps) {
                        PackedRecord packed = 0;
                        // A step whose record cannot be packed or is not in the table gets
                        // ROUTE_NO_NODE as its child; such steps of a node share one edge.
                        const uint32_t child = PackRecord(stepper.Step(from, choices[c]), packed)
                                                   ? table.Find(packed)
                                                   : ROUTE_NO_NODE;
                        // Searching from first merges only this node's edges, so it has one edge
                        // for each different child.
                        size_t e = first;
                        while (e < out.child.size() && out.child[e] != child) {
                            ++e;
                        }
                        if (e == out.child.size()) {
                            out.child.push_back(child);
                            out.choices.push_back(0);
                        }
                        stepHeld[s] = choices[c];
                        stepPolled[s] = stepper.polled;
                        stepEdge[s] = e;
                        ++steps;
                    }
                    // Set for reused steps as well, so each choice of a stepped node is in exactly
                    // one edge.
                    out.choices[stepEdge[s]] |= 1u << c;
                }
            }
            out.degree.push_back(uint32_t(out.child.size() - first));
        }
    });
    // Becomes the running sums of the degrees: 2, 0, 3 give 0, 2, 2, 5.
    graph.edgeBegin.assign(count + 1, 0);
    size_t n = 0;
    for (const Found& chunk : found) {
        for (uint32_t d : chunk.degree) {
            graph.edgeBegin[n + 1] = graph.edgeBegin[n] + d;
            ++n;
        }
    }
    graph.edgeChild.reserve(graph.edgeBegin[count]);
    graph.edgeChoices.reserve(graph.edgeBegin[count]);
    for (Found& chunk : found) {
        graph.edgeChild.insert(graph.edgeChild.end(), chunk.child.begin(), chunk.child.end());
        graph.edgeChoices.insert(graph.edgeChoices.end(), chunk.choices.begin(),
                                 chunk.choices.end());
        // Frees the chunk once copied, so the edges are not all held twice.
        chunk = {};
    }
    // Steps that left the graph (a cut-short search's last level) are no edges.
    graph.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return graph;
}

// A node without edges and a step that reached no node both give ROUTE_NO_NODE. choice must be
// below 32 for the shift.
uint32_t RouteChild(const RouteGraph& graph, uint32_t node, uint32_t choice) {
    const uint32_t bit = 1u << choice;
    for (uint64_t e = graph.edgeBegin[node]; e < graph.edgeBegin[node + 1]; ++e) {
        if ((graph.edgeChoices[e] & bit) != 0) {
            return graph.edgeChild[e];
        }
    }
    return ROUTE_NO_NODE;
}

std::vector<uint8_t> NodesMeeting(const RouteGraph& graph,
                                  const std::function<bool(const Player&)>& test) {
    std::vector<uint8_t> meets(graph.records.size(), 0);
    for (size_t n = 0; n < graph.records.size(); ++n) {
        meets[n] = test(UnpackRecord(graph.records[n])) ? 1 : 0;
    }
    return meets;
}

// Searches breadth-first backwards from all targets at once. target needs one entry per node; a
// node from which no target can be reached gets -1.
std::vector<int32_t> FramesToTargets(const RouteGraph& graph, const std::vector<uint8_t>& target,
                                     int32_t threads) {
    threads = RouteThreads(threads);
    const size_t count = graph.records.size();
    // The edges backwards, each node's in any order: the fewest frames do
    // not depend on it.
    std::vector<std::atomic<uint64_t>> fill(count + 1);
    Parallel(count + 1, threads, [&](size_t begin, size_t end) {
        for (size_t n = begin; n < end; ++n) {
            fill[n].store(0, std::memory_order_relaxed);
        }
    });
    Parallel(graph.edgeChild.size(), threads, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            if (graph.edgeChild[e] != ROUTE_NO_NODE) {
                // fill first counts the edges that enter each node.
                fill[graph.edgeChild[e]].fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    std::vector<uint64_t> begin(count + 1, 0);
    // Turns the counts into ranges: 2, 0, 1 give begin 0, 2, 2, 3. Each count is read before
    // fill[n] is reused as the next free place in the node's range.
    for (size_t n = 0; n < count; ++n) {
        begin[n + 1] = begin[n] + fill[n].load(std::memory_order_relaxed);
        fill[n].store(begin[n], std::memory_order_relaxed);
    }
    std::vector<uint32_t> from(begin[count]);
    Parallel(count, threads, [&](size_t first, size_t end) {
        for (size_t n = first; n < end; ++n) {
            for (uint64_t e = graph.edgeBegin[n]; e < graph.edgeBegin[n + 1]; ++e) {
                const uint32_t child = graph.edgeChild[e];
                if (child != ROUTE_NO_NODE) {
                    // fetch_add hands each edge a place of its own, so threads can write into one
                    // node's range together.
                    from[fill[child].fetch_add(1, std::memory_order_relaxed)] = uint32_t(n);
                }
            }
        }
    });
    std::vector<int32_t> frames(count, -1);
    std::vector<uint32_t> queue;
    for (uint32_t n = 0; n < count; ++n) {
        // All targets enter the queue at 0 before any step back, so nodes come off it in order of
        // frames.
        if (target[n] != 0) {
            frames[n] = 0;
            queue.push_back(n);
        }
    }
    for (size_t at = 0; at < queue.size(); ++at) {
        const uint32_t n = queue[at];
        for (uint64_t e = begin[n]; e < begin[n + 1]; ++e) {
            // That order makes the first visit the one with the fewest frames, so a count once set
            // is never lowered.
            if (frames[from[e]] < 0) {
                frames[from[e]] = frames[n] + 1;
                queue.push_back(from[e]);
            }
        }
    }
    return frames;
}
