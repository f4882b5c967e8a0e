#include "lib/sim/route_leniency.h"

#include <algorithm>
#include <bit>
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

    uint32_t Packed() const { return held | lateKeys << 8 | need << 16; }
    // Everything but the variants.
    bool SameCore(const State& o) const {
        return main == o.main && Packed() == o.Packed() && history == o.history &&
               pending == o.pending;
    }
    uint64_t CoreHash() const {
        uint64_t h = Mix(uint64_t(main) << 32 | Packed());
        h = Mix(h ^ (uint64_t(history.size()) << 32 | pending.size()));
        for (uint32_t w : history) {
            h = Mix(h ^ w);
        }
        for (const Pending& p : pending) {
            h = Mix(h ^ (uint64_t(p.node) << 32 | p.left));
        }
        return h;
    }
    // Appends the state as words (main, the packed word, the three sizes,
    // then each list) and gives their hash.
    uint64_t Write(std::vector<uint32_t>& words) const {
        const size_t at = words.size();
        const uint32_t length = uint32_t(history.size() + 2 * pending.size() + variants.size());
        words.resize(at + 5 + length);
        uint32_t* w = words.data() + at;
        w[0] = main;
        w[1] = Packed();
        w[2] = uint32_t(history.size());
        w[3] = uint32_t(pending.size());
        w[4] = length;
        w = std::copy(history.begin(), history.end(), w + 5);
        for (const Pending& p : pending) {
            *w++ = p.node;
            *w++ = p.left;
        }
        std::copy(variants.begin(), variants.end(), w);
        uint64_t h = 0;
        for (size_t i = at; i < words.size(); ++i) {
            h = Mix(h ^ words[i]);
        }
        return h;
    }
    void Read(const uint32_t* w) {
        main = w[0];
        held = w[1] & 0xff;
        lateKeys = (w[1] >> 8) & 0xff;
        need = w[1] >> 16;
        const uint32_t* from = w + 5;
        history.assign(from, from + w[2]);
        from += w[2];
        pending.resize(w[3]);
        for (Pending& p : pending) {
            p = {from[0], from[1]};
            from += 2;
        }
        variants.assign(from, w + 5 + w[4]);
    }

private:
    static uint64_t Mix(uint64_t h) {
        h = (h ^ (h >> 31)) * 0x7fb5d329728ea185ull;
        return h ^ (h >> 27);
    }
};

// Indices into a table of states, found by hash and then compared whole:
// open addressing, grown to stay at most half full.
class StateIndex {
public:
    // Empties it at once: a slot of an older generation is empty.
    void Clear() {
        ++generation_;
        used_ = 0;
    }
    // The index stored under a state equal to one by same(index), or NONE
    // after storing fresh for it.
    template <typename Same>
    uint32_t FindOrAdd(uint64_t hash, uint32_t fresh, Same&& same) {
        if (2 * (used_ + 1) > slots_.size()) {
            Grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.generation != generation_) {
                slot = {hash, fresh, generation_};
                ++used_;
                return NONE;
            }
            if (slot.hash == hash && same(slot.index)) {
                return slot.index;
            }
        }
    }
    static constexpr uint32_t NONE = 0xffffffffu;

private:
    struct Slot {
        uint64_t hash;
        uint32_t index;
        uint32_t generation;
    };
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(1024, old.size() * 2), Slot{0, NONE, 0});
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.generation == generation_) {
                size_t at = size_t(slot.hash) & mask;
                while (slots_[at].generation == generation_) {
                    at = (at + 1) & mask;
                }
                slots_[at] = slot;
            }
        }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
    uint32_t generation_ = 1;
};

// One frame of a route under construction, for the way back to the start.
struct Step {
    uint32_t parent;
    uint32_t choice;
};

// The rules of the state space, shared by the beam that finds a route and
// the best-first search that proves it the fastest.
class Space {
public:
    Space(const RouteGraph& graph, const std::vector<uint8_t>& targets,
          const std::vector<int32_t>& toTargets, const LenientRouteOptions& options)
        : graph_(graph), targets_(targets), toTargets_(toTargets) {
        window_ = uint32_t(std::max(1, options.window));
        trackKeys_ = window_ > 1 || options.fewestChanges;
        cap_ = options.maxFrames >= 0 ? options.maxFrames
               : graph.complete       ? 2 * graph.deepest
                                      : graph.deepest;
        choiceCount_ = uint32_t(graph.choices.size());
        while (none_ < choiceCount_ && graph.choices[none_] != 0) {
            ++none_;
        }
    }

