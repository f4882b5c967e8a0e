#include "lib/sim/route_leniency.h"

#include <algorithm>
#include <chrono>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>

namespace {

struct Pending {
    uint32_t node;
    uint32_t left;  // frames still to hold the keys before the change
    bool operator<(const Pending& o) const {
        return std::tie(node, left) < std::tie(o.node, o.left);
    }
    bool operator==(const Pending&) const = default;
};

struct State {
    uint32_t main = 0;
    uint32_t held = 0;              // the choice held in the last frame
    uint32_t lateKeys = 0;          // the choice before the last change, held by pending
    uint32_t need = 0;              // frames the held keys must still be held
    std::vector<uint32_t> history;  // the route's records before main in this run, latest first
    std::vector<Pending> pending;
    std::vector<uint32_t> variants;

    // Everything but the variants.
    std::string Core() const {
        std::vector<uint32_t> words{main, held | lateKeys << 8 | need << 16,
                                    uint32_t(history.size()), uint32_t(pending.size())};
        words.insert(words.end(), history.begin(), history.end());
        for (const Pending& p : pending) {
            words.push_back(p.node);
            words.push_back(p.left);
        }
        return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    }
};

struct Entry {
    uint32_t parent;
    uint32_t choice;
    int32_t frames;
    int32_t changes;
    int32_t bound;  // the most frames the state's records still need
    bool done;
};

struct Open {
    int32_t bound;
    int32_t changes;
    uint32_t id;
    bool operator>(const Open& o) const {
        return std::tie(bound, changes, id) > std::tie(o.bound, o.changes, o.id);
    }
};

}  // namespace

int32_t KeyChangeCount(const std::vector<uint32_t>& keys) {
    int32_t count = 0;
    uint32_t held = 0;
    for (uint32_t k : keys) {
        count += k != held ? 1 : 0;
        held = k;
    }
    return count;
}