    bool Usable() const {
        return !graph_.records.empty() && none_ < choiceCount_ && toTargets_[0] >= 0;
    }
    bool StartMeets() const { return targets_[0] != 0; }
    int32_t Cap() const { return cap_; }

    State Start() const {
        State start;
        start.held = trackKeys_ ? none_ : 0;
        return start;
    }
    int32_t StartBound() const { return toTargets_[0]; }

    // Puts a successor in its normal form and gives the most frames its
    // records still need; false when it cannot end within the cap in
    // frames, or ends while a moved change has not met the goal.
    bool Settle(State& next, int32_t frames, int32_t& bound, bool& done) const {
        if (next.pending.empty()) {
            next.lateKeys = 0;  // read only by pending records
        }
        std::sort(next.pending.begin(), next.pending.end());
        std::sort(next.variants.begin(), next.variants.end());
        next.variants.erase(std::unique(next.variants.begin(), next.variants.end()),
                            next.variants.end());
        bound = std::max(toTargets_[next.main], int32_t(next.need));
        for (uint32_t v : next.variants) {
            bound = toTargets_[v] < 0 ? cap_ + 1 : std::max(bound, toTargets_[v]);
        }
        for (const Pending& p : next.pending) {
            bound = toTargets_[p.node] < 0 ? cap_ + 1 : std::max(bound, toTargets_[p.node]);
        }
        if (toTargets_[next.main] < 0 || frames + bound > cap_) {
            return false;
        }
        done = targets_[next.main] != 0;
        return !done || (next.variants.empty() && next.pending.empty() && next.need == 0);
    }

    // Every successor of state: emit(State& next, choice, change), next
    // only lent for the call.
    template <typename Emit>
    void Expand(const State& state, Emit&& emit) const {
        uint32_t mainKids[32];
        Children(state.main, mainKids);
        kids_.resize(state.variants.size() * choiceCount_);
        for (size_t i = 0; i < state.variants.size(); ++i) {
            Children(state.variants[i], kids_.data() + i * choiceCount_);
        }
        // The pending records follow the keys before the change, whatever comes next.
        pendingAfter_.clear();
        for (const Pending& p : state.pending) {
            pendingAfter_.push_back(RouteChild(graph_, p.node, state.lateKeys));
        }
        State& next = next_;
        State& split = split_;
        for (uint32_t choice = 0; choice < choiceCount_; ++choice) {
            const uint32_t main = mainKids[choice];
            if (main == ROUTE_NO_NODE) {
                continue;
            }
            if (!trackKeys_) {
                // Only the record matters: one choice per edge.
                uint64_t e = graph_.edgeBegin[state.main];
                while ((graph_.edgeChoices[e] & (1u << choice)) == 0) {
                    ++e;
                }
                if ((graph_.edgeChoices[e] & ((1u << choice) - 1)) != 0) {
                    continue;
                }
            }
            const bool change = trackKeys_ && choice != state.held;
            if (change && state.need > 0) {
                continue;
            }
            next.main = main;
            next.held = trackKeys_ ? choice : 0;
            next.lateKeys = state.lateKeys;
            next.need = state.need > 0 ? state.need - 1 : 0;
            next.history.clear();
            next.pending.clear();
            next.variants.clear();
            bool valid = true;
            for (size_t i = 0; i < state.variants.size(); ++i) {
                const uint32_t after = kids_[i * choiceCount_ + choice];
                valid = valid && after != ROUTE_NO_NODE;
                if (valid && targets_[after] == 0 && after != main) {
                    next.variants.push_back(after);
                }
            }
            for (size_t i = 0; i < state.pending.size(); ++i) {
                const uint32_t after = pendingAfter_[i];
                valid = valid && after != ROUTE_NO_NODE;
                if (!valid || targets_[after] != 0) {
                    continue;
                }
                if (state.pending[i].left > 1) {
                    next.pending.push_back({after, state.pending[i].left - 1});
                } else if (after != main) {
                    next.variants.push_back(after);
                }
            }
            if (!valid) {
                continue;
            }
            if (!change) {
                if (window_ > 1) {
                    next.history.push_back(state.main);
                    const size_t keep = std::min<size_t>(state.history.size(), size_t(window_ - 2));
                    next.history.insert(next.history.end(), state.history.begin(),
                                        state.history.begin() + ptrdiff_t(keep));
                }
                emit(next, choice, false);
                continue;
            }
            // The change may move `early` frames earlier and window-1-early later.
            const uint32_t lateStart = mainKids[state.held];
            const size_t most = std::min<size_t>(window_ - 1, state.history.size());
            // From s frames before the change, the new keys held s+1 frames:
            // the record they end on, ROUTE_NO_NODE out of the graph, or
            // MET once the goal is met on the way.
            constexpr uint32_t MET = ROUTE_NO_NODE - 1;
            movedEarly_.clear();
            for (size_t s = 1; s <= most; ++s) {
                uint32_t at = state.history[s - 1];
                for (size_t f = 0; f <= s && at != ROUTE_NO_NODE && at != MET; ++f) {
                    at = RouteChild(graph_, at, choice);
                    if (at != ROUTE_NO_NODE && targets_[at] != 0) {
                        at = MET;
                    }
                }
                movedEarly_.push_back(at);
            }
            for (size_t early = 0; early <= most; ++early) {
                split = next;
                split.lateKeys = state.held;
                split.need = uint32_t(window_ - 1 - early);
                bool ok = true;
                for (size_t s = 1; s <= early && ok; ++s) {
                    const uint32_t at = movedEarly_[s - 1];
                    ok = at != ROUTE_NO_NODE;
                    if (ok && at != MET && at != main) {
                        split.variants.push_back(at);
                    }
                }
                if (split.need > 0) {
                    ok = ok && lateStart != ROUTE_NO_NODE;
                    if (ok && targets_[lateStart] == 0) {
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
                    emit(split, choice, true);
                }
            }
        }
    }

    std::vector<uint32_t> Keys(const std::vector<Step>& steps, uint32_t last) const {
        std::vector<uint32_t> keys;
        for (uint32_t id = last; steps[id].parent != ROUTE_NO_NODE; id = steps[id].parent) {
            keys.push_back(graph_.choices[steps[id].choice]);
        }
        std::reverse(keys.begin(), keys.end());
        return keys;
    }

private:
    // Each choice's child of a node, as RouteChild gives it, in one pass.
    void Children(uint32_t node, uint32_t* out) const {
        std::fill(out, out + choiceCount_, ROUTE_NO_NODE);
        for (uint64_t e = graph_.edgeBegin[node]; e < graph_.edgeBegin[node + 1]; ++e) {
            for (uint32_t bits = graph_.edgeChoices[e]; bits != 0; bits &= bits - 1) {
                const uint32_t c = uint32_t(std::countr_zero(bits));
                if (c < choiceCount_ && out[c] == ROUTE_NO_NODE) {
                    out[c] = graph_.edgeChild[e];
                }
            }
        }
    }

    const RouteGraph& graph_;
    const std::vector<uint8_t>& targets_;
    const std::vector<int32_t>& toTargets_;
    uint32_t window_ = 1;
    bool trackKeys_ = false;
    int32_t cap_ = 0;
    uint32_t choiceCount_ = 0;
    uint32_t none_ = 0;
    // Room reused from one expansion to the next (a space serves one thread).
    mutable State next_, split_;
    mutable std::vector<uint32_t> kids_, pendingAfter_, movedEarly_;
};

bool Cancelled(const LenientRouteOptions& options) {
    auto set = [](const std::atomic<bool>* flag) {
        return flag != nullptr && flag->load(std::memory_order_relaxed);
    };
    return set(options.cancel) || set(options.cancelToo);
}

// A route quickly, not always the fastest: frame by frame, only the `width`
// states whose records need the fewest frames go on (then the fewest
// changes). Every route it gives meets the windows; none may mean only that
// the beam was too narrow.
std::vector<uint32_t> BeamRoute(const Space& space, int32_t width, int64_t& held,
                                const LenientRouteOptions& options) {
    struct Live {
        State state;
        uint32_t step;
        int32_t changes;
        int32_t bound;
    };
    // A state of the next frame, its words in the frame's pool: only those
    // the beam keeps are made states again.
    struct Child {
        int32_t bound;
        int32_t changes;
        uint32_t step;
        uint32_t at;  // its words: pool[at .. at + pool[at + 4] + 5)
    };
    std::vector<Step> steps{{ROUTE_NO_NODE, 0}};
    std::vector<Live> level{{space.Start(), 0, 0, space.StartBound()}};
    std::vector<Child> next;
    std::vector<uint32_t> pool;
    StateIndex seen;
    for (int32_t frames = 1; frames <= space.Cap() && !level.empty(); ++frames) {
        if (Cancelled(options)) {
            return {};
        }
        next.clear();
        pool.clear();
        seen.Clear();
        int32_t doneAt = -1, doneChanges = 0;
        uint32_t doneParent = 0, doneChoice = 0;
        for (const Live& live : level) {
            space.Expand(live.state, [&](State& s, uint32_t choice, bool change) {
                int32_t bound = 0;
                bool done = false;
                if (!space.Settle(s, frames, bound, done)) {
                    return;
                }
                const int32_t changes = live.changes + (change ? 1 : 0);
                if (done) {
                    if (doneAt < 0 || changes < doneChanges) {
                        doneAt = frames;
                        doneChanges = changes;
                        doneParent = live.step;
                        doneChoice = choice;
                    }
                    return;
                }
                const uint32_t at = uint32_t(pool.size());
                const uint64_t hash = s.Write(pool);
                const size_t length = pool.size() - at;
                const uint32_t found =
                    seen.FindOrAdd(hash, uint32_t(next.size()), [&](uint32_t index) {
                        const uint32_t* other = pool.data() + next[index].at;
                        return other[4] + 5 == length &&
                               std::equal(other, other + length, pool.data() + at);
                    });
                if (found == StateIndex::NONE) {
                    steps.push_back({live.step, choice});
                    next.push_back({bound, changes, uint32_t(steps.size() - 1), at});
                } else {
                    pool.resize(at);
                    if (changes < next[found].changes) {
                        next[found].changes = changes;
                        steps[next[found].step] = {live.step, choice};
                    }
                }
            });
        }
        held += int64_t(next.size());
        if (doneAt >= 0) {
            steps.push_back({doneParent, doneChoice});
            return space.Keys(steps, uint32_t(steps.size() - 1));
        }
        if (int32_t(next.size()) > width) {
            std::nth_element(next.begin(), next.begin() + width, next.end(),
                             [](const Child& a, const Child& b) {
                                 return std::tie(a.bound, a.changes) < std::tie(b.bound, b.changes);
                             });
            next.resize(size_t(width));
        }
        level.resize(next.size());
        for (size_t i = 0; i < next.size(); ++i) {
            level[i].state.Read(pool.data() + next[i].at);
            level[i].step = next[i].step;
            level[i].changes = next[i].changes;
            level[i].bound = next[i].bound;
        }
    }
    return {};
}

struct Entry {
    uint32_t step;  // in the steps, for the way back
    int32_t frames;
    int32_t changes;
    int32_t bound;  // the most frames the state's records still need
    bool done;
};

struct Open {
    int32_t bound;
    int32_t changes;
    int32_t depth;  // frames, negated: among equals the deeper first
    uint32_t id;
    bool operator>(const Open& o) const {
        return std::tie(bound, changes, depth, id) > std::tie(o.bound, o.changes, o.depth, o.id);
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
    auto finish = [&began](LenientRoute& route) {
        route.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        route.changes = KeyChangeCount(route.keys);
        return route;
    };
    LenientRoute route;
    const Space space(graph, targets, toTargets, options);
    if (!space.Usable()) {
        return finish(route);
    }
    if (space.StartMeets()) {
        route.found = true;
        route.proven = true;
        return finish(route);
    }

    // A route first, from a narrow beam: the best-first search below needs
    // to look only at states that could beat it, and if it must stop short
    // the route still stands, with what is proven of it.
    // At K 1 only the records matter, and the best-first search alone is
    // quick.
    std::vector<uint32_t> known;
    if (options.beamWidth > 0 && (options.window > 1 || options.fewestChanges)) {
        known = BeamRoute(space, options.beamWidth, route.states, options);
    }
    // Beating it: fewer frames; with fewest changes, as few frames and fewer changes.
    const int32_t knownFrames = known.empty() ? space.Cap() + 1 : int32_t(known.size());
    const int32_t knownChanges = known.empty() ? 0 : KeyChangeCount(known);
    auto beats = [&](int32_t total, int32_t changes) {
        return total < knownFrames ||
               (options.fewestChanges && total == knownFrames && changes < knownChanges);
    };

    // The states of each core: the first found through cores, each then
    // leading to the next in sameCore.
    StateIndex cores;
    std::vector<uint32_t> sameCore;
    std::vector<Entry> entries;
    std::vector<State> states;
    std::vector<Step> steps{{ROUTE_NO_NODE, 0}};
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    State start = space.Start();
    cores.FindOrAdd(start.CoreHash(), 0, [](uint32_t) { return false; });
    sameCore.push_back(StateIndex::NONE);
    entries.push_back({0, 0, 0, space.StartBound(), false});
    states.push_back(std::move(start));
    open.push({space.StartBound(), 0, 0, 0});

    auto offer = [&](State& next, uint32_t parent, uint32_t choice, int32_t frames,
                     int32_t changes) {
        int32_t bound = 0;
        bool done = false;
        if (!space.Settle(next, frames, bound, done) || !beats(frames + bound, changes)) {
            return;
        }
        // A state whose moved changes' records are a subset of another's,
        // in no more frames (and changes, when they count), can do all that
        // one can: the other is not kept.
        const uint32_t first =
            cores.FindOrAdd(next.CoreHash(), uint32_t(entries.size()),
                            [&](uint32_t other) { return states[other].SameCore(next); });
        uint32_t id = uint32_t(entries.size());
        for (uint32_t other = first; other != StateIndex::NONE; other = sameCore[other]) {
            const Entry& entry = entries[other];
            const std::vector<uint32_t>& v = states[other].variants;
            if (entry.frames <= frames && (!options.fewestChanges || entry.changes <= changes) &&
                std::includes(next.variants.begin(), next.variants.end(), v.begin(), v.end())) {
                return;
            }
            if (v == next.variants) {
                id = other;
            }
        }
        steps.push_back({entries[parent].step, choice});
        const Entry entry{uint32_t(steps.size() - 1), frames, changes, bound, done};
        if (id == entries.size()) {
            // A fresh core was stored under id already.
            if (first == StateIndex::NONE) {
                sameCore.push_back(StateIndex::NONE);
            } else {
                sameCore.push_back(sameCore[first]);
                sameCore[first] = id;
            }
            entries.push_back(entry);
            states.push_back(next);
        } else {
            entries[id] = entry;
        }
        open.push({frames + bound, changes, -frames, id});
    };

    auto cancelled = [&options] { return Cancelled(options); };
    if (cancelled()) {
        route.cancelled = true;
        return finish(route);
    }
    bool exhausted = true;
    State current;
    for (uint64_t pops = 1; !open.empty(); ++pops) {
        if (pops % 4096 == 0 && cancelled()) {
            LenientRoute none;
            none.cancelled = true;
            none.states = route.states + int64_t(entries.size());
            return finish(none);
        }
        const Open top = open.top();
        open.pop();
        if (int64_t(entries.size()) > options.maxStates) {
            // Every route of fewer frames than the bound popped has been ruled out.
            route.lowerBound = top.bound;
            exhausted = false;
            break;
        }
        const Entry entry = entries[top.id];
        if (top.bound != entry.frames + entry.bound || top.depth != -entry.frames ||
            top.changes != entry.changes) {
            continue;  // offered again since, with fewer frames or changes
        }
        if (entry.done) {
            route.found = true;
            route.proven = true;
            route.keys = space.Keys(steps, entry.step);
            route.lowerBound = int32_t(route.keys.size());
            route.states += int64_t(entries.size());
            return finish(route);
        }
        // A copy: offering may move the states.
        current = states[top.id];
        space.Expand(current, [&](State& next, uint32_t choice, bool change) {
            offer(next, top.id, choice, entry.frames + 1, entry.changes + (change ? 1 : 0));
        });
    }
    route.states += int64_t(entries.size());
    if (exhausted) {
        // Nothing beats the beam's route: it is the answer, or there is none.
        route.found = !known.empty();
        route.proven = true;
        route.keys = known;
        route.lowerBound = route.found ? int32_t(known.size()) : -1;
        return finish(route);
    }
    route.found = !known.empty();
    route.keys = known;
    route.error = "stopped after " + std::to_string(options.maxStates) +
                  " states: no such route has fewer than " + std::to_string(route.lowerBound) +
                  " frames" +
                  (known.empty() ? ", more are not known"
                                 : "; one of " + std::to_string(known.size()) + " is known");
    return finish(route);
}