LenientRoute SearchLenientRoute(const RouteGraph& graph, const std::vector<uint8_t>& targets,
                                const std::vector<int32_t>& toTargets,
                                const LenientRouteOptions& options) {
    const auto began = std::chrono::steady_clock::now();
    LenientRoute route;
    const uint32_t window = uint32_t(std::max(1, options.window));
    const bool trackKeys = window > 1 || options.fewestChanges;
    const int32_t cap = options.maxFrames >= 0 ? options.maxFrames
                        : graph.complete       ? 2 * graph.deepest
                                               : graph.deepest;
    const uint32_t choiceCount = uint32_t(graph.choices.size());
    uint32_t none = 0;
    while (none < choiceCount && graph.choices[none] != 0) {
        ++none;
    }
    if (graph.records.empty() || none == choiceCount || toTargets[0] < 0) {
        route.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        return route;
    }
    if (targets[0] != 0) {
        route.found = true;
        return route;
    }

    std::unordered_map<std::string, std::vector<uint32_t>> cores;  // the states of each core
    std::vector<Entry> entries;
    std::vector<State> states;
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    State start;
    start.main = 0;
    start.held = trackKeys ? none : 0;
    cores[start.Core()].push_back(0);
    entries.push_back({ROUTE_NO_NODE, 0, 0, 0, toTargets[0], false});
    states.push_back(start);
    open.push({toTargets[0], 0, 0});

    auto offer = [&](State&& next, uint32_t parent, uint32_t choice, int32_t frames,
                     int32_t changes) {
        if (next.pending.empty()) {
            next.lateKeys = 0;  // read only by pending records
        }
        std::sort(next.pending.begin(), next.pending.end());
        std::sort(next.variants.begin(), next.variants.end());
        next.variants.erase(std::unique(next.variants.begin(), next.variants.end()),
                            next.variants.end());
        int32_t bound = std::max(toTargets[next.main], int32_t(next.need));
        for (uint32_t v : next.variants) {
            bound = toTargets[v] < 0 ? cap + 1 : std::max(bound, toTargets[v]);
        }
        for (const Pending& p : next.pending) {
            bound = toTargets[p.node] < 0 ? cap + 1 : std::max(bound, toTargets[p.node]);
        }
        if (toTargets[next.main] < 0 || frames + bound > cap) {
            return;
        }
        const bool done = targets[next.main] != 0;
        if (done && (!next.variants.empty() || !next.pending.empty() || next.need > 0)) {
            return;  // the route ends here, and a moved change has not met the goal
        }
        // A state whose moved changes' records are a subset of another's,
        // in no more frames and changes, can do all that one can: the other
        // is not kept.
        std::vector<uint32_t>& same = cores[next.Core()];
        uint32_t id = uint32_t(entries.size());
        for (uint32_t other : same) {
            const Entry& entry = entries[other];
            const std::vector<uint32_t>& v = states[other].variants;
            if (entry.frames <= frames && entry.changes <= changes &&
                std::includes(next.variants.begin(), next.variants.end(), v.begin(), v.end())) {
                return;
            }
            if (v == next.variants) {
                id = other;
            }
        }
        const Entry entry{parent, choice, frames, changes, bound, done};
        if (id == entries.size()) {
            same.push_back(id);
            entries.push_back(entry);
            states.push_back(std::move(next));
        } else {
            entries[id] = entry;
        }
        open.push({frames + bound, changes, id});
    };

    while (!open.empty()) {
        const Open top = open.top();
        open.pop();
        if (int64_t(entries.size()) > options.maxStates) {
            // Every route of fewer frames than the bound popped has been ruled out.
            route.error = "stopped after " + std::to_string(options.maxStates) +
                          " states: no such route has fewer than " + std::to_string(top.bound) +
                          " frames, more are not known";
            break;
        }
        const Entry entry = entries[top.id];
        if (top.bound != entry.frames + entry.bound || top.changes != entry.changes) {
            continue;  // offered again since, with fewer frames or changes
        }
        const State state = states[top.id];
        if (entry.done) {
            route.found = true;
            for (uint32_t id = top.id; entries[id].parent != ROUTE_NO_NODE;
                 id = entries[id].parent) {
                route.keys.push_back(graph.choices[entries[id].choice]);
            }
            std::reverse(route.keys.begin(), route.keys.end());
            route.changes = KeyChangeCount(route.keys);
            break;
        }
        for (uint32_t choice = 0; choice < choiceCount; ++choice) {
            const uint32_t main = RouteChild(graph, state.main, choice);
            if (main == ROUTE_NO_NODE) {
                continue;
            }
            if (!trackKeys) {
                // Only the record matters: one choice per edge.
                const uint64_t e0 = graph.edgeBegin[state.main];
                uint64_t e = e0;
                while ((graph.edgeChoices[e] & (1u << choice)) == 0) {
                    ++e;
                }
                if ((graph.edgeChoices[e] & ((1u << choice) - 1)) != 0) {
                    continue;
                }
            }
            const bool change = trackKeys && choice != state.held;
            if (change && state.need > 0) {
                continue;
            }
            State next;
            next.main = main;
            next.held = trackKeys ? choice : 0;
            next.lateKeys = state.lateKeys;
            next.need = state.need > 0 ? state.need - 1 : 0;
            bool valid = true;
            for (uint32_t v : state.variants) {
                const uint32_t after = RouteChild(graph, v, choice);
                valid = valid && after != ROUTE_NO_NODE;
                if (valid && targets[after] == 0 && after != main) {
                    next.variants.push_back(after);
                }
            }
            for (const Pending& p : state.pending) {
                const uint32_t after = RouteChild(graph, p.node, state.lateKeys);
                valid = valid && after != ROUTE_NO_NODE;
                if (!valid || targets[after] != 0) {
                    continue;
                }
                if (p.left > 1) {
                    next.pending.push_back({after, p.left - 1});
                } else if (after != main) {
                    next.variants.push_back(after);
                }
            }
            if (!valid) {
                continue;
            }
            const int32_t frames = entry.frames + 1;
            const int32_t changes = entry.changes + (change ? 1 : 0);
            if (!change) {
                if (window > 1) {
                    next.history.push_back(state.main);
                    next.history.insert(next.history.end(), state.history.begin(),
                                        state.history.end());
                    next.history.resize(std::min<size_t>(next.history.size(), window - 1));
                }
                offer(std::move(next), top.id, choice, frames, changes);
                continue;
            }
            // The change may move `early` frames earlier and window-1-early later.
            const uint32_t lateStart = RouteChild(graph, state.main, state.held);
            const size_t most = std::min<size_t>(window - 1, state.history.size());
            for (size_t early = 0; early <= most; ++early) {
                State split = next;
                split.lateKeys = state.held;
                split.need = uint32_t(window - 1 - early);
                bool ok = true;
                for (size_t s = 1; s <= early && ok; ++s) {
                    // From s frames before the change, the new keys held s+1 frames.
                    uint32_t at = state.history[s - 1];
                    bool met = false;
                    for (size_t f = 0; f <= s && ok && !met; ++f) {
                        at = RouteChild(graph, at, choice);
                        ok = at != ROUTE_NO_NODE;
                        met = ok && targets[at] != 0;
                    }
                    if (ok && !met && at != main) {
                        split.variants.push_back(at);
                    }
                }
                if (split.need > 0) {
                    ok = ok && lateStart != ROUTE_NO_NODE;
                    if (ok && targets[lateStart] == 0) {
                        for (uint32_t s = 1; s <= split.need; ++s) {
                            if (s > 1) {
                                split.pending.push_back({lateStart, s - 1});
                            } else if (lateStart != main) {
                                split.variants.push_back(lateStart);
                            }
                        }
                    }
                }
                if (ok) {
                    offer(std::move(split), top.id, choice, frames, changes);
                }
            }
        }
    }
    route.states = int64_t(entries.size());
    route.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return route;
}
